#include "database/BaseDataTransfer.h"

#include "common/FileErrors.h"
#include "common/Status.h"
#include "database/DatabaseOrigin.h"
#include "database/NutrientColumns.h"
#include "database/SchemaVersion.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace database::basedata {

namespace {

struct ColumnInfo {
    QString name;
    int type = 0;
    bool allowZeroLength = true;
    bool required = false;
};

QList<ColumnInfo> tableColumns(dao::Database &db, const QString &table)
{
    QList<ColumnInfo> columns;
    dao::TableDefs defs = db.TableDefs();
    dao::TableDef *def = defs.find(table);
    if (!def)
        throw dao::Error(dao::errTableNotFound,
            QStringLiteral("Die Tabelle '%1' ist in der Datenbank nicht vorhanden.").arg(table));
    for (const dao::Field &f : def->Fields())
        columns.append({f.Name(), f.Type(), f.AllowZeroLength(), f.Required()});
    return columns;
}

// Writes one table block; nothing for a table without rows.
void exportTableRows(dao::Database &db, const QString &table, QString &out, Progress *progress)
{
    QList<ColumnInfo> columns = tableColumns(db, table);
    if (columns.size() > 256)
        columns.resize(256);
    auto rs = db.OpenRecordset(table, dao::dbOpenSnapshot, dao::dbReadOnly);
    if (rs->EOF()) {
        rs->Close();
        return;
    }
    out += table;
    for (const ColumnInfo &c : columns)
        out += u'\t' + c.name;
    out += QStringLiteral("\r\n");
    dao::TableDefs defs = db.TableDefs();
    const qint64 count = defs(table).RecordCount();
    if (progress) {
        progress->setInfo(
            table + QStringLiteral(", ") + QString::number(count) + QStringLiteral(" Einträge"));
    }
    ShowStatus(qint32(count), 0, table);
    interaction::DoEvents();
    int row = 0;
    while (!rs->EOF()) {
        ++row;
        if (progress)
            progress->setCounter(row);
        ShowStatus(qint32(count), row, QString());
        out += table;
        for (int i = 0; i < columns.size(); ++i)
            out += u'\t' + FormatValue(rs->Fields(i).Value(), columns[i].type);
        out += QStringLiteral("\r\n");
        rs->MoveNext();
        interaction::DoEvents();
    }
    rs->Close();
    ShowStatus(-1, -1, QString());
}

// "2.10.134": the program's version as the file's version line names it.
QString programVersionForFiles()
{
    const VersionParts v = SplitVersionText(ProgramVersionText());
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.build);
}

QString firstField(const QString &line)
{
    const qsizetype tab = line.indexOf(u'\t');
    return (tab < 0 ? line : line.left(tab)).trimmed();
}

bool isCommentOrEmpty(const QString &line)
{
    const QString first = firstField(line);
    return first.isEmpty() || first.startsWith(u'#');
}

void showImportError(int lineNumber, const QString &errorText, const QString &line)
{
    QString shown = line;
    if (shown.size() > 160)
        shown = shown.left(160) + QStringLiteral("...");
    const QString crlf = QStringLiteral("\r\n");
    interaction::MsgBox(
        QStringLiteral("Beim Erstellen der Datenbank ist, eventuell durch eine korrupte "
                       "\"INIT.ZIP\" Datei, in Zeile ")
            + QString::number(lineNumber) + QStringLiteral(" der folgende Fehler aufgetreten:")
            + crlf + errorText + crlf + crlf
            + QStringLiteral("Die fehlerhafte Importzeile beginnt mit folgendem Text:") + crlf
            + shown + crlf + crlf
            + QStringLiteral("Bitte die Fehlermeldung an den Tellaron Support melden!"),
        interaction::vbCritical, QStringLiteral("Fehler beim Erstellen einer neuen Datenbank"));
}

struct ImportFailure {
    int lineNumber;
    QString text;
    QString line;
};

} // namespace

bool ExportInitData(dao::Database &db, const QString &fileName, Progress *progress, int areaMask,
    int /*flagBLS*/, const QDate & /*fpStart*/, const QDate & /*fpEnd*/, QString *error)
{
    try {
        QString out = HeaderLine() + QStringLiteral("\r\n")
            + VersionLine(programVersionForFiles(), Clock::Today()) + QStringLiteral("\r\n");
        const QStringList tables = ExportTables(areaMask);
        if (progress) {
            progress->setPercent(0);
            progress->startTimer();
        }
        for (int i = 0; i < tables.size(); ++i) {
            exportTableRows(db, tables[i], out, progress);
            if (progress)
                progress->setPercent(int((i + 1) * 100 / tables.size()));
            interaction::DoEvents();
        }
        bool lossless = true;
        const QByteArray bytes = ToAnsi(out, &lossless);
        if (!lossless) {
            throw dao::Error(dao::errInvalidArgument,
                QStringLiteral("Die Daten enthalten Zeichen, die in der Basis-Daten-Datei "
                               "(Zeichensatz Windows-1252) nicht darstellbar sind."));
        }
        // The new file replaces an older one only once it is complete.
        QSaveFile file(fileName);
        if (QString cause; !SaveWhole(file, bytes, cause)) {
            throw dao::Error(dao::errCannotOpen,
                QStringLiteral("Die Datei '%1' kann nicht geschrieben werden: %2")
                    .arg(fileName, cause));
        }
        if (progress)
            progress->setPercent(100);
        interaction::DoEvents();
        ShowStatus(-1, -1, QString());
        return true;
    } catch (const dao::Error &e) {
        ShowStatus(-1, -1, QString());
        if (error)
            *error = e.description();
        return false;
    }
}

namespace {

// The lines of a base-data file; nothing (with the reason in error) when it cannot be read or
// does not start with both header lines.
std::optional<QStringList> readBaseDataText(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Datei '%1' kann nicht gelesen werden.").arg(fileName);
        return std::nullopt;
    }
    QStringList lines = SplitLines(FromAnsi(file.readAll()));
    if (lines.size() < 2 || lines[0].trimmed() != HeaderLine()
        || firstField(lines[1]) != QLatin1String("VERSION")) {
        if (error)
            *error = QStringLiteral("Die Datei '%1' ist keine Basis-Daten-Datei.").arg(fileName);
        return std::nullopt;
    }
    return lines;
}

// Appends the rows of one table block; i is the first line after the column line and ends on
// the first line of the next block.
std::optional<ImportFailure> importTableBlock(dao::Database &db, const QString &table,
    const QStringList &names, const QStringList &lines, int &i, const ImportOptions &options,
    Progress *progress)
{
    const int total = int(lines.size());
    // The nutrient columns of the food values are named by the file; plain names only.
    if (table.compare(QLatin1String("T_BLS_DAT"), Qt::CaseInsensitive) == 0) {
        QStringList keys;
        for (int n = 1; n < names.size(); ++n)
            keys << names[n].trimmed();
        AddNutrientColumns(db, keys);
    }
    // The columns by the names of the column line; unknown names are passed over.
    const QList<ColumnInfo> columns = tableColumns(db, table);
    QList<std::optional<ColumnInfo>> byPosition;
    for (int n = 1; n < names.size(); ++n) {
        std::optional<ColumnInfo> match;
        for (const ColumnInfo &c : columns) {
            if (c.name.compare(names[n].trimmed(), Qt::CaseInsensitive) == 0)
                match = c;
        }
        byPosition.append(match);
    }
    if (options.clearTables)
        db.Execute(QStringLiteral("DELETE FROM [") + table + u']');
    auto rs = db.OpenRecordset(table, dao::dbOpenDynaset, dao::dbAppendOnly);
    int counter = 0;
    for (; i < total; ++i) {
        const QString &line = lines[i];
        if (isCommentOrEmpty(line))
            continue;
        if (firstField(line).compare(table, Qt::CaseInsensitive) != 0)
            break; // the next block
        ++counter;
        if (progress) {
            progress->setCounter(counter);
            progress->setPercent(int(qint64(i) * 100 / total));
        }
        const QStringList values = SplitFields(line);
        rs->AddNew();
        for (int v = 1; v < values.size() && v - 1 < byPosition.size(); ++v) {
            const std::optional<ColumnInfo> &c = byPosition[v - 1];
            if (!c)
                continue;
            const std::optional<QVariant> value
                = ParseValue(values[v], c->type, c->allowZeroLength, c->required);
            if (!value)
                continue;
            try {
                rs->Fields(c->name).setValue(*value);
            } catch (const dao::Error &) {
                // A value that cannot be stored keeps the column's default.
            }
        }
        try {
            rs->Update();
        } catch (const dao::Error &e) {
            rs->CancelUpdate();
            return ImportFailure {i + 1, e.description(), line};
        }
        interaction::DoEvents();
    }
    rs->Close();
    return std::nullopt;
}

// Every table block after the header lines, in file order.
std::optional<ImportFailure> importBlocks(dao::Database &db, const QStringList &lines,
    const QStringList &allowed, const ImportOptions &options, Progress *progress)
{
    const int total = int(lines.size());
    int i = 2;
    try {
        while (i < total) {
            const QString &columnLine = lines[i];
            if (isCommentOrEmpty(columnLine)) {
                ++i;
                continue;
            }
            if (progress)
                progress->setPercent(int(qint64(i) * 100 / total));
            const QStringList names = SplitFields(columnLine);
            const QString requested = names[0].trimmed();
            // Only the tables of the list may be named: a file cannot empty any other table.
            QString table;
            for (const QString &t : allowed) {
                if (t.compare(requested, Qt::CaseInsensitive) == 0)
                    table = t;
            }
            if (table.isEmpty()) {
                return ImportFailure {i + 1,
                    QStringLiteral("Die Tabelle '%1' gehört nicht zu den Basis-Daten.")
                        .arg(requested),
                    columnLine};
            }
            if (progress) {
                progress->setInfo(QStringLiteral("Bitte Geduld, Daten für Tabelle ") + table
                    + QStringLiteral(" werden geladen"));
                progress->setCounter(0);
            }
            interaction::DoEvents();
            ++i;
            // A column line that ends the file ends the import before its table is cleared.
            if (i >= total)
                break;
            if (auto failure = importTableBlock(db, table, names, lines, i, options, progress))
                return failure;
        }
    } catch (const dao::Error &e) {
        return ImportFailure {
            qMin(i + 1, total), e.description(), i < total ? lines[i] : QString()};
    }
    return std::nullopt;
}

} // namespace

bool ImportInitData(dao::Database &db, const QString &fileName, Progress *progress,
    const ImportOptions &options, QString *error)
{
    // Without both header lines the file is not a base-data text; nothing is touched.
    const std::optional<QStringList> lines = readBaseDataText(fileName, error);
    if (!lines)
        return false;
    const QStringList allowed = options.tables.isEmpty() ? ExportTables(areaAll) : options.tables;
    if (progress) {
        progress->setPercent(0);
        progress->startTimer();
    }

    dao::Transaction transaction(db);
    const std::optional<ImportFailure> failure
        = importBlocks(db, *lines, allowed, options, progress);
    ShowStatus(-1, -1, QString());
    if (failure) {
        transaction.Rollback();
        if (progress)
            progress->stopTimer();
        if (error)
            *error = failure->text;
        showImportError(failure->lineNumber, failure->text, failure->line);
        return false;
    }
    transaction.Commit();
    if (progress)
        progress->finish(QStringLiteral("Die Basis-Daten sind geladen."));

    if (options.askDescription) {
        const QString description = interaction::InputBox(
            QStringLiteral("Bitte eine kurze, einfache Beschreibung für die neue Datenbank "
                           "eingeben:"),
            QStringLiteral("Datenbankbeschreibung"))
                                        .trimmed();
        if (progress)
            progress->stopTimer();
        if (!description.isEmpty()) {
            try {
                WriteDatabaseOrigin(db, false, description);
            } catch (const dao::Error &e) {
                if (error)
                    *error = e.description();
                interaction::MsgBox(
                    QStringLiteral("Die Beschreibung der Datenbank konnte nicht gespeichert "
                                   "werden:\r\n")
                        + e.description(),
                    interaction::vbCritical);
            }
        }
    } else if (progress) {
        progress->stopTimer();
    }
    return true;
}

} // namespace database::basedata
