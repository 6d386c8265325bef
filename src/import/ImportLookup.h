// What the recipe-file readers ask of the database they import into: units, yield units,
// categories, food keys and recipes by fingerprint. The session is given one look-up bound to
// its import database, so nothing is ever looked up in or written to another database.
#pragma once

#include "import/ImportedRecipe.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace dao {
class Database;
}
class ClUnit;
class clsRecipeUnit;
struct CategoryIdsInUse;

class ImportLookup {
public:
    virtual ~ImportLookup() = default;

    // The T_UNIT ID of the unit one of whose names equals name; 0 when there is none. An
    // English short name written in the same case wins ("t" teaspoon, "T" tablespoon), then
    // the first unit with the name in any case. Blanks count, so " g" is no unit.
    virtual qint32 FindUnit(const QString &name) = 0;
    // The unit whose German name starts text as a word of its own ("Würfel Hefe"): its ID
    // (the lowest of that name) and in length the characters it takes with the blanks after
    // it; 0 when there is none. In our own Meal-Master files (ownFile) also the American name
    // our writer once wrote for a unit without a Meal-Master code ("cube Hefe").
    virtual qint32 FindUnitWord(QStringView text, qsizetype &length, bool ownFile)
    {
        (void)text;
        (void)ownFile;
        length = 0;
        return 0;
    }
    // The factor from a unit's stored amount to its US measure (1 for most units).
    virtual Currency UnitUSFactor(qint32 unitId)
    {
        (void)unitId;
        return Currency(1);
    }
    // The ID of the first yield unit (lowest ID) whose German or English name begins with name
    // (any case, wildcards match only themselves); a missing one is added. 0 when none can be
    // added.
    virtual qint32 FindOrAddYieldUnit(const QString &name) = 0;
    // The T_BLS_KEY ID of a food code; 0 when unknown.
    virtual qint32 FindFood(const QString &code) = 0;
    // The ID of the recipe carrying both fingerprint numbers; 0 when none (or either is 0).
    virtual qint32 FindRecipeByFingerprint(qint32 fp1, qint32 fp2) = 0;
    // Every category: first the ordinary ones, then the countries.
    virtual std::vector<CatCacheEntry> LoadCategories() = 0;
    // Stores a new category of the level "created by the recipe file import". The entry
    // carries the stored name (upper case) and ID; ID 0 when the name is unusable.
    virtual CatCacheEntry AddCategory(const QString &name, bool isCountry) = 0;
};

// Works on one database through the unit table, the yield-unit list and the category class
// bound to it. Units are looked up in memory and remembered by name; food codes and recipe
// fingerprints are asked of the tables with the text as a quoted value.
class DatabaseImportLookup : public ImportLookup {
public:
    explicit DatabaseImportLookup(dao::Database &db);
    ~DatabaseImportLookup() override;

    qint32 FindUnit(const QString &name) override;
    qint32 FindUnitWord(QStringView text, qsizetype &length, bool ownFile) override;
    Currency UnitUSFactor(qint32 unitId) override;
    qint32 FindOrAddYieldUnit(const QString &name) override;
    qint32 FindFood(const QString &code) override;
    qint32 FindRecipeByFingerprint(qint32 fp1, qint32 fp2) override;
    std::vector<CatCacheEntry> LoadCategories() override;
    CatCacheEntry AddCategory(const QString &name, bool isCountry) override;

private:
    dao::Database &m_db;
    std::unique_ptr<ClUnit> m_units;
    std::unique_ptr<clsRecipeUnit> m_yieldUnits;
    QHash<QString, qint32> m_unitIds; // name as asked -> ID (0: none)
    QHash<QString, qint32> m_exactCodes; // English short name as written -> first unit ID
    QHash<QString, qint32> m_germanCodes; // German short name upper-cased -> first unit ID
    QHash<qint32, Currency> m_usFactors; // unit ID -> factor other than 1
    // German unit names with the first ID of each, longest first, and the American names of
    // units without a Meal-Master code; read when first asked.
    std::vector<std::pair<QString, qint32>> m_unitWords;
    std::vector<std::pair<QString, qint32>> m_ownUnitWords;
    bool m_unitWordsRead = false;
    QHash<QString, qint32> m_yieldIds; // upper-cased name -> ID
    QHash<QString, qint32> m_yieldSpellings; // name as asked -> ID
    QHash<QString, qint32> m_foods;
    // What the recipes point at, for the IDs of new categories: read again only after another
    // program wrote (a run may add thousands of categories to a large database).
    std::unique_ptr<CategoryIdsInUse> m_categoryIds;
};
