#include "search/RecipeFinder.h"
#include "recipes/ClRecipe.h"
#include "search/SearchTestDb.h"

class RecipeFinderTest : public SearchDb { };

TEST_F(RecipeFinderTest, StepsThroughResultsIntoTheRecipeObject)
{
    ClRecipe recipe;
    recipe.SetDB(*db);
    search::RecipeFinder finder(recipe, *db);

    // A cookbook listing loads its first recipe at once; FindNext goes on from the second.
    bool noCriteria = false;
    ASSERT_EQ(finder.FindFirst(QStringLiteral("5,1"), 0, 0, noCriteria), 3);
    EXPECT_EQ(recipe.id(), 1);
    EXPECT_EQ(recipe.Title(), QStringLiteral("Apfelkuchen"));
    ASSERT_TRUE(finder.FindNext(false));
    EXPECT_EQ(recipe.Title(), QStringLiteral("Apfelstrudel"));
    ASSERT_TRUE(finder.FindNext(false));
    EXPECT_EQ(recipe.Title(), QStringLiteral("Vorlage Apfelkuchen"));
    EXPECT_FALSE(finder.FindNext(false));
    EXPECT_FALSE(recipe.FindResultCaption().isEmpty());

    // FindNextSkip delivers the n-th next result; past the end it is false.
    noCriteria = false;
    ASSERT_EQ(finder.FindFirst(QStringLiteral("5,0"), 0, 0, noCriteria), 9);
    const qint32 first = recipe.id();
    ASSERT_TRUE(finder.FindNextSkip(3));
    EXPECT_NE(recipe.id(), first);
    EXPECT_TRUE(recipe.FullDataLoaded());
    EXPECT_FALSE(finder.FindNextSkip(20));
}
