// What the unit management window stores besides the unit tables held in memory: the French,
// Italian and Spanish names of an ingredient unit, the use of a yield unit by any recipe, and
// the removal of yield units whose German names repeat.
#pragma once

#include <QString>
#include <functional>

class clsRecipeUnit;
namespace dao {
class Database;
}

namespace recipes {

struct UnitLanguageNames {
    QString shortF, longF, shortI, longI, shortS, longS;
    bool operator==(const UnitLanguageNames &) const = default;
};

// The names of the unit with this id (empty texts for an unknown id).
UnitLanguageNames ReadUnitLanguageNames(dao::Database &db, qint32 unitId);
// Writes them into the unit's row; false when the row does not exist.
bool SaveUnitLanguageNames(dao::Database &db, qint32 unitId, const UnitLanguageNames &names);

// Recipes of every kind (templates and the recycle bin included) that use the yield unit.
qint32 YieldUnitUseCountAll(dao::Database &db, qint32 yieldUnitId);

// Merges every yield unit whose German name equals an earlier one (letter case ignored) into
// that earlier one, in passes until nothing repeats; progress(total, current) is told each
// step. Returns how many entries were removed.
qint32 RemoveDuplicateYieldUnits(
    clsRecipeUnit &units, const std::function<void(qint32, qint32)> &progress = {});

} // namespace recipes
