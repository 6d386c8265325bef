// Ingredient matching: the cleaning of the text, the exact order of the lookups (the examples
// of the design, the double shortening of comma fragments included), the first hit winning,
// and a database error that leaves the line unmatched, the pointer restored and one message.
#include "nutrition/IngredientMatch.h"
#include "NutritionTestDb.h"
#include "common/ProgramGlobals.h"
#include "nutrition/FoodLookup.h"

#include <QGuiApplication>

using namespace nutrition;
using testing_support::FoodDbFixture;

namespace {

TEST(IngredientMatch, CleaningAndLookupOrder)
{
    const struct {
        const char *text;
        bool strong;
        QStringList lookups;
    } cases[] = {
        {"Tomaten, passiert", true,
            {"Tomaten, passiert", "passiert, Tomaten", "passiert", "Tomaten", "Tomaten, passier",
                "passier, Tomate", "passie", "Tomate", "Tomaten, passie", "passie, Tomat", "pass",
                "Tomat"}},
        {"Tomaten, passiert", false,
            {"Tomaten, passiert", "passiert, Tomaten", "passiert", "Tomaten"}},
        {"Mehl Type 405", false, {"Mehl Type 405", "Type 405", "Type", "Mehl"}},
        {"Ei gekocht", false, {"Ei gekocht", "gekocht"}},
        {"Zwiebeln; gewürfelt", false, {"Zwiebeln"}},
        {"-Deko", true, {}},
        {";Salz", true, {}},
        {" -Deko", false, {"-Deko"}},
        {"Sahne \"extra\"", false, {"Sahne 'extra'", "'extra'", "Sahne"}},
        {"x", true, {}},
        {"Ei", true, {"Ei"}},
        {"  ; ", true, {}},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(MatchFragments(CleanIngredientText(text), c.strong), c.lookups) << c.text;
    }
    // With the strong setting the further blanks are tried as well, in stage 0 "405".
    const QStringList strong
        = MatchFragments(CleanIngredientText(QStringLiteral("Mehl Type 405")), true);
    ASSERT_GE(strong.size(), 5);
    EXPECT_EQ(strong.mid(0, 5), (QStringList {"Mehl Type 405", "Type 405", "Type", "Mehl", "405"}));
}

class IngredientMatching : public FoodDbFixture {
protected:
    void SetUp() override
    {
        FoodDbFixture::SetUp();
        if (IsSkipped())
            return;
        ResetBLSLookupCache();
        programGlobals().Settings.ImportBLSStrong = true;
        food(1, "G480100", QStringLiteral("Speisezwiebel roh"), 1);
        food(2, "C213100", QStringLiteral("Weizen Mehl, Type 405"), 1);
        food(3, "G570100", QStringLiteral("Tomate roh"), 1);
        synonym(1, QStringLiteral("Zwiebel"));
        synonym(2, QStringLiteral("Weizenmehl"));
        reported.clear();
        foodMatchErrorReport() = [this](const QString &m) { reported << m; };
    }
    void TearDown() override
    {
        foodMatchErrorReport() = nullptr;
        FoodDbFixture::TearDown();
    }
    QStringList reported;
};

TEST_P(IngredientMatching, FirstFragmentThatFindsAFoodWins)
{
    // Plural through the shortened stage, the note after ";" ignored.
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Zwiebeln; fein gehackt"), false, false), 1);
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Weizenmehl Type 405"), false, false), 2);
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Tomaten, passiert"), false, false), 3);
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("-Deko"), false, false), 0);
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Salz"), false, false), 0);
    // Matched once, the same text is answered by the cache, whatever its letter case.
    const qint32 hits = BLSLookupStats().Hits;
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("ZWIEBELN"), false, false), 1);
    EXPECT_EQ(BLSLookupStats().Hits, hits + 1);
    // Without the strong setting only whole words are tried.
    ResetBLSLookupCache();
    programGlobals().Settings.ImportBLSStrong = false;
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Zwiebeln"), false, false), 0);
    programGlobals().Settings.ImportBLSStrong = true;
    EXPECT_TRUE(reported.isEmpty());
}

TEST_P(IngredientMatching, ALineIsLookedUpOncePerBatch)
{
    // A repeated line costs no lookups of its fragments: one that found nothing stays without
    // a food until the cache is emptied (as it is when foods or synonyms change).
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Backpapier"), false, false), 0);
    const qint32 calls = BLSLookupStats().Calls;
    synonym(1, QStringLiteral("Backpapier"));
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Backpapier"), false, false), 0);
    EXPECT_EQ(BLSLookupStats().Calls, calls);
    ResetBLSLookupCache();
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Backpapier"), false, false), 1);
    // A matched line is answered at once, counted as a lookup from the cache.
    const BLSLookupCounters before = BLSLookupStats();
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Backpapier"), false, false), 1);
    EXPECT_EQ(BLSLookupStats().Calls, before.Calls + 1);
    EXPECT_EQ(BLSLookupStats().Hits, before.Hits + 1);
}

TEST_P(IngredientMatching, ATinIsTheTinnedFood)
{
    food(4, "H725100", QStringLiteral("Kichererbse reif"), 1);
    food(5, "H720902", QStringLiteral("Kichererbse reif, Konserve, abgetropft"), 0);
    synonym(4, QStringLiteral("Kichererbsen"));
    synonym(5, QStringLiteral("Kichererbsen aus der Dose"));
    ResetBLSLookupCache();
    EXPECT_EQ(TinnedFoodText(QStringLiteral("kleine Dose Kichererbsen, abgetropft")),
        QStringLiteral("Kichererbsen aus der Dose"));
    EXPECT_EQ(TinnedFoodText(QStringLiteral("Kichererbsen")), QString());
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Dose Kichererbsen"), false, false), 5);
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Kichererbsen"), false, false), 4);
}

TEST_P(IngredientMatching, AnErrorLeavesTheLineUnmatchedAndIsReportedOncePerBatch)
{
    db->TableDefs().Delete(QStringLiteral("T_INFO_KEY"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Zwiebeln"), false, false), 0);
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Butter"), false, false), 0);
    // The wait pointer is given back however the matching ends.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.front().contains(QStringLiteral("bleibt ohne Lebensmittel")));
    // The next batch (the cache emptied) tells the user again.
    ResetBLSLookupCache();
    EXPECT_EQ(MatchIngredientToBLS(*db, QStringLiteral("Zwiebeln"), false, false), 0);
    EXPECT_EQ(reported.size(), 2);
}

INSTANTIATE_TEST_SUITE_P(, IngredientMatching, ::testing::Values("File", "Server"),
    [](const auto &p) { return std::string(p.param); });

} // namespace
