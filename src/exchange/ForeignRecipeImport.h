// The recipes of a CalcMenu database (tables LISTE, DETAILS, CATEGORY, UNIT): one foreign
// recipe becomes one ClRecipe of the target with its yield, category, texts and lines, and
// that recipe alone is then stored in one transaction. What a run cannot use (unknown yield
// units, wastage of 100 % or more, a yield that is empty or not above 0, negative amounts,
// recipes the save refused) is gathered for its end message; nothing is asked while the run
// goes.
#pragma once

#include "common/Currency.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace dao {
class Database;
}
class ClRecipe;
class clsRecipeUnit;

namespace exchange {

struct TransferItem;

// One row of the foreign UNIT table: names are their second "_"-separated part.
struct ForeignUnit {
    qint32 Code = 0;
    QString LongName;
    QString ShortName;
    qint32 Type = 0;
};

class ForeignRecipeImport {
public:
    // Both databases must outlive the object. The unit table is GlobalUnits(); yield units
    // are read from and added to target.
    ForeignRecipeImport(dao::Database &source, dao::Database &target);
    ~ForeignRecipeImport();
    ForeignRecipeImport(const ForeignRecipeImport &) = delete;
    ForeignRecipeImport &operator=(const ForeignRecipeImport &) = delete;

    // A run starts: the foreign unit list is read, the category map emptied.
    void Begin();
    // The recipe with that LISTE code, built for target and not stored; null when the source
    // has no such recipe. Store it with SaveTransferredRecipe, or release it with SetTempOnly
    // (a changed recipe saves itself when released).
    std::unique_ptr<ClRecipe> ImportForeignRecipe(qint32 code);
    // Stores exactly that recipe in one transaction: a replace removes the matched recipe and
    // takes its id, anything else a new id; a fresh fingerprint; cookbook links to "[Doppelte
    // Rezepte]" (-2) for IntoDuplicates and to cookbook when it is above 0. Returns the id
    // written, or 0 with reason (nothing of the item is then left in target, and the recipe
    // is released unwritten).
    qint32 SaveTransferredRecipe(ClRecipe &recipe, const TransferItem &item, qint32 cookbook,
        const QString &defaultSource, bool hasIdMarks, QString &reason);

    // The 1-based index into GlobalUnits() for a foreign unit code; Count + 1 when none fits,
    // 0 for code 0. yieldFlag: the code is a recipe's yield unit (PortionUnit).
    qint32 CMGetUnit(qint32 code, bool yieldFlag) const;
    // Plain text into RTF in Arial 10 pt; lines that begin with "-" become bullet paragraphs.
    static QString TextToRtf(const QString &text);
    // A Note split at "BEMERKUNG" into preparation text and notes (both plain).
    static void SplitNote(const QString &note, QString &preparation, QString &notes);
    // The yield-unit text of a PortionUnit code, "" for an unknown one.
    static QString YieldUnitText(qint32 portionUnit);

    QList<ForeignUnit> &Units() { return m_units; }
    // What the end message lists: unknown yield units with their recipes, uncorrected wastage,
    // recipes without a yield, negative amounts, line units the work database lacks, texts cut.
    QStringList Notes() const;

private:
    qint32 categoryFor(qint32 foreignCode);
    // The yield and the id of its yield unit (added to target when missing; 0 for none).
    qint32 yieldFor(
        const QString &title, Currency value, const QVariant &portionUnit, qint32 &yieldUnitId);
    // portion: the yield the line quantities are multiplied by (above 0).
    void addLines(ClRecipe &recipe, qint32 code, Currency portion);

    dao::Database &m_source;
    dao::Database &m_target;
    QList<ForeignUnit> m_units;
    struct CategoryEntry {
        QString Name; // upper-cased
        qint32 Code = 0;
        qint32 TargetID = 0;
    };
    QList<CategoryEntry> m_categoryMap;
    QHash<QString, qint32> m_targetCategories; // upper-cased name -> id, read once per run
    bool m_targetCategoriesRead = false;
    std::unique_ptr<clsRecipeUnit> m_yieldUnits;
    QMap<QString, QStringList> m_unknownYieldUnits; // value -> recipe titles
    QStringList m_wastage;
    QStringList m_noPortion; // recipes without a yield above 0
    QStringList m_negative; // "title: line (amount)"
    struct LostUnit {
        qint32 Lines = 0;
        QStringList Titles; // the first few recipes
    };
    QMap<QString, LostUnit> m_lostUnits; // foreign unit name -> lines stored without it
    QStringList m_cuts; // texts longer than their column, as given
    // The column sizes of a line's text and processing and of the two titles (0: unknown).
    int m_lineTextSize = 0;
    int m_processingSize = 0;
    int m_titleSize = 0;
    int m_menuCardSize = 0;
    void noteCut(const QString &what, qsizetype kept, const QString &given);
    // Counts a line whose foreign unit (a code, or a yield unit for a sub-recipe) fits none.
    void noteLostUnit(const QString &title, qint32 code, bool yieldFlag);
};

} // namespace exchange
