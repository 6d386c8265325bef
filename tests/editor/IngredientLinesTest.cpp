/*
 * Exercises the code behind a recipe's ingredient list: reading and showing amounts, finding foods
 * and recipes, naming food groups, and the grid that shows, moves and deletes lines. Some tests
 * work on plain values; those built on IngredientLookups first put foods and further names into
 * the database and then search them. The list's amounts depend on the global appContext(), so it
 * is reset and EditFlags set to 8 before amounts are checked. The last test takes one recipe
 * through the grid model, saves it and loads it into a second object, which ties the parts
 * together.
 */
#include "recipes/RecipeDbFixture.h"

#include "common/AppContext.h"
#include "common/Quantity.h"
#include "editor/IngredientLines.h"
#include "recipes/ClRecipe.h"
#include "recipes/IngredientGridModel.h"

#include <QBrush>

// Readable texts in failure messages.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
// The bar between entries keeps texts with commas of their own, such as "Milch 3,5%", apart in a
// failure message.
static void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{' << list.join(QStringLiteral(" ¦ ")).toStdString() << '}';
}

using namespace testing_support;
using namespace editor;

namespace {

// Builds the expected amount from a literal with a decimal point, independently of ReadAmount(),
// which is under test. A literal that does not parse is reported by EXPECT and the test goes on,
// since GoogleTest's ASSERT macros cannot be used in a function that returns a value.
Currency amountOf(const char *text)
{
    Currency c;
    EXPECT_TRUE(Currency::parse(QString::fromLatin1(text), &c)) << text;
    return c;
}

} // namespace

// Each typed text is checked three ways: ReadAmount() accepts it and gives the amount,
// FormatQuantity() shows that amount as a cook would write it, and PlainAmountText() gives a text
// that reads back to the same amount.
TEST(IngredientAmounts, AreReadTheGermanWayAndShownAsCooksWriteThem)
{
    // The context is shared by the whole test program, so whatever an earlier test left in it is
    // cleared before the one setting needed here is made.
    appContext() = AppContext {};
    appContext().EditFlags = 8; // fractions, not decimals
    struct Case {
        QString typed;
        const char *amount;
        QString shown;
    };
    // Comma and point both mark decimals, fractions may be spelt out or be a single character, and
    // words after the number are dropped: "1/2 Tasse" gives 0.5. The amount 1.3333 is not exactly
    // one and a third but still shows as "1 1/3", so finding a fraction allows a small difference.
    // Empty text is a valid zero, and zero shows as empty text.
    const Case cases[] = {
        {QStringLiteral("1,5"), "1.5", QStringLiteral("1 1/2")},
        {QStringLiteral("1.5"), "1.5", QStringLiteral("1 1/2")},
        {QStringLiteral("1 1/2"), "1.5", QStringLiteral("1 1/2")},
        {QStringLiteral("3/4"), "0.75", QStringLiteral("3/4")},
        {QStringLiteral("½"), "0.5", QStringLiteral("1/2")},
        {QStringLiteral("1½"), "1.5", QStringLiteral("1 1/2")},
        {QStringLiteral("2 ¼"), "2.25", QStringLiteral("2 1/4")},
        {QStringLiteral("0,25"), "0.25", QStringLiteral("1/4")},
        {QStringLiteral("2 EL"), "2", QStringLiteral("2")},
        {QStringLiteral("1/2 Tasse"), "0.5", QStringLiteral("1/2")},
        {QStringLiteral(" 250 "), "250", QStringLiteral("250")},
        {QStringLiteral("0,125"), "0.125", QStringLiteral("1/8")},
        {QStringLiteral("1,3333"), "1.3333", QStringLiteral("1 1/3")},
        {QString(), "0", QString()},
    };
    for (const Case &c : cases) {
        // Starts as the opposite of the expected result, so a ReadAmount() that never sets it is
        // noticed. The loop over unreadable texts starts with true for the same reason.
        bool ok = false;
        const Currency amount = ReadAmount(c.typed, &ok);
        EXPECT_TRUE(ok) << c.typed.toStdString();
        EXPECT_EQ(amount, amountOf(c.amount)) << c.typed.toStdString();
        EXPECT_EQ(FormatQuantity(amount), c.shown) << c.typed.toStdString();
        // What the box shows while it is edited reads back to the same amount.
        EXPECT_EQ(ReadAmount(PlainAmountText(amount)), amount) << c.typed.toStdString();
    }
    // What the list shows reads back, also where no fraction fits ("56 0,699").
    for (const char *a : {"56.699", "1.9", "2.125", "-1.5", "0.3"})
        EXPECT_EQ(ReadAmount(FormatQuantity(amountOf(a))), amountOf(a)) << a;
    // Text without a leading number and a division by zero both clear ok and give a zero amount.
    // "EL" is refused although "2 EL" above is read as 2, because a unit alone is no amount.
    for (const QString &bad :
        {QStringLiteral("abc"), QStringLiteral("1/0"), QStringLiteral("EL")}) {
        bool ok = true;
        EXPECT_EQ(ReadAmount(bad, &ok), Currency()) << bad.toStdString();
        EXPECT_FALSE(ok) << bad.toStdString();
    }
    // The edit box gets a decimal comma even though EditFlags asks for fractions in the list.
    EXPECT_EQ(PlainAmountText(amountOf("1.25")), "1,25");
}

// Fills the food key with a few rows chosen so that each search option has a food it lets through
// and one it holds back. The IDs matter: search results, further names and recipe lines refer to
// foods by them.
class IngredientLookups : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        // An overriding SetUp() replaces the inherited one, so that has to be called by hand,
        // ahead of everything that uses the fixture's database.
        RecipeDbFixture::SetUp();
        openWork(work);
        appContext() = AppContext {};
        appContext().EditFlags = 8;
        exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID, SBLS, ST, STE, ProduktHauptFlag) VALUES "
                            "(1, 'B100000', 'Brot', 'Bread', 1)"));
        // ProduktHauptFlag is 0 here, so "br" finds this food only when the search is not limited
        // to main products.
        exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID, SBLS, ST, STE, ProduktHauptFlag) VALUES "
                            "(2, 'B200000', 'Brötchen', 'Bun', 0)"));
        // The code begins with X, so excludeXY hides this food although it is a main product.
        exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID, SBLS, ST, STE, ProduktHauptFlag) VALUES "
                            "(3, 'X100000', 'Brotgewürz', 'Bread spice', 1)"));
        // The percent sign is part of the name, so a search for it shows whether the sign is taken
        // literally; in SQL it can be a wildcard.
        exec(QStringLiteral("INSERT INTO T_BLS_KEY (ID, SBLS, ST, STE, ProduktHauptFlag) VALUES "
                            "(4, 'M100000', 'Milch 3,5%', 'Milk', 1)"));
        // ID names the food the further name belongs to, here Brötchen.
        exec(QStringLiteral("INSERT INTO T_INFO_KEY (ID, KEYTYPE, [KEY]) VALUES (2, 3, 'Semmel')"));
        exec(QStringLiteral(
            "INSERT INTO T_INFO_KEY (ID, KEYTYPE, [KEY]) VALUES (1, 3, 'Brotlaib')"));
        // Has KEYTYPE 1 instead of 3, so a search for "Sem" must give "Semmel" and leave this name
        // out.
        exec(QStringLiteral(
            "INSERT INTO T_INFO_KEY (ID, KEYTYPE, [KEY]) VALUES (4, 1, 'Semmelmilch')"));
    }
    // Keeps the order of the entries, so comparing the result checks the order of the hits as well
    // as their texts.
    QStringList texts(const QList<ChoiceEntry> &entries)
    {
        QStringList out;
        for (const ChoiceEntry &e : entries)
            out << e.text;
        return out;
    }
    // Returns the id the recipe has after Save(), which the tests then put into SQL statements and
    // ingredient lines. A failed save is reported but does not end the test.
    qint32 storeRecipe(const QString &title, const QString &source = QString())
    {
        ClRecipe r;
        r.setTitle(title);
        r.setSourceText(source);
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }
};

// The braces passed to SearchFoods() hold the text, mainOnly, excludeXY and a last flag for the
// English names; with that flag set, "Bre" finds "Bread" from the STE column.
TEST_F(IngredientLookups, FoodSearchKeepsToItsOptionsAndTakesTypedTextLiterally)
{
    struct Case {
        QString text;
        bool mainOnly;
        bool excludeXY;
        QStringList found;
    };
    const Case cases[] = {
        // "BLS Detail-Suche" off: main products only.
        {QStringLiteral("br"), true, true,
            {QStringLiteral("Brot"), QStringLiteral("Brotlaib {Brot}")}},
        {QStringLiteral("br"), false, true,
            {QStringLiteral("Brot"), QStringLiteral("Brötchen"),
                QStringLiteral("Brotlaib {Brot}")}},
        {QStringLiteral("brotg"), false, false, {QStringLiteral("Brotgewürz")}},
        {QStringLiteral("brotg"), false, true, {}},
        // Further names of type 3 only, and found also when the food itself is not listed.
        {QStringLiteral("Sem"), false, true, {QStringLiteral("Semmel")}},
        // Wildcards and quotes typed by the user are plain characters.
        {QStringLiteral("B*"), false, false, {}},
        {QStringLiteral("?rot"), false, false, {}},
        {QStringLiteral("[B]rot"), false, false, {}},
        {QStringLiteral("Milch 3,5%"), false, true, {QStringLiteral("Milch 3,5%")}},
        {QStringLiteral("Oma's \"Brot\""), false, true, {}},
    };
    for (const Case &c : cases) {
        const QList<ChoiceEntry> found
            = SearchFoods(db(), {c.text, c.mainOnly, c.excludeXY, false});
        EXPECT_EQ(texts(found), c.found) << c.text.toStdString();
    }
    const QList<ChoiceEntry> laib
        = SearchFoods(db(), {QStringLiteral("Brotl"), false, true, false});
    // Ends the test if the size is wrong, because the next line reads the first entry.
    ASSERT_EQ(laib.size(), 1);
    // A further name carries the ID of its food, so choosing "Brotlaib" selects Brot, which is 1.
    EXPECT_EQ(laib[0].data, 1);
    EXPECT_EQ(texts(SearchFoods(db(), {QStringLiteral("Bre"), false, true, true})),
        QStringList {QStringLiteral("Bread")});

    const FoodName brot = LookUpFood(db(), 1, false);
    EXPECT_EQ(brot.code, "B100000");
    EXPECT_EQ(brot.name, "Brot");
    // An ID without a row gives an empty code, by which a caller can recognise the miss.
    EXPECT_TRUE(LookUpFood(db(), 99, false).code.isEmpty());
}

// Titles that begin with the text win, and titles that merely contain it are a second resort:
// "teig" gives "Teig für Pizza" and not Pizzateig, while "zzat" begins no title and so finds
// Pizzateig. The cookbook limits both steps. In cookbook 9101 no title begins with "pizza", so
// "Teig für Pizza" is found there.
TEST_F(IngredientLookups, RecipeSearchFindsLiveRecipesByTitle)
{
    const qint32 dough = storeRecipe(QStringLiteral("Pizzateig"), QStringLiteral("Omas Buch"));
    const qint32 other = storeRecipe(QStringLiteral("Teig für Pizza"));
    const qint32 binned = storeRecipe(QStringLiteral("Pizzasoße"));
    // The row stays in the table and its title still begins with "pizza", so the flag alone keeps
    // it out of the hits.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=-1 WHERE ID=%1").arg(binned));
    exec(QStringLiteral("INSERT INTO T_BUCH (ID, BuchTitel) VALUES (9101, 'Italien')"));
    exec(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID, BuchID) VALUES (%1, 9101)").arg(other));

    const QList<ChoiceEntry> pizza = SearchRecipes(db(), QStringLiteral("pizza"), 0);
    ASSERT_EQ(pizza.size(), 1); // the recipe in the recycle bin is not offered
    EXPECT_EQ(pizza[0], (ChoiceEntry {QStringLiteral("Pizzateig (Omas Buch)"), dough}));
    // No title begins with it: titles that contain it.
    EXPECT_EQ(texts(SearchRecipes(db(), QStringLiteral("teig"), 0)),
        QStringList {QStringLiteral("Teig für Pizza")});
    EXPECT_EQ(texts(SearchRecipes(db(), QStringLiteral("zzat"), 0)),
        QStringList {QStringLiteral("Pizzateig (Omas Buch)")});
    // Within the active cookbook only.
    EXPECT_EQ(texts(SearchRecipes(db(), QStringLiteral("pizza"), 9101)),
        QStringList {QStringLiteral("Teig für Pizza")});
    // Taken as a wildcard, the star would match the stored titles; as a plain character it occurs
    // in none of them.
    EXPECT_TRUE(SearchRecipes(db(), QStringLiteral("*"), 0).isEmpty());
}

TEST(IngredientFoodGroups, InformationLineShoppingGroupsAndLineCodes)
{
    // Each entry is a group key padded to ten characters, followed by the group's name. The
    // position in the list matters too, since shopping groups are numbered by it.
    const QStringList groups {QStringLiteral("1         Getränke"),
        QStringLiteral("B         Brot und Backwaren"), QStringLiteral("B1        Weißbrot"),
        QStringLiteral("Z         Zucker"), QStringLiteral("ZA        Zusätze")};
    // B and B1 both fit this code, and the longer key decides. B5B1600 further down has no group
    // B5 and falls back to B.
    EXPECT_EQ(FoodInfoText(QStringLiteral("B100000"), QStringLiteral("Brot"), groups),
        "Weißbrot [B100000]  Brot");
    // No group fits Q, so the code stands alone and the name is left out too.
    EXPECT_EQ(FoodInfoText(QStringLiteral("Q100000"), QStringLiteral("Quark"), groups), "Q100000");
    // Main groups of one letter, as the food key ships them, name the group of any code.
    EXPECT_EQ(FoodInfoText(QStringLiteral("B5B1600"), QStringLiteral("Brötchen"), groups),
        "Brot und Backwaren [B5B1600]  Brötchen");
    EXPECT_EQ(FoodInfoText(QStringLiteral("ZB00000"), QStringLiteral("Zimt"), groups),
        "Zucker [ZB00000]  Zimt");
    EXPECT_EQ(FoodInfoText(QString(), QStringLiteral("Quark"), groups), "");
    // Of the five groups only those with the keys 1 and ZA are offered. Their data is the negative
    // position in the list, counted from 1: Getränke is first and gets -1, Zusätze is fifth and
    // gets -5. The minus sign keeps them apart from the positive food IDs.
    const QList<ChoiceEntry> shopping = ShoppingGroupEntries(groups);
    ASSERT_EQ(shopping.size(), 2);
    EXPECT_EQ(shopping[0], (ChoiceEntry {QStringLiteral("Getränke"), -1}));
    EXPECT_EQ(shopping[1], (ChoiceEntry {QStringLiteral("Zusätze"), -5}));

    // What a line hands to other windows, its code included.
    ClRecipe recipe;
    const auto add = [&](const QString &link, const QString &name) {
        ClIngredient line;
        line.setIngredient(name);
        line.setMenge(Currency(2));
        line.setBLSid(link);
        recipe.IngredAdd(line, 0);
    };
    add(QStringLiteral("0"), QStringLiteral("Salz"));
    add(QStringLiteral("-5"), QStringLiteral("Backpulver"));
    add(QStringLiteral("-9"), QStringLiteral("Unbekannt"));
    ClIngredient heading;
    heading.setIsTrenner(true);
    heading.setIngredient(QStringLiteral("Teig"));
    recipe.IngredAdd(heading, 0);
    const IngredientLineData salt = GetZutLine(recipe, 1, groups);
    EXPECT_EQ(salt.code, "");
    EXPECT_EQ(salt.name, "Salz");
    EXPECT_EQ(salt.amountText, "2");
    EXPECT_FALSE(salt.heading);
    // The link -5 leads to the fifth group and gives its key, ZA. The next line's -9 points past
    // the five groups, so the link text itself is returned as the code.
    EXPECT_EQ(GetZutLine(recipe, 2, groups).code, "ZA");
    EXPECT_EQ(GetZutLine(recipe, 3, groups).code, "-9");
    EXPECT_TRUE(GetZutLine(recipe, 4, groups).heading);
    // A number past the last line gives an empty name instead of an error.
    EXPECT_EQ(GetZutLine(recipe, 5, groups).name, "");
}

class IngredientGrid : public IngredientLookups { };

TEST_F(IngredientGrid, ShowsMovesAndDeletesTheRecipesLinesAndSavedLinesComeBackAlike)
{
    const qint32 dough = storeRecipe(QStringLiteral("Pizzateig"));
    ClRecipe recipe;
    recipe.setTitle(QStringLiteral("Pizza"));
    const auto add = [&](auto &&fill) {
        ClIngredient line;
        fill(line);
        recipe.IngredAdd(line, 0);
    };
    add([](ClIngredient &l) {
        l.setIsTrenner(true);
        l.setIngredient(QStringLiteral("Belag"));
    });
    add([](ClIngredient &l) {
        l.setMenge(amountOf("1.5"));
        l.setEinheitID(1);
        l.setIngredient(QStringLiteral("Mehl"));
        l.setVerarbeitung(QStringLiteral("gesiebt"));
        l.setBLSid(QStringLiteral("1"));
    });
    add([&](ClIngredient &l) {
        l.setMenge(Currency(1));
        l.setEinheitID(15);
        l.setIngredient(QStringLiteral("Pizzateig"));
        l.setIsRecipeID(dough);
    });
    add([](ClIngredient &l) {
        // A unit of -1 shows as an empty cell, and so does the amount that was never set.
        l.setEinheitID(-1);
        l.setIngredient(QStringLiteral("Salz"));
        l.setZubereitung(QStringLiteral("erst am Ende"));
    });
    recipes::IngredientGridModel model;
    model.setRecipe(&recipe);
    ASSERT_EQ(model.rowCount(), 4);
    // The bars keep empty cells visible: in "||Salz||erst am Ende" columns 0, 1 and 3 are empty.
    const auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < recipes::IngredientGridModel::kColumns; ++c)
                cells << model.index(r, c).data().toString();
            rows << cells.join(u'|');
        }
        return rows;
    };
    EXPECT_EQ(shown(),
        (QStringList {"||Belag||", "1 1/2|Gramm|Mehl|gesiebt|", "1|Stück|Pizzateig||",
            "||Salz||erst am Ende"}));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Produkt");
    const auto colour
        = [&](int row, int role) { return model.index(row, 0).data(role).value<QBrush>().color(); };
    // A heading is white on dark grey, a line linked to another recipe is light grey, and an
    // ordinary line is white.
    EXPECT_EQ(colour(0, Qt::BackgroundRole), QColor(128, 128, 128));
    EXPECT_EQ(colour(0, Qt::ForegroundRole), QColor(Qt::white));
    EXPECT_EQ(colour(2, Qt::BackgroundRole), QColor(220, 220, 220));
    EXPECT_EQ(colour(1, Qt::BackgroundRole), QColor(Qt::white));
    EXPECT_EQ(model.index(1, 3).data(Qt::ToolTipRole).toString(), "gesiebt");
    EXPECT_EQ(model.index(3, 4).data(Qt::ToolTipRole).toString(), "erst am Ende");
    // An empty cell gives an invalid value rather than an empty text.
    EXPECT_FALSE(model.index(0, 4).data(Qt::ToolTipRole).isValid());

    // Moves and deletions keep every line's number equal to its place.
    EXPECT_FALSE(model.moveLine(1, 0));
    // With four lines, 0 and 5 are both out of range, and a refused move leaves the rows as they
    // were.
    EXPECT_FALSE(model.moveLine(4, 5));
    EXPECT_TRUE(model.moveLine(4, 1));
    EXPECT_TRUE(model.moveLine(2, 3));
    EXPECT_EQ(shown(),
        (QStringList {"||Salz||erst am Ende", "1 1/2|Gramm|Mehl|gesiebt|", "||Belag||",
            "1|Stück|Pizzateig||"}));
    EXPECT_TRUE(model.deleteLine(1));
    EXPECT_FALSE(model.deleteLine(4));
    for (qint32 i = 1; i <= recipe.IngredCount(); ++i)
        EXPECT_EQ(recipe.Ingredient(i)->IngredNo(), i);
    const QStringList before = shown();

    ASSERT_TRUE(recipe.Save()) << recipe.LastErrorText().toStdString();
    // A second object makes sure that the values compared come from the database and not from the
    // recipe that was saved.
    ClRecipe again;
    ASSERT_TRUE(again.LoadByID(recipe.id(), 1));
    model.setRecipe(&again);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(again.Ingredient(1)->Menge(), amountOf("1.5"));
    EXPECT_EQ(again.Ingredient(1)->EinheitID(), 1);
    // The line was given only the link "1"; the code is that of food 1 in the food key.
    EXPECT_EQ(again.Ingredient(1)->BLSCode(), "B100000");
    EXPECT_EQ(again.Ingredient(3)->IsRecipeID(), dough);
    again.CancelChange();
}
