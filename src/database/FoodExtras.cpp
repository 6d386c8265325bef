/*
 * Adds search words, piece weights and unit pairs from CSV texts to the food tables, filling gaps
 * and leaving existing values alone. FoodExtrasRows turns each text into checked rows, and
 * LoadFoodExtras matches them to foods by SBLS code. The order of its steps matters: piece weights
 * are written first and read back as candidates for the unit pairs, and corrections come last,
 * replacing only values that still equal a given old weight. No transaction is opened here, so
 * undoing earlier writes after an exception is up to the caller.
 */
#include "database/FoodExtras.h"

#include "common/CsvRecords.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "platform/dao/JetSql.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <array>
#include <map>
#include <stdexcept>

namespace database {

namespace {

QByteArray resource(const char *name)
{
    QFile f(QStringLiteral(":/init/food-extras/") + QLatin1String(name));
    // A missing resource raises instead of returning empty content, because FoodExtrasRows accepts
    // empty content as a list without rows.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("food extras missing: ") + name);
    return f.readAll();
}

} // namespace

QList<QStringList> FoodExtrasRows(const QByteArray &content, const QStringList &columns)
{
    QString text = QString::fromUtf8(content);
    // A byte order mark left in place would become part of the first column name and make the
    // header check fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    // Blank content needs no header, so a caller can leave out a list by passing an empty one.
    if (text.trimmed().isEmpty())
        return rows;
    qsizetype pos = 0;
    const QStringList header = ReadCsvRecord(text, pos);
    // Only the leading columns are compared, by exact name and order. For SBLS,unit,grams a header
    // SBLS,unit,grams,note passes, while unit,SBLS,grams raises.
    if (header.mid(0, columns.size()) != columns)
        throw std::runtime_error(QStringLiteral("food extras: the header must start with %1")
                                     .arg(columns.join(u','))
                                     .toStdString());
    while (pos < text.size()) {
        QStringList row = ReadCsvRecord(text, pos);
        // An empty line is read as a single blank field and is skipped rather than reported as too
        // short.
        if (row.size() == 1 && row[0].trimmed().isEmpty())
            continue;
        // Callers index the required columns without checking the size, so a short row must not
        // get through.
        if (row.size() < columns.size())
            throw std::runtime_error(QStringLiteral("food extras: a row has too few fields: %1")
                                         .arg(row.join(u','))
                                         .toStdString());
        rows << row;
    }
    return rows;
}

namespace {

// The unit and size columns of a food's two unit pairs.
const std::array<std::array<const char *, 2>, 2> &slotColumnsOf()
{
    // The outer index is the slot, as in slotUnit of LoadFoodExtras; the inner one is 0 for the
    // unit column and 1 for the size column.
    static const std::array<std::array<const char *, 2>, 2> columns {
        {{"ProduktStandardEinheit", "ProduktStandardMenge"},
            {"ProduktAlternativEinheit", "ProduktAlternativMenge"}}};
    return columns;
}

double gramsOf(const QString &text)
{
    bool ok = false;
    const double grams = text.trimmed().toDouble(&ok);
    // Written as a negation so that NaN is refused too, along with 0, negative numbers and text
    // such as "1,5", which is not a number with a decimal point.
    if (!ok || !(grams > 0))
        throw std::runtime_error(
            QStringLiteral("food extras: \"%1\" is no weight").arg(text).toStdString());
    return grams;
}

QString number(double value)
{
    // Always uses a decimal point, as SQL needs, and drops trailing zeros: 2.50 becomes 2.5.
    return QString::number(value, 'g', 15);
}

// A lookup of an unknown short name yields a default Unit, so id 0 means that there is no such
// unit.
struct Unit {
    qint32 id = 0;
    QString measure; // German short name and nutrient scale: units that weigh the same
};

// The unit of each German short name (the lowest id).
QHash<QString, Unit> unitsByShortName(dao::Database &db, QHash<qint32, QString> &measureOf)
{
    QHash<QString, Unit> units;
    auto rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT ID, UnitShortD, NaehrScaleIndex, NaehrScaleValue FROM T_UNIT ORDER BY ID"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const qint32 id = rs->Fields(0).Value().toInt();
        const QString name = rs->Fields(1).Value().toString().trimmed().toUpper();
        const QString measure = name + u'|' + rs->Fields(2).Value().toString() + u'|'
            + number(rs->Fields(3).Value().toDouble());
        // Every id is recorded here, also those without a name or with a repeated one. If ids 3
        // and 12 are both EL with the same scale, EL resolves to 3, yet a food that stores 12 is
        // still recognised as having that measure.
        measureOf.insert(id, measure);
        if (!name.isEmpty() && !units.contains(name))
            units.insert(name, {id, measure});
    }
    return units;
}

// The order in which a food's two pair slots are filled: units the unit table cannot weigh
// first, then spoons and cups, whose unit-table weight is only a volume.
int slotRank(const QString &unit)
{
    static const QStringList order {QStringLiteral("BE"), QStringLiteral("PCK"),
        QStringLiteral("WF"), QStringLiteral("DS"), QStringLiteral("BL"), QStringLiteral("ZE"),
        QStringLiteral("SCH"), QStringLiteral("KU"), QStringLiteral("TF"), QStringLiteral("GL"),
        QStringLiteral("BD"), QStringLiteral("ST"), QStringLiteral("EL"), QStringLiteral("TL"),
        QStringLiteral("TA"), QStringLiteral("PR")};
    const qsizetype rank = order.indexOf(unit);
    // A unit that is not listed ranks after all listed ones: BE gives 0, ST 11, EL 12 and an
    // unknown name 16.
    return rank < 0 ? int(order.size()) : int(rank);
}

int addSynonyms(dao::Database &db, const QList<QStringList> &rows,
    const QHash<QString, qint32> &foodIds, QSet<QString> &known)
{
    int added = 0;
    std::unique_ptr<dao::Recordset> rs;
    for (const QStringList &row : rows) {
        const QString word = row[0].trimmed();
        const qint32 id = foodIds.value(row[1].trimmed());
        // An unknown food code yields id 0. The word is compared in folded form, as the entries of
        // known are, and a word that exists already is not added again, even for a different food.
        if (word.isEmpty() || id == 0 || known.contains(dao::JetFoldText(word)))
            continue;
        // Opened at the first word that is really new, so a run that adds nothing does not open
        // the table for appending.
        if (!rs)
            rs = db.OpenRecordset(
                QStringLiteral("T_INFO_KEY"), dao::dbOpenDynaset, dao::dbAppendOnly);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        // Must agree with the KEYTYPE in the query by which LoadFoodExtras collects the existing
        // words; otherwise a later run would not find these rows and would add them again.
        rs->Fields(QStringLiteral("KEYTYPE")).setValue(3);
        rs->Fields(QStringLiteral("KEY")).setValue(word);
        rs->Fields(QStringLiteral("SprachCode")).setValue(0);
        rs->Fields(QStringLiteral("TREE")).setValue(QStringLiteral("?"));
        rs->Update();
        // Catches a repetition of the word further on in this list or in another, since the caller
        // passes the same set each time.
        known.insert(dao::JetFoldText(word));
        ++added;
    }
    return added;
}

} // namespace

FoodExtras ShippedFoodExtras()
{
    // The values are assigned by position, so their order has to follow that of the FoodExtras
    // members.
    return {resource("synonyms.csv"), resource("synonyms-ascii.csv"), resource("piece-weights.csv"),
        resource("unit-weights.csv"), resource("synonyms-more.csv"),
        resource("measure-weights.csv"), resource("piece-words.csv"),
        resource("synonyms-kitchen.csv"), resource("class-weights.csv"),
        resource("weight-corrections.csv")};
}

FoodExtrasCount LoadFoodExtras(dao::Database &db, const FoodExtras &extras)
{
    const QStringList synonymColumns {QStringLiteral("word"), QStringLiteral("SBLS")};
    // The lists parsed here are read before the first write, so a wrong header or a short row in
    // one of them raises while the database is unchanged. The weights themselves are checked when
    // they are used, and the corrections are parsed near the end.
    const QList<QStringList> synonyms = FoodExtrasRows(extras.synonyms, synonymColumns);
    const QList<QStringList> asciiSynonyms = FoodExtrasRows(extras.asciiSynonyms, synonymColumns);
    const QList<QStringList> moreSynonyms = FoodExtrasRows(extras.moreSynonyms, synonymColumns);
    const QList<QStringList> kitchenSynonyms
        = FoodExtrasRows(extras.kitchenSynonyms, synonymColumns);
    const QList<QStringList> pieces = FoodExtrasRows(
        extras.pieceWeights, {QStringLiteral("SBLS"), QStringLiteral("grams_per_piece")});
    const QList<QStringList> unitRows = FoodExtrasRows(extras.unitWeights,
        {QStringLiteral("SBLS"), QStringLiteral("unit"), QStringLiteral("grams")});

    FoodExtrasCount count;
    QHash<QString, qint32> foodIds;
    {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT ID, SBLS FROM T_BLS_KEY ORDER BY ID"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const QString code = rs->Fields(1).Value().toString();
            // The rows come in ID order, so a code that occurs more than once stands for its
            // lowest ID.
            if (!foodIds.contains(code))
                foodIds.insert(code, rs->Fields(0).Value().toInt());
        }
    }
    // Without foods there is nothing to attach the extras to; the counts stay at zero.
    if (foodIds.isEmpty())
        return count;

    QSet<QString> known;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT [KEY] FROM T_INFO_KEY WHERE KEYTYPE=3 AND [KEY] IS NOT NULL"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            known.insert(dao::JetFoldText(rs->Fields(0).Value().toString().trimmed()));
    }
    count.synonyms = addSynonyms(db, synonyms, foodIds, known)
        + addSynonyms(db, asciiSynonyms, foodIds, known)
        + addSynonyms(db, moreSynonyms, foodIds, known)
        + addSynonyms(db, kitchenSynonyms, foodIds, known);

    for (const QStringList &row : pieces) {
        const QString code = row[0].trimmed();
        if (!foodIds.contains(code))
            continue;
        // Only an empty or zero GP is filled, so a weight already in the table stays and a second
        // run changes nothing. The count grows by the rows updated, not by the rows of the list.
        count.pieceWeights += int(db.Execute(
            QStringLiteral("UPDATE T_BLS_DAT SET GP=%1 WHERE SBLS=%2 AND (GP IS NULL OR GP=0)")
                .arg(number(gramsOf(row[1])), dao::SqlQuote(code)),
            dao::dbFailOnError));
    }

    QHash<qint32, QString> measureOf;
    const QHash<QString, Unit> units = unitsByShortName(db, measureOf);
    // The id is 0 if the unit table has no ST; the piece weights are then not offered as unit
    // pairs.
    const Unit piece = units.value(QStringLiteral("ST"));
    // The rows of each food in file order, by code (the order of the foods does not matter).
    std::map<QString, QList<std::pair<QString, double>>> pairsOf;
    for (const QStringList &row : unitRows) {
        const QString code = row[0].trimmed();
        if (foodIds.contains(code))
            pairsOf[code].append({row[1].trimmed().toUpper(), gramsOf(row[2])});
    }
    QHash<QString, double> gramsPerPiece;
    {
        // Read after the updates above, so it holds both the weights just filled in and those that
        // were there before.
        auto rs = db.OpenRecordset(QStringLiteral("SELECT SBLS, GP FROM T_BLS_DAT WHERE GP>0"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext())
            gramsPerPiece.insert(
                rs->Fields(0).Value().toString(), rs->Fields(1).Value().toDouble());
    }
    for (const QStringList &row : pieces) {
        const QString code = row[0].trimmed();
        // The bare index expression creates an empty list. It brings a food that has a piece
        // weight but no unit rows into the loop below, where ST is added as its only candidate.
        if (foodIds.contains(code) && gramsPerPiece.contains(code) && !pairsOf.count(code))
            pairsOf[code];
    }
    for (auto &[code, wanted] : pairsOf) {
        // A stable sort keeps the file order among units of equal rank, so of two rows for the
        // same unit the first one is used.
        std::stable_sort(wanted.begin(), wanted.end(),
            [](const auto &a, const auto &b) { return slotRank(a.first) < slotRank(b.first); });
        // Appended after sorting, so the piece weight takes only a slot that the listed units
        // leave free. If the list had an ST row of its own, that one comes first and this one is
        // passed over as already stored.
        if (piece.id > 0 && gramsPerPiece.contains(code))
            wanted.append({QStringLiteral("ST"), gramsPerPiece.value(code)});
        const qint32 foodId = foodIds.value(code);
        qint32 slotUnit[2] = {0, 0};
        {
            auto rs = db.OpenRecordset(
                QStringLiteral("SELECT ProduktStandardEinheit, ProduktAlternativEinheit FROM "
                               "T_BLS_KEY WHERE ID=%1")
                    .arg(foodId),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (rs->EOF())
                continue;
            slotUnit[0] = rs->Fields(0).Value().toInt();
            slotUnit[1] = rs->Fields(1).Value().toInt();
        }
        const auto &slotColumns = slotColumnsOf();
        for (const auto &[shortName, grams] : std::as_const(wanted)) {
            const Unit unit = units.value(shortName);
            if (unit.id == 0)
                continue;
            const auto stored = [&](qint32 slot) {
                // Compares measures rather than ids, so a unit kept under another id with the same
                // name and scale is not stored a second time.
                return slotUnit[slot] > 0 && measureOf.value(slotUnit[slot]) == unit.measure;
            };
            if (stored(0) || stored(1))
                continue;
            // Takes the first free slot: {0, 0} gives 0, {5, 0} gives 1, {0, 5} gives 0 and {5, 8}
            // gives -1. With both taken no later unit can fit either, so the loop ends.
            const int slot = slotUnit[0] < 1 ? 0 : slotUnit[1] < 1 ? 1 : -1;
            if (slot < 0)
                break;
            // Unit and size are set in one statement, so a slot does not end up with the unit of
            // one pair and the size of another.
            db.Execute(QStringLiteral("UPDATE T_BLS_KEY SET %1=%2, %3=%4 WHERE ID=%5")
                           .arg(QLatin1String(slotColumns[slot][0]))
                           .arg(unit.id)
                           .arg(QLatin1String(slotColumns[slot][1]), number(grams))
                           .arg(foodId),
                dao::dbFailOnError);
            // Keeps the local copy in step with the table, so the next candidate sees this slot as
            // taken and its measure as stored.
            slotUnit[slot] = unit.id;
            ++count.unitPairs;
        }
    }

    // A correction applies only where the stored weight still equals shipped_grams. With 60 and 55
    // in the row, a stored 60 becomes 55 while a 58 stays. It runs after the filling steps so that
    // weights they have just written are corrected too.
    for (const QStringList &row : FoodExtrasRows(extras.weightCorrections,
             {QStringLiteral("SBLS"), QStringLiteral("measure"), QStringLiteral("shipped_grams"),
                 QStringLiteral("grams")})) {
        const QString code = row[0].trimmed();
        const QString measure = row[1].trimmed().toUpper();
        if (!foodIds.contains(code))
            continue;
        const QString shipped = number(gramsOf(row[2]));
        const QString grams = number(gramsOf(row[3]));
        // ST is handled twice: its weight is in GP and may also be in a unit pair, so the code
        // goes on to the slots afterwards.
        if (measure == QLatin1String("ST"))
            count.pieceWeights += int(
                db.Execute(QStringLiteral("UPDATE T_BLS_DAT SET GP=%1 WHERE SBLS=%2 AND GP=%3")
                               .arg(grams, dao::SqlQuote(code), shipped),
                    dao::dbFailOnError));
        const Unit unit = units.value(measure);
        if (unit.id == 0)
            continue;
        // Both slots are tried, since the unit may be in either. The condition on the unit column
        // protects a different unit that happens to have the same weight.
        for (const auto &slot : slotColumnsOf())
            count.unitPairs += int(db.Execute(
                QStringLiteral("UPDATE T_BLS_KEY SET %1=%2 WHERE ID=%3 AND %4=%5 AND %1=%6")
                    .arg(QLatin1String(slot[1]), grams)
                    .arg(foodIds.value(code))
                    .arg(QLatin1String(slot[0]))
                    .arg(unit.id)
                    .arg(shipped),
                dao::dbFailOnError));
    }
    return count;
}

} // namespace database
