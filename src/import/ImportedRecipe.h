// The records the recipe-file readers fill: one imported recipe with its ingredient lines, as
// the save step will write it. Lists here count from 0; texts are kept whole (the save step cuts
// them to the column sizes and warns where it does).
#pragma once

#include "common/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One ingredient or heading line.
struct IngredientRecord {
    bool IsTrenner = false; // heading line; its text is in Ingredient
    bool IsRecipe = false; // the line names a recipe of the database, whose ID is in BLSid
    Currency Menge;
    QString MengeTxt; // the amount as written (CookML)
    qint32 EinheitPtr = 0; // T_UNIT ID; 0 no unit; -1 on CookML part headings
    QString EinheitTxt; // the unit as written
    QString BLSid = QStringLiteral("0"); // food key (T_BLS_KEY ID) or recipe ID, as text
    // The fingerprint of the recipe the line uses (CookML rid) while that recipe is not found:
    // it may come later in the file. Both 0: the line names no recipe.
    qint32 RecipeFP1 = 0;
    qint32 RecipeFP2 = 0;
    QString Ingredient;
    QString Verarbeitung; // processing text
    QString Zubereitung; // the line's own preparation (CookML)
    QString ZutatNote; // ingredient text and note (CookML)
    qint32 FileLines = 1; // the lines it took in a Meal-Master file, continuations counted
};

// A category as the run's category cache knows it.
struct CatCacheEntry {
    QString Name; // upper case
    qint32 ID = 0;
    bool IsCountry = false;
};

// A category attached to the recipe (ID 0 = none).
struct ImportCategory {
    qint32 ID = 0;
    QString Name;
    bool IsCountry = false;
};

// A picture carried by a CookML recipe.
struct ImportPicture {
    QString Format; // the FORMAT attribute as written
    QString Type; // "jpg", "bmp", "gif" or "" when unknown
    QByteArray Data;
};

// Where a stored recipe came from (RezImportSource).
enum class RecipeSource : qint32 {
    Delivered = 0,
    Typed = 1,
    MealMaster = 2,
    CookML = 6,
    ReferenceImport = 7,
};

// The run's duplicate option: what happens to a recipe that is stored already, when nobody is
// asked.
enum class DuplicateMode : qint16 {
    Ignore = 0,
    Replace = 1,
    IntoDuplicatesBook = 2,
};

// What the duplicate check decided for an imported recipe; the numbers match the answers of
// the duplicate question (DuplicateAnswer).
enum class DuplicateDecision : qint32 {
    Import = 0,
    Replace = 1,
    IntoDuplicatesBook = 3,
    Skip = 4,
};

struct ImportedRecipe {
    static constexpr int kMaxCats = 16;
    static constexpr int kMaxDevices = 32;
    static constexpr int kMaxBooks = 32;

    qint32 ID = 0;
    ImportCategory Origin;
    QList<ImportCategory> Cats; // at most kMaxCats, the first is the primary one
    QList<IngredientRecord> Ingredients;
    QString Title;
    QString MenuCardTitle;
    qint32 Language = -1; // -1 = not stored
    qint32 Yield = 0;
    QString YieldText = QStringLiteral("0");
    QString YieldUnitText = QStringLiteral("0");
    qint32 YieldUnit = 0; // T_REZ_KOPFEINHEIT ID
    qint32 Fingerprint1 = 0; // both 0 = no fingerprint read
    qint32 Fingerprint2 = 0;
    QString Preparation;
    QString Notes;
    QString Source;
    bool IsTemplate = false;
    DuplicateDecision Decision = DuplicateDecision::Import;
    // With Decision Replace: the known recipes the save replaces, into the recycle bin or for good
    // (then the new recipe takes the first one's ID).
    QList<qint32> ReplaceIDs;
    bool ReplaceToRecycleBin = false;
    QDateTime ImportDate;
    RecipeSource ImportSource = RecipeSource::MealMaster;
    QDateTime PrepTime;
    QDateTime CookTime;
    QList<qint32> Devices;
    std::array<qint32, 3> Keep {0, 0, 0}; // stored / cooled / frozen
    QList<qint32> Books;
    QList<ImportPicture> Pictures;

    // Where the recipe starts in its input (1-based line), for messages.
    qint32 SourceLine = 0;
    // What was noticed while reading: values dropped, categories beyond the slots.
    QStringList Warnings;
};
