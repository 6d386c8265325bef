// The grid order of a shopping list: which lines show and how the four sorts order them.
#include "shopping/ShoppingOrder.h"

#include <gtest/gtest.h>

using namespace shopping;

namespace {

RowSource row(qint32 part, const char *name, const char *code = "", bool separator = false)
{
    return {part, separator, {QString::fromUtf8(name), QString::fromUtf8(code)}};
}

} // namespace

TEST(ShoppingOrder, RowIndexPicksThePartAndHidesHeadingsWhenSorted)
{
    const std::vector<RowSource> lines = {row(1, "Mehl", "B100000"), row(0, "Kaffee"),
        row(1, "Teig", "", true), row(2, "Milch", "M100000"), row(0, "Zucker")};
    EXPECT_EQ(
        BuildRowIndex(lines, false, 1, SortOrder::Recipe, {}), (QList<qint32> {1, 2, 3, 4, 5}));
    EXPECT_EQ(BuildRowIndex(lines, true, 1, SortOrder::Recipe, {}), (QList<qint32> {1, 3}));
    EXPECT_EQ(BuildRowIndex(lines, true, 0, SortOrder::Recipe, {}), (QList<qint32> {2, 5}));
    // isEmpty: Qt compares an empty list with memcmp on a null pointer, which sanitizers flag.
    EXPECT_TRUE(BuildRowIndex(lines, true, -1, SortOrder::Recipe, {}).isEmpty());
    EXPECT_EQ(BuildRowIndex(lines, true, 1, SortOrder::Alphabetical, {}), QList<qint32> {1});
    EXPECT_EQ(
        BuildRowIndex(lines, false, 1, SortOrder::Alphabetical, {}), (QList<qint32> {2, 1, 4, 5}));
}

TEST(ShoppingOrder, SortsCompareAsTheOptionsSay)
{
    // Equal keys keep their list order in every sort ("Ei" twice).
    const std::vector<RowSource> lines = {row(0, "apfel", "F110100"), row(0, "Ei", "E100000"),
        row(0, "Brot", "?B10000"), row(0, "Ähre", "B200000"), row(0, "Ei", "E100000"),
        row(0, "Salz"), row(0, "Kohl", "K1"), row(0, "Butter", "KB0000")};
    // Character codes as stored: lower case after upper case, umlauts after z.
    EXPECT_EQ(BuildRowIndex(lines, false, 0, SortOrder::Alphabetical, {}),
        (QList<qint32> {3, 8, 2, 5, 7, 6, 1, 4}));
    // No code first; "?B" counts as B; same group by upper-case name.
    EXPECT_EQ(BuildRowIndex(lines, false, 0, SortOrder::FoodGroup, {}),
        (QList<qint32> {6, 3, 4, 2, 5, 1, 8, 7}));
    // K, B, A in the shop; short codes, "?" codes and unlisted groups last, by name.
    EXPECT_EQ(BuildRowIndex(lines, false, 0, SortOrder::Shop, QStringLiteral("KBA")),
        (QList<qint32> {8, 4, 1, 3, 2, 5, 7, 6}));
}

TEST(ShoppingOrder, ShopColumnShowsThePositionTheSortUses)
{
    const struct {
        const char *key;
        const char *code;
        const char *shown;
    } cases[] = {{"41", "B100000", "2"}, {"42", "K1", ""}, {"", "B100000", ""},
        {"40", "F110100", ""}, {"9", "?B1000", ""}, {"41", "b100000", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(ShopPositionText(QString::fromLatin1(c.key), QString::fromLatin1(c.code),
                      QStringLiteral("KBA")),
            QString::fromLatin1(c.shown))
            << c.code;
    EXPECT_EQ(ShopPosition(QStringLiteral("B100000"), QStringLiteral("KBA")), 2);
    EXPECT_EQ(ShopPosition(QStringLiteral("K1"), QStringLiteral("KBA")), 999);
    EXPECT_EQ(ShopPosition(QStringLiteral("B100000"), QString()), 999);
}

TEST(ShoppingOrder, FoodGroupTextFromTheTree)
{
    const QStringList tree
        = {QStringLiteral("B         Brot und Backwaren"), QStringLiteral("B1        Brot"),
            QStringLiteral("B2        Kleingebäck"), QStringLiteral("F         Obst")};
    EXPECT_EQ(FoodGroupText(QStringLiteral("b100000"), tree, false), "Brot und Backwaren");
    EXPECT_EQ(FoodGroupText(QStringLiteral("B100000"), tree, true), "Brot und Backwaren,Brot");
    EXPECT_EQ(FoodGroupText(QStringLiteral("B"), tree, true), "");
    EXPECT_EQ(FoodGroupText(QStringLiteral("12"), tree, true), "");
    EXPECT_EQ(FoodGroupText(QStringLiteral("X1"), tree, true), "");
}
