// The food lookup by name over both backends: equal words before whole-word prefixes, the
// plain raw food and the shorter name before the trailing zeros, accents and umlaut spellings
// folded, the composite groups found only through a synonym, the cache and its counters, and user
// text that is never read as a pattern.
#include "nutrition/FoodLookup.h"
#include "NutritionTestDb.h"
#include "nutrition/FoodWords.h"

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

TEST_P(FoodLookup, EqualWordsFirstThenWholeWordPrefixes)
{
    food(8, "R111000", QStringLiteral("Speisesalz/Siedesalz/Tafelsalz"), 1);
    food(9, "D064000", QStringLiteral("Salzbrezeln/Salzstangen (Laugendauergebäck)"), 1);
    food(10, "R112000", QStringLiteral("Salz, jodiert"), 1);
    food(11, "E438000", QStringLiteral("Eier-Frischteigwaren roh"), 1);
    food(12, "S530000", QStringLiteral("Milchschokolade"), 1);
    food(13, "G560400", QStringLiteral("Tomate getrocknet"), 0);
    food(14, "U931600", QStringLiteral("Rinderroulade Konserve"), 0);
    food(15, "E111100", QStringLiteral("Hühnerei roh"), 1, QStringLiteral("Chicken egg raw"));
    synonym(13, QStringLiteral("getrocknete Tomaten"));
    ResetBLSLookupCache(); // foods changed
    // Equal synonym and equal name, in any letter case.
    EXPECT_EQ(find(QStringLiteral("ZWIEBEL")), 1);
    EXPECT_EQ(find(QStringLiteral("speisezwiebel roh")), 1);
    EXPECT_EQ(find(QStringLiteral("Butter")), 4);
    // A name is found by the words it begins with, never by the start of a word: "Salz" is
    // "Salz, jodiert", not "Salzbrezeln"; "Eier" no "Eier-Frischteigwaren", "Milch" no
    // "Milchschokolade", "Buttermi" nothing.
    EXPECT_EQ(find(QStringLiteral("Salz")), 10);
    EXPECT_EQ(find(QStringLiteral("Eier")), 0);
    EXPECT_EQ(find(QStringLiteral("Milch")), 0);
    EXPECT_EQ(find(QStringLiteral("Buttermi")), 0);
    EXPECT_EQ(find(QStringLiteral("Speisezwiebel"), false), 0);
    EXPECT_EQ(find(QStringLiteral("Speisezwiebel")), 1); // only "roh" follows
    // The head of a name, up to its comma, is one: "Tomate getrocknet" is no plain tomato. An
    // adjective alone finds no synonym, a tinned food only by its own words.
    EXPECT_EQ(find(QStringLiteral("Tomate")), 0);
    EXPECT_EQ(find(QStringLiteral("getrocknete")), 0);
    EXPECT_EQ(find(QStringLiteral("Getrocknete Tomaten")), 13);
    EXPECT_EQ(find(QStringLiteral("Rinderroulade")), 0);
    EXPECT_EQ(find(QStringLiteral("Rinderroulade Konserve")), 14);
    // A composite dish is never found by its own name, even as the only match; only a synonym
    // that names it finds it (the liquid broths are such dishes).
    EXPECT_EQ(find(QStringLiteral("Zwiebeln gebraten")), 0);
    food(16, "X416243", QStringLiteral("Gemüsebrühe"), 0);
    EXPECT_EQ(find(QStringLiteral("Gemüsebrühe")), 0);
    synonym(16, QStringLiteral("Gemüsebrühe"));
    ResetBLSLookupCache();
    EXPECT_EQ(find(QStringLiteral("Gemüsebrühe")), 16);
    // English names through STE, with the same rules: "Chicken" is not the chicken egg.
    EXPECT_EQ(find(QStringLiteral("onion"), true, true), 1);
    EXPECT_EQ(find(QStringLiteral("Chicken"), true, true), 0);
    EXPECT_EQ(find(QStringLiteral("Chicken egg raw"), true, true), 15);
}

TEST_P(FoodLookup, AccentsAndUmlautSpellingsFold)
{
    food(20, "M176800", QStringLiteral("Sauerrahm/Creme fraiche, 30 % Fett"), 1);
    food(21, "G620100", QStringLiteral("Karotte/Möhre, roh"), 1);
    synonym(20, QStringLiteral("Crème fraîche"));
    synonym(21, QStringLiteral("Möhren"));
    ResetBLSLookupCache();
    for (const char *text : {"Crème fraîche", "Creme fraiche", "CRÈME FRAÎCHE", "Crème Fraiche"})
        EXPECT_EQ(find(QString::fromUtf8(text)), 20) << text;
    EXPECT_EQ(find(QStringLiteral("Moehren")), 21);
    EXPECT_EQ(find(QStringLiteral("MÖHREN")), 21);
    EXPECT_EQ(find(QStringLiteral("Karotte")), 21); // the first name of "Karotte/Möhre"
}

TEST_P(FoodLookup, PlainRawFoodThenShorterNameThenTrailingZeros)
{
    // Only the plain raw food and the shorter name count before the code; among foods alike
    // in both the code with more trailing zeros wins, whatever the order of the names.
    food(30, "F110300", QStringLiteral("Apfel, Mus"), 1);
    food(31, "F110100", QStringLiteral("Apfel, geschält, roh"), 0);
    food(32, "R113200", QStringLiteral("Meersalz, grob"), 1);
    food(33, "R113000", QStringLiteral("Meersalz, grob mit Kräutern"), 1);
    food(34, "C351100", QStringLiteral("Reis, lang"), 1);
    food(35, "C352000", QStringLiteral("Reis, rund"), 0);
    // A synonym that equals the text beats a longer name that begins with it.
    food(36, "M111300", QStringLiteral("Vollmilch frisch, 3,5 % Fett"), 1);
    food(37, "M111200", QStringLiteral("Milch, fettarm"), 1);
    synonym(36, QStringLiteral("Milch"));
    ResetBLSLookupCache();
    EXPECT_EQ(find(QStringLiteral("Apfel")), 31);
    EXPECT_EQ(find(QStringLiteral("Meersalz")), 32);
    EXPECT_EQ(find(QStringLiteral("Reis")), 35);
    EXPECT_EQ(find(QStringLiteral("Milch")), 36);
}

TEST_P(FoodLookup, WildcardsInTheTextAreOrdinaryCharacters)
{
    // "[" and "*" would be a pattern class and a wildcard if the text were used as a pattern.
    EXPECT_EQ(find(QStringLiteral("Gorgonzola [*] Spezial")), 7);
    EXPECT_EQ(find(QStringLiteral("Gorgonzola [*]")), 0);
    EXPECT_EQ(find(QStringLiteral("Speise*")), 0);
    EXPECT_EQ(find(QStringLiteral("Speisezwiebel ro?")), 0);
    EXPECT_EQ(find(QStringLiteral("[S]peisezwiebel roh")), 0);
    EXPECT_EQ(find(QStringLiteral("Weizen Mehl, Type 405")), 6);
    EXPECT_EQ(find(QStringLiteral("O'Brien")), 0);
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

TEST(FoodWords, FoldedWordsAndTheirKey)
{
    const struct {
        const char *text;
        const char *key;
    } cases[] = {
        {"Crème fraîche", "creme fraiche"},
        {"Möhren, gewürfelt", "moehren gewuerfelt"},
        {"SOSSE / Soße", "sosse sosse"},
        {"Eier-Frischteigwaren (roh)", "eier-frischteigwaren roh"},
        {"  Weizen Mehl, Type 405 ", "weizen mehl type 405"},
        {"Zwiebel[*]?", "zwiebel"},
        {"Mo\u0308hren", "moehren"}, // the diaeresis as a mark of its own
        {"!?", ""},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(FoodWordKey(text), QString::fromUtf8(c.key)) << c.text;
        EXPECT_EQ(FoodWords(text).join(u' '), QString::fromUtf8(c.key)) << c.text;
    }
    EXPECT_EQ(FoldFoodText(QStringLiteral("Crème Brûlée à la Öl?*")),
        QStringLiteral("creme brulee a la oel?*"));
}

TEST(FoodCodes, TrailingZerosCountCharacters)
{
    EXPECT_EQ(TrailingZeroCount(QStringLiteral("M150000")), 4);
    EXPECT_EQ(TrailingZeroCount(QStringLiteral("M5B1600")), 2);
    EXPECT_EQ(TrailingZeroCount(QStringLiteral("C213100")), 2);
    EXPECT_EQ(TrailingZeroCount(QStringLiteral("G480101")), 0);
    EXPECT_EQ(TrailingZeroCount(QString()), 0);
}

} // namespace
