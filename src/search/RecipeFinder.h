// A recipe object's search members: runs the recipe search on the recipe's database and steps
// through the result by loading each recipe into that object. The search sits above the recipe
// class, so windows that search pair a ClRecipe with a RecipeFinder instead of asking the
// recipe itself.
#pragma once

#include "search/RecipeSearch.h"

class ClRecipe;

namespace search {

class RecipeFinder {
public:
    // Both must outlive the finder.
    RecipeFinder(ClRecipe &recipe, dao::Database &db);

    // Runs a search (see RecipeSearch::FindFirst); after a cookbook listing the first recipe
    // is loaded into the recipe object. The result texts are copied into the object too.
    qint32 FindFirst(
        const QString &definition, qint32 cookbookId, qint32 sortMode, bool &noCriteria);
    // Loads the next result into the recipe object (header only: id, title and parent).
    bool FindNext(bool headerOnly);
    // Passes over count - 1 results header only, then loads the next one in full.
    bool FindNextSkip(qint32 count);
    bool FindFirstAgain() { return m_search.FindFirstAgain(); }

    // The result members that fill lists and trees.
    RecipeSearch &Search() { return m_search; }

private:
    bool takeRow(const ResultRow &row, bool headerOnly);

    ClRecipe &m_recipe;
    RecipeSearch m_search;
};

} // namespace search
