// The rules behind the plan editor's candidates: the time-lock threshold against the search
// and the "Ø" mark, the search definitions (a quote in typed text stays text), the family walk
// with its order and its guard against parent loops, and the yield of a recipe idea.
#include "menus/MenuTestDb.h"

#include "menus/PlanDays.h"
#include "recipes/ClRecipe.h"
#include "search/RecipeFinder.h"
#include "search/SearchDefinition.h"
#include "weeklyplan/PlanCandidates.h"

using namespace testing_support;
using namespace weeklyplan;

namespace {

class PlanCandidates : public MenuDb {
protected:
    void addToCategory(qint32 recipe, qint32 category)
    {
        exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID, CatID, CatPrimary) VALUES (%1,%2,1)")
                 .arg(recipe)
                 .arg(category));
    }
    void setLastUse(qint32 recipe, qint32 day)
    {
        exec(QStringLiteral("UPDATE T_REZ_KOPF SET WPExclude=%1 WHERE ID=%2").arg(day).arg(recipe));
    }
    // Titles found by a definition, in result order.
    QStringList found(const QString &definition)
    {
        ClRecipe recipe;
        recipe.SetDB(*db);
        search::RecipeFinder finder(recipe, *db);
        bool noCriteria = false;
        QStringList out;
        if (finder.FindFirst(definition, 0, 0, noCriteria) <= 0)
            return out;
        search::ResultRow row;
        QList<qint32> ids;
        while (finder.Search().FindNext(row) != search::RecipeSearch::Step::End)
            ids << row.id;
        const auto headers = CandidateHeaders(*db, ids);
        for (qint32 id : ids)
            out << headers.value(id).title;
        return out;
    }
};

TEST_P(PlanCandidates, ThresholdFiltersAndMarksWithStrictComparisons)
{
    const QDateTime start(QDate(2019, 1, 28), QTime(0, 0));
    const qint32 d = WholeDayNumber(start);
    exec(QStringLiteral("INSERT INTO T_CAT (ID, CatNameD, ErfassungsFlag, LaenderCode, CatType, "
                        "CatParent, CatWPLevel, CatWPRepeat) VALUES (47,'Suppen',1,0,0,0,2,2)"));
    const struct {
        qint32 id;
        const char *title;
        qint32 lastUse; // relative to the start
    } recipes[] = {{1, "A-fifteen", -15}, {2, "B-thirteen", -13}, {3, "C-fourteen", -14},
        {4, "D-after-start", 3}, {5, "E-never", 0}};
    for (const auto &r : recipes) {
        addRecipe(r.id, QString::fromLatin1(r.title));
        addToCategory(r.id, 47);
        if (r.lastUse != 0)
            setLastUse(r.id, d + r.lastUse);
    }
    const qint32 t = TimeLockThreshold(start, 2);
    EXPECT_EQ(t, d - 14);

    // Time lock on: only uses strictly before T pass.
    EXPECT_EQ(
        found(CandidateDefinition({}, 47, 2, true, t)), QStringList({"A-fifteen", "E-never"}));
    // Time lock off: all listed; marked only when strictly after T.
    EXPECT_EQ(found(CandidateDefinition({}, 47, 2, false, t)).size(), 5);
    const struct {
        qint32 lastUse;
        bool marked;
    } marks[] = {{d - 15, false}, {d - 14, false}, {d - 13, true}, {d + 3, true}, {0, false}};
    for (const auto &m : marks)
        EXPECT_EQ(TimeLockMarked(m.lastUse, t), m.marked) << m.lastUse - d;

    // Repeat rule 0: no time-lock token, a use after the start is listed and marked.
    const qint32 t0 = TimeLockThreshold(start, 0);
    EXPECT_EQ(t0, d);
    EXPECT_EQ(CandidateDefinition({}, 47, 0, true, t0), QStringLiteral("5,0,2,47"));
    EXPECT_EQ(found(CandidateDefinition({}, 47, 0, true, t0)).size(), 5);
    EXPECT_TRUE(TimeLockMarked(d + 3, t0));
    EXPECT_FALSE(TimeLockMarked(d, t0));
}

TEST(PlanCandidateDefinitions, CookbooksCategoryAndTimeLockTokens)
{
    EXPECT_EQ(
        CandidateDefinition({3, 12}, 47, 2, true, 43479), QStringLiteral("5,3,5,12,2,47,9,43479"));
    EXPECT_EQ(CandidateDefinition({}, 47, 1, false, 43479), QStringLiteral("5,0,2,47"));
    EXPECT_EQ(CandidateDefinition({0}, 47, 1, true, 10), QStringLiteral("5,0,2,47,9,10"));
    // The product is a 16-bit integer.
    EXPECT_EQ(
        TimeLockThreshold(QDateTime(QDate(2019, 1, 28), QTime(0, 0)), 5000), 43493 - qint16(35000));
    EXPECT_EQ(RepeatCaption(0), QString());
    EXPECT_EQ(RepeatCaption(1), QStringLiteral("Jede Woche wiederholbar"));
    EXPECT_EQ(RepeatCaption(3), QStringLiteral("Nach 3 Wochen wiederholbar"));
    EXPECT_EQ(RepeatSentence(3), QStringLiteral("dürfen sich alle 3 Wochen wiederholen"));
}

TEST_P(PlanCandidates, ATypedQuoteStaysPartOfTheSearchedText)
{
    addRecipe(1, QStringLiteral("Omas \"beste\" Suppe"));
    addRecipe(2, QStringLiteral("Omas Kuchen"));
    const QString def = BeginningSearchDefinition(QStringLiteral("Omas \"beste"));
    EXPECT_EQ(def, QStringLiteral("5,0,1001,1,\"Omas \"\"beste\""));
    // Read back, the definition holds the typed text as its one text token.
    const auto parsed = search::SearchDefinition::Parse(def);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->tokens().size(), 5);
    EXPECT_EQ(parsed->tokens().last().text, QStringLiteral("Omas \"beste"));
    // A text that tries to close the quote and add a token is still one text.
    EXPECT_EQ(found(BeginningSearchDefinition(QStringLiteral("Omas\",6,3,\""))), QStringList());
    EXPECT_EQ(found(BeginningSearchDefinition(QStringLiteral("omas"))).size(), 2);
}

TEST_P(PlanCandidates, FamilyIsDepthFirstByTitleAndStopsAtParentLoops)
{
    addRecipe(10, QStringLiteral("Brühe"));
    addRecipe(11, QStringLiteral("Zwiebelbrühe"), 10);
    addRecipe(12, QStringLiteral("Gemüsebrühe"), 10);
    addRecipe(13, QStringLiteral("Gemüsebrühe scharf"), 12);
    FamilyResult family = ListRecipeFamily(*db, 10);
    QStringList order;
    for (const FamilyMember &m : family.members)
        order << m.title + u'/' + QString::number(m.depth);
    EXPECT_EQ(
        order, QStringList({"Brühe/0", "Gemüsebrühe/1", "Gemüsebrühe scharf/2", "Zwiebelbrühe/1"}));
    EXPECT_FALSE(family.cycle);
    EXPECT_EQ(BaseRecipeOf(*db, 13).id, 10);
    EXPECT_FALSE(BaseRecipeOf(*db, 13).cycle);

    // 20 -> 21 -> 22 -> 20: a loop of parents.
    addRecipe(20, QStringLiteral("Kreis A"), 22);
    addRecipe(21, QStringLiteral("Kreis B"), 20);
    addRecipe(22, QStringLiteral("Kreis C"), 21);
    family = ListRecipeFamily(*db, 20);
    EXPECT_TRUE(family.cycle);
    EXPECT_EQ(family.members.size(), 3);
    const BaseResult base = BaseRecipeOf(*db, 21);
    EXPECT_TRUE(base.cycle);
    EXPECT_GT(base.id, 0);
    // A missing recipe has no family and no base.
    EXPECT_TRUE(ListRecipeFamily(*db, 999).members.isEmpty());
    EXPECT_EQ(BaseRecipeOf(*db, 999).id, 0);
}

TEST(PlanIdeaYield, GermanCommaHalvesToEvenAtLeastOne)
{
    const struct {
        const char *text;
        qint32 yield;
    } cases[] = {{"3,5", 4}, {"2,5", 2}, {"2.5", 2}, {"4,51", 5}, {"0", 1}, {"-3", 1}, {"", 1},
        {"Personen", 1}, {" 1 2 ", 12}, {"6 Portionen", 6}, {"99999999999", 2147483647}};
    for (const auto &c : cases)
        EXPECT_EQ(ReadIdeaYield(QString::fromLatin1(c.text)), c.yield) << c.text;
}

MENU_BACKENDS(PlanCandidates);

} // namespace
