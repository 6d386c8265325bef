// The recipe search: turns a search definition into queries that narrow the recipes step by
// step, and reads the result (iteration, result lists, trees, import times). ClRecipe keeps
// one RecipeSearch and forwards its FindFirst/FindNext family to it; loading a recipe stays
// with ClRecipe.
#pragma once

#include "search/ResultList.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class clsRecipeUnit;
namespace dao {
class Database;
}
namespace fill {
class ListSink;
class TreeSink;
} // namespace fill

namespace search {

struct SearchCriteria;

// What the search needs of the windows; the UI fills it at start-up. Empty: nothing happens.
struct SearchHooks {
    // Sets or clears the busy mouse pointer.
    std::function<void(bool busy)> busyPointer;
};
SearchHooks &searchHooks();

// One recipe of a result: the display row.
struct ResultRow {
    qint32 id = 0;
    QString title;
    qint32 parent = 0;
    bool picture = false;
};

// An import time as the import-date list shows it: the short date and, unless it is midnight,
// the time.
QString ImportTimeText(const QDateTime &dateTime);

class RecipeSearch {
public:
    explicit RecipeSearch(dao::Database &db);
    ~RecipeSearch();
    RecipeSearch(const RecipeSearch &) = delete;
    RecipeSearch &operator=(const RecipeSearch &) = delete;

    // Runs a search and returns the number of recipes found, 0 for none, -1 after a failure
    // the user has been told about. cookbookId 0 takes the scope from the definition.
    // noCriteria: in True lists the whole scope; in False it is set True when the definition
    // holds no criterion. Sort mode 1 orders by last change, anything else by title.
    qint32 FindFirst(
        const QString &definition, qint32 cookbookId, qint32 sortMode, bool &noCriteria);

    enum class Path { None, Special, Listing, Criteria };
    // The path the last FindFirst took; after a listing the caller loads the first recipe
    // (CurrentRow) in full.
    Path LastPath() const { return m_path; }

    // What FindNext has not yet taken off the result list.
    QString FindResultList() const;
    const QString &FindResultCaption() const { return m_caption; }
    const QString &FindResultDecoded() const { return m_decoded; }

    // Iteration. FromList: row.id is the next id taken off FindResultList (the caller loads
    // it). FromCursor: the next cursor row (id, title, parent, picture). End: nothing left.
    enum class Step { End, FromList, FromCursor };
    Step FindNext(ResultRow &row);
    // Restarts at the first result. Always true.
    bool FindFirstAgain();
    bool HasCursor() const { return m_cursorOpen; }
    // The cursor's current row; nullopt without a cursor or at its end.
    std::optional<ResultRow> CurrentRow() const;

    // Opens the cursor on these recipes (FindResultList stays); false when none exists or
    // the list holds anything but whole numbers.
    bool FindIDList(const QString &idList, qint32 sortMode);
    // Opens the cursor on the recipes imported at exactly this time.
    bool FindImportDate(const QDateTime &importTime, qint32 sortMode);
    // Opens the cursor on the child recipes of id, by title; FindResultList is emptied so
    // FindNext walks them. True when there is one.
    bool HasChilds(qint32 id);

    // The result as list items: key "R" + id, the title, sub-items ">" for a child recipe and
    // "*" for a recipe with a picture.
    bool FindFillList(ResultList &list, bool byTitle, bool keepSelection);
    // The same rows for a window's list, handed over without a copy per row; the cursor is
    // used up afterwards.
    bool FindFillRows(ResultRows &rows, bool byTitle);
    // The result as tree nodes "R" + id; a child under its parent when that came first.
    bool FindFillTree(fill::TreeSink &tree);
    // Every import time of imported recipes, newest first: the general date text with the day
    // number as item data. Closes the cursor. times, when given, receives the import time of
    // each entry in list order, so a caller can compare times rather than texts.
    bool FillImportdate(fill::ListSink &combo, QList<QDateTime> *times = nullptr);
    // The family tree around a recipe, every node expanded: recipeId 0 climbs from the
    // caller's own recipe (ownId, ownParent) to its oldest ancestor. selectKey receives the
    // key of the own recipe's node (to be selected and scrolled into view), or empty.
    bool FindParentTree(fill::TreeSink &tree, qint32 recipeId, qint32 ownId, qint32 ownParent,
        QString *selectKey = nullptr);

    // The yield units that name the unit in captions (the recipe object's table); null: the
    // global one. Not owned.
    void SetRecipeUnits(const clsRecipeUnit *units) { m_units = units; }

    // Quiet: a failing FindFirst shows no message; the reason goes to the error log and to
    // LastErrorText (the live count of the search window runs on every criteria change).
    void SetQuietErrors(bool quiet) { m_quiet = quiet; }
    // Count only: a criteria search's FindFirst gives the number of recipes and reads no rows
    // (the live count needs neither the rows nor their order).
    void SetCountOnly(bool countOnly) { m_countOnly = countOnly; }
    const QString &LastErrorText() const { return m_lastErrorText; }

    // The order clause of a sort mode, as the display query uses it.
    static QString OrderClause(qint32 sortMode);

private:
    void releaseCursor();
    void openCursor(const QString &whereAndOrder);
    bool openForFill(bool byTitle, const char *where);
    ResultRow rowAt(size_t i) const;
    bool cursorOnIds(const QString &idList, qint32 sortMode);
    void setResultList(const QString &list);
    qint32 countRecipes(const QStringList &conditions);
    qint32 runSpecial(const SearchCriteria &c);
    qint32 runListing(SearchCriteria &c);
    qint32 runCriteria(SearchCriteria &c);
    std::optional<ResultRow> loadHeader(qint32 id);
    QString bookName(qint32 id);

    dao::Database &m_db;
    const clsRecipeUnit *m_units = nullptr;
    Path m_path = Path::None;
    QString m_resultList;
    qsizetype m_listPos = 0; // FindNext's position in m_resultList
    QString m_lastSql; // the last query run, for the error message
    QString m_savedList;
    QString m_caption;
    QString m_decoded;
    QString m_orderClause;
    bool m_cursorOpen = false;
    bool m_listIsCursor = false; // m_resultList holds the open cursor's ids in its order
    bool m_quiet = false;
    bool m_countOnly = false;
    QString m_lastErrorText;
    ResultRows m_rows;
    size_t m_pos = 0;
};

} // namespace search
