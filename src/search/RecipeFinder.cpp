#include "search/RecipeFinder.h"

#include "recipes/ClRecipe.h"

namespace search {

RecipeFinder::RecipeFinder(ClRecipe &recipe, dao::Database &db)
    : m_recipe(recipe)
    , m_search(db)
{
}

qint32 RecipeFinder::FindFirst(
    const QString &definition, qint32 cookbookId, qint32 sortMode, bool &noCriteria)
{
    const qint32 count = m_search.FindFirst(definition, cookbookId, sortMode, noCriteria);
    m_recipe.setFindResult(
        m_search.FindResultList(), m_search.FindResultDecoded(), m_search.FindResultCaption());
    if (count > 0 && m_search.LastPath() == RecipeSearch::Path::Listing) {
        if (const auto row = m_search.CurrentRow())
            m_recipe.LoadByID(row->id, 1, false);
    }
    return count;
}

bool RecipeFinder::takeRow(const ResultRow &row, bool headerOnly)
{
    // A header-only step reads the header alone; the object is then a read-only copy.
    return m_recipe.LoadByID(row.id, headerOnly ? 0 : 1, false);
}

bool RecipeFinder::FindNext(bool headerOnly)
{
    ResultRow row;
    switch (m_search.FindNext(row)) {
    case RecipeSearch::Step::FromList:
    case RecipeSearch::Step::FromCursor:
        return takeRow(row, headerOnly);
    case RecipeSearch::Step::End:
        break;
    }
    return false;
}

bool RecipeFinder::FindNextSkip(qint32 count)
{
    for (qint32 i = 1; i < count; ++i) {
        if (!FindNext(true))
            return false;
    }
    return FindNext(false);
}

} // namespace search
