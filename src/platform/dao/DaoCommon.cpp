// Error texts, type mapping and value conversion of the data-access layer.
#include "platform/dao/DaoInternal.h"
#include "platform/dao/JetFunctions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace dao {

namespace {
// Never destroyed: errors may still be raised while the exit handlers run.
QStringList &engineErrorList()
{
    static auto *list = new QStringList;
    return *list;
}
} // namespace

// Replaces the whole list, so it describes the latest recorded error alone: first the details,
// then the description as the last entry.
void detail::recordEngineErrors(const Error &error)
{
    QStringList &list = engineErrorList();
    list = error.details();
    list.append(error.description());
}

// Returns a copy, so an error recorded later does not change a list the caller still holds.
QStringList EngineErrors()
{
    return engineErrorList();
}

} // namespace dao

namespace dao::detail {

// Builds the text for an error number. Texts with a %1 take arg and the others ignore it; a number
// not listed here gets the general text, with arg as its sole explanation.
QString message(int number, const QString &arg)
{
    QString text;
    switch (number) {
    case errNoCurrentRecord:
        text = QStringLiteral("Kein aktueller Datensatz.");
        break;
    case errDuplicateKey:
        text = QStringLiteral(
            "Die an der Tabelle angeforderten Änderungen waren nicht erfolgreich, weil sie "
            "doppelte "
            "Werte in einem Index, Primärschlüssel oder in einer Beziehung erstellen würden.");
        break;
    case errFileNotFound:
        text = QStringLiteral("Datei '%1' nicht gefunden.");
        break;
    case errNotADatabase:
        text = QStringLiteral("Die Datei '%1' ist keine Datenbank oder ist beschädigt.");
        break;
    case errDatabaseLocked:
        text
            = QStringLiteral("Die Datenbank ist gesperrt, sie wird von einem anderen Benutzer oder "
                             "Programm verwendet.");
        break;
    case errTableInUse:
        text = QStringLiteral("Die Tabelle wird bereits verwendet und kann nicht geändert werden.");
        break;
    case errCannotOpen:
        text = QStringLiteral("Die Datei '%1' kann nicht geöffnet werden.");
        break;
    case errTooFewParameters:
        text = QStringLiteral("Zu wenig Parameter. Erwartet: 1. (%1)");
        break;
    case errSyntax:
        text = QStringLiteral("Syntaxfehler in der Abfrage. (%1)");
        break;
    case errTableNotFound:
        text = QStringLiteral("Die Eingabetabelle oder -abfrage '%1' wurde nicht gefunden.");
        break;
    case errNotUpdatable:
        text = QStringLiteral("Die Datenbank oder das Objekt ist schreibgeschützt.");
        break;
    case errNoUpdateWithoutEdit:
        text = QStringLiteral("Aktualisieren oder Abbrechen ohne AddNew oder Edit.");
        break;
    case errFieldTooSmall:
        text = QStringLiteral(
            "Das Feld ist zu klein für die Datenmenge, die Sie hinzufügen wollten. (%1)");
        break;
    case errItemNotFound:
        text = QStringLiteral("Element in dieser Auflistung nicht gefunden. (%1)");
        break;
    case errFieldRequired:
        text = QStringLiteral("Das Feld '%1' darf keinen Nullwert enthalten, da die Eigenschaft "
                              "'Eingabe erforderlich' auf 'Ja' gesetzt ist.");
        break;
    case errZeroLengthNotAllowed:
        text = QStringLiteral("Das Feld '%1' darf keine leere Zeichenfolge sein.");
        break;
    case errInvalidArgument:
        text = QStringLiteral("Ungültiges Argument. (%1)");
        break;
    case errValueOutOfRange:
        text = QStringLiteral("Numerischer Feldüberlauf. (%1)");
        break;
    case errNoTransaction:
        text = QStringLiteral("Commit oder Rollback ohne vorheriges BeginTrans.");
        break;
    case errPrimaryKeyNull:
        text = QStringLiteral("Der Index oder Primärschlüssel darf keinen Nullwert enthalten.");
        break;
    case errIntegrity:
        text = QStringLiteral("Eine Gültigkeitsregel der Tabelle wird verletzt. (%1)");
        break;
    case errConversion:
        text = QStringLiteral("Datentypenkonvertierungsfehler. (%1)");
        break;
    case errRecordDeleted:
        text = QStringLiteral("Der Datensatz ist gelöscht.");
        break;
    case errDataChanged:
        text = QStringLiteral("Das Datenbankmodul hat den Vorgang angehalten, da Sie und ein "
                              "anderer Benutzer gleichzeitig versuchen, dieselben Daten zu "
                              "ändern.");
        break;
    case errNotSupported:
        text = QStringLiteral("Die Operation wird für diesen Objekttyp nicht unterstützt.");
        break;
    case errDatabaseExists:
        text = QStringLiteral("Die Datenbank '%1' ist bereits vorhanden.");
        break;
    case errTableExists:
        text = QStringLiteral("Die Tabelle '%1' ist bereits vorhanden.");
        break;
    case errFieldExists:
        text = QStringLiteral("Das Feld '%1' ist bereits vorhanden.");
        break;
    case errFieldInIndex:
        text = QStringLiteral("Das Feld '%1' ist Teil eines Index und kann nicht gelöscht werden.");
        break;
    case errSelectExecuted:
        text = QStringLiteral("Eine Auswahlabfrage kann nicht ausgeführt werden.");
        break;
    case errTextAfterEnd:
        text = QStringLiteral("Zeichen nach dem Ende der SQL-Anweisung gefunden.");
        break;
    case errDiskFull:
        text = QStringLiteral("Nicht genügend Speicherplatz auf dem Datenträger.");
        break;
    case errDiskError:
        text = QStringLiteral("Datenträger- oder Netzwerkfehler: Die Datenbankdatei kann nicht "
                              "geschrieben werden.");
        break;
    case errUndefinedFunction:
        text = QStringLiteral("Undefinierte Funktion in Ausdruck. (%1)");
        break;
    case errObjectClosed:
        text = QStringLiteral("Objekt ist ungültig oder nicht mehr festgelegt.");
        break;
    case errInvalidBookmark:
        text = QStringLiteral("Keine gültige Textmarke.");
        break;
    default:
        text = QStringLiteral("Datenbankfehler. (%1)");
        break;
    }
    // arg() on a text without a place marker would just log a warning, so it is skipped there.
    if (text.contains(QLatin1String("%1")))
        text = text.arg(arg);
    // With an empty arg, "Syntaxfehler in der Abfrage. ()" would remain; the three characters "
    // ()" are cut off.
    if (text.endsWith(QLatin1String(" ()")))
        text.chop(3);
    return text;
}

// Leaves by exception. Callers such as toFieldValue and declFor rely on that and have no return
// after it.
void raise(int number, const QString &arg)
{
    throw Error(number, message(number, arg), QStringLiteral("DAO"));
}

// Gives the part of an SQLite message that names the object: "no such table: Kunden" gives
// "Kunden". The first colon counts, so further colons stay in the result; a message without one
// comes back whole.
static QString afterColon(const QString &msg)
{
    int i = msg.indexOf(QLatin1String(": "));
    return i < 0 ? msg : msg.mid(i + 2);
}

// Looks for a write protection in the order file, folder, helper files and returns a sentence on
// the first one found, or an empty string. With fileItself false the file's own protection is
// passed over.
QString writeProtectionCause(const QString &file, bool fileItself)
{
    if (file.isEmpty())
        return {};
    // No write bits at all is a protection a user set on purpose; it counts for root as well,
    // as the layer opens such files read-only for everybody.
    const auto isProtected = [](const QFileInfo &f) {
        // isWritable() alone is true for root even on a file with no write bits, so the bits are
        // tested as well.
        constexpr auto anyWrite
            = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        return !f.isWritable() || !(f.permissions() & anyWrite);
    };
    const QFileInfo info(file);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (fileItself && info.exists() && isProtected(info))
        return QStringLiteral("Die Datei \"%1\" ist schreibgeschützt.").arg(shown);
    const QFileInfo folder(info.absolutePath());
    if (folder.exists() && isProtected(folder))
        return QStringLiteral("Der Ordner \"%1\" ist schreibgeschützt; die Datenbank braucht dort "
                              "ihre Hilfsdateien \"%2-wal\" und \"%2-shm\".")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()), info.fileName());
    // Helper files that do not exist are skipped; whether they can be created depends on the
    // folder, tested above.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QFileInfo side(file + QLatin1String(suffix));
        if (side.exists() && isProtected(side))
            return QStringLiteral("Die Hilfsdatei \"%1\" der Datenbank ist schreibgeschützt.")
                .arg(QDir::toNativeSeparators(side.absoluteFilePath()));
    }
    return {};
}

// Translates the last SQLite failure into an error with a Jet number. It reads code and message
// from the connection, so it must run before another SQLite call there overwrites them; rc counts
// just when db is null. Exact extended codes are tried first, then the primary code, then the
// message text.
Error sqliteError(sqlite3 *db, int rc)
{
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    // SQLite's own message tells no more than that a constraint failed; refusedCommitError
    // supplies the error when a commit hook turned the commit down.
    if (ext == SQLITE_CONSTRAINT_COMMITHOOK && db)
        return refusedCommitError(db);
    const QString msg
        = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // Codes not matched below keep this number, and message() then shows SQLite's text in
    // brackets.
    int number = 3000;
    QString arg = msg;
    switch (ext) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
        number = errDuplicateKey;
        break;
    case SQLITE_CONSTRAINT_NOTNULL: {
        // "NOT NULL constraint failed: Kunden.Ort" gives "Kunden.Ort" and then "Ort". Without a
        // dot, indexOf gives -1 and mid(0) keeps the whole text.
        QString col = afterColon(msg);
        number = errFieldRequired;
        arg = col.mid(col.indexOf(QLatin1Char('.')) + 1);
        break;
    }
    case SQLITE_CONSTRAINT_CHECK: {
        // The layer names its own checks "<column>: size" and "<column>: not empty".
        QString name = afterColon(msg);
        // For "CHECK constraint failed: Ort: size", afterColon leaves "Ort: size", and cutting the
        // 6 characters of ": size" gives the column. The suffix ": not empty" has 11. Renaming
        // these checks in the schema would turn both errors into errIntegrity.
        if (name.endsWith(QLatin1String(": size"))) {
            number = errFieldTooSmall;
            arg = name.chopped(6);
        } else if (name.endsWith(QLatin1String(": not empty"))) {
            number = errZeroLengthNotAllowed;
            arg = name.chopped(11);
        } else {
            number = errIntegrity;
            arg = name;
        }
        break;
    }
    default:
        // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE is 2067,
        // and 2067 & 0xff is 19, SQLITE_CONSTRAINT. This catches the extended codes without a case
        // above.
        switch (ext & 0xff) {
        case SQLITE_CONSTRAINT:
            number = errIntegrity;
            break;
        case SQLITE_MISMATCH:
            number = errConversion;
            break;
        case SQLITE_LOCKED:
            // A statement of this connection still reads the table.
            number = msg.contains(QLatin1String("table is locked")) ? errTableInUse
                                                                    : errDatabaseLocked;
            break;
        case SQLITE_BUSY:
            number = errDatabaseLocked;
            break;
        case SQLITE_READONLY: {
            number = errNotUpdatable;
            // The general read-only text gains the cause when one is found, and SQLite's message
            // moves to the details. An empty or missing file name, as with a database in memory,
            // gives no cause.
            const QString cause = db && sqlite3_db_filename(db, "main")
                ? writeProtectionCause(QString::fromUtf8(sqlite3_db_filename(db, "main")))
                : QString();
            if (!cause.isEmpty())
                return Error(number, message(number) + u' ' + cause, QStringLiteral("DAO"), {msg});
            break;
        }
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            number = errNotADatabase;
            arg = db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString();
            break;
        case SQLITE_CANTOPEN:
            number = errCannotOpen;
            arg = db ? QString::fromUtf8(sqlite3_db_filename(db, "main")) : QString();
            break;
        case SQLITE_FULL:
            number = errDiskFull;
            break;
        case SQLITE_IOERR: {
            // This code means lack of memory, not a failing disk, so it keeps the general number.
            if (ext == SQLITE_IOERR_NOMEM)
                break;
            // A write beyond the file size limit (EFBIG) or the user's quota is a full disk too.
            const int code = db ? sqlite3_system_errno(db) : 0;
            number = code == ENOSPC || code == EFBIG || code == EDQUOT ? errDiskFull : errDiskError;
            break;
        }
        // SQLITE_ERROR covers many faults that only the English message tells apart. The
        // comparisons depend on SQLite's wording; a text that matches none keeps the general
        // number.
        case SQLITE_ERROR:
            // This text comes from the program's own function and is passed on unchanged under its
            // own number.
            if (msg.startsWith(QString::fromUtf8(kInvalidPatternMessage))) {
                return Error(errInvalidPattern, msg, QStringLiteral("DAO"));
            } else if (msg.startsWith(QLatin1String("no such table"))) {
                number = errTableNotFound;
                arg = afterColon(msg);
            } else if (msg.startsWith(QLatin1String("no such column"))) {
                // Jet takes an unknown name in a query for a parameter without a value, so a
                // missing column is reported as too few parameters.
                number = errTooFewParameters;
                arg = afterColon(msg);
            } else if (msg.startsWith(QLatin1String("no such function"))
                || msg.startsWith(QLatin1String("no such collation"))) {
                number = errUndefinedFunction;
                arg = afterColon(msg);
            } else if (msg.contains(QLatin1String("syntax error"))
                || msg.startsWith(QLatin1String("incomplete input"))) {
                number = errSyntax;
            } else if (msg.startsWith(QLatin1String("table "))
                && msg.endsWith(QLatin1String("already exists"))) {
                number = errTableExists;
                // The second word is the name: "table Kunden already exists" gives "Kunden".
                arg = msg.section(QLatin1Char(' '), 1, 1);
            }
            break;
        default:
            break;
        }
    }
    const QString description = message(number, arg);
    // SQLite's own text goes into the details unless the description already contains it, so it is
    // not shown twice.
    Error error(number, description, QStringLiteral("DAO"),
        description.contains(msg) ? QStringList() : QStringList {msg});
    // Both disk failures are also handed to noteWriteFailure together with the connection; without
    // a connection there is nothing to attach them to.
    if (db && (number == errDiskFull || number == errDiskError))
        noteWriteFailure(db, error);
    return error;
}

// Throws whatever rc is, so it is to be called only after a failure has been seen.
void raiseSqlite(sqlite3 *db, int rc)
{
    throw sqliteError(db, rc);
}

// Encloses a table or column name for use in SQL and doubles quotes inside it: a"b becomes "a""b".
QString quoteIdent(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Declared column types. They keep the Jet type and Text size readable in the schema and give
// SQLite the matching affinity.
ColumnType typeFromDecl(const char *decl)
{
    ColumnType t;
    // SQLite gives no declared type for a result column that is an expression; such a column keeps
    // the initial ColumnType.
    if (!decl)
        return t;
    QByteArray d = QByteArray(decl).trimmed().toUpper();
    int size = 0;
    int open = d.indexOf('(');
    if (open >= 0) {
        // The first number in the brackets is the size: "TEXT(50)" gives 50 and "DECIMAL(10,2)"
        // gives 10. Anything that is no number gives 0.
        size = d.mid(open + 1, d.indexOf(')') - open - 1).split(',').value(0).trimmed().toInt();
        d = d.left(open).trimmed();
    }
    // Exact names come first, because the substring tests below would put many of them in a wider
    // type: SMALLINT contains INT and would become dbLong.
    static const QHash<QByteArray, int> exact {
        {"BOOLEAN", dbBoolean},
        {"BIT", dbBoolean},
        {"YESNO", dbBoolean},
        {"TINYINT", dbByte},
        {"BYTE", dbByte},
        {"SMALLINT", dbInteger},
        {"SHORT", dbInteger},
        {"INTEGER", dbLong},
        {"INT", dbLong},
        {"LONG", dbLong},
        {"BIGINT", dbBigInt},
        {"CURRENCY", dbCurrency},
        {"MONEY", dbCurrency},
        {"FLOAT", dbSingle},
        {"SINGLE", dbSingle},
        {"REAL", dbSingle},
        {"DOUBLE", dbDouble},
        {"DATETIME", dbDate},
        {"DATE", dbDate},
        {"TEXT", dbText},
        {"VARCHAR", dbText},
        {"CHAR", dbText},
        {"LONGTEXT", dbMemo},
        {"MEMO", dbMemo},
        {"BLOB", dbBinary},
        {"VARBINARY", dbBinary},
        {"BINARY", dbBinary},
        {"LONGBLOB", dbLongBinary},
        {"LONGBINARY", dbLongBinary},
        {"DECIMAL", dbDecimal},
        {"NUMERIC", dbDecimal},
    };
    auto it = exact.constFind(d);
    if (it != exact.constEnd()) {
        t.type = it.value();
        // "TEXT" becomes Memo, while "TEXT(0)" has brackets and stays Text, for which defaultSize
        // then sets 255. VARCHAR and CHAR follow the same rule.
        if (t.type == dbText && size <= 0)
            t.type = open >= 0 ? dbText : dbMemo; // plain TEXT has no size: Memo
        // "BLOB(50)" is Binary of 50 bytes, a plain "BLOB" is LongBinary. declFor writes the same
        // distinction.
        if (t.type == dbBinary && size <= 0)
            t.type = dbLongBinary;
        // Only Text and Binary have a chosen size; the 10 of "DECIMAL(10,2)" is dropped here.
        t.size = (t.type == dbText || t.type == dbBinary) ? size : 0;
    } else if (d.contains("INT")) {
        t.type = dbLong;
    } else if (d.contains("CHAR") || d.contains("CLOB") || d.contains("TEXT")) {
        // The substring tests follow the order of SQLite's affinity rules. "NVARCHAR(50)" becomes
        // Text of 50, "NVARCHAR" becomes Memo.
        t.type = size > 0 ? dbText : dbMemo;
        t.size = size;
    } else if (d.contains("BLOB")) {
        t.type = dbLongBinary;
    } else if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB")) {
        t.type = dbDouble;
    } else if (d.isEmpty()) {
        // Type 0 means the column declares nothing; bindValue and columnValue then go by the value
        // itself.
        t.type = 0;
    } else {
        t.type = dbDouble;
    }
    // Fills in the fixed width, so dbLong ends with 4 and a Text without a usable size with 255.
    t.size = defaultSize(t.type, t.size);
    return t;
}

// Gives bytes for the fixed types, characters for Text and bytes for Binary. The size passed in
// matters just for the last two, where zero or less becomes 255. A result of 0 means that no size
// applies, as for Memo.
int defaultSize(int type, int size)
{
    switch (type) {
    case dbBoolean:
    case dbByte:
        return 1;
    case dbInteger:
        return 2;
    case dbLong:
    case dbSingle:
        return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate:
    case dbBigInt:
        return 8;
    case dbText:
        return size > 0 ? size : 255;
    case dbBinary:
        return size > 0 ? size : 255;
    default:
        return 0;
    }
}

// The counterpart of typeFromDecl: a type written here must be read back there as the same type,
// so change both together. For example dbText with size 0 gives TEXT(255), which reads back as
// Text of 255.
QString declFor(int type, int size)
{
    switch (type) {
    case dbBoolean:
        return QStringLiteral("BOOLEAN");
    case dbByte:
        return QStringLiteral("TINYINT");
    case dbInteger:
        return QStringLiteral("SMALLINT");
    case dbLong:
        // Only the exact word INTEGER lets SQLite treat a primary key as an alias of the rowid.
        return QStringLiteral("INTEGER");
    case dbBigInt:
        return QStringLiteral("BIGINT");
    case dbCurrency:
        return QStringLiteral("CURRENCY");
    case dbSingle:
        return QStringLiteral("FLOAT");
    case dbDouble:
        return QStringLiteral("DOUBLE");
    case dbDecimal:
        return QStringLiteral("DECIMAL");
    case dbDate:
        return QStringLiteral("DATETIME");
    case dbText:
        return QStringLiteral("TEXT(%1)").arg(size > 0 ? size : 255);
    case dbMemo:
        return QStringLiteral("LONGTEXT");
    case dbBinary:
        return QStringLiteral("BLOB(%1)").arg(size > 0 ? size : 255);
    case dbLongBinary:
        return QStringLiteral("LONGBLOB");
    default:
        raise(errInvalidArgument, QStringLiteral("Typ %1").arg(type));
    }
}

static bool isTextType(int type)
{
    return type == dbText || type == dbMemo;
}

// Day 0 of Jet's date count, 30 December 1899. A time without a date is stored on this day.
static const QDate &jetEpoch()
{
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

// Splits a day count into a date and a time of day. 1.25 is one day after the epoch at 06:00, 31
// December 1899.
static QDateTime dateFromDays(double days)
{
    double whole = std::floor(days);
    qint64 ms = qint64(std::llround((days - whole) * 86400000.0));
    // Jet counts negative days with a positive time fraction.
    if (days < 0 && days != whole) {
        // For -1.25, floor gives -2 but Jet means day -1 plus a quarter day: ceil gives -1, and -1
        // + 1.25 leaves 0.25, so the result is 29 December 1899 at 06:00.
        whole = std::ceil(days);
        ms = qint64(std::llround((whole - days) * 86400000.0));
    }
    QDate d = jetEpoch().addDays(qint64(whole));
    return QDateTime(d, QTime(0, 0).addMSecs(int(ms % 86400000)));
}

// Reads exactly n digits and gives -1 as soon as another character appears. For a month, a day or
// a part of the time, -1 makes QDate or QTime invalid, and dateFromText goes on to its slower
// forms.
static int digits(const QChar *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!p[i].isDigit())
            return -1;
        v = v * 10 + p[i].digitValue();
    }
    return v;
}

static QDateTime dateFromText(const QString &s)
{
    // Fast path for the stored form "YYYY-MM-DD HH:MM:SS".
    if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        const QChar *p = s.constData();
        int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
        int hh = 0, mm = 0, ss = 0;
        if (s.size() >= 19) {
            hh = digits(p + 11, 2);
            mm = digits(p + 14, 2);
            ss = digits(p + 17, 2);
        }
        QDate date(y, m, d);
        QTime time(hh, mm, ss);
        if (date.isValid() && time.isValid()) {
            // A local time costs a time-zone look-up; rows of a table repeat a few dates
            // (empty times, one import run), so the last ones are kept.
            struct Recent {
                QString text;
                QDateTime value;
            };
            // One small ring per thread, so no lock is needed. The slots start with an empty text,
            // which cannot match because s has at least 10 characters here.
            thread_local Recent recent[4];
            thread_local int next = 0;
            for (const Recent &r : recent)
                if (r.text == s)
                    return r.value;
            Recent &slot = recent[next];
            // The oldest entry is overwritten next, the index running 0, 1, 2, 3 and back to 0.
            next = (next + 1) % 4;
            slot.text = s;
            slot.value = QDateTime(date, time);
            return slot.value;
        }
    }
    // The slow forms are tried in turn: ISO, then "05.03.2024 14:30:00", then "05.03.2024" as
    // midnight. If none fits, the result is an invalid QDateTime, which callers must test.
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    if (!dt.isValid()) {
        QDate d = QDate::fromString(s, QStringLiteral("dd.MM.yyyy"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// Writes the stored form "YYYY-MM-DD HH:MM:SS", dropping milliseconds. Its fixed width makes text
// order equal date order, which comparisons and sorting in SQL depend on.
QString dateToText(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    const int year = d.year();
    // The fast way below writes one character for each digit and cannot show a sign or a
    // five-digit year, so those and invalid dates go through snprintf.
    if (!d.isValid() || !t.isValid() || year < 0 || year > 9999) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, d.month(), d.day(),
            t.hour(), t.minute(), t.second());
        return QString::fromLatin1(buf);
    }
    // Every stored date passes here (an import writes three per recipe): digits by hand.
    QString text(19, Qt::Uninitialized);
    // The string starts uninitialized with 19 characters, so the steps below must write exactly
    // 19: 14 digits and 5 separators.
    char16_t *p = reinterpret_cast<char16_t *>(text.data());
    // Right for 0 to 99 only: 7 gives "07". The year is therefore written in two halves, 2024 as
    // 20 and 24.
    auto two = [&p](int v) {
        *p++ = char16_t(u'0' + v / 10);
        *p++ = char16_t(u'0' + v % 10);
    };
    two(year / 100);
    two(year % 100);
    *p++ = u'-';
    two(d.month());
    *p++ = u'-';
    two(d.day());
    *p++ = u' ';
    two(t.hour());
    *p++ = u':';
    two(t.minute());
    *p++ = u':';
    two(t.second());
    return text;
}

// Every written value passes here and in bindValue: the kinds a field holds (int, qint64,
// bool, double) are read straight from the variant, without Qt's general conversion.
static bool plainInteger(const QVariant &value, qint64 &out)
{
    // The cast fits only because the type id has been checked first. When the result is false, out
    // keeps its old value.
    switch (value.typeId()) {
    case QMetaType::Int:
        out = *static_cast<const int *>(value.constData());
        return true;
    case QMetaType::LongLong:
        out = *static_cast<const qlonglong *>(value.constData());
        return true;
    default:
        return false;
    }
}

// Whole numbers are widened to double, which is exact up to 2^53. A bool is not accepted here.
static bool plainDouble(const QVariant &value, double &out)
{
    if (value.typeId() == QMetaType::Double) {
        out = *static_cast<const double *>(value.constData());
        return true;
    }
    qint64 whole = 0;
    if (plainInteger(value, whole)) {
        out = double(whole);
        return true;
    }
    return false;
}

// Converts to a whole number and reports through ok whether that worked. The range of the field
// type is not checked here; toFieldValue does that afterwards.
static qint64 toWhole(const QVariant &value, bool *ok)
{
    qint64 plain = 0;
    if (plainInteger(value, plain)) {
        *ok = true;
        return plain;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        *ok = true;
        // True counts as -1, as in Jet.
        return value.toBool() ? -1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UChar:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UShort:
        *ok = true;
        return value.toLongLong();
    case QMetaType::ULongLong: {
        // An unsigned value beyond the largest qint64 would turn negative in the cast, so ok
        // becomes false for it.
        quint64 v = value.toULongLong();
        *ok = v <= quint64(std::numeric_limits<qint64>::max());
        return qint64(v);
    }
    default: {
        double d;
        if (value.typeId() == QMetaType::QString) {
            d = value.toString().trimmed().toDouble(ok);
        } else {
            d = value.toDouble(ok);
        }
        // The bound lies just under 2^63, about 9.223e18, so the cast to qint64 below cannot
        // overflow. NaN and infinity are refused as well.
        if (!*ok || !std::isfinite(d) || std::fabs(d) > 9.2e18) {
            *ok = false;
            return 0;
        }
        // VB rounds half to even when a number goes into a whole-number field.
        return qint64(std::nearbyint(d));
    }
    }
}

// A number held as such is never Null; the general test is a call into Qt.
static bool isNullValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return false;
    default:
        return value.isNull() || !value.isValid();
    }
}

// Brings a value into the form a field of this type holds, or raises a conversion, range or size
// error. Null passes for each type; whether the field may be Null is not tested here. bindValue
// expects values that have gone through here or that inFieldForm has accepted.
QVariant toFieldValue(const QVariant &value, int type, int size)
{
    if (isNullValue(value))
        return QVariant();
    bool ok = true;
    switch (type) {
    case dbBoolean: {
        if (value.typeId() == QMetaType::Bool)
            return QVariant(*static_cast<const bool *>(value.constData()));
        if (value.typeId() == QMetaType::QString) {
            // German and English words are understood in any case. Other texts must be numbers:
            // "2" is true, "0" is false, and "abc" raises.
            QString s = value.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("wahr")
                || s == QLatin1String("yes") || s == QLatin1String("ja"))
                return true;
            if (s == QLatin1String("false") || s == QLatin1String("falsch")
                || s == QLatin1String("no") || s == QLatin1String("nein"))
                return false;
        }
        double d = value.toDouble(&ok);
        // Messages quote at most 40 characters, so a long text does not flood them.
        if (!ok)
            raise(errConversion, value.toString().left(40));
        return d != 0;
    }
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt: {
        qint64 v = toWhole(value, &ok);
        if (!ok)
            raise(errConversion, value.toString().left(40));
        // The limits start as the full qint64 range, so a dbBigInt passes the test; the narrower
        // types replace them.
        qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
        if (type == dbByte) {
            lo = 0;
            hi = 255;
        } else if (type == dbInteger) {
            lo = -32768;
            hi = 32767;
        } else if (type == dbLong) {
            lo = std::numeric_limits<qint32>::min();
            hi = std::numeric_limits<qint32>::max();
        }
        if (v < lo || v > hi)
            raise(errValueOutOfRange, value.toString().left(40));
        // dbBigInt is held as qint64, the smaller types as int. inFieldForm and the direct
        // branches of bindValue count on these kinds.
        if (type == dbBigInt)
            return QVariant(v);
        return QVariant(int(v));
    }
    case dbCurrency: {
        double d = 0;
        if (!plainDouble(value, d))
            d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                     : value.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            raise(errConversion, value.toString().left(40));
        // Jet stores currency as a 64-bit count of ten-thousandths; this is the whole part of its
        // largest value.
        if (std::fabs(d) > 922337203685477.0)
            raise(errValueOutOfRange, value.toString().left(40));
        // Keeps four decimals: 1.23456 becomes 12345.6, is rounded to 12346 and gives 1.2346.
        return std::nearbyint(d * 10000.0) / 10000.0;
    }
    case dbSingle:
    case dbDouble:
    case dbDecimal: {
        double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                        : value.toDouble(&ok);
        if (!ok)
            raise(errConversion, value.toString().left(40));
        // A Single is checked against the range of float but stays a double with all its digits.
        if (type == dbSingle && std::fabs(d) > double(std::numeric_limits<float>::max()))
            raise(errValueOutOfRange, value.toString().left(40));
        return d;
    }
    case dbDate: {
        // A date alone gets midnight, a time alone gets Jet's day 0, and a number counts days from
        // there. What cannot be read leaves dt invalid and raises below. The result is text;
        // presentDate turns it back into a QDateTime.
        QDateTime dt;
        switch (value.typeId()) {
        case QMetaType::QDateTime:
            dt = value.toDateTime();
            break;
        case QMetaType::QDate:
            dt = QDateTime(value.toDate(), QTime(0, 0));
            break;
        case QMetaType::QTime:
            dt = QDateTime(jetEpoch(), value.toTime());
            break;
        case QMetaType::QString:
            dt = dateFromText(value.toString().trimmed());
            break;
        default: {
            double d = value.toDouble(&ok);
            if (ok)
                dt = dateFromDays(d);
        }
        }
        if (!dt.isValid())
            raise(errConversion, value.toString().left(40));
        // Jet keeps whole seconds.
        return dateToText(dt);
    }
    case dbText:
    case dbMemo: {
        QString s = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray())
                                                            : value.toString();
        // Too long a text raises and is never shortened. The size counts UTF-16 units, so "ä" is
        // one here though it takes two bytes in the file.
        if (type == dbText && size > 0 && s.size() > size)
            raise(errFieldTooSmall, QString::number(size));
        return s;
    }
    case dbBinary:
    case dbLongBinary: {
        // Text becomes its UTF-8 bytes, and the size limit counts those bytes: "ä" needs two.
        QByteArray b = value.typeId() == QMetaType::QString ? value.toString().toUtf8()
                                                            : value.toByteArray();
        if (type == dbBinary && size > 0 && b.size() > size)
            raise(errFieldTooSmall, QString::number(size));
        return b;
    }
    default:
        return value;
    }
}

// A quick test whether toFieldValue would hand the value back unchanged, so that the conversion
// can be skipped. False does not mean the value is wrong: Null, dates, currency and Single always
// give false and take the full way.
bool inFieldForm(const QVariant &value, int type, int size)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return type == dbMemo
            || (type == dbText
                && (size <= 0 || static_cast<const QString *>(value.constData())->size() <= size));
    case QMetaType::Int: {
        // An int in a narrower field must also be in range: 300 is in form for dbInteger but not
        // for dbByte, where toFieldValue then raises.
        const int v = *static_cast<const int *>(value.constData());
        return type == dbLong || (type == dbInteger && v >= -32768 && v <= 32767)
            || (type == dbByte && v >= 0 && v <= 255);
    }
    case QMetaType::LongLong:
        return type == dbBigInt;
    case QMetaType::Bool:
        return type == dbBoolean;
    case QMetaType::Double:
        return type == dbDouble;
    default:
        return false;
    }
}

// A text bound with its length has no terminator for SQLite, so every length() of a column
// check copied it to add one. A byte array ends in a zero: say so, unless the text holds a
// zero of its own (it would end there).
static void bindUtf8(
    sqlite3_stmt *stmt, int index, const QByteArray &utf8, sqlite3_destructor_type lifetime)
{
    const bool zeroInside = std::memchr(utf8.constData(), 0, size_t(utf8.size())) != nullptr;
    sqlite3_bind_text(stmt, index, utf8.constData(), zeroInside ? int(utf8.size()) : -1, lifetime);
}

// For callers without a buffer of their own: the UTF-8 bytes are a temporary that dies with this
// line, so SQLite has to copy them.
void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    bindUtf8(stmt, index, text.toUtf8(), SQLITE_TRANSIENT);
}

static void bindBlob(sqlite3_stmt *stmt, int index, const QByteArray &bytes)
{
    // constData() is never null, even for an empty array, so an empty array is stored as a blob of
    // length zero; a null pointer would store Null.
    sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// The text stays in keep until the statement has run, so SQLite need not copy it.
void bindKeptText(sqlite3_stmt *stmt, int index, const QString &text, QByteArray &keep)
{
    // An empty or null QString is stored as empty text, not as Null. The literal lives as long as
    // the program, so keep is not needed here.
    if (text.isEmpty()) {
        sqlite3_bind_text(stmt, index, "", -1, SQLITE_STATIC);
        return;
    }
    // Three bytes for each UTF-16 unit are always enough: a single unit needs at most three, and a
    // surrogate pair needs four for its two units.
    keep.resize(text.size() * 3);
    // Most stored text is ASCII, which is its own UTF-8.
    const char16_t *from = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    char *to = keep.data();
    qsizetype i = 0;
    // Copies up to the first character that is not ASCII. For "Käse" it stops at i = 1, and the
    // encoder then writes "äse" behind the K.
    while (i < n && from[i] < 0x80) {
        to[i] = char(from[i]);
        ++i;
    }
    if (i < n) {
        QStringEncoder utf8(QStringEncoder::Utf8);
        char *end = utf8.appendToBuffer(to + i, QStringView(from + i, n - i));
        // Cutting keep to its real length, 5 bytes for "Käse", also puts the ending zero in place
        // that bindUtf8 relies on.
        keep.truncate(end - keep.constData());
    } else {
        keep.truncate(n);
    }
    bindUtf8(stmt, index, keep, SQLITE_STATIC);
}

// Binds in four steps: the common kinds directly, then Null, then by field type, then by the
// value's own type. A text is bound without a copy, so keep must stay unchanged until the
// statement has run, and two text parameters of one statement must not share a keep.
void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value, int type, QByteArray &keep)
{
    // The values a record set holds for its own field types, read straight from the variant.
    switch (value.typeId()) {
    case QMetaType::QString:
        if (type == dbText || type == dbMemo) {
            bindKeptText(stmt, index, *static_cast<const QString *>(value.constData()), keep);
            return;
        }
        // A text for a field of another type falls through to the conversions below.
        break;
    case QMetaType::Int:
        if (type == dbLong || type == dbInteger || type == dbByte || type == dbBigInt) {
            sqlite3_bind_int(stmt, index, *static_cast<const int *>(value.constData()));
            return;
        }
        break;
    case QMetaType::Double:
        if (type == dbDouble || type == dbSingle || type == dbCurrency || type == dbDecimal) {
            sqlite3_bind_double(stmt, index, *static_cast<const double *>(value.constData()));
            return;
        }
        break;
    default:
        break;
    }
    if (isNullValue(value)) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    qint64 whole = 0;
    double number = 0;
    switch (type) {
    case dbBoolean:
        // Whatever is not zero is written as -1, so that a comparison with Jet's True in SQL
        // matches.
        if (value.typeId() == QMetaType::Bool)
            whole = *static_cast<const bool *>(value.constData());
        else if (!plainInteger(value, whole))
            whole = value.toBool();
        sqlite3_bind_int(stmt, index, whole != 0 ? -1 : 0);
        return;
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbBigInt:
        // toLongLong() gives 0 for text that is no number and raises nothing; toFieldValue has to
        // catch such values before they get here.
        sqlite3_bind_int64(stmt, index, plainInteger(value, whole) ? whole : value.toLongLong());
        return;
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDecimal:
        sqlite3_bind_double(stmt, index, plainDouble(value, number) ? number : value.toDouble());
        return;
    case dbDate:
        // Text is taken to be in the stored form already and is not checked again. The temporary
        // string may die after this call because its bytes are in keep.
        bindKeptText(stmt, index,
            value.typeId() == QMetaType::QString ? value.toString()
                                                 : dateToText(value.toDateTime()),
            keep);
        return;
    case dbText:
    case dbMemo:
        bindKeptText(stmt, index, value.toString(), keep);
        return;
    case dbBinary:
    case dbLongBinary:
        bindBlob(stmt, index, value.toByteArray());
        return;
    default:
        break;
    }
    // Reached for a field type without a case above, such as 0. The value's own type then decides,
    // and bools and dates are written in the same form as for a typed field.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? -1 : 0);
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray:
        bindBlob(stmt, index, value.toByteArray());
        return;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        bindKeptText(stmt, index, dateToText(value.toDateTime()), keep);
        return;
    default:
        bindKeptText(stmt, index, value.toString(), keep);
        return;
    }
}

static QString valueText(sqlite3_value *value)
{
    // SQLite keeps text as UTF-8; Qt decodes it faster than SQLite's own UTF-16 conversion.
    const char *p = reinterpret_cast<const char *>(sqlite3_value_text(value));
    // The length has to be asked for after sqlite3_value_text, which may convert the value to
    // UTF-8 and so change its length.
    return QString::fromUtf8(p, sqlite3_value_bytes(value));
}

// Reads one column of the current row in the form its field type holds. The results own copies of
// text and bytes, so they outlive the next step of the statement. A date comes back as text, and
// presentDate makes a QDateTime of it.
QVariant columnValue(sqlite3_stmt *stmt, int column, int type)
{
    // One look-up of the column; the value calls then skip the statement's checks. A connection
    // serves one thread (it is opened without a mutex), so the unprotected value is safe to read.
    sqlite3_value *value = sqlite3_column_value(stmt, column);
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case dbBoolean:
        if (storage == SQLITE_TEXT) {
            // SQLite lets text stand in a Yes/No column: an empty text, "0" and "false" count as
            // false, other texts as true.
            QString s = valueText(value).trimmed().toLower();
            return !(s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("false"));
        }
        return sqlite3_value_double(value) != 0;
    case dbByte:
    case dbInteger:
    case dbLong: {
        // SQLite does not enforce a column's width, so a value too large for int is returned as
        // qint64 instead of being cut off.
        sqlite3_int64 v = sqlite3_value_int64(value);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(qint64(v));
    }
    case dbBigInt:
        return QVariant(qint64(sqlite3_value_int64(value)));
    case dbCurrency:
        // Rounds to four decimals as toFieldValue does, which removes binary noise from sums: 0.1
        // + 0.2 is read as 0.3.
        return std::nearbyint(sqlite3_value_double(value) * 10000.0) / 10000.0;
    case dbSingle:
    case dbDouble:
    case dbDecimal:
        return sqlite3_value_double(value);
    case dbDate:
        // Text is returned as stored. A number is taken as a count of days in Jet's manner and
        // brought into the same text form.
        if (storage == SQLITE_TEXT)
            return valueText(value);
        return dateToText(dateFromDays(sqlite3_value_double(value)));
    case dbText:
    case dbMemo:
        // Bytes in a text column are not decoded; the switch below returns them as a QByteArray.
        if (storage == SQLITE_BLOB)
            break;
        return valueText(value);
    case dbBinary:
    case dbLongBinary:
        // For an empty blob SQLite gives a null pointer and length 0, which makes an empty
        // QByteArray.
        return QByteArray(
            static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    default:
        break;
    }
    // Without a usable field type, SQLite's storage class of this one value decides, so the kind
    // may differ from row to row.
    switch (storage) {
    case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_value_int64(value);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(qint64(v));
    }
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_BLOB:
        return QByteArray(
            static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    default:
        return valueText(value);
    }
}

// Takes what columnValue gave for a date column. Null and other kinds pass through, and a text
// that is no date is returned as it is, so the caller still sees what the file holds.
QVariant presentDate(QVariant stored)
{
    if (stored.typeId() != QMetaType::QString)
        return stored;
    const QDateTime dt = dateFromText(stored.toString());
    return dt.isValid() ? QVariant(dt) : stored;
}

// Turns a Jet default expression into SQL for a DEFAULT clause. An empty result means that there
// is no default. The type only decides whether a number stays bare or is treated as text.
QString defaultToSql(const QString &jetDefault, int type)
{
    QString d = jetDefault.trimmed();
    if (d.startsWith(QLatin1Char('=')))
        d = d.mid(1).trimmed();
    if (d.isEmpty())
        return QString();
    const QString lower = d.toLower();
    // The words are compared with their quotes still on, so Yes becomes -1 while "Yes" in quotes
    // stays a text.
    if (lower == QLatin1String("true") || lower == QLatin1String("yes")
        || lower == QLatin1String("on"))
        return QStringLiteral("-1");
    if (lower == QLatin1String("false") || lower == QLatin1String("no")
        || lower == QLatin1String("off"))
        return QStringLiteral("0");
    if (lower == QLatin1String("null"))
        return QString();
    // SQLite wants brackets around a default that is an expression. Its clock gives UTC, hence
    // 'localtime', and datetime() yields the stored form.
    if (lower == QLatin1String("now()"))
        return QStringLiteral("(datetime('now','localtime'))");
    // The midnight part is added so that the value has the same 19 characters as other stored
    // dates.
    if (lower == QLatin1String("date()"))
        return QStringLiteral("(date('now','localtime') || ' 00:00:00')");
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if ((d.startsWith(QLatin1Char('"')) && d.endsWith(QLatin1Char('"')) && d.size() >= 2)
        || (d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')) && d.size() >= 2))
        return SqlQuote(d.mid(1, d.size() - 2));
    bool ok = false;
    d.toDouble(&ok);
    // A number for a text field goes to SqlQuote instead, so a default of 007 keeps its zeros.
    if (ok && !isTextType(type))
        return d;
    return SqlQuote(d);
}

// Goes the other way when a schema is read: 'it''s' becomes "it's" in double quotes, and NULL
// becomes no default. Numbers and expressions come back as SQLite has them, so a Yes default reads
// as -1.
QString defaultFromSql(const QString &sqlDefault)
{
    QString d = sqlDefault.trimmed();
    if (d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\''))) {
        QString inner = d.mid(1, d.size() - 2);
        inner.replace(QLatin1String("''"), QLatin1String("'"));
        return QLatin1Char('"') + inner + QLatin1Char('"');
    }
    if (d.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return QString();
    return d;
}

} // namespace dao::detail

namespace dao {

// Builds the same error as raise but returns it, so the caller can decide when to throw it.
Error MakeError(int number, const QString &arg)
{
    return Error(number, detail::message(number, arg), QStringLiteral("DAO"));
}

} // namespace dao
