// The shopping list in memory and in its three tables: adding recipes with their sub-recipes,
// the limits, parts and their lines, the editing hand-over, rescaling, saving and reloading.
#include "ShoppingTestDb.h"

#include "common/FillSink.h"
#include "common/ServerTestSupport.h"
#include "database/DatabaseTemplate.h"
#include "platform/clock/Clock.h"
#include "shopping/ClShoppingList.h"

#include <sqlite3.h>

using namespace testing_support;

namespace {

// Exercises ClShoppingList against a recipe database in a SQLite work file, and in the last two
// tests also on a PostgreSQL server. A test saves recipes, adds them to a list as numbered parts
// with scaled lines, changes the list, saves it, and compares a second list loaded by the same id.
// This fixture supplies what the file tests share: a text view of the lines, which lets one
// comparison cover order, amounts and part membership, a raw SQL channel, and a standard recipe.
// Parts and lines count from 1; part index 0 means that a line belongs to no part.
class ShoppingList : public ShoppingDb {
protected:
    // "amount unit name" of every line, in list order, with the part index in brackets.
    QStringList lines(ClShoppingList &list)
    {
        QStringList out;
        for (qint32 k = 1; k <= list.IngredCount(); ++k) {
            ClIngredient *l = list.Ingred(k);
            out << QStringLiteral("%1 %2 [%3]")
                       .arg(l->IsTrenner() ? QStringLiteral("--") : l->Menge().toString(),
                           l->Ingredient())
                       .arg(list.LinePart(k));
        }
        return out;
    }
    // SQL the program's own layer does not speak, on a second connection to the work file.
    void rawSql(const char *sql)
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(work.toUtf8().constData(), &raw), SQLITE_OK);
        char *error = nullptr;
        // SQLite allocates the message only on failure, so error stays null after success and the
        // sqlite3_free below then does nothing.
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
        sqlite3_free(error);
        sqlite3_close(raw);
    }
    // The lines are picked so that each one tests a different rule of RecipeAdd: two ordinary
    // amounts, a zero amount (Salz), a heading (Teig) and a negative amount (Wasser). Only Mehl,
    // Äpfel and Wasser reach a shopping list, so several tests expect three lines from this
    // recipe; changing it shifts the line numbers they use.
    qint32 apfelkuchen()
    {
        return saveRecipe(QStringLiteral("Apfelkuchen"), 4,
            {{"Mehl", 250, 1, 0, false, "41"}, {"Salz", 0, 1}, {"Teig", 0, 0, 0, true},
                {"Äpfel", 1000, 1, 0, false, "40"}, {"Wasser", -1, 1}});
    }
};

} // namespace

TEST_F(ShoppingList, AddScalesToTheWantedYieldAndTakesLinesWithAnAmount)
{
    const qint32 id = apfelkuchen();
    ClShoppingList list;
    // The recipe is stored for a yield of 4, so asking for 6 multiplies by 1.5: 250 becomes 375,
    // 1000 becomes 1500 and -1 becomes -1.5. The return value is the index of the new part.
    EXPECT_EQ(list.RecipeAdd(id, Currency(6), QString(), false, QString()), 1);
    EXPECT_TRUE(list.IsChanged());
    EXPECT_EQ(list.RecipeTitle(1), "Apfelkuchen");
    EXPECT_EQ(list.RecipeYield(1), Currency(6));
    EXPECT_TRUE(list.RecipeLoaded(1));
    // No amount and the heading are left out; a negative amount is taken.
    EXPECT_EQ(lines(list), (QStringList {"375 Mehl [1]", "1500 Äpfel [1]", "-1.5 Wasser [1]"}));
    EXPECT_EQ(list.Ingred(1)->RezID(), id);

    ClShoppingList own;
    // An empty yield means the recipe's own yield, so the factor is 1 and the stored amounts come
    // through unchanged.
    own.RecipeAdd(id, Currency(), QString(), false, QString());
    EXPECT_EQ(own.RecipeYield(1), Currency(4));
    EXPECT_EQ(lines(own), (QStringList {"250 Mehl [1]", "1000 Äpfel [1]", "-1 Wasser [1]"}));

    // An id without a recipe is still a part, with the caller's title and no lines.
    EXPECT_EQ(
        own.RecipeAdd(9999, Currency(3), QStringLiteral("Oma"), false, QStringLiteral("Weg")), 2);
    // The title is put together from two arguments: the last one is the name, and the third one
    // follows it in brackets.
    EXPECT_EQ(own.RecipeTitle(2), "Weg (Oma)");
    EXPECT_FALSE(own.RecipeLoaded(2));
    // Without a recipe there is nothing to scale, so the wanted yield of 3 is dropped and the part
    // reports an empty yield.
    EXPECT_EQ(own.RecipeYield(2), Currency());
    EXPECT_EQ(own.IngredCount(), 3);
}

TEST_F(ShoppingList, SubRecipesBecomePartsAndARecipeInsideItselfStandsOnce)
{
    const qint32 sauce = saveRecipe(QStringLiteral("Vanillesauce"), 2, {{"Milch", 500, 1}});
    const qint32 cake = apfelkuchen();
    addSubRecipeLine(cake, sauce, QStringLiteral("Vanillesauce"));
    // The sauce refers to the cake and to itself.
    addSubRecipeLine(sauce, cake, QStringLiteral("Kuchen"));
    // Together with the line before, this makes two loops, cake to sauce to cake and sauce to
    // sauce. RecipeAdd has to end in spite of them, which the count of exactly two parts below
    // shows.
    addSubRecipeLine(sauce, sauce, QStringLiteral("Sauce"));

    ClShoppingList list;
    // The returned index is that of the recipe asked for, not of the last part created; its
    // sub-recipe follows as part 2.
    ASSERT_EQ(list.RecipeAdd(cake, Currency(4), QString(), false, QString()), 1);
    ASSERT_EQ(list.RecipeCount(), 2);
    EXPECT_EQ(list.RecipeTitle(2), "Vanillesauce (Apfelkuchen)");
    // The sub-recipe enters with its own yield of 2, not with the 4 wanted for the cake, so Milch
    // stays at 500.
    EXPECT_EQ(list.RecipeYield(2), Currency(2));
    // A reference skipped because the recipe already has its part does not count as something left
    // out.
    EXPECT_TRUE(list.LastShortfall().empty());
    // The recipe lines are bought as lines too.
    EXPECT_EQ(lines(list),
        (QStringList {"250 Mehl [1]", "1000 Äpfel [1]", "-1 Wasser [1]", "1 Vanillesauce [1]",
            "500 Milch [2]", "1 Kuchen [2]", "1 Sauce [2]"}));
}

// Both cakes use the same sauce, so parts 2 and 4 carry the same recipe id and a line's recipe id
// alone cannot say which of them it belongs to. Rescaling only part 4 makes the two
// distinguishable: a reload that mixed them up would swap the 500 and the 1000 Milch or put both
// under one part.
TEST_F(ShoppingList, TwoPartsOfOneRecipeKeepTheirOwnLinesAlsoAfterReload)
{
    const qint32 sauce = saveRecipe(QStringLiteral("Sauce"), 2, {{"Milch", 500, 1}});
    const qint32 cake = saveRecipe(QStringLiteral("Kuchen"), 4, {{"Mehl", 250, 1}});
    const qint32 pie = saveRecipe(QStringLiteral("Torte"), 4, {{"Sahne", 200, 1}});
    addSubRecipeLine(cake, sauce, QStringLiteral("Sauce"));
    addSubRecipeLine(pie, sauce, QStringLiteral("Sauce"));

    ClShoppingList list;
    list.RecipeAdd(cake, Currency(), QString(), false, QString());
    list.RecipeAdd(pie, Currency(), QString(), false, QString());
    ASSERT_EQ(list.RecipeCount(), 4);
    EXPECT_EQ(list.RecipeTitle(2), "Sauce (Kuchen)");
    EXPECT_EQ(list.RecipeTitle(4), "Sauce (Torte)");
    // Part 4 goes from the sauce's own yield of 2 to 4, which doubles its Milch from 500 to 1000;
    // part 2 must stay at 500.
    list.RescalePart(4, Currency(4));
    list.setDescription(QStringLiteral("Woche"));
    const qint32 id = list.Save();
    ASSERT_GT(id, 0);

    ClShoppingList again;
    ASSERT_TRUE(again.LoadByID(id));
    EXPECT_FALSE(again.IsChanged());
    // The suffix naming the parent survives.
    EXPECT_EQ(again.RecipeTitle(2), "Sauce (Kuchen)");
    EXPECT_EQ(again.RecipeTitle(4), "Sauce (Torte)");
    EXPECT_EQ(lines(again), lines(list));
    EXPECT_EQ(lines(again),
        (QStringList {"250 Mehl [1]", "1 Sauce [1]", "500 Milch [2]", "200 Sahne [3]",
            "1 Sauce [3]", "1000 Milch [4]"}));

    // Removing the first sauce leaves the second one's lines.
    again.RecipeDelete(2);
    EXPECT_EQ(lines(again),
        (QStringList {
            "250 Mehl [1]", "1 Sauce [1]", "200 Sahne [2]", "1 Sauce [2]", "1000 Milch [3]"}));
    // Saving over a stored list must also clear the old rows. A leftover fourth part or the
    // removed Milch line would show up in the two queries below.
    ASSERT_EQ(again.Save(), id);
    EXPECT_EQ(
        column(QStringLiteral("SELECT Num FROM T_SHOPPING_PART WHERE ID=%1 ORDER BY Num").arg(id)),
        "1,2,3");
    EXPECT_EQ(
        column(QStringLiteral("SELECT ZutRecipe FROM T_SHOPPING_DETAIL WHERE ID=%1 ORDER BY No")
                   .arg(id)),
        QStringLiteral("%1,%1,%2,%2,%3").arg(cake).arg(pie).arg(sauce));
}

// An English recipe's cups and ounces are shown as millilitres and grams; a saved list shows
// the same amounts again when it is opened.
TEST_F(ShoppingList, UnitsShownConvertedReloadWithTheAmountsShown)
{
    constexpr qint32 kOunce = 35, kCup = 38;
    const qint32 id = saveRecipe(QStringLiteral("Cheesecake"), 4,
        {{"Cream", 1, kCup}, {"Cheese", 8, kOunce}, {"Sugar", 100, 1}});
    ClShoppingList list;
    list.RecipeAdd(id, Currency(), QString(), false, QString());
    const QStringList shown = lines(list);
    // One cup becomes 250 millilitres and eight ounces become 226.796 grams, 28.3495 each; Sugar,
    // already in a metric unit, is left alone. Reloading must not convert a second time, which the
    // comparison with these same strings checks.
    EXPECT_EQ(shown, (QStringList {"250 Cream [1]", "226.796 Cheese [1]", "100 Sugar [1]"}));
    const qint32 listId = list.Save();
    ASSERT_GT(listId, 0);
    ClShoppingList again;
    ASSERT_TRUE(again.LoadByID(listId));
    EXPECT_EQ(lines(again), shown);
    EXPECT_EQ(again.Ingred(1)->EinheitTxt(), "Milliliter");
    EXPECT_FALSE(again.IsChanged());
}

TEST_F(ShoppingList, StoredRowsReloadWithRecipeIdsSeparatorsAndDeletedRecipes)
{
    const qint32 cake = apfelkuchen();
    const qint32 gone = saveRecipe(QStringLiteral("Brot"), 1, {{"Roggen", 500, 1}});
    ClShoppingList list;
    list.RecipeAdd(cake, Currency(), QString(), false, QString());
    list.RecipeAdd(gone, Currency(), QString(), false, QString());
    ClIngredient manual;
    manual.setMenge(Currency(2));
    manual.setIngredient(QStringLiteral("Zitronen"));
    // IngredAdd returns the 1-based position of the new line. The cake gives three lines and the
    // bread one, so the first line added by hand is number 5.
    EXPECT_EQ(list.IngredAdd(manual), 5);
    ClIngredient heading;
    heading.setTrennzeile(QStringLiteral("Getränke"));
    EXPECT_EQ(list.IngredAdd(heading), 6);
    list.setDescription(QStringLiteral("Samstag"));
    // Holds the time still while the list is saved, so that the stored date can be compared
    // exactly after the reload.
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    const qint32 id = list.Save();
    EXPECT_EQ(id, 1); // the first list
    EXPECT_EQ(list.Save(), 0); // unchanged: nothing written
    // A heading has no unit of its own. In the table it is marked by unit id -1 and a unit text of
    // dashes, and the reload has to turn the row back into a separator.
    EXPECT_EQ(column(QStringLiteral("SELECT ZutEinh FROM T_SHOPPING_DETAIL WHERE No=6")), "-1");
    EXPECT_EQ(
        column(QStringLiteral("SELECT ZutEinhText FROM T_SHOPPING_DETAIL WHERE No=6")), "-----");

    // The bread recipe is deleted for good; its part comes back from the stored row.
    exec(QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID=%1").arg(gone));
    ClShoppingList again;
    ASSERT_TRUE(again.LoadByID(id));
    EXPECT_EQ(again.Description(), "Samstag");
    EXPECT_EQ(again.Datum(), QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    ASSERT_EQ(again.RecipeCount(), 2);
    EXPECT_FALSE(again.RecipeLoaded(2));
    EXPECT_EQ(again.RecipeTitle(2), "Brot");
    EXPECT_EQ(again.RecipeYield(2), Currency(1));
    EXPECT_EQ(again.RecipeUnitName(2), list.RecipeUnitName(2));
    QList<qint32> ids;
    for (qint32 k = 1; k <= again.IngredCount(); ++k)
        ids << again.Ingred(k)->RezID();
    // Lines of the deleted recipe keep its id, since the id comes from the stored list rather than
    // from the recipe table. The line entered by hand and the heading belong to no recipe and
    // carry 0.
    EXPECT_EQ(ids, (QList<qint32> {cake, cake, cake, gone, 0, 0}));
    EXPECT_TRUE(again.Ingred(6)->IsTrenner());
    EXPECT_EQ(again.Ingred(6)->Ingredient(), "Getränke");
    EXPECT_EQ(again.Ingred(1)->BLSCode(), "B100000");

    // Saved again, the deleted recipe's part stores the unit found by its name.
    again.setDescription(QStringLiteral("Sonntag"));
    ASSERT_EQ(again.Save(), id);
    EXPECT_EQ(count(QStringLiteral("SELECT Unit FROM T_SHOPPING_PART WHERE Num=2")),
        list.RecipeUnitType(2));

    // A part row without recipe is not read; an unknown id is no list.
    exec(QStringLiteral("INSERT INTO T_SHOPPING_PART (ID,Num,RezName,BaseRecipeID) VALUES "
                        "(%1,9,'leer',0)")
             .arg(id));
    ClShoppingList third;
    ASSERT_TRUE(third.LoadByID(id));
    EXPECT_EQ(third.RecipeCount(), 2);
    // A failed load leaves the object as it was: the id checked next is still that of the list
    // loaded before.
    EXPECT_FALSE(third.LoadByID(77));
    EXPECT_EQ(third.id(), id);

    fill::MemoryListSink box;
    third.FillList(box, id);
    ASSERT_EQ(box.items.size(), 2u);
    EXPECT_EQ(box.items[0].text, "Neue ungespeicherte Einkaufsliste");
    EXPECT_TRUE(box.items[1].text.startsWith("Sonntag ["));
    // The selection is a position in the box, not a list id. Entry 0 stands for a new, unsaved
    // list, so the only stored list is at position 1.
    EXPECT_EQ(box.selected, 1);

    EXPECT_TRUE(third.Delete());
    EXPECT_EQ(third.id(), ClShoppingList::kNeverStored);
    // The first Delete resets the id to kNeverStored, so a second call finds nothing to delete and
    // returns false.
    EXPECT_FALSE(third.Delete());
    for (const char *table : {"T_SHOPPING_KOPF", "T_SHOPPING_PART", "T_SHOPPING_DETAIL"})
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))), 0)
            << table;
}

TEST_F(ShoppingList, AFailedSaveKeepsTheStoredListAndNewIdsAreNeverReused)
{
    const qint32 cake = apfelkuchen();
    ClShoppingList list;
    list.RecipeAdd(cake, Currency(), QString(), false, QString());
    list.setDescription(QStringLiteral("Alt"));
    const qint32 id = list.Save();
    ASSERT_EQ(id, 1);

    // A line that the table refuses ends the save after the header and the parts were
    // written; nothing of it stays.
    rawSql("CREATE TRIGGER refuse BEFORE INSERT ON T_SHOPPING_DETAIL "
           "BEGIN SELECT RAISE(ABORT,'voll'); END");
    list.setDescription(QStringLiteral("Neu"));
    // The new yield is in memory only. The queries after the failed save must still find the yield
    // of 4 and the amounts 250, 1000 and -1, not the doubled ones.
    list.RescalePart(1, Currency(8));
    EXPECT_THROW(list.Save(), dao::Error);
    // The list stays marked as changed, so a later Save tries again instead of returning 0 as it
    // does for an unchanged list.
    EXPECT_TRUE(list.IsChanged());
    EXPECT_EQ(list.id(), id);
    EXPECT_EQ(column(QStringLiteral("SELECT Bezeichnung FROM T_SHOPPING_KOPF")), "Alt");
    EXPECT_EQ(count(QStringLiteral("SELECT UnitNum FROM T_SHOPPING_PART")), 4);
    EXPECT_EQ(
        column(QStringLiteral("SELECT ZutAnz FROM T_SHOPPING_DETAIL ORDER BY No")), "250,1000,-1");

    ClShoppingList fresh;
    fresh.setDescription(QStringLiteral("Zweite"));
    fresh.RecipeAdd(cake, Currency(), QString(), false, QString());
    EXPECT_THROW(fresh.Save(), dao::Error);
    // A list that was never stored must not keep the id it was given during the failed attempt, or
    // it would point to a header that does not exist.
    EXPECT_EQ(fresh.id(), ClShoppingList::kNeverStored);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_SHOPPING_KOPF")), 1);
    rawSql("DROP TRIGGER refuse");

    // The deleted list's id is not handed out again.
    ClShoppingList stored;
    ASSERT_TRUE(stored.LoadByID(id));
    ASSERT_TRUE(stored.Delete());
    // The header table is empty by now, so taking the highest stored id plus one would give 1
    // again. The result 2 shows that used numbers are remembered, and also that the failed save of
    // this list did not use one up.
    EXPECT_EQ(fresh.Save(), 2);
}

TEST_F(ShoppingList, LimitsAreReportedWithWhatWasLeftOut)
{
    const qint32 sauce = saveRecipe(QStringLiteral("Sauce"), 2, {{"Milch", 500, 1}});
    const qint32 cake = saveRecipe(QStringLiteral("Kuchen"), 4, {{"Mehl", 250, 1}});
    addSubRecipeLine(cake, sauce, QStringLiteral("Sauce"));
    ClShoppingList list;
    // Ids without a recipe still create parts but bring no lines, so this fills 63 of the 64
    // places without touching the limit on lines.
    for (int i = 0; i < 63; ++i)
        ASSERT_EQ(list.RecipeAdd(5000 + i, Currency(), QString(), true, QString()), i + 1);
    // The cake takes the last place and the call still succeeds. Only its sauce finds no room, and
    // LastShortfall names it. The next call finds the list full and returns 0.
    EXPECT_EQ(list.RecipeAdd(cake, Currency(), QString(), false, QString()), 64);
    EXPECT_EQ(list.LastShortfall().parts, QStringList {"Sauce"});
    EXPECT_EQ(list.RecipeAdd(sauce, Currency(), QString(), false, QString()), 0);
    EXPECT_EQ(list.RecipeCount(), 64);

    ClShoppingList full;
    ClIngredient line;
    line.setMenge(Currency(1));
    line.setIngredient(QStringLiteral("Ei"));
    for (int i = 0; i < ClShoppingList::kMaxLines; ++i)
        full.IngredAdd(line);
    EXPECT_EQ(full.IngredAdd(line), -1);
    // The line limit does not stop the parts from being added; the three lines that no longer fit
    // are counted instead.
    full.RecipeAdd(cake, Currency(), QString(), false, QString());
    EXPECT_EQ(full.LastShortfall().lines, 3); // Mehl, the sauce line and Milch
    EXPECT_EQ(full.IngredCount(), 256);
}

TEST_F(ShoppingList, EditedLinesGoBackToTheirPart)
{
    const qint32 cake = saveRecipe(QStringLiteral("Kuchen"), 4,
        {{"A", 1, 1}, {"B", 2, 1}, {"C", 3, 1}, {"D", 4, 1}, {"E", 5, 1}});
    const qint32 bread = saveRecipe(QStringLiteral("Brot"), 1, {{"Roggen", 500, 1}});
    ClShoppingList list;
    list.RecipeAdd(cake, Currency(), QString(), false, QString());
    list.RecipeAdd(bread, Currency(), QString(), false, QString());

    auto edit = list.TransferRecipe2Edit(1);
    ASSERT_EQ(edit->IngredCount(), 5);
    edit->IngredDel(2);
    // Positions close up after the first deletion: with B gone the lines are A, C, D, E, so
    // position 3 is now D.
    edit->IngredDel(3); // B and D go
    edit->Ingredient(1)->setIngredient(QStringLiteral("A2"));
    ASSERT_TRUE(list.TransferEdit2List(*edit));
    EXPECT_EQ(lines(list), (QStringList {"1 A2 [1]", "3 C [1]", "5 E [1]", "500 Roggen [2]"}));
    // Saved a second time from the same recipe window: the same result.
    ASSERT_TRUE(list.TransferEdit2List(*edit));
    EXPECT_EQ(lines(list), (QStringList {"1 A2 [1]", "3 C [1]", "5 E [1]", "500 Roggen [2]"}));

    edit = list.TransferRecipe2Edit(1);
    ClIngredient extra;
    extra.setMenge(Currency(7));
    extra.setIngredient(QStringLiteral("F"));
    edit->IngredAdd(extra, 0);
    extra.setIngredient(QStringLiteral("G"));
    edit->IngredAdd(extra, 0);
    ASSERT_TRUE(list.TransferEdit2List(*edit));
    // New lines go to the end of the whole list, behind the bread, and are tied to the cake by
    // part index and recipe id only. A part's lines therefore need not stand next to each other.
    EXPECT_EQ(lines(list),
        (QStringList {"1 A2 [1]", "3 C [1]", "5 E [1]", "500 Roggen [2]", "7 F [1]", "7 G [1]"}));
    EXPECT_EQ(list.Ingred(6)->RezID(), cake);

    // Lines typed for "Manuelle Erfassung" belong to no part.
    edit = list.TransferRecipe2Edit(0);
    EXPECT_EQ(edit->IngredCount(), 0);
    extra.setIngredient(QStringLiteral("Kaffee"));
    edit->IngredAdd(extra, 0);
    ASSERT_TRUE(list.TransferEdit2List(*edit));
    EXPECT_EQ(list.LinePart(7), 0);
    EXPECT_EQ(list.Ingred(7)->RezID(), 0);
}

TEST_F(ShoppingList, RescalingKeepsDecimalYieldsAndReturnsToTheSameAmounts)
{
    const qint32 cake = apfelkuchen();
    ClShoppingList list;
    list.RecipeAdd(cake, Currency(), QString(), false, QString());
    // Currency keeps four decimals, so raw 25000 is 2.5. From a yield of 4 the factor is 0.625,
    // which turns 250 into 156.25, 1000 into 625 and -1 into -0.625.
    list.RescalePart(1, Currency::fromRaw(25000));
    EXPECT_EQ(list.RecipeYield(1), Currency::fromRaw(25000));
    EXPECT_EQ(lines(list), (QStringList {"156.25 Mehl [1]", "625 Äpfel [1]", "-0.625 Wasser [1]"}));
    list.setDescription(QStringLiteral("Halb"));
    const qint32 id = list.Save();
    ClShoppingList again;
    ASSERT_TRUE(again.LoadByID(id));
    EXPECT_EQ(again.RecipeYield(1), Currency::fromRaw(25000));
    // Rescaling to the yield the part already has must not mark the list as changed.
    again.RescalePart(1, Currency::fromRaw(25000));
    EXPECT_FALSE(again.IsChanged());
    // Going back from 2.5 to 4 multiplies by 1.6: 156.25 becomes 250 again and -0.625 becomes -1,
    // with no rounding left over from the saved amounts.
    again.RescalePart(1, Currency(4));
    EXPECT_EQ(lines(again), (QStringList {"250 Mehl [1]", "1000 Äpfel [1]", "-1 Wasser [1]"}));

    // Setters mark only real changes; an unknown unit name is kept with id -1.
    ClShoppingList fresh;
    fresh.RecipeAdd(cake, Currency(), QString(), false, QString());
    fresh.setDescription(QStringLiteral("x"));
    fresh.Save();
    fresh.setRecipeYield(1, Currency(4));
    fresh.setDescription(QStringLiteral("x"));
    EXPECT_FALSE(fresh.IsChanged());
    fresh.SetRecipeUnitType(1, QStringLiteral("Backbleche zu 40 cm"));
    EXPECT_TRUE(fresh.IsChanged());
    EXPECT_EQ(fresh.RecipeUnitName(1), "Backbleche zu 40 cm");
    EXPECT_EQ(fresh.RecipeUnitType(1), -1);
}

TEST_F(ShoppingList, PartChooserListsManualEntryAndParts)
{
    const qint32 cake = apfelkuchen();
    ClShoppingList list;
    list.RecipeAdd(cake, Currency(), QString(), false, QString());
    fill::MemoryListSink box;
    // The second argument picks an entry by part index and the third by recipe id; -1 means that
    // the argument is not used. Here part 0 selects the manual entry.
    list.FillRecipes(box, 0, -1);
    ASSERT_EQ(box.items.size(), 2u);
    EXPECT_EQ(box.items[0].text, "Manuelle Erfassung");
    EXPECT_EQ(box.items[1].id, cake);
    EXPECT_EQ(box.selected, 0);
    list.FillRecipes(box, -1, cake);
    EXPECT_EQ(box.selected, 1);
    list.FillRecipes(box, -1, -1); // keeps the chosen part
    EXPECT_EQ(box.selected, 1);
}

namespace {

// The storage on a database file and on a PostgreSQL server (skipped, visibly, without one).
class ShoppingBackends : public ShoppingDb, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        ShoppingDb::SetUp();
        // The parameter is a plain char pointer; wrapping it in QByteArray compares the text and
        // not the address.
        if (QByteArray(GetParam()) == "Server") {
            if (!serverConfigured())
                GTEST_SKIP() << kNoServerMessage;
            scratch = std::make_unique<ServerScratch>(
                ServerScratch::Schema, QStringLiteral("shopping"));
            dao::ServerLogin login = dao::ServerLoginFromEnvironment();
            login.schema = scratch->name();
            server = dao::OpenServerDatabase(login);
            database::CopyTemplateTables(db(), *server);
            // The tests save recipes with units and look up food keys, so the rows of these lookup
            // tables are copied from the work file, field by field and matched by name.
            for (const char *table : {"T_UNIT", "T_REZ_KOPFEINHEIT", "T_BLS_KEY"}) {
                auto src = db().OpenRecordset(QString::fromLatin1(table), dao::dbOpenSnapshot);
                auto dst = server->OpenRecordset(
                    QString::fromLatin1(table), dao::dbOpenDynaset, dao::dbAppendOnly);
                for (; !src->EOF(); src->MoveNext()) {
                    dst->AddNew();
                    for (dao::Field &f : src->Fields())
                        dst->Fields(f.Name()).setValue(f.Value());
                    dst->Update();
                }
            }
        }
    }
    // Also runs when SetUp skipped the test, so server and scratch may both be null here. The
    // connection is closed and released before the scratch schema it works in.
    void TearDown() override
    {
        if (server)
            server->Close();
        server.reset();
        scratch.reset();
        ShoppingDb::TearDown();
    }
    dao::Database &target() { return server ? *server : db(); }
    // Saves a recipe with a yield of 2 and one line of 100, on whichever database is being tested.
    // Any yield given to a part therefore scales that line by yield / 2.
    qint32 recipeOn(const QString &title, const char *line)
    {
        ClRecipe r;
        r.SetDB(target());
        r.setTitle(title);
        r.setYield(2);
        r.setYieldUnitIndex(1);
        ClIngredient l;
        l.setEinheitID(1);
        l.setMenge(Currency(100));
        l.setIngredient(QString::fromUtf8(line));
        r.IngredAdd(l, 0);
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }
    std::unique_ptr<ServerScratch> scratch;
    std::unique_ptr<dao::Database> server;
};

} // namespace

TEST_P(ShoppingBackends, SavedListReloadsWithItsPartsAndLines)
{
    const qint32 sauce = recipeOn(QStringLiteral("Sauce"), "Milch");
    const qint32 cake = recipeOn(QStringLiteral("Kuchen"), "Mehl");
    ClShoppingList list;
    list.SetDB(target());
    list.RecipeAdd(cake, Currency(4), QString(), false, QString());
    list.RecipeAdd(sauce, Currency(), QStringLiteral("Kuchen"), false, QString());
    // Part 2 goes from a yield of 2 to 2.5, so its 100 Milch becomes the 125 expected after the
    // reload.
    list.RescalePart(2, Currency::fromRaw(25000));
    list.setDescription(QStringLiteral("Überall"));
    const qint32 id = list.Save();
    ASSERT_GT(id, 0);
    // The second save writes fewer parts and lines than the first, under the same id. The sauce
    // moves from part 2 to part 1, and its line has to follow, as LinePart shows at the end.
    list.RecipeDelete(1);
    EXPECT_EQ(list.Save(), id);

    ClShoppingList again;
    again.SetDB(target());
    ASSERT_TRUE(again.LoadByID(id));
    EXPECT_EQ(again.Description(), "Überall");
    ASSERT_EQ(again.RecipeCount(), 1);
    EXPECT_EQ(again.RecipeTitle(1), "Sauce (Kuchen)");
    EXPECT_EQ(again.RecipeYield(1), Currency::fromRaw(25000));
    ASSERT_EQ(again.IngredCount(), 1);
    EXPECT_EQ(again.Ingred(1)->Menge(), Currency(125));
    EXPECT_EQ(again.LinePart(1), 1);
    EXPECT_TRUE(again.Delete());
    ClShoppingList next;
    next.SetDB(target());
    next.setDescription(QStringLiteral("Neu"));
    // With the only list deleted, the next one still gets a new number, on either backend. It also
    // shows that a list with just a description and no parts can be saved.
    EXPECT_EQ(next.Save(), id + 1);
}

TEST_P(ShoppingBackends, ARecipeLineComesBackAsARecipeLine)
{
    const qint32 sauce = recipeOn(QStringLiteral("Sauce"), "Milch");
    const qint32 cake = recipeOn(QStringLiteral("Kuchen"), "Mehl");
    {
        ClRecipe r;
        r.SetDB(target());
        ASSERT_TRUE(r.LoadByID(cake));
        ClIngredient l;
        l.setMenge(Currency(1));
        l.setIngredient(QStringLiteral("Sauce"));
        l.setIsRecipeID(sauce);
        r.IngredAdd(l, 0);
        ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    }
    // A food whose key is the sauce's id: read as a food key, the line would show its group.
    if (target()
            .OpenRecordset(QStringLiteral("SELECT ID FROM T_BLS_KEY WHERE ID=%1").arg(sauce),
                dao::dbOpenSnapshot)
            ->EOF()) {
        auto rs = target().OpenRecordset(
            QStringLiteral("T_BLS_KEY"), dao::dbOpenDynaset, dao::dbAppendOnly);
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(sauce);
        rs->Fields(QStringLiteral("SBLS")).setValue(QStringLiteral("F110100"));
        rs->Fields(QStringLiteral("ST")).setValue(QStringLiteral("Falsch"));
        rs->Update();
    }
    ClShoppingList list;
    list.SetDB(target());
    list.RecipeAdd(cake, Currency(), QString(), false, QString());
    const qint32 id = list.Save();
    ASSERT_GT(id, 0);

    ClShoppingList again;
    again.SetDB(target());
    ASSERT_TRUE(again.LoadByID(id));
    ASSERT_EQ(again.IngredCount(), list.IngredCount());
    qint32 recipeLines = 0;
    for (qint32 k = 1; k <= again.IngredCount(); ++k) {
        ClIngredient *before = list.Ingred(k);
        ClIngredient *after = again.Ingred(k);
        EXPECT_EQ(after->Ingredient(), before->Ingredient());
        EXPECT_EQ(after->IsRecipe(), before->IsRecipe()) << k;
        EXPECT_EQ(after->IsRecipeID(), before->IsRecipeID()) << k;
        EXPECT_EQ(after->BLSCode(), before->BLSCode()) << k;
        if (after->IsRecipe()) {
            ++recipeLines;
            EXPECT_EQ(after->IsRecipeID(), sauce);
            EXPECT_EQ(after->BLSCode(), QString());
        }
    }
    // Without this count the loop would also pass if neither list had any recipe line at all.
    EXPECT_EQ(recipeLines, 1);
}

// The strings serve both as the switch read in SetUp and, through the lambda, as the readable
// ending of the test names.
INSTANTIATE_TEST_SUITE_P(Backends, ShoppingBackends, ::testing::Values("File", "Server"),
    [](const ::testing::TestParamInfo<const char *> &param) { return std::string(param.param); });
