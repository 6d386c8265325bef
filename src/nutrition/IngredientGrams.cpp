#include "nutrition/IngredientGrams.h"

#include "nutrition/FoodWords.h"
#include "platform/dao/Dao.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"
#include "recipes/UnitDisplay.h"

namespace nutrition {

namespace {

// An empty or zero amount counts as one unit (or one piece) before a multiplication.
Currency atLeastOne(Currency amount)
{
    return amount < Currency::fromRaw(5) ? Currency(1) : amount;
}

Currency times(Currency amount, double factor)
{
    return Currency::fromDouble(atLeastOne(amount).toDouble() * factor);
}

struct FoodRow {
    bool found = false;
    QVariant standardUnit, standardGrams, alternativeUnit, alternativeGrams, gramsPerPiece;
    QString name;
};

FoodRow readFoodRow(dao::Database &db, qint32 foodId)
{
    FoodRow row;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT T_BLS_KEY.ProduktStandardEinheit, T_BLS_KEY.ProduktStandardMenge, "
                       "T_BLS_KEY.ProduktAlternativEinheit, T_BLS_KEY.ProduktAlternativMenge, "
                       "T_BLS_DAT.GP, T_BLS_KEY.ST FROM T_BLS_DAT INNER JOIN T_BLS_KEY ON "
                       "T_BLS_DAT.SBLS=T_BLS_KEY.SBLS WHERE T_BLS_KEY.ID=")
            + QString::number(foodId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!rs->EOF()) {
        row.found = true;
        row.standardUnit = rs->Fields(0).Value();
        row.standardGrams = rs->Fields(1).Value();
        row.alternativeUnit = rs->Fields(2).Value();
        row.alternativeGrams = rs->Fields(3).Value();
        row.gramsPerPiece = rs->Fields(4).Value();
        row.name = rs->Fields(5).Value().toString();
    }
    rs->Close();
    return row;
}

// A stored pair applies when its unit weighs as the line's unit and its size is set and not 0.
void applyPair(
    GramLine &g, ClUnit &units, const QVariant &unit, const QVariant &grams, qint32 gramUnit)
{
    if (unit.isNull() || grams.isNull() || !SameMeasure(units, unit.toInt(), g.UnitID))
        return;
    const double size = grams.toDouble();
    if (size == 0)
        return;
    g.UnitID = gramUnit;
    g.Amount = times(g.Amount, size);
}

// Units one of which is one piece of the food, so its grams per piece weigh it: the piece, the
// sizes of a piece, the head, the stick and the slice.
bool isPieceUnit(ClUnit &units, qint32 unitId)
{
    const qint32 k = units.GetIndexforID(unitId);
    if (k == 0)
        return false;
    static const QStringList pieces {QStringLiteral("ST"), QStringLiteral("KL"),
        QStringLiteral("MI"), QStringLiteral("GRO"), QStringLiteral("KO"), QStringLiteral("SG"),
        QStringLiteral("SCH")};
    return pieces.contains(units.Record(k).UnitShortD.trimmed(), Qt::CaseInsensitive);
}

// Spellings of unit names in ingredient texts that the unit table's names do not give by an
// added ending: (folded spelling, German short name).
const std::pair<const char *, const char *> kUnitSpellings[]
    = {{"glaeser", "GL"}, {"blaetter", "BL"}, {"koepfe", "KO"}, {"pck", "PCK"}, {"pkt", "PCK"},
        {"packung", "PCK"}, {"packungen", "PCK"}, {"stk", "ST"}, {"stck", "ST"}, {"msp", "MSP"}};

} // namespace

// Units that weigh the same: the same German short name and the same nutrient scale ("EL" is
// 8, 49 and 50 in the unit table, and the import writes 50).
bool SameMeasure(ClUnit &units, qint32 a, qint32 b)
{
    if (a == b)
        return true;
    if (a < 1 || b < 1)
        return false;
    const qint32 ka = units.GetIndexforID(a), kb = units.GetIndexforID(b);
    if (ka == 0 || kb == 0)
        return false;
    const UnitRecord &x = units.Record(ka);
    const UnitRecord &y = units.Record(kb);
    return x.UnitShortD.compare(y.UnitShortD, Qt::CaseInsensitive) == 0
        && x.NaehrScaleIndex == y.NaehrScaleIndex && x.NaehrScaleValue == y.NaehrScaleValue;
}

BaseUnits BaseUnitsOf(ClUnit &units)
{
    BaseUnits base;
    bool grams = false, millilitres = false;
    for (qint32 k = 1; k <= units.Count(); ++k) {
        const UnitRecord &u = units.Record(k);
        if (u.NaehrScaleIndex != u.ID || u.NaehrScaleValue != Currency(1))
            continue;
        const QString name = u.UnitShortUK.trimmed().toLower();
        if (!grams && name == QStringLiteral("g")) {
            base.Grams = u.ID;
            grams = true;
        } else if (!millilitres && name == QStringLiteral("ml")) {
            base.Millilitres = u.ID;
            millilitres = true;
        }
    }
    return base;
}

GramState StateOf(const GramLine &line, const BaseUnits &base)
{
    if (line.UnitID == kUnitExcluded)
        return GramState::Excluded;
    if (base.isBase(line.UnitID)) {
        if (line.FoodFound)
            return GramState::Grams;
        return line.Amount > Currency() ? GramState::NoFood : GramState::Empty;
    }
    if (line.Amount > Currency() || FoodIdOfKey(line.FoodKey) != 0)
        return GramState::NoGrams;
    return GramState::Empty;
}

bool CountsInSums(const GramLine &line, const BaseUnits &base)
{
    return StateOf(line, base) == GramState::Grams && line.Amount > Currency();
}

qint32 FoodIdOfKey(const QString &key)
{
    const QString text = key.trimmed();
    qsizetype end = 0;
    while (end < text.size() && end < 10 && text.at(end).isDigit())
        ++end;
    return end == 0 ? 0 : qint32(qMin(text.left(end).toLongLong(), qint64(INT32_MAX)));
}

qint32 UnitNamedByText(const QString &text, ClUnit &units)
{
    const QStringList words = FoodWords(text);
    if (words.size() < 2)
        return 0;
    const QString &first = words.front();
    const auto byShortName = [&units](const QString &shortName) {
        for (qint32 k = 1; k <= units.Count(); ++k)
            if (units.Record(k).UnitShortD.trimmed().compare(shortName, Qt::CaseInsensitive) == 0)
                return units.id(k);
        return 0;
    };
    for (const auto &[spelling, shortName] : kUnitSpellings)
        if (first == QLatin1String(spelling))
            return byShortName(QString::fromLatin1(shortName));
    for (qint32 k = 1; k <= units.Count(); ++k) {
        const UnitRecord &u = units.Record(k);
        for (const QString &name : {u.UnitNameD, u.UnitShortD}) {
            const QString folded = FoldFoodText(name.trimmed());
            if (folded.isEmpty() || !first.startsWith(folded))
                continue;
            const QStringView ending = QStringView(first).mid(folded.size());
            if (ending.isEmpty() || ending == u"n" || ending == u"en" || ending == u"e"
                || ending == u"s")
                return u.ID;
        }
    }
    return 0;
}

Currency AmountInOwnUnit(const ClIngredient &line)
{
    return recipes::ShowsConverted(line.Unit(), line.EinheitID(), line.Convtype())
        ? line.OrgMeasurement()
        : line.Menge();
}

GramLine ConvertIngredientLine(
    dao::Database &db, ClIngredient &line, ClUnit &units, const BaseUnits &base)
{
    GramLine g;
    if (line.IsTrenner())
        return g;
    g.FoodKey = line.IsRecipe() ? QString() : line.BLSid();
    g.UnitID = qMax(line.EinheitID(), 0);
    // "1 Becher Sahne": a unit named at the start of the text counts like the unit field.
    if (g.UnitID == 0)
        g.UnitID = UnitNamedByText(line.Ingredient(), units);
    g.LineUnit = g.UnitID;
    g.Amount = AmountInOwnUnit(line);
    const qint32 foodId = FoodIdOfKey(g.FoodKey);
    FoodRow food;
    if (foodId != 0) {
        food = readFoodRow(db, foodId);
        g.FoodFound = food.found;
        g.FoodName = food.name;
        if (food.found) {
            applyPair(g, units, food.standardUnit, food.standardGrams, base.Grams);
            applyPair(g, units, food.alternativeUnit, food.alternativeGrams, base.Grams);
        }
    }
    const auto byPiece = [&] {
        // A piece without grams per piece stays a piece: counting 3 eggs as 3 g would be wrong.
        if (!food.found || food.gramsPerPiece.isNull() || !(food.gramsPerPiece.toDouble() > 0))
            return false;
        g.Amount = times(g.Amount, food.gramsPerPiece.toDouble());
        g.UnitID = base.Grams;
        return true;
    };
    if (g.UnitID < 1 || base.isBase(g.UnitID)) {
        if (g.UnitID < 1)
            byPiece();
        return g;
    }
    // A unit missing from the table or without a nutrient scale weighs one piece when one of
    // it is a piece. Otherwise the line stays as it is, instead of turning into 0 without a
    // word (a glass of gherkins is not one gherkin).
    const qint32 k = units.GetIndexforID(g.UnitID);
    const qint32 target = k == 0 ? 0 : units.NaehrScaleIndex(k);
    const Currency factor = k == 0 ? Currency() : units.NaehrScaleValue(k);
    if (target < 1 || factor == Currency()) {
        if (isPieceUnit(units, g.UnitID))
            byPiece();
        return g;
    }
    g.UnitID = target;
    g.Amount = atLeastOne(g.Amount) * factor;
    return g;
}

QList<GramLine> ConvertIngredientLines(dao::Database &db, ClRecipe &recipe, ClUnit &units)
{
    QList<GramLine> lines;
    const qint32 n = recipe.IngredCount();
    lines.reserve(n);
    const BaseUnits base = BaseUnitsOf(units);
    for (qint32 i = 1; i <= n; ++i) {
        ClIngredient *line = recipe.Ingredient(i);
        lines.append(line ? ConvertIngredientLine(db, *line, units, base) : GramLine {});
    }
    return lines;
}

FoodUnitPairs ReadFoodUnitPairs(dao::Database &db, qint32 foodId)
{
    FoodUnitPairs pairs;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT ProduktStandardEinheit, ProduktStandardMenge, "
                       "ProduktAlternativEinheit, ProduktAlternativMenge FROM T_BLS_KEY WHERE ID=")
            + QString::number(foodId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!rs->EOF()) {
        pairs.found = true;
        // The food window stores -1 for an empty unit box: no unit, as 0 is.
        pairs.StandardUnit = qMax(rs->Fields(0).Value().toInt(), 0);
        pairs.StandardGrams = rs->Fields(1).Value().toDouble();
        pairs.AlternativeUnit = qMax(rs->Fields(2).Value().toInt(), 0);
        pairs.AlternativeGrams = rs->Fields(3).Value().toDouble();
    }
    rs->Close();
    return pairs;
}

bool LearnUnitPair(dao::Database &db, qint32 foodId, UnitPair pair, qint32 unitId, double grams)
{
    if (foodId <= 0 || unitId < 0 || !(grams > 0))
        return false;
    const bool standard = pair == UnitPair::Standard;
    const QString sql = QStringLiteral("UPDATE T_BLS_KEY SET %1=%2, %3=%4 WHERE ID=%5")
                            .arg(standard ? QStringLiteral("ProduktStandardEinheit")
                                          : QStringLiteral("ProduktAlternativEinheit"))
                            .arg(unitId)
                            .arg(standard ? QStringLiteral("ProduktStandardMenge")
                                          : QStringLiteral("ProduktAlternativMenge"))
                            .arg(QString::number(grams, 'g', 15))
                            .arg(foodId);
    return db.Execute(sql, dao::dbFailOnError) > 0;
}

bool CanLearnFrom(const GramLine &corrected, const ClIngredient &line, const BaseUnits &base)
{
    // Millilitres count as grams in the sums, so a spoon corrected over its millilitres
    // teaches its size as well.
    return FoodIdOfKey(corrected.FoodKey) != 0 && base.isBase(corrected.UnitID)
        && corrected.Amount > Currency() && AmountInOwnUnit(line) > Currency();
}

} // namespace nutrition
