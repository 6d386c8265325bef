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

class ImportLookup {
public:
    virtual ~ImportLookup() = default;

    // The T_UNIT ID of the unit one of whose names equals name (any case; blanks count, so
    // " g" is no unit); 0 when there is none.
    virtual qint32 FindUnit(const QString &name) = 0;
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

// The category name as it is stored: double quotes become apostrophes, the characters
// |?*%[] go, an empty result reads "<>", at most 20 characters.
QString NormalizeCategoryName(const QString &name);

// Reads the tables of one database directly. Units and food codes are read once and looked up
// in memory; yield units are cached by name after their first look-up.
class TableImportLookup : public ImportLookup {
public:
    explicit TableImportLookup(dao::Database &db);

    qint32 FindUnit(const QString &name) override;
    qint32 FindOrAddYieldUnit(const QString &name) override;
    qint32 FindFood(const QString &code) override;
    qint32 FindRecipeByFingerprint(qint32 fp1, qint32 fp2) override;
    std::vector<CatCacheEntry> LoadCategories() override;
    CatCacheEntry AddCategory(const QString &name, bool isCountry) override;

private:
    void loadUnits();

    dao::Database &m_db;
    bool m_unitsLoaded = false;
    QHash<QString, qint32> m_units; // upper-cased name -> ID of the first unit with it
    QHash<QString, qint32> m_yieldUnits;
    QHash<QString, qint32> m_foods;
};
