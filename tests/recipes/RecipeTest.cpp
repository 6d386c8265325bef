/*
 * Checks how ClRecipe stores, loads, copies and deletes recipes, against a database opened afresh
 * by the fixture. The tests write through one ClRecipe and then read back through a second object
 * or by plain SQL, so a value that merely stayed in memory is not mistaken for a stored one.
 * Releasing a changed recipe saves it, which is why many objects sit in inner blocks: the closing
 * brace is a step of the test. Tests that expect a message box queue the user's answer in a
 * ScriptedAnswerer before the call that asks.
 */
#include "RecipeDbFixture.h"

#include "common/AppContext.h"
#include "database/clBlob.h"
#include "dbopen/TestDatabases.h"
#include "recipes/ClRecipe.h"

#include <QSet>
#include <functional>

using namespace testing_support;
using testing_support::addRow;

namespace {

// Adds the rows that the recipes below link to. Tests that need further recipes, categories or
// links insert them themselves, with ids chosen to stay clear of these.
class Recipe : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run before openWork(), and the inserts below need the work
        // database that openWork() opens.
        RecipeDbFixture::SetUp();
        openWork(work);
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test goes on
        // without a database.
        ASSERT_NE(database::WorkDatabase(), nullptr);
        // One arg() call replaces both %1, so id 9001 gets the name 'Gerät 9001'. The utensil
        // tests rely on this pairing of id and name.
        for (int id : {9001, 9002, 9003})
            exec(QStringLiteral(
                "INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) VALUES (%1,2,'Gerät %1',1)")
                     .arg(id));
        exec(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (1,'Sonntagsküche')"));
        exec(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (2,'Backen')"));
        // The source with id 3 is the one fillFull() selects through SourcebookSetID(3).
        exec(QStringLiteral(
            "INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,Rating) "
            "VALUES (3,'Kochschule',1999,0,0,0)"));
    }

    // A line of each kind; unit by ID.
    static std::unique_ptr<ClIngredient> line(const QString &name, Currency amount, qint32 unitId)
    {
        auto l = std::make_unique<ClIngredient>();
        l->setEinheitID(unitId);
        l->setMenge(amount);
        l->setIngredient(name);
        return l;
    }

    // Fills r with every header field and all lists.
    void fillFull(ClRecipe &r, const QString &preparation)
    {
        // Quotes, percent, brackets and asterisk all have a meaning in SQL literals or search
        // patterns; the title has to come back with each of them unchanged.
        r.setTitle(QStringLiteral("Großer \"Test\" 100% [fein] *"));
        r.setTitleMenuCard(QStringLiteral("Menükarte"));
        r.setYield(4);
        r.setYieldUnitIndex(1);
        r.setLanguageID(2);
        r.setSourceText(QStringLiteral("Omas Heft"));
        // A failing ASSERT leaves this helper but not the test that called it. The test would go
        // on with a partly filled recipe, so the first reported failure is the one to look at.
        ASSERT_TRUE(r.SourcebookSetID(3));
        r.setSourcePage(42);
        ASSERT_TRUE(r.SetOriginID(5));
        r.setNotizen(QStringLiteral("{\\rtf1 Notiz}"));
        r.setZubereitung(preparation);
        r.setWineDegustation(QStringLiteral("Riesling"));
        // 1899-12-30 is day zero of the OLE date format, so the value stands for a bare time of
        // day. The tests compare the time part and ignore the date.
        r.setPreparationTime(QDateTime(QDate(1899, 12, 30), QTime(0, 20)));
        r.setCookingTime(QDateTime(QDate(1899, 12, 30), QTime(1, 5)));
        // Storage slots count from 1 and receive 7, 14 and 21. Different values make a mix-up of
        // the three columns visible.
        for (int i = 1; i <= 3; ++i)
            r.setStorageTime(i, i * 7);
        r.setImportdate(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
        r.setImportSource(3);
        r.setWPExclude(45000);
        // The ids are deliberately out of numeric order: a reload that sorted by id would give 2,
        // 3, 4 instead of 3, 4, 2.
        for (int cat : {3, 4, 2})
            ASSERT_TRUE(r.CatAddID(cat));
        ASSERT_TRUE(r.BookAdd(1));
        ASSERT_TRUE(r.BookAdd(2));
        ASSERT_TRUE(r.ToolAdd(9001));
        ASSERT_TRUE(r.ToolAdd(9002));
        // Slot 0 means "append": the three calls fill slots 1 to 3, so slot 3 ends up with
        // PNGDATA2.
        for (int i = 0; i < 3; ++i)
            r.setPicture(0, QByteArray("PNGDATA") + QByteArray::number(i));
        const qint32 units[] = {1, 4, 8, 35, 37, 38, 40, 0};
        // Forty lines in a fixed mix: 1, 11, 21 and 31 are separators "Teil 1" to "Teil 4"; 5, 15,
        // 25 and 35 refer to recipes 505, 515, 525 and 535; the other 32 are ordinary ingredients.
        // The result is the same on each call, so a second recipe filled here can serve as the
        // reference for a loaded one.
        for (int i = 1; i <= 40; ++i) {
            std::unique_ptr<ClIngredient> l;
            if (i % 10 == 1) {
                l = std::make_unique<ClIngredient>();
                l->setTrennzeile(QStringLiteral("Teil %1").arg(i / 10 + 1));
            } else if (i % 10 == 5) {
                l = line(QStringLiteral("Grundteig"), Currency(1), 0);
                l->setIsRecipeID(500 + i);
            } else {
                l = line(QStringLiteral("Zutat %1; fein gehackt").arg(i),
                    Currency::fromRaw(12345 * i), units[i % 8]);
                // Applies to ten of the ordinary lines (4, 8, 12 up to 40), so lines with and
                // without a preparation text are both covered.
                if (i % 4 == 0)
                    l->setZubereitung(QStringLiteral("vorher einweichen"));
            }
            ASSERT_TRUE(r.IngredAdd(*l, 0));
        }
    }

    // A recipe with only a title, saved; its id.
    static qint32 savedRecipe(const QString &title)
    {
        ClRecipe r;
        r.setTitle(title);
        // A failed save gives 0, so callers have to check the result before using it as an id.
        return r.Save() ? r.id() : 0;
    }

    int rows(const QString &table, const QString &where)
    {
        // The two-argument arg() replaces both places in one pass, so a percent sign inside the
        // condition is not taken for a placeholder. Both strings go into the statement as they
        // are, so text values in the condition need their own quotes.
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
};

// Builds a text of exactly size characters: the filler overshoots, is cut to size - 1, and the
// closing brace takes the last place. For 20000 that is 19999 characters plus the brace. The cut
// may fall inside a word, which does no harm to a comparison.
QString richText(int size)
{
    QString text = QStringLiteral("{\\rtf1\\ansi ");
    while (text.size() < size - 1)
        text += QStringLiteral("Zwiebeln würfeln, Äpfel schälen. ");
    text.truncate(size - 1);
    return text + u'}';
}

} // namespace

// Saves a recipe with all fields and lists filled, loads it into a new object and compares field
// by field. The lines are compared with a second recipe filled by the same helper, and the amounts
// by their sum in the table.
TEST_F(Recipe, FullRecipeSavesAndLoadsBackEqual)
{
    const QString preparation = richText(20000);
    qint32 id = 0;
    QString fingerprint;
    {
        ClRecipe r;
        fillFull(r, preparation);
        // Read before the first save, so that the comparison after it shows the save did not make
        // a new one.
        fingerprint = r.Fingerprint().GetRID();
        ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        id = r.id();
        EXPECT_EQ(r.Fingerprint().GetRID(), fingerprint); // made once, kept by the save
        r.setRezparent(77); // a parent needs a saved recipe
        ASSERT_TRUE(r.Save(true));
        EXPECT_FALSE(r.IsChanged());
    }
    // 20000 characters do not fit in one row, so the text is stored in two pieces. The comparison
    // of Zubereitung() below therefore also covers the seam where they are joined.
    EXPECT_EQ(rows(QStringLiteral("T_REZ_ANWEIS"), QStringLiteral("ID=%1").arg(id)), 2);

    ClRecipe r;
    ASSERT_TRUE(r.LoadByID(id));
    EXPECT_EQ(r.Title(), "Großer \"Test\" 100% [fein] *");
    EXPECT_EQ(r.TitleMenuCard(), "Menükarte");
    EXPECT_EQ(r.Yield(), 4);
    EXPECT_EQ(r.YieldUnitIndex(), 1);
    EXPECT_EQ(r.YieldUnitText(), "Portionen");
    EXPECT_EQ(r.LanguageID(), 2);
    EXPECT_EQ(r.SourceText(), "Omas Heft");
    EXPECT_EQ(r.SourcebookID(), 3);
    EXPECT_EQ(r.SourcePage(), 42);
    EXPECT_EQ(r.OriginID(), 5);
    EXPECT_EQ(r.Notizen(), "{\\rtf1 Notiz}");
    EXPECT_EQ(r.Zubereitung(), preparation);
    EXPECT_EQ(r.WineDegustation(), "Riesling");
    EXPECT_EQ(r.PreparationTime().time(), QTime(0, 20));
    EXPECT_EQ(r.CookingTime().time(), QTime(1, 5));
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(r.StorageTime(i), i * 7);
    EXPECT_EQ(r.Importdate(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(r.ImportSource(), 3);
    EXPECT_EQ(r.rezparent(), 77);
    EXPECT_EQ(r.WPExclude(), 45000);
    EXPECT_EQ(r.Fingerprint().GetRID(), fingerprint);
    EXPECT_FALSE(r.IsGeneric());

    ASSERT_EQ(r.CatCount(), 3);
    // The order counts as well as the content: categories come back as they were added.
    EXPECT_EQ((QList<qint32> {r.CatID(1), r.CatID(2), r.CatID(3)}), (QList<qint32> {3, 4, 2}));
    EXPECT_EQ(r.CatName(1), "Suppe");
    ASSERT_EQ(r.BookCount(), 2);
    EXPECT_EQ(r.BookName(1), "Sonntagsküche");
    ASSERT_EQ(r.ToolCount(), 2);
    EXPECT_EQ(r.ToolName(2), "Gerät 9002");
    ASSERT_EQ(r.PictureCount(), 3);
    EXPECT_EQ(r.Picture(3), "PNGDATA2");

    // The reference for the lines. The first object is already gone, and comparing r with itself
    // would prove nothing.
    ClRecipe original;
    fillFull(original, preparation);
    ASSERT_EQ(r.IngredCount(), 40);
    for (int i = 1; i <= 40; ++i) {
        const ClIngredient &a = *r.Ingredient(i);
        const ClIngredient &b = *original.Ingredient(i);
        // Adds the line number to the output of any failure in this round; without it, forty
        // rounds of the same comparisons could not be told apart.
        SCOPED_TRACE(i);
        EXPECT_EQ(a.IngredNo(), i);
        EXPECT_EQ(a.IsTrenner(), b.IsTrenner());
        EXPECT_EQ(a.Trennzeile(), b.Trennzeile());
        EXPECT_EQ(a.IsRecipeID(), b.IsRecipeID());
        EXPECT_EQ(a.Ingredient(), b.Ingredient());
        EXPECT_EQ(a.Verarbeitung(), b.Verarbeitung());
        EXPECT_EQ(a.Zubereitung(), b.Zubereitung());
        EXPECT_EQ(a.EinheitID(), b.EinheitID());
        EXPECT_EQ(a.OrgMeasurement(), b.OrgMeasurement());
    }
    EXPECT_FALSE(r.IsChanged());

    // Saved again unchanged, every amount stays exactly as stored.
    const QVariant before
        = value(QStringLiteral("SELECT SUM(ZutAnz) FROM T_REZ_ZUTAT WHERE ID=%1").arg(id));
    // Sets the text this line already has, so the amounts written next are purely those that were
    // read from the database.
    r.Ingredient(2)->setIngredient(QStringLiteral("Zutat 2; fein gehackt"));
    // After Clone() the save creates a new record, so the sums compared belong to two sets of
    // rows, the old id's and the new id's. An amount rounded on its way through the object would
    // make them differ.
    r.Clone();
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(value(QStringLiteral("SELECT SUM(ZutAnz) FROM T_REZ_ZUTAT WHERE ID=%1").arg(r.id())),
        before);
}

// Loads the same stored recipe once per case, makes one change and expects IsChanged() to notice
// it. The second half covers the reverse, values set to what they were, and the comparison state
// after a save.
TEST_F(Recipe, ChangeDetection)
{
    qint32 id = 0;
    {
        ClRecipe r;
        r.setTitle(QStringLiteral("Suppe"));
        r.setZubereitung(QStringLiteral("kochen"));
        r.setYield(2);
        ASSERT_TRUE(r.CatAddID(3));
        ASSERT_TRUE(r.BookAdd(1));
        ASSERT_TRUE(r.ToolAdd(9001));
        // The temporary pointer returned by line() lives until the end of the whole statement, so
        // the ingredient is still valid while IngredAdd() reads it.
        ASSERT_TRUE(r.IngredAdd(*line(QStringLiteral("Wasser"), Currency(1), 7), 0));
        ASSERT_TRUE(r.Save());
        id = r.id();
    }
    // One change per entry. The title case changes "Suppe" to "SUPPE", so a comparison that
    // ignores case would miss it.
    const struct {
        const char *name;
        std::function<void(ClRecipe &)> change;
    } cases[] = {
        {"title", [](ClRecipe &r) { r.setTitle(QStringLiteral("SUPPE")); }},
        {"yield", [](ClRecipe &r) { r.setYield(3); }},
        {"preparation", [](ClRecipe &r) { r.setZubereitung(QStringLiteral("köcheln")); }},
        {"wine", [](ClRecipe &r) { r.setWineDegustation(QStringLiteral("Wasser")); }},
        {"storage", [](ClRecipe &r) { r.setStorageTime(2, 5); }},
        {"template", [](ClRecipe &r) { r.setIsTemplate(true); }},
        {"category added by name",
            [](ClRecipe &r) { ASSERT_TRUE(r.CatAddName(QStringLiteral("salat"))); }},
        {"primary category",
            [](ClRecipe &r) {
                // Changing the primary category takes two categories, and the saved recipe has
                // one. The second is added first, and IgnoreChange() then clears the mark it left,
                // so that CatSetPrimary() alone has to set it again.
                ASSERT_TRUE(r.CatAddID(4));
                r.IgnoreChange();
                ASSERT_TRUE(r.CatSetPrimary(2));
            }},
        {"cookbook", [](ClRecipe &r) { ASSERT_TRUE(r.BookDel(1)); }},
        {"utensil", [](ClRecipe &r) { ASSERT_TRUE(r.ToolAdd(9002)); }},
        {"ingredient amount", [](ClRecipe &r) { r.Ingredient(1)->setMenge(Currency(2)); }},
        {"ingredient unit", [](ClRecipe &r) { r.Ingredient(1)->setEinheitID(6); }},
        {"ingredient preparation",
            [](ClRecipe &r) { r.Ingredient(1)->setZubereitung(QStringLiteral("kalt")); }},
        {"ingredient food", [](ClRecipe &r) { r.Ingredient(1)->setBLSid(QStringLiteral("12")); }},
        {"picture", [](ClRecipe &r) { r.setPicture(0, "GIF"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(id));
        // Touches the ingredient list before the first check, since reading a list must not count
        // as a change.
        r.IngredCount();
        EXPECT_FALSE(r.IsChanged());
        c.change(r);
        EXPECT_TRUE(r.IsChanged());
        // Without this the release at the end of the round would save the change, and the next
        // case would start from a different recipe.
        r.CancelChange();
    }

    // Unchanged values leave the recipe unchanged.
    ClRecipe r;
    ASSERT_TRUE(r.LoadByID(id));
    r.setTitle(r.Title());
    r.setYield(r.Yield());
    // Slot 4 lies past the three storage times in use. The call must be ignored and leave no
    // change mark.
    r.setStorageTime(4, 9);
    EXPECT_FALSE(r.IsChanged());
    // Looks at a list between two checks: the first check runs before the categories are asked
    // for, the second after.
    EXPECT_EQ(r.CatCount(), 1);
    EXPECT_FALSE(r.IsChanged());

    // Edit, save, edit back, save: the reverted value is stored.
    r.setYield(7);
    // The stored yield goes from 2 to 7 and back to 2. If the object still compared with the
    // values from loading, the second 2 would look unchanged and 7 would stay in the table; a save
    // has to renew the values it compares with.
    r.Ingredient(1)->setMenge(Currency(5));
    ASSERT_TRUE(r.Save());
    r.setYield(2);
    r.Ingredient(1)->setMenge(Currency(1));
    EXPECT_TRUE(r.IsChanged());
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt(), 2);
    EXPECT_EQ(
        value(QStringLiteral("SELECT ZutAnz FROM T_REZ_ZUTAT WHERE ID=%1").arg(id)).toDouble(),
        1.0);
}

// Loads a sparse record with an empty parent, a gap before its picture and a stale Generic flag,
// then releases it and checks by SQL that nothing was written.
TEST_F(Recipe, LoadingNeverWritesAndKeepsReadableColumns)
{
    exec(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield,Generic,RezZeitVorher,RezZeitKochen,"
        "RezParent) VALUES (5,'Alt',3,0,'1899-12-30 00:15:00','1899-12-30 00:45:00',NULL)"));
    // The picture has number 2 and there is no number 1, so the load has to keep the gap instead
    // of moving the picture up.
    addRow(db(), QStringLiteral("T_BLOB"),
        {{"ID", 1}, {"IDReference", 5}, {"IDType", 5}, {"IDNum", 2}, {"Property", 0},
            {"Blob", QByteArray("\x89PNG")}});
    // The second piece is inserted before the first, so "ab" comes out only if the pieces are
    // ordered by No and not by insertion.
    exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (5,1,'b')"));
    exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (5,0,'a')"));
    const QVariant blobsBefore = value(QStringLiteral("SELECT COUNT(*) FROM T_BLOB"));
    {
        // The block matters: the SQL checks below run after the release, the moment at which a
        // wrongly marked recipe would be saved.
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(5));
        EXPECT_EQ(r.rezparent(), 0);
        EXPECT_NE(r.LastError(), 0); // the empty parent column is reported
        EXPECT_EQ(r.PreparationTime().time(), QTime(0, 15));
        EXPECT_EQ(r.CookingTime().time(), QTime(0, 45));
        EXPECT_EQ(r.Yield(), 3);
        EXPECT_EQ(r.Zubereitung(), "ab");
        EXPECT_EQ(r.PictureCount(), 2); // slot 1 is empty, slot 2 holds the picture
        EXPECT_EQ(r.Picture(2), QByteArray("\x89PNG"));
        EXPECT_TRUE(r.IsGeneric()); // no category
        EXPECT_FALSE(r.IsChanged());
    }
    // The object reported itself as generic while the column holds 0. The computed value must not
    // find its way into the table by loading alone.
    EXPECT_EQ(value(QStringLiteral("SELECT Generic FROM T_REZ_KOPF WHERE ID=5")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_BLOB")), blobsBefore);
    // The insert left this column empty, and an empty value converts to 0. A fingerprint made up
    // while loading and then stored would show here.
    EXPECT_TRUE(
        value(QStringLiteral("SELECT Fingerprint1 FROM T_REZ_KOPF WHERE ID=5")).toInt() == 0);
}

// Covers names with special characters, in storage and in lookup, and the cutting of over-long
// titles to the column's 128 characters.
TEST_F(Recipe, TitlesAreKeptAsTypedAndFoundByName)
{
    ClRecipe r;
    // The title holds the usual wildcard characters as well as quotes; the lookup by name has to
    // take them literally.
    const QString title = QStringLiteral("Omas \"beste\" 100% [Apfel]*torte?");
    r.setTitle(title);
    r.setTitleMenuCard(QString(200, u'm'));
    r.setZubereitung(QStringLiteral("backen"));
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT RezMenuCard FROM T_REZ_KOPF WHERE ID=%1").arg(r.id()))
                  .toString()
                  .size(),
        128);

    ClRecipe found;
    ASSERT_TRUE(found.LoadbyName(title));
    EXPECT_EQ(found.id(), r.id());
    EXPECT_EQ(found.Title(), title);
    // Loads a real recipe again, so that the failed lookup that follows has something to let go
    // of.
    ASSERT_TRUE(found.LoadByID(r.id()));
    // Pasted into a statement as it is, this text would end the literal and turn the condition
    // into one that is true for all rows. As a plain value it matches no title.
    EXPECT_FALSE(found.LoadbyName(QStringLiteral("x' OR ''='")));
    EXPECT_EQ(found.id(), 0); // an empty new recipe, not the one held before
    EXPECT_FALSE(found.CatAddName(QStringLiteral("x' OR ''='"))); // no such category, no SQL error
    EXPECT_EQ(found.CatCount(), 0);

    found.setTitle(QString(300, u't'));
    EXPECT_EQ(found.Title().size(), 128); // the column's size is known from the row read
    ClRecipe fresh;
    fresh.setTitle(QString(300, u't'));
    EXPECT_EQ(fresh.Title().size(), 300); // never read a row: cut when saved
    ASSERT_TRUE(fresh.Save());
    EXPECT_EQ(value(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(fresh.id()))
                  .toString()
                  .size(),
        128);
}

// The recipe has 40 cookbook links, more than the 32 an object holds, besides a category and an
// ingredient line. Saving must not replace rows that the object has not read, or has read only in
// part.
TEST_F(Recipe, ListsNotReadOrReadInPartAreNeverRewritten)
{
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield) VALUES (9,'Viele',1)"));
    for (int i = 0; i < 40; ++i)
        exec(
            QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (9,%1)").arg(100 + i));
    exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (9,3,-1,1)"));
    exec(QStringLiteral(
        "INSERT INTO T_REZ_ZUTAT (ID,No,ZutAnz,ZutEinh,ZutText) VALUES (9,1,2,1,'Mehl')"));

    ClRecipe r;
    ASSERT_TRUE(r.LoadByID(9));
    // The answer has to be queued before BookCount(), because reading the links is what brings up
    // the message about the 40 entries.
    ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    EXPECT_EQ(r.BookCount(), 32);
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("40")));
    EXPECT_FALSE(r.BookAdd(100)); // no second link to the same cookbook
    ASSERT_TRUE(r.BookDel(1));
    // Loading again discards the removal just made, so the next save carries only the new yield
    // and none of the lists has been read for it.
    ASSERT_TRUE(r.LoadByID(9));
    r.setYield(2);
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(rows(QStringLiteral("T_REZ_ZUTAT"), QStringLiteral("ID=9")), 1);
    EXPECT_EQ(rows(QStringLiteral("T_REZ_CAT_NDX"), QStringLiteral("ID=9")), 1);
    EXPECT_EQ(rows(QStringLiteral("T_REZ_KOCHBUCH"), QStringLiteral("RezID=9")), 40);

    user.answer(interaction::vbOK);
    EXPECT_EQ(r.BookCount(), 32);
    // The object knows 32 of 40 links. Writing its list back after the removal would leave 31 rows
    // and lose the eight that were not read, so the table is expected to keep all 40.
    ASSERT_TRUE(r.BookDel(1));
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(rows(QStringLiteral("T_REZ_KOCHBUCH"), QStringLiteral("RezID=9")), 40);
}

// A save that fails at the ingredient lines must leave header and text as they were, give an error
// text and keep the edits in the object. Refused saves without a database error follow at the end.
TEST_F(Recipe, FailedSaveRollsBackEverythingAndSaysWhy)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Kuchen"));
    r.setZubereitung(QStringLiteral("backen"));
    ASSERT_TRUE(r.Save());
    const qint32 id = r.id();
    r.setYield(12);
    r.setZubereitung(QStringLiteral("neu"));
    // A line whose recipe number cannot be stored makes the line step fail.
    auto bad = line(QStringLiteral("Teig"), Currency(1), 1);
    ASSERT_TRUE(r.IngredAdd(*bad, 0));
    // 99999999999 is above 2147483647, the largest 32-bit number.
    r.Ingredient(1)->setBLSid(QStringLiteral("99999999999"));
    EXPECT_FALSE(r.Save());
    EXPECT_NE(r.LastError(), 0);
    EXPECT_FALSE(r.LastErrorText().isEmpty());
    // The first save left the yield at 0. Reading 12 here would mean the header was written and
    // survived the failure of the later step.
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt(), 0);
    EXPECT_EQ(
        value(QStringLiteral("SELECT AnwText FROM T_REZ_ANWEIS WHERE ID=%1").arg(id)), "backen");
    // The edits are still unsaved, so the change mark has to stay; cleared, it would let a later
    // save pass them by.
    EXPECT_TRUE(r.IsChanged());

    // A new recipe with a picture whose save fails: the repeated save takes the same id and
    // must still write the picture, which the failed save's rollback took away.
    ClRecipe fresh;
    fresh.setTitle(QStringLiteral("Torte"));
    fresh.setPicture(0, QByteArray("PNGTORTE"));
    ASSERT_TRUE(fresh.IngredAdd(*line(QStringLiteral("Mehl"), Currency(1), 1), 0));
    fresh.Ingredient(1)->setBLSid(QStringLiteral("99999999999"));
    EXPECT_FALSE(fresh.Save());
    // Removes the one value that made the save fail. The picture is left untouched, so the save
    // has to know by itself that it still needs writing.
    fresh.Ingredient(1)->setBLSid(QString());
    ASSERT_TRUE(fresh.Save());
    ClRecipe freshLoaded;
    ASSERT_TRUE(freshLoaded.LoadByID(fresh.id()));
    ASSERT_EQ(freshLoaded.PictureCount(), 1);
    EXPECT_EQ(freshLoaded.Picture(1), "PNGTORTE");

    ClRecipe empty;
    EXPECT_FALSE(empty.Save());
    // A recipe without a title is refused, and the error text is simply the name of the missing
    // field.
    EXPECT_EQ(empty.LastErrorText(), "Titel");
    ClRecipe readOnly;
    // The third argument loads the recipe read-only. Its save returns false with error number 0,
    // so callers cannot take a false result alone as a database error.
    ASSERT_TRUE(readOnly.LoadByID(id, 1, true));
    readOnly.setYield(3);
    EXPECT_FALSE(readOnly.Save());
    EXPECT_EQ(readOnly.LastError(), 0);
}

TEST_F(Recipe, ReleasingAChangedRecipeSavesItButNotACopy)
{
    qint32 id = 0;
    {
        ClRecipe r;
        r.setTitle(QStringLiteral("Brot"));
        ASSERT_TRUE(r.Save());
        id = r.id();
        // No Save() follows: the closing brace releases the recipe, and that release has to store
        // the 5.
        r.setYield(5);
    }
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt(), 5);
    {
        ClRecipe copy;
        // Loaded read-only, so the release must drop the 9 and leave the 5 in the table.
        ASSERT_TRUE(copy.LoadByID(id, 1, true));
        copy.setYield(9);
    }
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt(), 5);
}

TEST_F(Recipe, LoadingEdgeCases)
{
    // Unusual values in one row: an unknown yield unit, the recipe as its own parent, and the
    // deleted flag set. The checks on e below go through them one by one.
    exec(QStringLiteral(
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYieldEinh,RezParent,RezHaltbarKuehl,"
        "FlagDeleted,Fingerprint1,Fingerprint2) VALUES (8,'Eigen',999,8,14,-1,11,22)"));
    ClRecipe r;
    // Id 0 stands for a new recipe: the load succeeds and the read-only request is dropped. An
    // unknown id fails but keeps the request.
    EXPECT_TRUE(r.LoadByID(0, 1, true));
    EXPECT_FALSE(r.ReadOnly());
    EXPECT_FALSE(r.LoadByID(4711, 1, true));
    EXPECT_TRUE(r.ReadOnly());

    ClRecipe e;
    EXPECT_FALSE(e.LoadByFingerprint(QString()));
    // A fingerprint has two numbers, and a zero in the first makes it unusable, although the
    // second matches the row.
    EXPECT_FALSE(e.LoadByFingerprint(QStringLiteral("0,22")));
    ASSERT_TRUE(e.LoadByFingerprint(QStringLiteral("11,22")));
    EXPECT_EQ(e.id(), 8);
    // A recipe that names itself as parent is read as having none.
    EXPECT_EQ(e.rezparent(), 0);
    // Unit 999 is not known, and -99 is the index that says so.
    EXPECT_EQ(e.YieldUnitIndex(), -99);
    EXPECT_EQ(e.StorageTime(2), 14);
    // There is no cookbook link for this recipe; the one entry comes from the deleted flag and
    // shows the recycle bin as if it were a cookbook.
    ASSERT_EQ(e.BookCount(), 1);
    EXPECT_EQ(e.BookName(1), "[Rezept-Papierkorb]");
    EXPECT_FALSE(e.IsChanged());

    ClRecipe fresh;
    EXPECT_EQ(fresh.IngredCount(), 0);
    EXPECT_EQ(fresh.CatCount(), 0);
    // A new recipe counts as changed from the start, even before a field is set.
    EXPECT_TRUE(fresh.IsChanged());
    fresh.setZubereitung(QString());
    EXPECT_EQ(fresh.WhyGeneric(), "Zubereitung, Menge, Kategorie, Zutaten");
}

// A full load reads the text and the categories together with the header; a detail load and
// CatCount read them on their own. Both must give the same text and categories.
TEST_F(Recipe, TextAndCategoriesReadWithTheHeaderMatchTheirOwnReading)
{
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD) VALUES (701,'Vorspeise')"));
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD) VALUES (702,'Hauptgang')"));
    // The name is a single blank, which has to be treated like no name.
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD) VALUES (703,' ')"));
    exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD) VALUES (704,'Dessert')"));
    struct Case {
        qint32 id;
        QStringList pieces;
        QList<qint32> links; // CatID in stored order; the first is the primary one
        QList<qint32> expected;
    };
    // Ends in a blank on purpose: joined pieces match only if trailing blanks survive storing and
    // reading.
    const QString a = QStringLiteral("erster Teil; ");
    const Case cases[] = {
        {21, {}, {}, {}},
        {22, {a}, {}, {}},
        {23, {}, {702, 701}, {702, 701}},
        // equal pieces stay two pieces; a missing or nameless category is passed over; the
        // primary one comes first, the others by their stored number, not by id
        {24, {a, a, QStringLiteral("Ende")}, {701, 702, 999, 703, 704}, {701, 704, 702}},
    };
    for (const Case &c : cases) {
        exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,RezYield) VALUES (%1,'R%1',1)")
                 .arg(c.id));
        for (qsizetype i = 0; i < c.pieces.size(); ++i)
            exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,No,AnwText) VALUES (%1,%2,'%3')")
                     .arg(c.id)
                     .arg(i)
                     .arg(c.pieces[i]));
        // No counts down while the links go in, so stored order and No disagree. Case 24 gives
        // 701, 702, 999, 703, 704 the numbers 5 to 1. The primary 701 comes first, then by number
        // 704 (1) and 702 (4), with 703 and 999 passed over: 701, 704, 702.
        for (qsizetype i = 0; i < c.links.size(); ++i)
            exec(QStringLiteral(
                "INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,No) VALUES (%1,%2,%3,%4)")
                     .arg(c.id)
                     .arg(c.links[i])
                     .arg(i == 0 ? -1 : 0)
                     .arg(c.links.size() - i));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        ClRecipe full;
        ASSERT_TRUE(full.LoadByID(c.id, 1, false));
        ClRecipe detail;
        // Mode 0 and then mode 2 on the same object have to end in the same state as the single
        // mode 1 load above.
        ASSERT_TRUE(detail.LoadByID(c.id, 0, false));
        ASSERT_TRUE(detail.LoadByID(c.id, 2, false));
        EXPECT_EQ(full.Zubereitung(), c.pieces.join(QString()));
        EXPECT_EQ(detail.Zubereitung(), full.Zubereitung());
        for (ClRecipe *r : {&full, &detail}) {
            QList<qint32> ids;
            for (qint32 i = 1; i <= r->CatCount(); ++i)
                ids << r->CatID(i);
            EXPECT_EQ(ids, c.expected);
            EXPECT_FALSE(r->IsChanged());
        }
        // Cases 21 and 22 have no category, so there is no first name to compare.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(full.CatName(1), detail.CatName(1));
        }
    }
}

// After SaveAsChild() and SaveAs() the object stands for the new record. The test follows the ids
// and checks that the picture is duplicated and not moved.
TEST_F(Recipe, CopiesAndChildrenGetNewIds)
{
    ClRecipe r;
    EXPECT_FALSE(r.SaveAsChild()); // nothing saved yet
    r.setTitle(QStringLiteral("Grundrezept"));
    r.setPicture(0, "PNGDATA");
    ASSERT_TRUE(r.Save());
    const qint32 parent = r.id();
    ASSERT_TRUE(r.SaveAsChild());
    // Ids are handed out one after the other, so the exact numbers hold only while nothing else is
    // saved in between. A new save added to this test would shift them.
    EXPECT_EQ(r.id(), parent + 1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(r.id())).toInt(),
        parent);

    ClRecipe loaded;
    ASSERT_TRUE(loaded.LoadByID(parent));
    ASSERT_TRUE(loaded.SaveAs());
    EXPECT_EQ(loaded.id(), parent + 2);
    // The copy needs a picture row of its own; the next check makes sure the parent still has its
    // row too.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5 AND IDReference=%1")
                        .arg(loaded.id()))
                  .toInt(),
        1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5 AND IDReference=%1")
                        .arg(parent))
                  .toInt(),
        1);
}

TEST_F(Recipe, RemovingAPictureNeverHidesAnother)
{
    // Which slot is emptied, and which pictures are read back after save and reload.
    struct Case {
        qint32 removed;
        QList<QByteArray> expected;
    };
    // An emptied slot in front of other pictures stays as an empty slot, so the pictures behind it
    // keep their numbers. An emptied last slot is gone after reloading, which is why the third
    // case expects two entries.
    const Case cases[] = {
        {2, {"PNGDATA0", "", "PNGDATA2"}},
        {1, {"", "PNGDATA1", "PNGDATA2"}},
        {3, {"PNGDATA0", "PNGDATA1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.removed);
        ClRecipe r;
        r.setTitle(QStringLiteral("Bilder %1").arg(c.removed));
        for (int i = 0; i < 3; ++i)
            r.setPicture(0, QByteArray("PNGDATA") + QByteArray::number(i));
        ASSERT_TRUE(r.Save());
        const qint32 id = r.id();
        {
            ClRecipe edit;
            ASSERT_TRUE(edit.LoadByID(id));
            edit.setPicture(c.removed, QByteArray());
            EXPECT_TRUE(edit.Picture(c.removed).isEmpty()); // not read back from the database
            ASSERT_TRUE(edit.Save());
        }
        // Twice: a save of the reloaded recipe must not drop a picture either.
        for (int round = 0; round < 2; ++round) {
            ClRecipe loaded;
            ASSERT_TRUE(loaded.LoadByID(id));
            ASSERT_EQ(loaded.PictureCount(), c.expected.size());
            for (qint32 i = 1; i <= loaded.PictureCount(); ++i)
                EXPECT_EQ(loaded.Picture(i), c.expected[i - 1]) << i;
            // The first round changes the title and so forces a real write. In the second round
            // the title is already the new one, so that save runs on an unchanged recipe.
            loaded.setTitle(QStringLiteral("Bilder %1 neu").arg(c.removed));
            ASSERT_TRUE(loaded.Save());
        }
    }
}

TEST_F(Recipe, ACopyWithoutThePictureLeavesTheOriginalItsPicture)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Original"));
    r.setPicture(0, "PNGDATA");
    ASSERT_TRUE(r.Save());
    const qint32 original = r.id();
    ClRecipe copy;
    ASSERT_TRUE(copy.LoadByID(original));
    // The removal is made while the object still carries the original's id, but SaveAs() must
    // apply it to the new record. Deleting the row under the loaded id would take the picture from
    // the original.
    copy.setPicture(1, QByteArray());
    copy.setTitle(QStringLiteral("Kopie ohne Bild"));
    ASSERT_TRUE(copy.SaveAs());
    ClRecipe reloaded;
    ASSERT_TRUE(reloaded.LoadByID(original));
    EXPECT_EQ(reloaded.Picture(1), QByteArray("PNGDATA"));
    ClRecipe copied;
    ASSERT_TRUE(copied.LoadByID(copy.id()));
    EXPECT_EQ(copied.PictureCount(), 0);
}

// Changes the header and four lists in one go and expects all of them in the tables after a single
// save.
TEST_F(Recipe, AHeaderChangeDoesNotHideChangedLists)
{
    qint32 id = 0;
    {
        ClRecipe r;
        r.setTitle(QStringLiteral("Eintopf"));
        ASSERT_TRUE(r.CatAddID(3));
        ASSERT_TRUE(r.BookAdd(1));
        ASSERT_TRUE(r.ToolAdd(9001));
        ASSERT_TRUE(r.IngredAdd(*line(QStringLiteral("Linsen"), Currency(1), 1), 0));
        ASSERT_TRUE(r.Save());
        id = r.id();
    }
    {
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(id));
        r.IngredCount();
        // A check that stopped at this first difference would leave the lists unmarked, and the
        // save would write the title alone.
        r.setTitle(QStringLiteral("Linseneintopf")); // found first by the change check
        ASSERT_TRUE(r.CatAddID(4));
        ASSERT_TRUE(r.BookAdd(2));
        ASSERT_TRUE(r.ToolAdd(9002));
        r.Ingredient(1)->setMenge(Currency(3));
        ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    }
    EXPECT_EQ(rows(QStringLiteral("T_REZ_CAT_NDX"), QStringLiteral("ID=%1").arg(id)), 2);
    EXPECT_EQ(rows(QStringLiteral("T_REZ_KOCHBUCH"), QStringLiteral("RezID=%1").arg(id)), 2);
    EXPECT_EQ(rows(QStringLiteral("T_REZ_GERAET"), QStringLiteral("RezID=%1").arg(id)), 2);
    ClRecipe back;
    ASSERT_TRUE(back.LoadByID(id));
    ASSERT_EQ(back.IngredCount(), 1);
    EXPECT_EQ(back.Ingredient(1)->Menge(), Currency(3));
}

// First the refusal of a second link to the same entry, then the limit of each slot table, run
// through the same steps for cookbooks, utensils and categories.
TEST_F(Recipe, LinksAreStoredOnceAndFullSlotTablesSaySo)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Viele Links"));
    ASSERT_TRUE(r.BookAdd(1));
    EXPECT_FALSE(r.BookAdd(1));
    ASSERT_TRUE(r.ToolAdd(9001));
    EXPECT_FALSE(r.ToolAdd(9001));
    EXPECT_EQ(r.BookCount(), 1);
    EXPECT_EQ(r.ToolCount(), 1);

    // One more entry than a slot table holds: refused with a message, nothing dropped silently.
    for (int i = 0; i <= ClRecipe::kMaxTools; ++i)
        exec(QStringLiteral(
            "INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) VALUES (%1,2,'Gerät %1',1)")
                 .arg(9100 + i));
    // The functions hide the different calls behind one shape, so the loop can fill and count each
    // list without knowing which it is. The index only shifts the id, which keeps the entries
    // distinct; a repeated id would be refused as a duplicate and not for lack of room.
    const struct {
        const char *list;
        int capacity;
        std::function<bool(ClRecipe &, int)> add;
        std::function<int(ClRecipe &)> count;
    } cases[] = {
        {"cookbooks", ClRecipe::kMaxBooks, [](ClRecipe &x, int i) { return x.BookAdd(100 + i); },
            [](ClRecipe &x) { return int(x.BookCount()); }},
        {"utensils", ClRecipe::kMaxTools, [](ClRecipe &x, int i) { return x.ToolAdd(9100 + i); },
            [](ClRecipe &x) { return int(x.ToolCount()); }},
        {"categories", ClRecipe::kMaxCategories,
            [](ClRecipe &x, int i) { return x.CatAddID(100 + i); },
            [](ClRecipe &x) { return int(x.CatCount()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        ClRecipe full;
        full.setTitle(QStringLiteral("Voll"));
        for (int i = 0; i < c.capacity; ++i)
            ASSERT_TRUE(c.add(full, i));
        // Created after the list is full, so the queued answer belongs to the one extra entry and
        // not to the filling.
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        EXPECT_FALSE(c.add(full, c.capacity));
        // Nothing left in the queue means the answer was used, which is how the test knows that a
        // message was shown.
        EXPECT_EQ(user.pending(), 0) << "the user is told";
        EXPECT_EQ(c.count(full), c.capacity);
    }
}

TEST_F(Recipe, AFailedSaveOnReleaseIsReportedNotThrown)
{
    const qint32 id = savedRecipe(QStringLiteral("Auflauf"));
    ASSERT_GT(id, 0);
    ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    // The recipe lives inside the macro's block, so its release, and the save that fails there,
    // happen while exceptions are being watched for.
    EXPECT_NO_THROW({
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(id));
        r.setYield(6);
        ASSERT_TRUE(r.IngredAdd(*line(QStringLiteral("Nudeln"), Currency(1), 1), 0));
        r.Ingredient(1)->setBLSid(QStringLiteral("99999999999")); // the line write fails
    });
    EXPECT_EQ(user.pending(), 0) << "the failed save reaches the error handler";
    // Exactly one question: the failure is reported once, not again at each level it passes
    // through.
    EXPECT_EQ(user.asked().size(), 1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(id)).toInt(), 0);
    EXPECT_EQ(rows(QStringLiteral("T_REZ_ZUTAT"), QStringLiteral("ID=%1").arg(id)), 0);
}

TEST_F(Recipe, TextsLongerThanTheirColumnsAreCutNotRefused)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Lange Texte"));
    r.setSourceText(QString(300, u'q'));
    // 300 characters go in where 255 are stored, and below 100 where 64 are. The save has to
    // succeed all the same.
    auto l = line(QString(300, u'z'), Currency(1), 1);
    l->setVerarbeitung(QString(100, u'v'));
    ASSERT_TRUE(r.IngredAdd(*l, 0));
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    const struct {
        const char *sql;
        int size;
    } cases[] = {
        {"SELECT RezQuelle FROM T_REZ_KOPF WHERE ID=%1", 255},
        {"SELECT ZutText FROM T_REZ_ZUTAT WHERE ID=%1", 255},
        {"SELECT ZutVerarbeitung FROM T_REZ_ZUTAT WHERE ID=%1", 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // Compares the length in the table, since the object may still hold the longer text after
        // the save.
        EXPECT_EQ(value(QString::fromLatin1(c.sql).arg(r.id())).toString().size(), c.size);
    }
}

// A phone photo of several megabytes: stored, replaced by a small one, and purged, each a
// statement whose undo data inside the save's savepoint is larger than the picture.
TEST_F(Recipe, LargePicturesStoreChangeAndPurge)
{
    QByteArray photo(6 * 1024 * 1024, '\0');
    // A pattern that varies along the picture, so a lost or shifted block shows in the comparison;
    // a constant fill would hide it. Byte 1, for example, is 7919 >> 3 = 989, stored as its low
    // byte 221.
    for (qsizetype i = 0; i < photo.size(); ++i)
        photo[i] = char((i * 7919) >> 3);
    ClRecipe r;
    r.setTitle(QStringLiteral("Foto"));
    r.setPicture(0, photo);
    ASSERT_TRUE(r.Save()) << r.LastErrorText().toStdString();
    const qint32 id = r.id();
    {
        ClRecipe edit;
        ASSERT_TRUE(edit.LoadByID(id));
        EXPECT_EQ(edit.Picture(1), photo);
        // Replaces the 6 MB picture by one of 20 MB, so the update has both a large old value and
        // a larger new one.
        edit.setPicture(1, QByteArray(20 * 1024 * 1024, 'x'));
        ASSERT_TRUE(edit.Save()) << edit.LastErrorText().toStdString();
    }
    {
        ClRecipe edit;
        ASSERT_TRUE(edit.LoadByID(id));
        edit.setPicture(1, QByteArray("PNGDATA"));
        ASSERT_TRUE(edit.Save()) << edit.LastErrorText().toStdString();
        // Adds the photo as second picture to the object just saved, so a second save without a
        // reload is covered too.
        edit.setPicture(0, photo);
        ASSERT_TRUE(edit.Save()) << edit.LastErrorText().toStdString();
    }
    ClRecipe loaded;
    ASSERT_TRUE(loaded.LoadByID(id));
    ASSERT_EQ(loaded.PictureCount(), 2);
    EXPECT_EQ(loaded.Picture(1), QByteArray("PNGDATA"));
    EXPECT_EQ(loaded.Picture(2), photo);
    EXPECT_TRUE(loaded.Delete(false, QString::number(id)));
    // Deleting the recipe has to take both pictures along, the small one and the large one.
    EXPECT_EQ(rows(QStringLiteral("T_BLOB"), QStringLiteral("IDReference=%1").arg(id)), 0);
    // The connection still writes.
    EXPECT_NE(savedRecipe(QStringLiteral("Danach")), 0);
}

// Another program purged the recipe, or moved it to the recycle bin, while it was open here:
// the save is refused with a reason, nothing comes back, and the object keeps the edits.
TEST_F(Recipe, ASaveOfARecipeGoneMeanwhileIsRefused)
{
    const struct {
        const char *what;
        const char *sql;
        const char *reason;
    } cases[] = {
        {"purged",
            "DELETE FROM T_REZ_KOPF WHERE ID=%1; DELETE FROM T_REZ_ANWEIS WHERE ID=%1; "
            "DELETE FROM T_REZ_ZUTAT WHERE ID=%1",
            "gelöscht"},
        {"binned", "UPDATE T_REZ_KOPF SET FlagDeleted=-1 WHERE ID=%1", "Papierkorb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ClRecipe r;
        r.setTitle(QStringLiteral("Suppe"));
        r.setZubereitung(QStringLiteral("kochen"));
        ASSERT_TRUE(r.IngredAdd(*line(QStringLiteral("Wasser"), Currency(1), 1), 0));
        ASSERT_TRUE(r.Save());
        const qint32 id = r.id();
        ClRecipe open;
        ASSERT_TRUE(open.LoadByID(id));
        // Also makes the object read its lines while they still exist in the table, before the
        // statements below remove them.
        ASSERT_EQ(open.IngredCount(), 1);
        // exec() gets one statement at a time, so the purge is split at its semicolons; trimmed()
        // removes the blank after each. The other case has no semicolon and stays whole.
        for (const QString &sql : QString::fromUtf8(c.sql).arg(id).split(u';'))
            exec(sql.trimmed());
        open.setZubereitung(QStringLiteral("lange kochen"));
        EXPECT_FALSE(open.Save());
        EXPECT_TRUE(open.LastErrorText().contains(QString::fromUtf8(c.reason)))
            << open.LastErrorText().toStdString();
        EXPECT_EQ(open.Zubereitung(), "lange kochen");
        // The change mark has to survive the refusal, otherwise the edits would look saved.
        EXPECT_TRUE(open.IsChanged());
        EXPECT_EQ(rows(QStringLiteral("T_REZ_ANWEIS"),
                      QStringLiteral("ID=%1 AND AnwText='lange kochen'").arg(id)),
            0);
        // Only the purge removes the header row. In the recycle bin case the row still exists, so
        // a count of 0 would be wrong there.
        if (QLatin1String(c.what) == QLatin1String("purged")) {
            EXPECT_EQ(rows(QStringLiteral("T_REZ_KOPF"), QStringLiteral("ID=%1").arg(id)), 0);
        }
        // Saved as a copy, the edits are kept.
        ASSERT_TRUE(open.SaveAs()) << open.LastErrorText().toStdString();
        EXPECT_EQ(rows(QStringLiteral("T_REZ_ANWEIS"),
                      QStringLiteral("ID=%1 AND AnwText='lange kochen'").arg(open.id())),
            1);
    }
}

// A new recipe made from a template ("Neues Rezept aus Vorlage", the window's copy) is an
// ordinary recipe that every search finds.
TEST_F(Recipe, ARecipeMadeFromATemplateIsNoTemplate)
{
    ClRecipe tmpl;
    tmpl.setTitle(QStringLiteral("Grundteig"));
    tmpl.setIsTemplate(true);
    ASSERT_TRUE(tmpl.Save());
    ClRecipe fromTemplate; // what the window's "new from this recipe" does
    ASSERT_TRUE(fromTemplate.LoadByID(tmpl.id()));
    // Clone() turns the loaded template into a new, unsaved recipe: the next save gets an id of
    // its own and the template flag is gone.
    fromTemplate.Clone();
    fromTemplate.setTitle(QStringLiteral("Pizzateig"));
    ASSERT_TRUE(fromTemplate.Save());
    EXPECT_NE(fromTemplate.id(), tmpl.id());
    EXPECT_FALSE(fromTemplate.IsTemplate());
    EXPECT_EQ(
        value(QStringLiteral("SELECT Template FROM T_REZ_KOPF WHERE ID=%1").arg(fromTemplate.id()))
            .toInt(),
        0);
    // The template itself must keep its flag, since only the copy was saved.
    EXPECT_EQ(
        value(QStringLiteral("SELECT Template FROM T_REZ_KOPF WHERE ID=%1").arg(tmpl.id())).toInt(),
        1);
}

// Copies (the window's copy, "als Kopie", a child) are records of their own with a fingerprint
// of their own, so the import's duplicate check never takes one for the other.
TEST_F(Recipe, CopiesGetTheirOwnFingerprint)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Grundteig"));
    ASSERT_TRUE(r.Save());
    const qint32 original = r.id();
    // Keeps its %1: arg() returns a new string, so the same pattern serves for each id below.
    const QString fp2 = QStringLiteral("SELECT Fingerprint2 FROM T_REZ_KOPF WHERE ID=%1");
    const qint32 originalFp = value(fp2.arg(original)).toInt();

    ClRecipe cloned;
    ASSERT_TRUE(cloned.LoadByID(original));
    cloned.Clone();
    cloned.setTitle(QStringLiteral("Pizzateig"));
    ASSERT_TRUE(cloned.Save());
    ClRecipe copy;
    ASSERT_TRUE(copy.LoadByID(original));
    copy.setTitle(QStringLiteral("Grundteig 2"));
    ASSERT_TRUE(copy.SaveAs());
    ClRecipe child;
    ASSERT_TRUE(child.LoadByID(original));
    // Saved without any edit, so the child's content equals the original's and the fingerprint
    // still has to differ.
    ASSERT_TRUE(child.SaveAsChild());
    const QList<qint32> fps = {originalFp, value(fp2.arg(cloned.id())).toInt(),
        value(fp2.arg(copy.id())).toInt(), value(fp2.arg(child.id())).toInt()};
    // A set drops duplicates, so four entries remain only if the original and its three copies all
    // differ.
    EXPECT_EQ(QSet<qint32>(fps.begin(), fps.end()).size(), 4);
    EXPECT_EQ(value(fp2.arg(original)).toInt(), originalFp);
    // The object now is the copy: its next save keeps the copy's fingerprint serial.
    EXPECT_EQ(copy.Fingerprint().FP2(), fps[2]);
}
