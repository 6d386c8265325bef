// The gram amounts the nutrient calculation works with: every ingredient line of a recipe
// turned into grams (or millilitres, taken like grams) by the food's unit pairs, its grams per
// piece or the unit's nutrient scale, and the learning of a corrected unit size.
#pragma once

#include "common/Currency.h"

#include <QList>
#include <QString>

namespace dao {
class Database;
}
class ClIngredient;
class ClRecipe;
class ClUnit;

namespace nutrition {

// The mark of a line the user excluded.
constexpr qint32 kUnitExcluded = -1;

// The two units (T_UNIT.ID) the sums take as grams: the gram, which every food conversion
// ends in, and the millilitre. Each is a unit whose nutrient scale is itself with factor 1,
// found by its English short name ("g", "ml"); ids 31 and 25 when the table has none.
struct BaseUnits {
    qint32 Grams = 31;
    qint32 Millilitres = 25;
    bool isBase(qint32 unitId) const { return unitId == Grams || unitId == Millilitres; }
};
BaseUnits BaseUnitsOf(ClUnit &units);
// Units that weigh the same: the same German short name and the same nutrient scale ("EL" is
// 8, 49 and 50 in the unit table). A stored unit pair applies to every unit of its measure.
bool SameMeasure(ClUnit &units, qint32 a, qint32 b);

// One ingredient line as the calculation counts it.
struct GramLine {
    Currency Amount; // in the unit UnitID
    qint32 UnitID = 0; // T_UNIT.ID; 0 no unit, kUnitExcluded excluded by the user
    QString FoodKey; // T_BLS_KEY.ID as text; empty for recipe lines and lines without food
    // The unit the line counts in: its own, or the one its text starts with ("Becher Sahne");
    // a learned unit size is stored for this unit.
    qint32 LineUnit = 0;
    // Level spoons one of the line's spoons holds (more than 1 for a heaped one): a size learned
    // from the line is that of a level spoon.
    double LevelSpoons = 1;
    bool FoodFound = false; // FoodKey names a food of the food table
    QString FoodName; // its name (ST)
};

// The line's amount in its own unit, which the unit's nutrient scale and the food's unit sizes
// are given for. A line shown in another unit (cups shown as millilitres, ounces as grams) counts
// from its stored amount: the millilitres shown would be multiplied by the cup's 250 again.
// Any other line counts from the amount shown.
Currency AmountInOwnUnit(const ClIngredient &line);

// What a line contributes.
enum class GramState {
    Grams, // summed with its amount (a base unit)
    Excluded, // the user took it out
    NoGrams, // an amount or a food, but no gram amount: left out until the user gives grams
    NoFood, // grams, but no food of the food table to sum them with: left out
    Empty, // headings and lines with neither amount nor food
};
GramState StateOf(const GramLine &line, const BaseUnits &base);
// True when the line goes into the sums.
bool CountsInSums(const GramLine &line, const BaseUnits &base);

// The food id a key stands for (its leading whole number; 0 when there is none).
qint32 FoodIdOfKey(const QString &key);

// The unit an ingredient text starts with, as cooks write it ("Becher Sahne", "Scheiben
// Toastbrot", "Pck. Vanillezucker", "große Zwiebel"), also after size and spoon adjectives
// ("kleine Dose Mais", "gehäufter EL Mehl"): a unit's German name or short name, alone or with
// a plural ending; 0 when the text starts with none or holds that word alone.
qint32 UnitNamedByText(const QString &text, ClUnit &units);

// Converts one line, the first that applies: a weight or volume the text writes ("Dose Mais
// (285 g)", "à 150 g"), unless the line's own unit weighs; the food's unit pairs, each for
// every unit of the same measure (the same German short name and nutrient scale); the shipped
// weight of the line's pack or piece measure (ShippedWeights.h); pieces (lines without a unit,
// and units one of which is a piece: Stück, klein, mittelgroß, groß, Kopf, Stange, Scheibe,
// Knolle) by a word naming a smaller piece, the food's grams per piece or the shipped one,
// scaled by the size the line says; the unit's nutrient scale. Millilitres of a food whose
// density is known and not water's become grams; a heaped spoon counts the food's shipped
// heaped over level figure of that spoon in level ones, else 1.5. A line without a unit whose
// text starts with a unit's name counts in that unit ("1 Becher Sahne" as "1 BE Sahne"). A line
// that nothing turns into grams keeps its own amount and unit, so it is seen as having no grams.
GramLine ConvertIngredientLine(
    dao::Database &db, ClIngredient &line, ClUnit &units, const BaseUnits &base);
// One entry per line of the loaded recipe, in line order.
QList<GramLine> ConvertIngredientLines(dao::Database &db, ClRecipe &recipe, ClUnit &units);

// A food's two stored unit pairs (unit id 0 when not set).
struct FoodUnitPairs {
    bool found = false;
    qint32 StandardUnit = 0;
    double StandardGrams = 0;
    qint32 AlternativeUnit = 0;
    double AlternativeGrams = 0;
};
FoodUnitPairs ReadFoodUnitPairs(dao::Database &db, qint32 foodId);

enum class UnitPair { Standard, Alternative };
// Stores "one unitId weighs grams" as the food's standard or alternative pair. Throws
// dao::Error when the write fails; false when there is no such food. Refuses (false) a unit
// below 0 or a size that is not above 0.
bool LearnUnitPair(dao::Database &db, qint32 foodId, UnitPair pair, qint32 unitId, double grams);

// True when a corrected line may teach its food a unit size: it has a food, its own amount is
// above 0 and its corrected unit is one the sums take (grams or millilitres).
bool CanLearnFrom(const GramLine &corrected, const ClIngredient &line, const BaseUnits &base);

} // namespace nutrition
