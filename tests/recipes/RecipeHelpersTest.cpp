/*
 * Tests emptying the recycle bin and the duplicates cookbook, deleting lists of recipes, and
 * looking up categories and yield units against a real work database. The fixture opens that
 * database first and then puts its own hooks and status display into program-wide state, so
 * deletions, refreshes and progress texts land in its members. Prompts are answered from a script
 * queued before the call, in the order they will appear. TearDown undoes the wiring before the
 * base fixture closes the database.
 */
#include "RecipeDbFixture.h"

#include "common/AppContext.h"
#include "common/Status.h"
#include "recipes/RecipeHelpers.h"

using namespace testing_support;
using namespace interaction;

namespace {

// Keeps the status texts in order of arrival and ignores the rest of the interface. Because texts
// are trimmed, comparisons do not see padding around them.
class StatusRecorder : public StatusDisplay {
public:
    QStringList texts;
    void setSplashText(const QString &) override { }
    void beginProgress() override { }
    void setStatusText(const QString &text) override { texts << text.trimmed(); }
    void endProgress() override { }
    QString simpleStatusText() const override { return QString(); }
};

class RecipeHelpers : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        recipes::recipeHelperHooks() = recipes::RecipeHelperHooks {};
        // Notes the size and flag of each portion, then really deletes the header rows, so later
        // row counts show which ids were passed on. The size comes from splitting at commas, so an
        // empty list would still count as one id.
        recipes::recipeHelperHooks().deleteRecipes = [this](const QString &ids, bool toBin) {
            portions << ids.split(u',').size();
            toRecycleBin << toBin;
            exec(QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID IN (%1)").arg(ids));
            return true;
        };
        recipes::recipeHelperHooks().refreshMainStatus = [this] { ++refreshes; };
        // The display is a member of this fixture, so the previous one is kept for TearDown to put
        // back.
        previousDisplay = setStatusDisplay(&status);
        appContext().MainWindowLoaded = true;
    }
    void TearDown() override
    {
        // The display and the hooks both point into this fixture and must be unhooked before it is
        // destroyed.
        setStatusDisplay(previousDisplay);
        recipes::recipeHelperHooks() = recipes::RecipeHelperHooks {};
        RecipeDbFixture::TearDown();
    }
    // Both ends of the range are included: 1 to 2500 makes 2500 rows. These tests use -1 in
    // FlagDeleted for a recipe in the bin and 0 for one outside it.
    void addRecipes(int from, int to, int deleted, int templ = 0)
    {
        // One transaction spans the loop, so thousands of inserts do not each need a commit of
        // their own.
        dao::Transaction t(db());
        for (int id = from; id <= to; ++id)
            exec(
                QStringLiteral("INSERT INTO T_REZ_KOPF (ID,Template,FlagDeleted) VALUES (%1,%2,%3)")
                    .arg(id)
                    .arg(templ)
                    .arg(deleted));
        t.Commit();
    }
    int recipeCount() { return value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")).toInt(); }
    static QString idList(int from, int to)
    {
        QStringList ids;
        for (int id = from; id <= to; ++id)
            ids << QString::number(id);
        return ids.join(u',');
    }

    QList<int> portions;
    QList<bool> toRecycleBin;
    int refreshes = 0;
    StatusRecorder status;
    StatusDisplay *previousDisplay = nullptr;
};

} // namespace

TEST_F(RecipeHelpers, EmptyingTheRecycleBinAsksThenPurgesInPortions)
{
    ScriptedAnswerer user;
    EXPECT_TRUE(recipes::EmptyTrash(-3, vbYesNo)); // empty: no question
    EXPECT_EQ(refreshes, 0);

    addRecipes(1, 2500, -1);
    addRecipes(2501, 2510, 0);
    // The call on the empty bin used no answer, so these three serve the next three calls. No
    // returns true and refreshes once without purging, Cancel returns false without a refresh, and
    // Yes purges.
    user.answer(vbNo).answer(vbCancel).answer(vbYes);
    EXPECT_TRUE(recipes::EmptyTrash(-3, vbYesNo));
    EXPECT_EQ(user.last().text,
        QStringLiteral("Im \"[Rezept-Papierkorb]\" sind 2500 Rezepte enthalten, die jetzt gelöscht "
                       "werden können."));
    EXPECT_EQ(user.last().title, "Papierkorb");
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(portions.isEmpty());
    EXPECT_FALSE(recipes::EmptyTrash(-3, vbYesNoCancel));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(portions.isEmpty());

    EXPECT_TRUE(recipes::EmptyTrash(-3, vbYesNo));
    // 2500 ids arrive as 1000 + 1001 + 499; the uneven second portion is part of the expected
    // result.
    EXPECT_EQ(portions, (QList<int> {1000, 1001, 499}));
    EXPECT_FALSE(toRecycleBin.contains(true));
    EXPECT_EQ(recipeCount(), 10);
    EXPECT_TRUE(status.texts.contains(QStringLiteral("Papierkorb \"ausleeren\"")));
}

TEST_F(RecipeHelpers, DuplicatesCookbookIsPurgedWithTemplatesAndDeletedRecipes)
{
    addRecipes(1, 1, 0);
    addRecipes(2, 2, 0, 1);
    addRecipes(3, 3, -1);
    addRecipes(4, 4, 0);
    // A plain recipe, a template and a deleted one go into book -2. Membership alone decides, so
    // the prompt counts 3 and recipe 4, which is in no cookbook, is the one left.
    for (int id : {1, 2, 3})
        exec(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (%1,-2)").arg(id));
    ScriptedAnswerer user;
    user.answer(vbYes);
    EXPECT_TRUE(recipes::EmptyTrash(-2, vbYesNo));
    EXPECT_TRUE(user.last().text.startsWith(QStringLiteral("Im \"[Doppelte Rezepte]\" sind 3 ")));
    EXPECT_EQ(recipeCount(), 1);
}

TEST_F(RecipeHelpers, FailedPortionStopsThePurgeAndIsReported)
{
    addRecipes(1, 1500, -1);
    int calls = 0;
    // Takes the place of the fixture's hook: the first call deletes 1000 ids and the second
    // refuses, so 500 of the 1500 rows stay. The hook refers to the local counter and is valid
    // only until this body ends.
    recipes::recipeHelperHooks().deleteRecipes = [&](const QString &ids, bool) {
        if (++calls == 2)
            return false;
        exec(QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID IN (%1)").arg(ids));
        return true;
    };
    ScriptedAnswerer user;
    user.answer(vbYes).answer(vbOK);
    // The failure shows up as a second, critical prompt and not in the return value, which is
    // still true.
    EXPECT_TRUE(recipes::EmptyTrash(-3, vbYesNo));
    EXPECT_EQ(user.asked().size(), 2);
    EXPECT_EQ(user.asked()[1].icon(), vbCritical);
    EXPECT_EQ(recipeCount(), 500);
}

TEST_F(RecipeHelpers, DeletingListsInPortionsWithProgress)
{
    addRecipes(1, 1200, 0);
    EXPECT_TRUE(recipes::DeleteRecipes(idList(1, 1200), true, 0));
    // 1200 ids split into 501 + 501 + 198. The single status text names the 198 of the last
    // portion, not the total.
    EXPECT_EQ(portions, (QList<int> {501, 501, 198}));
    EXPECT_EQ(status.texts, QStringList {QStringLiteral("198 Rezepte werden gelöscht")});
    EXPECT_EQ(refreshes, 2);

    portions.clear();
    status.texts.clear();
    appContext().SaveToRecycleBin = true;
    EXPECT_TRUE(recipes::DeleteRecipes(QStringLiteral("17"), true, 99));
    EXPECT_EQ(
        status.texts, QStringList {QStringLiteral("Rezept 17 wird in den Papierkorb geworfen")});
    appContext().SaveToRecycleBin = false;
    EXPECT_TRUE(recipes::DeleteRecipes(idList(1, 600), false, 99));
    // portions was cleared above but toRecycleBin was not: its first three entries belong to the
    // 1200 ids, the fourth to recipe 17 and the last to the 600 ids, which went through in one
    // call.
    EXPECT_EQ(portions, (QList<int> {1, 600}));
    EXPECT_EQ(toRecycleBin, (QList<bool> {false, false, false, true, false}));

    portions.clear();
    // A list carrying SQL is refused and an empty one succeeds with nothing to do; neither reaches
    // the hook.
    EXPECT_FALSE(recipes::DeleteRecipes(QStringLiteral("1,2) OR (1=1"), false, 0));
    EXPECT_TRUE(recipes::DeleteRecipes(QString(), false, 0));
    EXPECT_TRUE(portions.isEmpty());
}

TEST_F(RecipeHelpers, CategoryNameAndIngredientUnitOfAYieldUnit)
{
    EXPECT_EQ(recipes::GetCategoryName(3), "Suppe");
    EXPECT_EQ(recipes::GetCategoryName(99999), "");
    exec(QStringLiteral("DELETE FROM T_REZ_KOPFEINHEIT"));
    exec(QStringLiteral(
        "INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE,NameF) VALUES (5,'Liter','litre','litre')"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE,NameF) VALUES "
                        "(6,'Kuchen','cake','gâteau')"));
    // The unit rows changed after the global data was loaded, so the database is opened again to
    // load them anew.
    openWork(work);
    const qint32 liter = GlobalUnits()->GetIndexforID(7);
    // With an empty name this goes in as a unit id and comes back as a position counted from 1,
    // here 5 becomes 2. The return value is the index of the matching ingredient unit, or -1.
    qint32 idOrIndex = 5;
    EXPECT_EQ(recipes::LookupUnit(QString(), idOrIndex), liter);
    EXPECT_EQ(idOrIndex, 2); // "Kuchen" comes first
    // A given name wins over the 2 still in idOrIndex and matches regardless of case. Kuchen has a
    // position but no ingredient unit, hence 1 and -1.
    EXPECT_EQ(recipes::LookupUnit(QStringLiteral("KUCHEN"), idOrIndex), -1);
    EXPECT_EQ(idOrIndex, 1);
    idOrIndex = 0;
    EXPECT_EQ(recipes::LookupUnit(QStringLiteral("Blech"), idOrIndex), -1);
}

// A recipe another recipe uses as an ingredient, or a menu as a course, stays (in the recycle bin
// or the duplicates cookbook) and is named; one used only by recipes purged with it goes.
TEST_F(RecipeHelpers, EmptyingKeepsRecipesStillInUseAndNamesThem)
{
    // The real purge, so the lines of the purged recipes go too.
    recipes::recipeHelperHooks().deleteRecipes = {};
    for (const int book : {-3, -2}) {
        SCOPED_TRACE(book);
        exec(QStringLiteral("DELETE FROM T_REZ_KOPF"));
        exec(QStringLiteral("DELETE FROM T_REZ_ZUTAT"));
        exec(QStringLiteral("DELETE FROM T_REZ_KOCHBUCH"));
        exec(QStringLiteral("DELETE FROM T_MENU_GANG"));
        // Book -3 finds its recipes by the deleted flag, book -2 by the cookbook rows added below,
        // so the flag stays 0 there.
        const int deleted = book == -3 ? -1 : 0;
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted) VALUES "
                            "(1,'Brühe',%1),(2,'Dessert',%1),(3,'Teig',%1),(4,'Kuchen',%1),"
                            "(10,'Eintopf',0)")
                 .arg(deleted));
        if (book == -2)
            exec(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES "
                                "(1,-2),(2,-2),(3,-2),(4,-2)"));
        // With ZutRezept -1, ZutBLSID holds a recipe id: 10 uses 1 and 4 uses 3. Recipe 10 is not
        // being purged, so 1 must stay; 4 goes together with 3.
        exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutText,ZutRezept,ZutBLSID) VALUES "
                            "(10,1,'Brühe',-1,1),(4,1,'Teig',-1,3)"));
        exec(QStringLiteral(
            "INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (7,1,2,0)"));
        ScriptedAnswerer user;
        user.answer(vbYes).answer(vbOK);
        EXPECT_TRUE(recipes::EmptyTrash(book, vbYesNo));
        // The first prompt is the question, the second the message naming the recipes that were
        // kept.
        ASSERT_EQ(user.asked().size(), 2);
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("Brühe")));
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("Dessert")));
        EXPECT_FALSE(user.last().text.contains(QStringLiteral("Teig")));
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID IN (1,2,10)")).toInt(),
            3);
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID IN (3,4)")).toInt(), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=4")).toInt(), 0);
    }
}
