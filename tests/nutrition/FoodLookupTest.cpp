// The food lookup by name over both backends: equal names before prefixes, synonyms and names
// ranked by main flag, trailing zeros and length, the composite groups never returned, the
// cache and its counters, and user text that is never read as a pattern.
#include "nutrition/FoodLookup.h"
#include "NutritionTestDb.h"

using namespace nutrition;
using testing_support::FoodDbFixture;

namespace {

class FoodLookup : public FoodDbFixture {
protected:
    void SetUp() override
    {
        FoodDbFixture::SetUp();
        if (IsSkipped())
            return;
        ResetBLSLookupCache();
        food(1, "G480100", QStringLiteral("Speisezwiebel roh"), 1, QStringLiteral("Onion raw"));
        food(2, "G480200", QStringLiteral("Speisezwiebel tiefgefroren"), 0);
        food(3, "M150000", QStringLiteral("Buttermilch"), 1);
        food(4, "Q611000", QStringLiteral("Butter mild gesäuert"), 1, QStringLiteral("Butter"));
        food(5, "X548163", QStringLiteral("Zwiebeln gebraten"), 0);
        food(6, "C213100", QStringLiteral("Weizen Mehl, Type 405"), 1);
        food(7, "M5B1600", QStringLiteral("Gorgonzola [*] Spezial"), 0);
        synonym(1, QStringLiteral("Zwiebel"));
        synonym(4, QStringLiteral("Butter"));
    }
    qint32 find(const QString &text, bool like = true, bool english = false)
    {
        return BLSLookupEntryAt(BLSFindByName(*db, text, like, english)).ID;
    }
};

TEST_P(FoodLookup, EqualNamesFirstThenPrefixesRankedByTrailingZeros)
{
    // Equal synonym and equal name, in any letter case.
    EXPECT_EQ(find(QStringLiteral("ZWIEBEL")), 1);
    EXPECT_EQ(find(QStringLiteral("speisezwiebel roh")), 1);
    // The synonym "Butter" is equal, so the prefix pass (which would rank "Buttermilch" with
    // four zeros first) does not run.
    EXPECT_EQ(find(QStringLiteral("Butter")), 4);
    // Prefix: the food with more trailing zeros wins; without allowLike nothing is found.
    EXPECT_EQ(find(QStringLiteral("Buttermi")), 3);
    EXPECT_EQ(find(QStringLiteral("Speisezw"), false), 0);
    EXPECT_EQ(find(QStringLiteral("Speisezw")), 1);
    // Composite dishes are never returned, even as the only match.
    EXPECT_EQ(find(QStringLiteral("Zwiebeln gebraten")), 0);
    // English names through STE.
    EXPECT_EQ(find(QStringLiteral("onion"), true, true), 1);
}

TEST_P(FoodLookup, WildcardsInTheTextAreOrdinaryCharacters)
{
    // "[" and "*" would be a pattern class and a wildcard if the text were used as a pattern.
    EXPECT_EQ(find(QStringLiteral("Gorgonzola [*] Spezial")), 7);
    EXPECT_EQ(find(QStringLiteral("Gorgonzola [*]")), 7);
    EXPECT_EQ(find(QStringLiteral("Speise*")), 0);
    EXPECT_EQ(find(QStringLiteral("Speisezwiebel ro?")), 0);
    EXPECT_EQ(find(QStringLiteral("[S]peisezwiebel roh")), 0);
    EXPECT_EQ(find(QStringLiteral("Weizen Mehl, Type 405")), 6);
    EXPECT_EQ(find(QStringLiteral("O'Brien")), 0);
}

TEST_P(FoodLookup, SynonymRuleKeepsTheShorterOrMainFood)
{
    // A: main food, two trailing zeros, nine characters; B: main food, four zeros, ten.
    food(20, "F110100", QStringLiteral("Apfel A"), 1);
    food(21, "F100000", QStringLiteral("Apfel B"), 1);
    synonym(20, QStringLiteral("Apfelmus1"));
    synonym(21, QStringLiteral("Apfelmus22"));
    EXPECT_EQ(find(QStringLiteral("Apfelmus")), 20);
    // A food name with more zeros replaces a synonym found before it in the same pass.
    food(22, "H100000", QStringLiteral("Nuss gemahlen"), 0);
    food(23, "H110100", QStringLiteral("Nussmischung"), 1);
    synonym(23, QStringLiteral("Nuss gemischt"));
    ResetBLSLookupCache(); // foods changed
    EXPECT_EQ(find(QStringLiteral("Nuss g")), 22);
}

TEST_P(FoodLookup, CacheAnswersRepeatsAndCountsUntilReset)
{
    EXPECT_EQ(find(QStringLiteral("Zwiebel")), 1);
    BLSLookupCounters c = BLSLookupStats();
    EXPECT_EQ(c.Entries, 1);
    EXPECT_EQ(c.Calls, 1);
    EXPECT_EQ(c.Hits, 0);
    // Any letter case, German or English names: the same entry, no query.
    db->Execute(QStringLiteral("DELETE FROM T_INFO_KEY"));
    EXPECT_EQ(find(QStringLiteral("zwiebel"), true, true), 1);
    c = BLSLookupStats();
    EXPECT_EQ(c.Calls, 2);
    EXPECT_EQ(c.Hits, 1);
    // The whole ingredient text written back is found by its first lookup.
    SetBLSLookupSearchText(1, QStringLiteral("Zwiebeln, gewürfelt"));
    EXPECT_EQ(find(QStringLiteral("ZWIEBELN, GEWÜRFELT")), 1);
    EXPECT_EQ(BLSLookupStats().Hits, 2);

    // After a reset the changed synonyms count; the counters start again with the next call.
    const quint32 generation = BLSLookupGeneration();
    ResetBLSLookupCache();
    EXPECT_NE(BLSLookupGeneration(), generation);
    EXPECT_EQ(BLSLookupStats().Entries, 0);
    EXPECT_EQ(find(QStringLiteral("Zwiebel")), 0);
    c = BLSLookupStats();
    EXPECT_EQ(c.Calls, 1);
    EXPECT_EQ(c.Hits, 0);
    // A food added after a miss is found once the cache is reset.
    synonym(1, QStringLiteral("Zwiebel"));
    EXPECT_EQ(find(QStringLiteral("Zwiebel")), 0);
    ResetBLSLookupCache();
    EXPECT_EQ(find(QStringLiteral("Zwiebel")), 1);
}

TEST_P(FoodLookup, AFailingEqualPassReachesTheCaller)
{
    db->TableDefs().Delete(QStringLiteral("T_INFO_KEY"));
    EXPECT_THROW(BLSFindByName(*db, QStringLiteral("Zwiebel"), true, false), dao::Error);
}

INSTANTIATE_TEST_SUITE_P(, FoodLookup, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

TEST(FoodCodes, TrailingZerosCountCharacters)
{
    EXPECT_EQ(TrailingZeroCount(QStringLiteral("M150000")), 4);
    EXPECT_EQ(TrailingZeroCount(QStringLiteral("M5B1600")), 2);
    EXPECT_EQ(TrailingZeroCount(QStringLiteral("C213100")), 2);
    EXPECT_EQ(TrailingZeroCount(QStringLiteral("G480101")), 0);
    EXPECT_EQ(TrailingZeroCount(QString()), 0);
}

} // namespace
