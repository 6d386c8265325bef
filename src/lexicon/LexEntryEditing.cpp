/*
 * Creates, saves and deletes lexicon entries, whose names lie in T_INFO_KEY and whose details lie
 * in a table that depends on the area: T_GIFT, T_GERAET or T_LEXIKON, with T_WEIN added for wines.
 * Creating, saving and deleting follow one pattern: check the right to edit, open a transaction,
 * write the name rows and the detail rows, commit. A failed check throws a Refusal, which leaves
 * the block before the commit and is turned into the error text of the result. Ids count per area,
 * so a row is identified by area and id together. Saving can itself create an entry when a level
 * has no explanation yet.
 */
#include "lexicon/LexEntryEditing.h"

#include "common/DecimalText.h"
#include "common/ResText.h"
#include "common/UserRights.h"
#include "database/ClFingerprint.h"
#include "database/IdMarks.h"
#include "lexicon/LexNodeKey.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace lexicon {

namespace {

QString quote(const QString &text)
{
    return dao::SqlQuote(text);
}

// Names go through this both when they are stored and when they are looked up again, so the two
// spellings match.
QString noDoubleQuotes(QString text)
{
    return text.replace(u'"', u'\'');
}

// A null column reads as 0, which the callers treat as no value.
qint32 intValue(dao::Recordset &rs, const QString &field)
{
    const QVariant v = rs.Fields(field).Value();
    return v.isNull() ? 0 : v.toInt();
}

qint64 count(dao::Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : rs->Fields(0).Value().toLongLong();
}

// The defined size of a text column; 0 when unknown or unlimited.
int columnSize(dao::Database &db, const QString &table, const QString &field)
{
    // A schema that cannot be read costs no more than the early length check: the callers test the
    // size for being above 0 before they compare.
    try {
        // The definitions live as long as this copy of the schema.
        dao::TableDefs defs = db.TableDefs();
        dao::TableDef *def = defs.find(table);
        if (!def)
            return 0;
        const dao::Field *f = def->Fields().find(field);
        return f ? f->Size() : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

QString tooLongText(const QString &what, int size)
{
    return QStringLiteral("%1 ist zu lang: es sind höchstens %2 Zeichen möglich.")
        .arg(what)
        .arg(size);
}

// The level code of a node key (characters 3 to 8, trimmed).
QString levelCodeOf(const QString &key)
{
    return key.mid(2, 6).trimmed();
}

// The mark of the ids handed out in an area (ids count per area).
QString markField(qint32 area)
{
    return QStringLiteral("ID_AREA%1").arg(area);
}

// The highest id noted for the area, read under a name such as "T_INFO_KEY.ID_AREA4" for area 4.
// Returns 0 when the database keeps no marks or has none for this area, so that NextLexEntryId
// falls back on the ids in the name table.
qint32 lastMarkedId(dao::Database &db, qint32 area)
{
    if (!database::HasIdMarks(db))
        return 0;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT LastID FROM T_ID_MARK WHERE TableName=")
            + quote(QStringLiteral("T_INFO_KEY.") + markField(area)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() || rs->Fields(0).IsNull() ? 0 : rs->Fields(0).Value().toInt();
}

void markIdUsed(dao::Database &db, qint32 area, qint32 id)
{
    if (database::HasIdMarks(db))
        database::MarkIDUsed(db, QStringLiteral("T_INFO_KEY"), markField(area), id);
}

// Whether any row of the area already uses the id (names, texts, and the area's own table).
bool idUsedInArea(dao::Database &db, qint32 area, qint32 id)
{
    if (count(db,
            QStringLiteral("SELECT COUNT(*) FROM T_INFO_KEY WHERE KEYTYPE=%1 AND ID=%2")
                .arg(area)
                .arg(id))
        > 0)
        return true;
    // Explanations can remain under an id that has no name row any more, so the names alone do not
    // prove the id free.
    if (count(db,
            QStringLiteral("SELECT COUNT(*) FROM T_LEXIKON WHERE Type=%1 AND ID=%2")
                .arg(area)
                .arg(id))
        > 0)
        return true;
    if (area == areaWines
        && count(db, QStringLiteral("SELECT COUNT(*) FROM T_WEIN WHERE ID=%1").arg(id)) > 0)
        return true;
    return false;
}

// Opens the row of sql for editing, or a new row when there is none.
std::unique_ptr<dao::Recordset> editOrAdd(dao::Database &db, const QString &sql)
{
    // The recordset comes back in edit or add mode; the caller sets the fields and must call
    // Update for them to be stored. A new row knows nothing of the filter in sql, which is why the
    // callers set the id and other key columns again.
    auto rs = db.OpenRecordset(sql, dao::dbOpenDynaset);
    if (rs->EOF())
        rs->AddNew();
    else
        rs->Edit();
    return rs;
}

// Marks a row with the two fingerprint values. SaveLexEntry refreshes the fingerprint once before
// its first write, so the detail rows of one save are stamped from the same state.
void stamp(dao::Recordset &rs, ClFingerprint &fp)
{
    rs.Fields(QStringLiteral("Fingerprint1")).setValue(fp.FP1());
    rs.Fields(QStringLiteral("Fingerprint2")).setValue(fp.FP2());
}

// The row's text language, set when it has none, so the entry display finds the row.
void keepLanguage(dao::Recordset &rs, qint32 textLanguage)
{
    dao::Field &f = rs.Fields(QStringLiteral("Language"));
    if (f.IsNull() || f.Value().toInt() == 0)
        f.setValue(textLanguage);
}

// Thrown when a rule of this code forbids the action. It carries the message as a QString for the
// user and unwinds past the Commit of the running operation.
class Refusal : public std::runtime_error {
public:
    explicit Refusal(const QString &text)
        : std::runtime_error(text.toStdString())
        , message(text)
    {
    }
    QString message;
};

// Picks the most readable text the exception offers: the message of a Refusal, the description of
// a database error, and otherwise what(), read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *r = dynamic_cast<const Refusal *>(&e))
        return r->message;
    if (const auto *d = dynamic_cast<const dao::Error *>(&e))
        return d->description();
    return QString::fromUtf8(e.what());
}

// Writes a wine as two T_WEIN rows: one in the text language with description and tasting notes,
// and a neutral one with Language 0 that also holds price, vintage, label, maturity, people and
// grapes. SaveLexEntry calls it inside its transaction, so a Refusal from here abandons the whole
// save, the name included.
void writeWine(
    dao::Database &db, const LexEntryForm &form, const WineForm &wine, qint32 id, ClFingerprint &fp)
{
    // Text without a leading number parses to 0 and so counts as a missing vintage.
    const double vintage = ParseLexNumber(wine.vintage);
    if (wine.label.trimmed().isEmpty() || qint32(vintage) == 0) {
        // Stored wine data are never dropped because a box is empty. The description alone
        // is kept as the entry's text; anything else needs the label and the vintage.
        WineForm rest = wine;
        // Cleared in a copy, because SaveLexEntry has already put the description into T_LEXIKON;
        // what remains decides whether data would be lost. A price without a label is refused, for
        // example, while a description alone passes.
        rest.description.clear();
        if (rest.HoldsAnything())
            throw Refusal(QStringLiteral(
                "Die Weindaten werden nur mit Name (Wein-Etikette) und Jahrgang gespeichert. "
                "Bitte beide angeben."));
        // Existing T_WEIN rows of the entry stay as they are.
        return;
    }
    QString grapes;
    QString grapeError;
    // The grapes are checked before either wine row is opened, and the reason for a failure goes
    // to the user unchanged.
    if (!WriteGrapeShares(wine.grapes, &grapes, &grapeError))
        throw Refusal(grapeError);
    {
        auto rs = editOrAdd(db,
            QStringLiteral("SELECT * FROM T_WEIN WHERE Language=%1 AND ID=%2")
                .arg(form.textLanguage)
                .arg(id));
        rs->Fields(QStringLiteral("ID")).setValue(id);
        rs->Fields(QStringLiteral("Language")).setValue(form.textLanguage);
        rs->Fields(QStringLiteral("Detail")).setValue(wine.description);
        rs->Fields(QStringLiteral("Degustation")).setValue(wine.tasting);
        // Kept in step with the neutral row, where the currency is read.
        rs->Fields(QStringLiteral("Currency")).setValue(wine.currency);
        stamp(*rs, fp);
        rs->Update();
    }
    auto rs
        = editOrAdd(db, QStringLiteral("SELECT * FROM T_WEIN WHERE Language=0 AND ID=%1").arg(id));
    rs->Fields(QStringLiteral("ID")).setValue(id);
    rs->Fields(QStringLiteral("Language")).setValue(0);
    rs->Fields(QStringLiteral("Preis")).setValue(ParseLexNumber(wine.price));
    rs->Fields(QStringLiteral("Currency")).setValue(wine.currency);
    rs->Fields(QStringLiteral("Jahr")).setValue(qint32(vintage));
    rs->Fields(QStringLiteral("Label")).setValue(wine.label);
    rs->Fields(QStringLiteral("Detail")).setValue(wine.description);
    rs->Fields(QStringLiteral("Degustation")).setValue(wine.tasting);
    rs->Fields(QStringLiteral("Rating")).setValue(wine.rating);
    // Turns a maturity box into a whole year as text: "2015" stays "2015", "2015,7" becomes
    // "2015", and an empty box or plain words give an empty string instead of "0".
    const auto year = [](const QString &text) {
        const qint64 value = qint64(std::floor(ParseLexNumber(text)));
        return value == 0 ? QString() : QString::number(value);
    };
    rs->Fields(QStringLiteral("ReifeVon")).setValue(year(wine.maturityFrom));
    rs->Fields(QStringLiteral("ReifeIdeal")).setValue(year(wine.maturityIdeal));
    rs->Fields(QStringLiteral("ReifeBis")).setValue(year(wine.maturityUntil));
    // Stored in tenths of a percent: "13,5" becomes 135. Rounding removes the small binary error
    // the multiplication can leave.
    rs->Fields(QStringLiteral("Alkohol")).setValue(std::round(ParseLexNumber(wine.alcohol) * 10.0));
    rs->Fields(QStringLiteral("ShopID")).setValue(wine.shopId);
    rs->Fields(QStringLiteral("ProduzentID")).setValue(wine.producerId);
    rs->Fields(QStringLiteral("KellermeisterID")).setValue(wine.cellarMasterId);
    rs->Fields(QStringLiteral("ViticulturistID")).setValue(wine.viticulturistId);
    rs->Fields(QStringLiteral("Trauben")).setValue(grapes);
    stamp(*rs, fp);
    rs->Update();
}

} // namespace

// Reads a number typed with either a point or a comma as decimal sign. It skips leading spaces,
// takes one sign, collects digits and separators up to the first other character, and then decides
// which separator is the decimal one. "12,5 %" gives 12.5; text without a leading number gives 0,
// so a caller cannot tell it from a typed zero.
double ParseLexNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    QString run;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c.unicode() >= u'0' && c.unicode() <= u'9') || c == u'.' || c == u',')
            run += c;
        else
            break;
    }
    // With both signs present the later one is the decimal sign: "1.234,5" and "1,234.5" both give
    // 1234.5. A sign that occurs once on its own is decimal too, so "7.000" is 7. A sign that
    // repeats on its own separates thousands: "1.234.567" leaves decimal unset and gives 1234567.
    const qsizetype lastPoint = run.lastIndexOf(u'.');
    const qsizetype lastComma = run.lastIndexOf(u',');
    QChar decimal;
    if (lastPoint >= 0 && lastComma >= 0)
        decimal = lastPoint > lastComma ? u'.' : u',';
    else if (lastPoint >= 0 && run.count(u'.') == 1)
        decimal = u'.';
    else if (lastComma >= 0 && run.count(u',') == 1)
        decimal = u',';
    QString digits;
    bool afterDecimal = false;
    for (QChar c : run) {
        if (c == decimal && !afterDecimal) {
            digits += u'.';
            afterDecimal = true;
        } else if (c.isDigit()) {
            digits += c;
        }
    }
    // Fails when no digit was collected, for example for an empty box or a lone comma.
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok)
        return 0.0;
    return negative ? -value : value;
}

// Brings differently typed numbers to one spelling, first character upper case and the rest lower:
// " e330A " becomes "E330a".
QString NormalizeENumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    return t.left(1).toUpper() + t.mid(1).toLower();
}

QString FormatADI(double value)
{
    // No additive has an ADI of 0 or below: such a value is an unknown one.
    // A decimal comma: "7.000" reads as seven thousand to a German cook.
    return value > 0 ? DecimalCommaText(value, 3) : QString();
}

// Boxes holding nothing but spaces count as empty, and an id of 0 counts as no person or shop
// chosen. writeWine relies on this to decide whether leaving out the wine rows would lose input.
bool WineForm::HoldsAnything() const
{
    for (const QString *s : {&label, &vintage, &price, &currency, &rating, &maturityFrom,
             &maturityIdeal, &maturityUntil, &alcohol, &description, &tasting})
        if (!s->trimmed().isEmpty())
            return true;
    return shopId || producerId || cellarMasterId || viticulturistId || !grapes.isEmpty();
}

bool LexIdFree(dao::Database &db, qint32 area, qint32 id)
{
    return !idUsedInArea(db, area, id);
}

// An empty string means editing is allowed; otherwise the text says why not. Creating, saving and
// deleting ask this first, before they open a transaction.
QString LexEditRefusal(dao::Database &db)
{
    if (!hasRight(rights::Lexicon))
        return QStringLiteral("Sie haben keine Berechtigung, das Lexikon zu bearbeiten.");
    if (!db.Updatable())
        return QStringLiteral("Die Datenbank ist schreibgeschützt; das Lexikon kann nicht "
                              "bearbeitet werden.");
    return QString();
}

// Takes the greater of the highest id in use and the highest id marked, plus one: with a largest
// id of 7 and a mark of 9 the result is 10, so the ids of entries deleted at the end are not given
// out again. An area without names or marks starts at 1. Nothing is reserved here; the caller must
// lock the name table first and mark the id afterwards.
qint32 NextLexEntryId(dao::Database &db, qint32 area)
{
    qint32 next = 1;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT MAX(ID) FROM T_INFO_KEY WHERE KEYTYPE=%1").arg(area),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF() && !rs->Fields(0).IsNull())
            next = std::max<qint32>(1, rs->Fields(0).Value().toInt() + 1);
    }
    return std::max(next, lastMarkedId(db, area) + 1);
}

// Makes the key of a level's explanation among the additives, which have no number of their own.
// Such keys are a minus sign and a counter: after "-0012" comes "-0013", and the first is "-0001".
// Four digits are a minimum, so the counter can grow past 9999.
QString NextGiftLevelKey(dao::Database &db)
{
    qint64 highest = 0;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT [KEY] FROM T_GIFT WHERE [KEY] LIKE \"-*\""),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString key = rs->Fields(0).Value().toString().mid(1);
        bool ok = false;
        const qint64 value = key.toLongLong(&ok);
        // A second sign would also parse as a number, as in "--5", so the text after the minus
        // must begin with a digit to count.
        if (ok && !key.isEmpty() && key.at(0).isDigit())
            highest = std::max(highest, value);
    }
    return u'-' + QStringLiteral("%1").arg(highest + 1, 4, 10, QLatin1Char('0'));
}

// Adds the name row and, for the known areas, an otherwise empty detail row under a fresh id.
// SaveLexEntry also calls it, within its own transaction, for a level that has no explanation
// entry. Failures do not leave as exceptions; they come back in the result's error.
NewEntryResult CreateLexEntry(dao::Database &db, const NewEntryRequest &request)
{
    NewEntryResult result;
    try {
        const QString refusal = LexEditRefusal(db);
        if (!refusal.isEmpty())
            throw Refusal(refusal);
        const QString level = request.levelCode.trimmed();
        // An entry at the top of its area has no level code and is filed under "-".
        const QString tree = level.isEmpty() ? QStringLiteral("-") : level;
        // A level's explanation is named after the level itself, a minus and the code, which is
        // how SaveLexEntry finds it again.
        QString name = request.forLevel ? u'-' + level : noDoubleQuotes(request.name.trimmed());
        if (name.isEmpty())
            throw Refusal(QStringLiteral("Es wurde kein Name eingegeben."));
        const int nameSize = columnSize(db, QStringLiteral("T_INFO_KEY"), QStringLiteral("KEY"));
        // Checked up front so that the user gets a clear message with the limit instead of a
        // database error.
        if (nameSize > 0 && name.size() > nameSize)
            throw Refusal(tooLongText(QStringLiteral("Der Name"), nameSize));

        dao::Transaction transaction(db);
        QString giftKey;
        if (request.area == areaAdditives) {
            if (request.forLevel) {
                // The user enters no number for a level, so the next free key is generated.
                giftKey = NextGiftLevelKey(db);
            } else {
                giftKey = noDoubleQuotes(request.eNumber.trimmed());
                if (giftKey.isEmpty())
                    throw Refusal(QStringLiteral("Es wurde keine Identifikation eingegeben."));
                const int keySize = columnSize(db, QStringLiteral("T_GIFT"), QStringLiteral("KEY"));
                if (keySize > 0 && giftKey.size() > keySize)
                    throw Refusal(tooLongText(QStringLiteral("Die Identifikation"), keySize));
                if (count(db,
                        QStringLiteral("SELECT COUNT(*) FROM T_GIFT WHERE [KEY]=") + quote(giftKey))
                    > 0) {
                    // A flag beside the message, so that the caller can tell a number already
                    // taken from other refusals.
                    result.duplicateENumber = true;
                    throw Refusal(LoadResText(1734));
                }
            }
        }
        // Locks the name table for the transaction, so no other writer takes the same id.
        db.LockTableForWriting(QStringLiteral("T_INFO_KEY"));
        const qint32 id = NextLexEntryId(db, request.area);
        // Noted at once, so that the id stays used up even if this entry is deleted later.
        markIdUsed(db, request.area, id);
        db.Execute(
            QStringLiteral("INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],TREE,SprachCode) VALUES "
                           "(%1,%2,%3,%4,%5)")
                .arg(id)
                .arg(request.area)
                .arg(quote(name), quote(tree))
                .arg(request.nameLanguage),
            dao::dbFailOnError);
        // Rows left with this id by an entry whose names were removed elsewhere are replaced.
        switch (request.area) {
        case areaAdditives:
            db.Execute(
                QStringLiteral("DELETE FROM T_GIFT WHERE ID=%1").arg(id), dao::dbFailOnError);
            // Here KEY holds the number, or the generated level key, and GiftKey holds the level
            // code that the name row keeps in TREE.
            db.Execute(QStringLiteral("INSERT INTO T_GIFT (ID,[KEY],GiftKey,Language) VALUES "
                                      "(%1,%2,%3,%4)")
                           .arg(id)
                           .arg(quote(giftKey), quote(tree))
                           .arg(request.textLanguage),
                dao::dbFailOnError);
            break;
        case areaUtensils:
            db.Execute(
                QStringLiteral("DELETE FROM T_GERAET WHERE ID=%1").arg(id), dao::dbFailOnError);
            // In this table KEY is the level code, unlike in T_GIFT.
            db.Execute(QStringLiteral("INSERT INTO T_GERAET (ID,[KEY],Language) VALUES (%1,%2,%3)")
                           .arg(id)
                           .arg(quote(tree))
                           .arg(request.textLanguage),
                dao::dbFailOnError);
            break;
        case areaTerms:
        case areaTechniques:
        case areaWines:
        case areaVitamins:
        case areaMinerals:
            db.Execute(QStringLiteral("DELETE FROM T_LEXIKON WHERE Type=%1 AND ID=%2")
                           .arg(request.area)
                           .arg(id),
                dao::dbFailOnError);
            // Old wine rows go too, but no new one is added; writeWine adds them at the first save
            // that has a label and a vintage.
            if (request.area == areaWines)
                db.Execute(
                    QStringLiteral("DELETE FROM T_WEIN WHERE ID=%1").arg(id), dao::dbFailOnError);
            db.Execute(QStringLiteral("INSERT INTO T_LEXIKON (ID,Type,Language) VALUES (%1,%2,%3)")
                           .arg(id)
                           .arg(request.area)
                           .arg(request.textLanguage),
                dao::dbFailOnError);
            break;
        // Other areas get a name row and no detail row.
        default:
            break;
        }
        transaction.Commit();
        // Set after the commit, so a commit that fails is reported as not created.
        result.created = true;
        result.id = id;
        result.name = name;
        result.giftKey = giftKey;
    } catch (const std::exception &e) {
        result.created = false;
        result.id = 0;
        result.error = errorText(e);
    }
    return result;
}

// Saves the form in one transaction, in an order that matters: find the entry and the name it is
// stored under, change or move its name row, then write the detail rows of the area it ends up in.
// The node key gives the target area and level, while currentArea and nodeText say where the entry
// is now. After a failure the result may already hold an id or a node text, so saved must be
// tested first.
LexSaveResult SaveLexEntry(dao::Database &db, const LexEntryForm &form, ClFingerprint &fingerprint)
{
    LexSaveResult result;
    try {
        const QString refusal = LexEditRefusal(db);
        if (!refusal.isEmpty())
            throw Refusal(refusal);
        const QString &key = form.nodeKey;
        if (key.size() < 3)
            throw Refusal(QStringLiteral("Es ist kein Eintrag ausgewählt."));
        // The entry is looked up in the area it is stored in; a different area in the node key
        // means that it is being moved.
        const qint32 area = form.currentArea;
        const qint32 newArea = LexKeyArea(key);
        if (newArea < 0)
            throw Refusal(QStringLiteral("Der Schlüssel des Eintrags ist ungültig."));
        // The key length tells the kinds of node apart: below 20 characters it is a level, from 20
        // on an entry.
        const bool levelNode = key.size() < 20;
        const QString code = levelCodeOf(key);

        dao::Transaction transaction(db);
        fingerprint.Update();
        qint32 entryId = form.entryId;
        QString name = form.nodeText;
        if (levelNode) {
            name = QStringLiteral("-");
            // For these short keys the id is looked up by the level's name. Longer level keys keep
            // the id from the form, and an id of 0 is refused below.
            if (key.size() < 11) {
                auto rs = db.OpenRecordset(
                    QStringLiteral("SELECT ID,[KEY] FROM T_INFO_KEY WHERE [Key]=")
                        + quote(u'-' + code) + QStringLiteral(" AND KEYTYPE=%1").arg(area),
                    dao::dbOpenForwardOnly, dao::dbReadOnly);
                if (rs->EOF()) {
                    // Releases the recordset on the name table before CreateLexEntry locks that
                    // table.
                    rs.reset();
                    // The level's explanation entry, made in this same transaction.
                    NewEntryRequest request;
                    request.area = area;
                    request.levelCode = code;
                    request.forLevel = true;
                    // A negative name language means none was chosen; a new row needs one and
                    // takes 1, while an existing row further down keeps its own.
                    request.nameLanguage = form.nameLanguage >= 0 ? form.nameLanguage : 1;
                    request.textLanguage = form.textLanguage;
                    const NewEntryResult made = CreateLexEntry(db, request);
                    // Thrown on, so that the reason for the failed creation ends this save as
                    // well.
                    if (!made.created)
                        throw Refusal(made.error);
                    entryId = made.id;
                    name = made.name;
                } else {
                    entryId = intValue(*rs, QStringLiteral("ID"));
                    name = rs->Fields(QStringLiteral("KEY")).Value().toString();
                }
            }
            if (entryId == 0)
                throw Refusal(QStringLiteral("Zu dieser Ebene gibt es keinen Eintrag."));
        } else {
            if (area == areaAdditives) {
                // Additives are shown as the name followed by the number in brackets, so "Curcumin
                // [E100]" is looked up as "Curcumin". Searching from the end keeps brackets that
                // belong to the name itself.
                const qsizetype p = name.lastIndexOf(u'[');
                if (p >= 0)
                    name = name.left(p).trimmed();
            }
            // A star at the end belongs to the displayed text and not to the stored name; without
            // cutting it the name row would not be found.
            if (name.endsWith(u'*')) {
                name.chop(1);
                name = name.trimmed();
            }
        }
        name = noDoubleQuotes(name);
        result.entryId = entryId;

        // The name row shown, with the move to another level or area.
        auto row = db.OpenRecordset(
            QStringLiteral("SELECT * FROM T_INFO_KEY WHERE ID=%1 AND [Key]=").arg(entryId)
                + quote(name) + QStringLiteral(" AND KEYTYPE=%1").arg(area),
            dao::dbOpenDynaset);
        bool areaChanged = false;
        bool treeChanged = false;
        // A level's name follows from its code, so whatever the form holds as its name is ignored.
        const QString newName = levelNode ? u'-' + code : noDoubleQuotes(form.name);
        if (!row->EOF()) {
            result.nameRowFound = true;
            if (!levelNode && newName.trimmed().isEmpty())
                throw Refusal(QStringLiteral("Der Name darf nicht leer sein."));
            const int nameSize
                = columnSize(db, QStringLiteral("T_INFO_KEY"), QStringLiteral("KEY"));
            if (nameSize > 0 && newName.size() > nameSize)
                throw Refusal(tooLongText(QStringLiteral("Der Name"), nameSize));
            areaChanged = intValue(*row, QStringLiteral("KEYTYPE")) != newArea;
            if (areaChanged) {
                // Moving works by changing the type of the T_LEXIKON rows. Additives and utensils
                // keep their details in tables of their own, so no such move exists for them.
                if (!IsTextArea(area) || !IsTextArea(newArea))
                    throw Refusal(QStringLiteral("Nur Einträge der Textbereiche können den "
                                                 "Bereich wechseln."));
                // The id stays the same in the new area, where ids are counted separately, so it
                // must not be taken there; otherwise two entries would merge into one.
                if (idUsedInArea(db, newArea, entryId))
                    throw Refusal(QStringLiteral("Der Eintrag kann nicht nach \"%1\" verschoben "
                                                 "werden: dort gibt es schon einen Eintrag mit "
                                                 "der Nummer %2.")
                                      .arg(GetLexAreaName(newArea))
                                      .arg(entryId));
                // Changes all names with this id and not just the one shown, so that the other
                // names do not stay behind in the old area.
                db.Execute(
                    QStringLiteral("UPDATE T_INFO_KEY SET Keytype=%1 WHERE Keytype=%2 AND ID=%3")
                        .arg(newArea)
                        .arg(area)
                        .arg(entryId),
                    dao::dbFailOnError);
                // Every language's explanation moves with the names.
                db.Execute(QStringLiteral("UPDATE T_LEXIKON SET Type=%1 WHERE Type=%2 AND ID=%3")
                               .arg(newArea)
                               .arg(area)
                               .arg(entryId),
                    dao::dbFailOnError);
                // The new area's counter must know the id that has moved in, even if the entry is
                // deleted there later.
                markIdUsed(db, newArea, entryId);
                // The row read before the move still names the old area.
                row = db.OpenRecordset(
                    QStringLiteral("SELECT * FROM T_INFO_KEY WHERE ID=%1 AND [Key]=").arg(entryId)
                        + quote(name) + QStringLiteral(" AND KEYTYPE=%1").arg(newArea),
                    dao::dbOpenDynaset);
                if (row->EOF())
                    throw Refusal(QStringLiteral("Der Name des Eintrags wurde nicht gefunden."));
            }
            row->Edit();
            row->Fields(QStringLiteral("KEY")).setValue(newName);
            row->Fields(QStringLiteral("KEYTYPE")).setValue(newArea);
            const QVariant oldTree = row->Fields(QStringLiteral("TREE")).Value();
            const QString oldCode = oldTree.isNull() ? QString() : oldTree.toString().trimmed();
            // A stored "-" and an empty code both mean the top level, so going from one to the
            // other is not a move.
            treeChanged = oldCode != code && !(oldCode == QStringLiteral("-") && code.isEmpty());
            row->Fields(QStringLiteral("TREE"))
                .setValue(levelNode && code.isEmpty() ? QStringLiteral("-") : code);
            // A negative language leaves the stored one unchanged.
            if (form.nameLanguage >= 0)
                row->Fields(QStringLiteral("SprachCode")).setValue(form.nameLanguage);
            row->Update();
        }
        // A missing name row is tolerated while the name is unchanged, and the details are still
        // saved. A changed name would be lost without notice, so it is refused.
        if (!result.nameRowFound && !levelNode && noDoubleQuotes(form.name) != name)
            throw Refusal(QStringLiteral("Der Name \"%1\" wurde nicht gefunden; der neue Name "
                                         "kann nicht gespeichert werden.")
                              .arg(name));
        // Closes the name row before the detail rows are written.
        row.reset();
        // Without its name row the entry keeps the name it is shown with.
        result.nodeText = levelNode || !result.nameRowFound ? form.nodeText : form.name;
        // Tells the caller that the entry now belongs elsewhere in the tree.
        result.nodeMoved = !levelNode && (areaChanged || treeChanged);

        // Detail rows of the entry's area.
        const qint32 detailArea = areaChanged ? newArea : area;
        // One row per additive, whatever the language: the search goes by id alone, and
        // keepLanguage leaves a language already stored untouched.
        if (detailArea == areaAdditives) {
            auto rs
                = editOrAdd(db, QStringLiteral("SELECT * FROM T_GIFT WHERE ID=%1").arg(entryId));
            rs->Fields(QStringLiteral("ID")).setValue(entryId);
            rs->Fields(QStringLiteral("Info")).setValue(form.explanationPlain);
            rs->Fields(QStringLiteral("Farbe")).setValue(form.colour);
            rs->Fields(QStringLiteral("EnthaltenIn")).setValue(form.occurrence);
            rs->Fields(QStringLiteral("Gefahr")).setValue(form.danger ? 1 : 0);
            const double adi = ParseLexNumber(form.adi);
            // Zero, negative and unreadable input are stored as null, matching FormatADI, which
            // shows such values as empty.
            rs->Fields(QStringLiteral("ADI")).setValue(adi > 0 ? QVariant(adi) : QVariant());
            rs->Fields(QStringLiteral("KEY")).setValue(form.eNumber);
            keepLanguage(*rs, form.textLanguage);
            stamp(*rs, fingerprint);
            rs->Update();
            // Rebuilds the displayed form, which the next save takes apart again at the last
            // bracket.
            if (!levelNode && result.nameRowFound)
                result.nodeText = form.name + QStringLiteral(" [") + form.eNumber + u']';
        } else if (detailArea == areaUtensils) {
            QByteArray picture;
            // The file is read before the row is opened, so an unreadable or empty picture is
            // refused before this row is touched.
            if (form.picture == PictureChange::NewFile) {
                QFile file(form.pictureFile);
                if (!file.open(QIODevice::ReadOnly))
                    throw Refusal(
                        QStringLiteral("Die Bilddatei \"%1\" kann nicht gelesen werden: %2")
                            .arg(form.pictureFile, file.errorString()));
                picture = file.readAll();
                if (picture.isEmpty())
                    throw Refusal(
                        QStringLiteral("Die Bilddatei \"%1\" ist leer.").arg(form.pictureFile));
            }
            // One utensil row holds the texts of several languages side by side, in columns whose
            // names end in the language key.
            const QString column = QStringLiteral("GerMerkmal") + form.textLanguageKey;
            auto rs
                = editOrAdd(db, QStringLiteral("SELECT * FROM T_GERAET WHERE ID=%1").arg(entryId));
            rs->Fields(QStringLiteral("ID")).setValue(entryId);
            rs->Fields(column).setValue(form.explanationPlain);
            // With any other setting the picture column is not written, and the stored picture
            // remains.
            if (form.picture == PictureChange::Removed)
                rs->Fields(QStringLiteral("GerBild")).setValue(QVariant());
            else if (form.picture == PictureChange::NewFile)
                rs->Fields(QStringLiteral("GerBild")).setValue(picture);
            keepLanguage(*rs, form.textLanguage);
            stamp(*rs, fingerprint);
            rs->Update();
        } else if (IsTextArea(detailArea)) {
            // Text areas have one row per language, so saving in a new language adds a row and
            // leaves the others alone.
            auto rs = editOrAdd(db,
                QStringLiteral("SELECT * FROM T_LEXIKON WHERE Language=%1 AND TYPE=%2 AND ID=%3")
                    .arg(form.textLanguage)
                    .arg(detailArea)
                    .arg(entryId));
            rs->Fields(QStringLiteral("ID")).setValue(entryId);
            rs->Fields(QStringLiteral("Language")).setValue(form.textLanguage);
            rs->Fields(QStringLiteral("TYPE")).setValue(newArea);
            // A wine's description is its text; every other area takes the explanation box.
            QString text = form.explanation;
            // An empty wine description does not replace the text from the explanation box.
            if (detailArea == areaWines && form.wine && !form.wine->description.isEmpty())
                text = form.wine->description;
            rs->Fields(QStringLiteral("LexikonD")).setValue(text);
            stamp(*rs, fingerprint);
            rs->Update();
            // Without wine data in the form the T_WEIN rows are left alone.
            if (detailArea == areaWines && form.wine)
                writeWine(db, form, *form.wine, entryId, fingerprint);
        }
        transaction.Commit();
        result.saved = true;
    } catch (const std::exception &e) {
        result.saved = false;
        result.error = errorText(e);
    }
    return result;
}

// Builds the sentence shown about references, leaving out kinds with a count of 0; with nothing to
// report it is empty. One recipe and three foods give "Darauf verweisen: 1 Rezept, 3
// Nahrungsmittel."
QString LexReferences::Text() const
{
    QStringList parts;
    if (recipes > 0)
        parts << (recipes == 1 ? QStringLiteral("1 Rezept")
                               : QStringLiteral("%1 Rezepte").arg(recipes));
    if (foods > 0)
        parts << QStringLiteral("%1 Nahrungsmittel").arg(foods);
    if (menus > 0)
        parts << (menus == 1 ? QStringLiteral("1 Menü") : QStringLiteral("%1 Menüs").arg(menus));
    if (parts.isEmpty())
        return QString();
    return QStringLiteral("Darauf verweisen: ") + parts.join(QStringLiteral(", ")) + u'.';
}

// Counts what refers to one entry: foods for any area, recipes for utensils and menus for wines.
// The inner DISTINCT counts a recipe that uses the same utensil twice as one; the subquery is
// there because Jet SQL has no COUNT(DISTINCT).
LexReferences CountLexReferences(dao::Database &db, qint32 area, qint32 id)
{
    LexReferences refs;
    if (area == areaUtensils)
        refs.recipes = qint32(count(db,
            QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT RezID FROM T_REZ_GERAET WHERE "
                           "GeraetID=%1) AS r")
                .arg(id)));
    refs.foods = qint32(count(db,
        QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT BLSID FROM T_BLS_INFO WHERE KEYID=%1 "
                       "AND KEYTYPE=%2) AS f")
            .arg(id)
            .arg(area)));
    if (area == areaWines)
        refs.menus = qint32(count(db,
            QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT MenuID FROM T_MENU_GANG WHERE "
                           "WeinID=%1) AS m")
                .arg(id)));
    return refs;
}

// The same for a whole area. It is not the sum of the single counts: a recipe with two utensils
// counts once here but once for either utensil there. The conditions above 0 leave out rows that
// name no utensil or wine.
LexReferences CountLexAreaReferences(dao::Database &db, qint32 area)
{
    LexReferences refs;
    if (area == areaUtensils)
        refs.recipes = qint32(count(db,
            QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT RezID FROM T_REZ_GERAET WHERE "
                           "GeraetID>0) AS r")));
    refs.foods = qint32(count(db,
        QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT BLSID FROM T_BLS_INFO WHERE "
                       "KEYTYPE=%1) AS f")
            .arg(area)));
    if (area == areaWines)
        refs.menus = qint32(count(db,
            QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT MenuID FROM T_MENU_GANG WHERE "
                           "WeinID>0) AS m")));
    return refs;
}

bool LexEntryDeletable(qint32 area)
{
    return area == areaTerms || area == areaAdditives || area == areaUtensils
        || area == areaTechniques || area == areaWines || area == areaVitamins
        || area == areaMinerals;
}

// Narrower than LexEntryDeletable: vitamins and minerals can be deleted one by one but not as a
// whole area.
bool LexAreaDeletable(qint32 area)
{
    return area == areaTerms || area == areaAdditives || area == areaUtensils
        || area == areaTechniques || area == areaWines;
}

QString LexDeleteRefusal(qint32 area)
{
    return LoadResText(1717) + GetLexAreaName(area) + LoadResText(1718);
}

namespace {

// Shared by the deletion of one entry and of a whole area. It removes the names, the links from
// foods and the detail rows in one transaction. The entry flag picks which of the two rules on
// deletable areas applies, and the filter text is appended to the statements.
LexDeleteResult runDelete(dao::Database &db, qint32 area, const QString &idFilter, bool entry)
{
    LexDeleteResult result;
    try {
        const QString refusal = LexEditRefusal(db);
        if (!refusal.isEmpty())
            throw Refusal(refusal);
        if (entry ? !LexEntryDeletable(area) : !LexAreaDeletable(area))
            throw Refusal(LexDeleteRefusal(area));
        // idFilter: "" for the whole area, else " AND ID=n".
        dao::Transaction transaction(db);
        // Keeps the number of name rows removed, which can exceed one for a single entry because
        // an id may have several names.
        result.names = db.Execute(
            QStringLiteral("DELETE FROM T_INFO_KEY WHERE KEYTYPE=%1").arg(area) + idFilter,
            dao::dbFailOnError);
        // The food links call the column KEYID, so " AND ID=5" becomes " AND KEYID=5"; an empty
        // filter stays empty.
        const QString keyFilter
            = QString(idFilter).replace(QStringLiteral("ID="), QStringLiteral("KEYID="));
        db.Execute(QStringLiteral("DELETE FROM T_BLS_INFO WHERE KEYTYPE=%1").arg(area) + keyFilter,
            dao::dbFailOnError);
        // For tables that belong to a single area. An empty filter clears the table; otherwise the
        // 1=1 gives the filter's leading AND something to follow.
        const QString where
            = idFilter.isEmpty() ? QString() : QStringLiteral(" WHERE 1=1") + idFilter;
        switch (area) {
        case areaAdditives:
            db.Execute(QStringLiteral("DELETE FROM T_GIFT") + where, dao::dbFailOnError);
            break;
        case areaUtensils:
            db.Execute(QStringLiteral("DELETE FROM T_GERAET") + where, dao::dbFailOnError);
            break;
        default:
            // Several areas share this table, so the type is part of the condition even when a
            // whole area is deleted.
            db.Execute(QStringLiteral("DELETE FROM T_LEXIKON WHERE Type=%1").arg(area) + idFilter,
                dao::dbFailOnError);
            if (area == areaWines)
                db.Execute(QStringLiteral("DELETE FROM T_WEIN") + where, dao::dbFailOnError);
            break;
        }
        transaction.Commit();
        result.deleted = true;
    } catch (const std::exception &e) {
        result.deleted = false;
        // The count was set before the failure and would report names as removed although nothing
        // was committed.
        result.names = 0;
        result.error = errorText(e);
    }
    return result;
}

} // namespace

LexDeleteResult DeleteLexEntry(dao::Database &db, qint32 area, qint32 id)
{
    // Stops an unset id here, before any statement is built from it.
    if (id <= 0) {
        LexDeleteResult result;
        result.error = LoadResText(1713);
        return result;
    }
    return runDelete(db, area, QStringLiteral(" AND ID=%1").arg(id), true);
}

LexDeleteResult DeleteLexArea(dao::Database &db, qint32 area)
{
    // The empty filter widens the statements to the whole area, and false selects the stricter
    // rule of LexAreaDeletable.
    return runDelete(db, area, QString(), false);
}

} // namespace lexicon
