#include "search/SearchDefinition.h"

#include <gtest/gtest.h>

using search::DefinitionToken;
using search::SearchDefinition;
using search::SearchPageState;
using search::WriteSearchDefinition;

namespace {

QStringList tokenTexts(const QString &text)
{
    QStringList out;
    const auto def = SearchDefinition::Parse(text);
    if (!def)
        return {QStringLiteral("<malformed>")};
    for (const DefinitionToken &t : def->tokens())
        out.append(t.quoted ? u'"' + t.text + u'"' : t.text);
    return out;
}

} // namespace

TEST(SearchDefinition, WorkedExampleRoundTripsTokenForToken)
{
    SearchPageState page;
    page.scopeBookId = 0;
    page.searchText = QStringLiteral("Apfel Kuchen");
    page.beginningOnly = true;
    page.categories = {12, 30};
    page.allCategories = false;
    const QString text = WriteSearchDefinition(page);
    EXPECT_EQ(text, QStringLiteral("5,0,1,\"Apfel Kuchen\",1001,2,12,2,30,2001,0"));

    const QStringList expected {QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("1"),
        QStringLiteral("\"Apfel Kuchen\""), QStringLiteral("1001"), QStringLiteral("2"),
        QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("30"), QStringLiteral("2001"),
        QStringLiteral("0")};
    EXPECT_EQ(tokenTexts(text), expected);
    const auto def = SearchDefinition::Parse(text);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->toText(), text);
}

TEST(SearchDefinition, QuotedTextsKeepCommasAndDoubledQuotes)
{
    SearchDefinition def;
    def.appendNumber(5).appendNumber(-3).appendNumber(3).appendText(
        QStringLiteral("Mehl, \"Type 405\""));
    const QString text = def.toText();
    EXPECT_EQ(text, QStringLiteral("5,-3,3,\"Mehl, \"\"Type 405\"\"\""));
    const auto back = SearchDefinition::Parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, def);
    EXPECT_EQ(back->tokens()[1].number(), -3);
    EXPECT_TRUE(back->tokens()[3].quoted);
}

TEST(SearchDefinition, MalformedTextsAreRefusedWithAMessage)
{
    const QStringList bad {QStringLiteral("5,0,1,\"offen"), QStringLiteral("5,0,2,12) OR (1=1"),
        QStringLiteral("5,0,,2,3"), QStringLiteral("5,0,2,"), QStringLiteral("5,0,1,\"a\"b"),
        QStringLiteral("5, 0"), QStringLiteral("abc"), QStringLiteral("5;DROP TABLE T_REZ_KOPF")};
    for (const QString &text : bad) {
        QString error;
        EXPECT_FALSE(SearchDefinition::Parse(text, &error)) << qPrintable(text);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Die Suchdefinition ist fehlerhaft")))
            << qPrintable(text);
    }
    EXPECT_TRUE(SearchDefinition::Parse(QString())->isEmpty());
}

TEST(SearchDefinition, NumbersAreReadByValue)
{
    const auto def = SearchDefinition::Parse(QStringLiteral("2.6,\"17\",\"17a\",-0"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->tokens()[0].number(), 3);
    EXPECT_TRUE(def->tokens()[1].isNumber());
    EXPECT_EQ(def->tokens()[1].number(), 17);
    EXPECT_FALSE(def->tokens()[2].isNumber());
    EXPECT_EQ(def->tokens()[2].number(), 0);
}

TEST(SearchDefinition, ImportDateLiteral)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(search::ImportDateLiteral(when), QStringLiteral("#03/05/2024 14:07:09#"));
    EXPECT_EQ(search::ParseImportDateLiteral(QStringLiteral("#03/05/2024 14:07:09#")), when);
    for (const char *bad : {"##", "#13/05/2024 14:07:09#", "03/05/2024 14:07:09",
             "#03/05/2024 14:07:09# OR 1=1", "#3/5/2024 14:07:09#"})
        EXPECT_FALSE(search::ParseImportDateLiteral(QString::fromUtf8(bad))) << bad;
}

TEST(SearchDefinition, WriterCases)
{
    using Special = SearchPageState::Special;
    struct Case {
        const char *name;
        std::function<void(SearchPageState &)> set;
        const char *expected;
    };
    const QDateTime when(QDate(2023, 11, 30), QTime(8, 15, 0));
    const std::vector<Case> cases {
        {"no criteria", [](SearchPageState &) {}, "5,0"},
        {"scope", [](SearchPageState &p) { p.scopeBookId = -3; }, "5,-3"},
        {"blank text keeps its flags",
            [](SearchPageState &p) {
                p.searchText = QStringLiteral("   ");
                p.titleNot = true;
            },
            "5,0,1,\"\",1002"},
        {"text flags in order",
            [](SearchPageState &p) {
                p.searchText = QStringLiteral(" apfel ");
                p.freeSearch = p.beginningOnly = p.titleNot = p.anyWord = true;
                p.picturesOnly = p.parentsOnly = true;
            },
            "5,0,1005,1006,1,\"apfel\",1004,1001,1002,1003"},
        {"text flags only with a text", [](SearchPageState &p) { p.freeSearch = p.anyWord = true; },
            "5,0"},
        {"quotes become apostrophes, commas stay inside",
            [](SearchPageState &p) { p.searchText = QStringLiteral("\"Omas\" Kuchen, warm"); },
            "5,0,1,\"'Omas' Kuchen, warm\""},
        {"a number jumps to that recipe, the other items follow",
            [](SearchPageState &p) {
                p.searchText = QStringLiteral("#17");
                p.freeSearch = true;
                p.categories = {4};
                p.allCategories = true;
            },
            "5,0,6,8,\"17\",2,4,2001,1"},
        {"the number the text begins with",
            [](SearchPageState &p) { p.searchText = QStringLiteral(" # 017 Suppe "); },
            "5,0,6,8,\"17\""},
        {"#0 is text", [](SearchPageState &p) { p.searchText = QStringLiteral("#0"); },
            "5,0,1,\"#0\""},
        {"# is text", [](SearchPageState &p) { p.searchText = QStringLiteral("#"); },
            "5,0,1,\"#\""},
        {"#abc is text", [](SearchPageState &p) { p.searchText = QStringLiteral("#abc"); },
            "5,0,1,\"#abc\""},
        {"ingredients: key or doubled-quote text, then flags",
            [](SearchPageState &p) {
                p.ingredients = {{QStringLiteral("Mehl"), 500}, {QStringLiteral("7\" Form"), 0}};
                p.allIngredients = p.ingredientsNot = true;
            },
            "5,0,3,500,3,\"7\"\" Form\",3002,3003"},
        {"flags without list entries add nothing",
            [](SearchPageState &p) {
                p.allIngredients = p.devicesNot = p.mainCategoryOnly = p.originNot = true;
            },
            "5,0"},
        {"devices, categories, origins, languages",
            [](SearchPageState &p) {
                p.devices = {7, 8};
                p.devicesNot = true;
                p.categories = {12};
                p.mainCategoryOnly = true;
                p.origins = {40};
                p.originNot = true;
                p.languages = {0, 2};
            },
            "5,0,7,7,7,8,7001,1,2,12,2001,0,2002,1,4,40,4001,1,4002,0,4002,2"},
        {"literature",
            [](SearchPageState &p) {
                p.special = Special::Literature;
                p.literatureId = 33;
            },
            "5,0,8,33"},
        {"literature without a choice: no definition",
            [](SearchPageState &p) { p.special = Special::Literature; }, ""},
        {"recent ring", [](SearchPageState &p) { p.special = Special::RecentRing; }, "5,0,6,1"},
        {"import kind",
            [](SearchPageState &p) {
                p.special = Special::ImportType;
                p.importType = 4;
            },
            "5,0,6,2,4"},
        {"import kind without a choice",
            [](SearchPageState &p) { p.special = Special::ImportType; }, ""},
        {"generic", [](SearchPageState &p) { p.special = Special::Generic; }, "5,0,6,3"},
        {"templates", [](SearchPageState &p) { p.special = Special::Template; }, "5,0,6,4"},
        {"pictures", [](SearchPageState &p) { p.special = Special::Pictures; }, "5,0,6,5"},
        {"own recipes",
            [](SearchPageState &p) {
                p.scopeBookId = 2;
                p.special = Special::OwnRecipes;
            },
            "5,2,6,6"},
        {"import date",
            [when](SearchPageState &p) {
                p.special = Special::ImportDate;
                p.importDate = when;
            },
            "5,0,6,7,\"#11/30/2023 08:15:00#\""},
        {"import date without a choice",
            [](SearchPageState &p) { p.special = Special::ImportDate; }, "5,0,6,7,\"##\""},
        {"numbers as typed",
            [](SearchPageState &p) {
                p.special = Special::Numbers;
                p.numbers = QStringLiteral("10-20");
            },
            "5,0,6,8,\"10-20\""},
        {"numbers empty", [](SearchPageState &p) { p.special = Special::Numbers; }, "5,0,6,8,\"\""},
        {"special ignores ordinary criteria",
            [](SearchPageState &p) {
                p.special = Special::Generic;
                p.searchText = QStringLiteral("apfel");
                p.categories = {1};
            },
            "5,0,6,3"},
    };
    for (const Case &c : cases) {
        SearchPageState page;
        c.set(page);
        const QString text = WriteSearchDefinition(page);
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.name;
        if (!text.isEmpty()) {
            const auto back = SearchDefinition::Parse(text);
            ASSERT_TRUE(back) << c.name;
            EXPECT_EQ(back->toText(), text) << c.name;
        }
    }
}
