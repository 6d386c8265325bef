// The global data read right after the work database was opened: the nutrient descriptors,
// the food tree list, the ingredient units, the yield units and the active cookbook.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace dao {
class Database;
}

namespace recipes {

struct NutrientDescriptor {
    QString DDesc; // in the interface language
    qint16 DIndex = 0;
    QString DKey; // column of the nutrient in the nutrient values table
    QString DDim; // unit
};

// Index 0 is the first descriptor.
const QList<NutrientDescriptor> &NutrientDescriptors();
// BLSKEY padded or cut to 10 characters, then the description.
const QStringList &FoodTreeList();

// Upward calls of the global data.
struct GlobalDataHooks {
    // Attaches the program-wide active cookbook to the new work database and loads it again
    // there (unless no cookbook was active).
    std::function<void(dao::Database &)> attachActiveBook;
};
GlobalDataHooks &globalDataHooks();

// Reads every global of the open work database. On failure the user is told why, the
// database path is cleared and false comes back; the opening then offers the chooser.
bool LoadGlobalData();

// Makes the opening of the work database call LoadGlobalData.
void InstallGlobalDataLoader();

// The nutrient unit as shown: "mg/100 g" becomes "mg"; "kcal/kJ" stays.
QString NutrientUnitText(const QString &ddim);

} // namespace recipes
