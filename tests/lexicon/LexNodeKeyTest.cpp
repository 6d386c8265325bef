// The node keys of the lexicon trees: every kind built and read back, the character positions
// other windows read, and keys that are none.
#include "lexicon/LexNodeKey.h"

#include <gtest/gtest.h>

using namespace lexicon;

namespace {

// One row of the round trip: a key built by a LexNodeKey function, the literal text it must equal,
// and the parts ParseLexNodeKey must read from that text. Parts a kind doesn't carry are expected
// as empty text or 0.
struct KeyRow {
    const char *what;
    QString key;
    QString expected;
    LexNodeKind kind;
    qint32 area;
    // Expected without its padding: "T3B" followed by seven blanks reads back as "B".
    QString levelCode;
    // Depends on the kind: the category number for categories and their letters, the recipe's own
    // number for recipes, 0 for foods.
    qint32 id;
    QString foodCode;
    QString name;
};

// The literals pin a fixed-width layout: "T", one area character (10 is "A", 11 is "B") and the
// level code fill 10 characters, then a 10-character field holds the entry number or food code,
// and an entry's name follows unpadded. "T0A" plus 7 blanks, "42" plus 8 blanks, then
// "Blanchieren" starts at index 20.
TEST(LexNodeKeyTable, EveryKindIsBuiltAndReadBack)
{
    // Padding is spelled out by hand, so the expected texts don't depend on LexNodeKey::Pad.
    const QString b = QStringLiteral(" ");
    const std::vector<KeyRow> rows {
        {"area root", LexNodeKey::AreaRoot(6), "T6", LexNodeKind::AreaRoot, 6, "", 0, "", ""},
        {"vitamin root", LexNodeKey::AreaRoot(10), "TA", LexNodeKind::AreaRoot, 10, "", 0, "", ""},
        {"mineral level", LexNodeKey::Level(11, "AB"), "TBAB", LexNodeKind::Level, 11, "AB", 0, "",
            ""},
        {"six-character level", LexNodeKey::Level(0, "ABCDEF"), "T0ABCDEF", LexNodeKind::Level, 0,
            "ABCDEF", 0, "", ""},
        {"food group", LexNodeKey::FoodGroup("B"), "T3B", LexNodeKind::Level, 3, "B", 0, "", ""},
        {"category", LexNodeKey::Category(7), "T47", LexNodeKind::Level, 4, "7", 7, "", ""},
        {"all recipes", LexNodeKey::CategoryLetter(7, u'*'), "T47" + b.repeated(7) + "*",
            LexNodeKind::CategoryLetter, 4, "7", 7, "", ""},
        {"letter of an 8-digit category", LexNodeKey::CategoryLetter(12345678, u'A'), "T412345678A",
            LexNodeKind::CategoryLetter, 4, "12345678", 12345678, "", ""},
        {"recipe", LexNodeKey::Recipe(LexNodeKey::CategoryLetter(7, u'A'), 345),
            "T47" + b.repeated(7) + "A" + b.repeated(9) + "345", LexNodeKind::Recipe, 4, "7", 345,
            "", ""},
        {"entry", LexNodeKey::Entry("T0A", 42, "Blanchieren"),
            "T0A" + b.repeated(7) + "42" + b.repeated(8) + "Blanchieren", LexNodeKind::Entry, 0,
            "A", 42, "", "Blanchieren"},
        {"additive", LexNodeKey::Entry("T13", 7, "Ascorbinsäure"),
            "T13" + b.repeated(7) + "7" + b.repeated(9) + "Ascorbinsäure", LexNodeKind::Entry, 1,
            "3", 7, "", "Ascorbinsäure"},
        {"entry at an area's top", LexNodeKey::Entry("T5", 3, "Dünsten"),
            "T5" + b.repeated(8) + "3" + b.repeated(9) + "Dünsten", LexNodeKind::Entry, 5, "", 3,
            "", "Dünsten"},
        {"food", LexNodeKey::Food("T3B", "B123456"), "T3B" + b.repeated(7) + "B123456   ",
            LexNodeKind::Food, 3, "B", 0, "B123456", ""},
        {"food hit", LexNodeKey::FoodHit("G480100"), "T3G4" + b.repeated(6) + "G480100   ",
            LexNodeKind::Food, 3, "G4", 0, "G480100", ""},
    };
    for (const KeyRow &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.key, row.expected);
        const LexNodeKeyParts parts = ParseLexNodeKey(row.key);
        EXPECT_EQ(parts.kind, row.kind);
        EXPECT_EQ(parts.area, row.area);
        // A food hit gets its level from the food code itself: "G480100" is expected under "G4".
        EXPECT_EQ(parts.levelCode, row.levelCode);
        EXPECT_EQ(parts.entryId, row.id);
        EXPECT_EQ(parts.foodCode, row.foodCode);
        EXPECT_EQ(parts.name, row.name);
        // Entries, foods and recipes are what a picker hands back; levels never.
        const bool entry = row.kind == LexNodeKind::Entry || row.kind == LexNodeKind::Food
            || row.kind == LexNodeKind::Recipe;
        EXPECT_EQ(IsLexEntryKey(row.key), entry);
        // Food keys are exactly 20 characters, recipe keys longer.
        if (row.kind == LexNodeKind::Food) {
            EXPECT_EQ(row.key.size(), 20);
        }
        if (row.kind == LexNodeKind::Recipe) {
            // The category letter sits at index 10 and nine blanks follow it, so the number starts
            // at index 20; recipe 345 gives 23 characters.
            EXPECT_GT(row.key.size(), 20);
        }
    }
}

TEST(LexNodeKeyTable, KeysThatAreNoneAreRefused)
{
    // In order: empty, no area character, a wrong first letter, an unaccepted area character, an
    // entry field that is neither number nor food code, and a stray "x" between category letter
    // and recipe number.
    for (const QString &key :
        {QString(), QStringLiteral("T"), QStringLiteral("X1"), QStringLiteral("Tz1"),
            QStringLiteral("T0A       abc       Name"), QStringLiteral("T47       A   x     345")})
        EXPECT_EQ(ParseLexNodeKey(key).kind, LexNodeKind::Invalid) << key.toStdString();
    // The padding cuts a longer text to its width.
    EXPECT_EQ(LexNodeKey::Pad(QStringLiteral("ABCDEFGHIJKL"), 10), QStringLiteral("ABCDEFGHIJ"));
}

TEST(LexAreaNames, NamedAreasOnly)
{
    EXPECT_EQ(GetLexAreaName(0), QStringLiteral("Fachbegriffe"));
    EXPECT_EQ(GetLexAreaName(3), QStringLiteral("Nahrungsmittel"));
    EXPECT_EQ(GetLexAreaName(6), QStringLiteral("Wein"));
    EXPECT_EQ(GetLexAreaName(10), QStringLiteral("Vitamine"));
    EXPECT_EQ(GetLexAreaName(11), QStringLiteral("Mineralstoffe"));
    // Unnamed areas give empty text, even 7 to 9, which lie between named ones.
    for (const qint32 none : {-1, 7, 8, 9, 12, 99})
        EXPECT_EQ(GetLexAreaName(none), QString()) << none;
}

} // namespace
