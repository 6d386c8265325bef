#include "nutrition/IngredientGrams.h"

#include "platform/dao/Dao.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"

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
};

FoodRow readFoodRow(dao::Database &db, qint32 foodId)
{
    FoodRow row;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT T_BLS_KEY.ProduktStandardEinheit, T_BLS_KEY.ProduktStandardMenge, "
                       "T_BLS_KEY.ProduktAlternativEinheit, T_BLS_KEY.ProduktAlternativMenge, "
                       "T_BLS_DAT.GP FROM T_BLS_DAT INNER JOIN T_BLS_KEY ON "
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
    }
    rs->Close();
    return row;
}

// A stored pair applies when its unit is the line's unit and its size is set and not 0.
void applyPair(GramLine &g, const QVariant &unit, const QVariant &grams, qint32 gramUnit)
{
    if (unit.isNull() || grams.isNull() || unit.toInt() != g.UnitID)
        return;
    const double size = grams.toDouble();
    if (size == 0)
        return;
    g.UnitID = gramUnit;
    g.Amount = times(g.Amount, size);
}

} // namespace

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
    if (base.isBase(line.UnitID))
        return GramState::Grams;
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

GramLine ConvertIngredientLine(
    dao::Database &db, ClIngredient &line, ClUnit &units, const BaseUnits &base)
{
    GramLine g;
    if (line.IsTrenner())
        return g;
    g.FoodKey = line.IsRecipe() ? QString() : line.BLSid();
    g.UnitID = qMax(line.EinheitID(), 0);
    g.Amount = line.Menge();
    const qint32 foodId = FoodIdOfKey(g.FoodKey);
    FoodRow food;
    if (foodId != 0) {
        food = readFoodRow(db, foodId);
        if (food.found) {
            applyPair(g, food.standardUnit, food.standardGrams, base.Grams);
            applyPair(g, food.alternativeUnit, food.alternativeGrams, base.Grams);
        }
    }
    if (g.UnitID < 1 || base.isBase(g.UnitID)) {
        // A piece without grams per piece stays a piece: counting 3 eggs as 3 g would be wrong.
        if (g.UnitID < 1 && food.found && !food.gramsPerPiece.isNull()
            && food.gramsPerPiece.toDouble() > 0) {
            g.Amount = times(g.Amount, food.gramsPerPiece.toDouble());
            g.UnitID = base.Grams;
        }
        return g;
    }
    // A unit missing from the table or without a nutrient scale keeps the line as it is,
    // instead of turning it into 0 without a word.
    const qint32 k = units.GetIndexforID(g.UnitID);
    if (k == 0)
        return g;
    const qint32 target = units.NaehrScaleIndex(k);
    const Currency factor = units.NaehrScaleValue(k);
    if (target < 1 || factor == Currency())
        return g;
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
        pairs.StandardUnit = rs->Fields(0).Value().toInt();
        pairs.StandardGrams = rs->Fields(1).Value().toDouble();
        pairs.AlternativeUnit = rs->Fields(2).Value().toInt();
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
    return FoodIdOfKey(corrected.FoodKey) != 0 && corrected.UnitID == base.Grams
        && corrected.Amount > Currency() && line.Menge() > Currency();
}

} // namespace nutrition
