// One shopping list in memory and in its three tables (T_SHOPPING_KOPF, _PART, _DETAIL): the
// recipes it was built from (its parts, each scaled to a wanted yield) and the lines to buy.
// Every line belongs to one part (or to none: entered by hand), so two parts of the same recipe
// keep their own lines. Indexes count from 1; outside the range setters do nothing and getters
// give the empty value.
#pragma once

#include "common/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class ClIngredient;
class ClRecipe;
namespace dao {
class Database;
}
namespace fill {
class ListSink;
}

// One recipe of the list.
struct ShoppingListPart {
    // T_REZ_KOPF id (BaseRecipeID); negative: a recipe of another database (from an exchange
    // text), its id there negated, so it never names one of ours.
    qint32 RecipeID = 0;
    qint32 Num = 0; // part number, unique within the list; lines refer to it
    QString Title; // with the " (parent)" suffix of a sub-recipe
    QString UnitName;
    qint32 Unit = 0; // yield-unit id; -1 for a name without entry
    Currency UnitNum; // the yield the lines are scaled to
    bool Loaded = false; // the recipe was found
    std::unique_ptr<ClRecipe> Recipe; // read-only copy
};

class ClShoppingList {
public:
    static constexpr qint32 kMaxParts = 64;
    static constexpr qint32 kMaxLines = 256;
    static constexpr qint32 kNeverStored = -999;

    // What the last RecipeAdd or TransferEdit2List could not take because the list was full.
    struct Shortfall {
        QStringList parts; // titles (or line texts) of the recipes left out
        qint32 lines = 0;
        bool empty() const { return parts.isEmpty() && lines == 0; }
    };

    ClShoppingList();
    ~ClShoppingList();
    ClShoppingList(const ClShoppingList &) = delete;
    ClShoppingList &operator=(const ClShoppingList &) = delete;

    // The database must outlive the list; without it the work database is used.
    void SetDB(dao::Database &db);
    // The database given with SetDB; null for the work database.
    dao::Database *BoundDatabase() const { return m_db; }
    // The database the list reads and writes: the bound one, else the work database (null when
    // none is open).
    dao::Database *UsedDatabase() const;
    void Void();
    bool IsChanged() const { return m_changed; }
    // A list read from elsewhere (the exchange text) is unsaved even without parts.
    void MarkChanged() { m_changed = true; }
    qint32 id() const { return m_id; }
    QString Description() const { return m_description; }
    void setDescription(const QString &text);
    QDateTime Datum() const { return m_date; }

    // ---- parts ----
    qint32 RecipeCount() const { return qint32(m_parts.size()); }
    ClRecipe *Recipe(qint32 index);
    QString RecipeTitle(qint32 index) const;
    Currency RecipeYield(qint32 index) const;
    void setRecipeYield(qint32 index, Currency yield);
    QString RecipeUnitName(qint32 index) const;
    qint32 RecipeUnitType(qint32 index) const;
    void SetRecipeUnitType(qint32 index, const QString &text);
    qint32 RecipeID(qint32 index) const;
    bool RecipeLoaded(qint32 index) const;
    // Adds a recipe (and its sub-recipes) as parts; the new part's index, 0 when the list
    // already has 64 parts. A recipe is not added again inside its own sub-recipes.
    qint32 RecipeAdd(qint32 recipeId, Currency wantedYield, const QString &suffix, bool linesOff,
        const QString &title);
    void RecipeDelete(qint32 index);
    const Shortfall &LastShortfall() const { return m_shortfall; }
    // Part chooser: "Manuelle Erfassung" (item data 0), then every part (item data its recipe
    // id). preselect < 0: the sink's current item data; select > 0 picks that recipe, select < 0
    // the preselected one, 0 none.
    void FillRecipes(fill::ListSink &box, qint32 preselect, qint32 select) const;

    // ---- lines ----
    qint32 IngredCount() const { return qint32(m_lines.size()); }
    // The list's own line (changes made through it change the list).
    ClIngredient *Ingred(qint32 index);
    // Appends a copy to the lines entered by hand; -1 when the list holds 256 lines. Leaves
    // the change flag alone.
    qint32 IngredAdd(const ClIngredient &line);
    // Appends a copy as a line of the part at partIndex (0: entered by hand).
    qint32 IngredAddToPart(const ClIngredient &line, qint32 partIndex);
    void IngredDel(qint32 index);
    // The index of the part the line belongs to, 0 for a line entered by hand.
    qint32 LinePart(qint32 lineIndex) const;

    // ---- editing hand-over (partIndex 0: the lines entered by hand) ----
    // A read-only recipe with copies of the part's lines in list order.
    std::unique_ptr<ClRecipe> TransferRecipe2Edit(qint32 partIndex);
    // The k-th line of the part takes the k-th edited line; surplus lines go, extra ones are
    // appended at the end of the list. False when the part is gone. May run again for the same
    // hand-over (the recipe window saves more than once).
    bool TransferEdit2List(ClRecipe &edited);
    // Scales the part's lines and yield from its yield to newYield (exact ratio, decimals kept).
    void RescalePart(qint32 index, Currency newYield);

    // ---- storage ----
    // Reads a stored list; false (list unchanged, marked unchanged) when there is none.
    // Database errors are thrown.
    bool LoadByID(qint32 id);
    // Writes the list in one transaction; 0 when it was unchanged. A failure throws and
    // leaves the stored rows, the id and the change flag as they were.
    qint32 Save();
    // Deletes the stored list (one transaction) and empties this one; false for a list never
    // stored.
    bool Delete();
    // "Neue ungespeicherte Einkaufsliste" (item data 0), then every stored list.
    void FillList(fill::ListSink &box, qint32 selectId) const;

private:
    struct Line {
        std::unique_ptr<ClIngredient> line;
        qint32 part = 0; // Num of its part, 0 for a line entered by hand
    };
    dao::Database &db() const;
    qint32 partIndexOfNum(qint32 num) const;
    qint32 addPart(qint32 recipeId, Currency wantedYield, const QString &suffix, bool linesOff,
        const QString &title, QList<qint32> &chain);
    qint32 appendLine(const ClIngredient &line, qint32 partNum);
    void readParts(dao::Database &database);
    void readLines(dao::Database &database);
    void writeRows(dao::Database &database, qint32 listId, const QDateTime &now);

    dao::Database *m_db = nullptr;
    qint32 m_id = kNeverStored;
    QString m_description;
    QDateTime m_date;
    bool m_changed = false;
    std::vector<ShoppingListPart> m_parts;
    std::vector<Line> m_lines;
    qint32 m_nextNum = 1;
    qint32 m_handOverNum = -1; // part number of the running hand-over, -1: none
    Shortfall m_shortfall;
};
