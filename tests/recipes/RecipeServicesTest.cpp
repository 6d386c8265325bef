/*
 * Tests a recipe object against real databases: copying it into a second database, its guest
 * history, category and origin texts, picture files, and the tooltip that sums up its relations.
 * The fixture adds the utensil, cookbooks, publisher and source the recipes refer to. Most tests
 * then save a recipe through makeRecipe and load it by id into a fresh object, so they check what
 * was stored and not what was still in memory. value() reads the work database, while the local
 * count helpers read the second one, which tells the two apart.
 */
#include "RecipeDbFixture.h"

#include "common/Pictures.h"
#include "common/TestFiles.h"
#include "literature/clLiteratur.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeHelpers.h"
#include "recipes/RecipePictureExport.h"

#include <QLocale>

using namespace testing_support;
using namespace interaction;

namespace {

class RecipeServices : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        exec(QStringLiteral(
            "INSERT INTO T_INFO_KEY (ID,KEYTYPE,[KEY],SprachCode) VALUES (9001,2,'Mixer',1)"));
        exec(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (1,'Sonntag')"));
        exec(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (2,'Backen')"));
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,AliasID,Name) VALUES (31,0,'Kochverlag')"));
        // VerlagID 31 leads to the address above. The tooltip test expects title, publisher, year
        // and issue joined as "Kochschule (Kochverlag), 1999/4".
        exec(QStringLiteral(
            "INSERT INTO T_LITERATUR (QuelleID,Title,Jahrgang,AutorID,VerlagID,Rating,"
            "AusgabeNr) VALUES (3,'Kochschule',1999,0,31,0,'4')"));
    }
    // A saved recipe with categories, cookbooks, a utensil, a picture and a line.
    qint32 makeRecipe(const QString &title)
    {
        // Later tests rely on these values: yield 4, categories 3 and 4 in this order, cookbooks 1
        // and 2, and exactly one picture.
        ClRecipe r;
        r.setTitle(title);
        r.setYield(4);
        r.setYieldUnitIndex(1);
        r.setZubereitung(QStringLiteral("rühren"));
        r.CatAddID(3);
        r.CatAddID(4);
        r.BookAdd(1);
        r.BookAdd(2);
        r.ToolAdd(9001);
        // Index 0 adds a picture instead of replacing one; it is read back later as number 1.
        r.setPicture(0, png());
        ClIngredient l;
        l.setEinheitID(1);
        l.setMenge(Currency(200));
        l.setIngredient(QStringLiteral("Mehl"));
        r.IngredAdd(l, 0);
        // The id is read after saving. A failed save is recorded here but does not stop the
        // caller, which is why the tests assert that loading works.
        EXPECT_TRUE(r.Save()) << r.LastErrorText().toStdString();
        return r.id();
    }
    // Encoding the same small image gives the same bytes, so files and exports can be compared
    // with a fresh call.
    static QByteArray png() { return encodedImage(Qt::red, 8, 8, "PNG"); }
};

} // namespace

TEST_F(RecipeServices, ImportUpdateMapsEverythingIntoASecondDatabase)
{
    const qint32 id = makeRecipe(QStringLiteral("Brot"));
    const QString otherFile = makeWorkDatabase(QStringLiteral("other.db"));
    auto other = dao::OpenDatabase(otherFile);
    // Occupies id 1 in the target, so the imported recipe is expected to get id 2.
    other->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) VALUES (1,'Fremd')"));
    other->Execute(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (7,'Zielbuch')"));

    ClRecipe r;
    ASSERT_TRUE(r.LoadByID(id));
    // Without a mapped id the recipe is new in the target: recipe 1 there is someone else's.
    const qint32 newId = r.ImportUpdate(
        *other, 2, QStringLiteral("5,6"), QStringLiteral("7"), QStringLiteral("9001"), 0, 2);
    ASSERT_EQ(newId, 2) << r.LastErrorText().toStdString();
    // Reads the first field of the first row from the target database. It does not check for an
    // empty result, so the query must return a row.
    auto count = [&](const QString &sql) {
        auto rs = other->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toInt();
    };
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Fremd'")), 1);
    // The source recipe was made with yield unit 1; the target must hold the 2 given in the call.
    EXPECT_EQ(count(QStringLiteral("SELECT RezYieldEinh FROM T_REZ_KOPF WHERE ID=2")), 2);
    // Categories 3 and 4 of the source are replaced by the mapped 5 and 6; in the same way
    // cookbooks 1 and 2 give way to 7.
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX WHERE ID=2 AND CatID IN (5,6)")),
        2);
    EXPECT_EQ(count(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=2")), 7);
    EXPECT_EQ(count(QStringLiteral("SELECT GeraetID FROM T_REZ_GERAET WHERE RezID=2")), 9001);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_ZUTAT WHERE ID=2")), 1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5 AND IDReference=2")), 1);
    // The source keeps its own rows.
    EXPECT_EQ(
        value(
            QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5 AND IDReference=%1").arg(id))
            .toInt(),
        1);

    // The same recipe again, now with 1 as second argument: it becomes a further row and lands in
    // the duplicates cookbook -2, although cookbook 7 was passed.
    ClRecipe dup;
    ASSERT_TRUE(dup.LoadByID(id));
    const qint32 dupId
        = dup.ImportUpdate(*other, 1, QStringLiteral("5"), QStringLiteral("7"), QString(), 0, 1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT BuchID FROM T_REZ_KOCHBUCH WHERE RezID=%1").arg(dupId)), -2);

    // The last argument now names recipe 2 of the target, so that row is updated and its id
    // returned. The total stays at 3: the foreign recipe, the first import and the duplicate.
    ClRecipe update;
    ASSERT_TRUE(update.LoadByID(id));
    update.setYield(9);
    EXPECT_EQ(
        update.ImportUpdate(*other, 2, QStringLiteral("5,6"), QString(), QString(), 0, 1, 2), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=2")), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 3);
}

TEST_F(RecipeServices, ImportUpdateReportsAFailedSaveAndWritesNothingLater)
{
    const qint32 id = makeRecipe(QStringLiteral("Brot"));
    const QString otherFile = makeWorkDatabase(QStringLiteral("refusing.db"));
    auto other = dao::OpenDatabase(otherFile);
    // The trigger lets the header row through and aborts at the first ingredient line, so the save
    // fails halfway and has something to undo.
    execSqlite(otherFile,
        "CREATE TRIGGER refuse_lines BEFORE INSERT ON T_REZ_ZUTAT "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    auto count = [&](const QString &sql) {
        auto rs = other->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toInt();
    };
    // Counted before the import, since the template may bring recipes of its own.
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF"));
    {
        // The inner block makes the recipe object end before the final counts, so a write during
        // its release would be noticed.
        ClRecipe r;
        ASSERT_TRUE(r.LoadByID(id));
        EXPECT_EQ(
            r.ImportUpdate(*other, 2, QStringLiteral("5"), QStringLiteral("7"), QString(), 0, 1),
            0);
        EXPECT_NE(r.LastError(), 0);
        // The target accepts writes again before the object is released: the caller was told
        // the update failed, so nothing is written behind its back.
        execSqlite(otherFile, "DROP TRIGGER refuse_lines");
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_CAT_NDX")), 0);
}

TEST_F(RecipeServices, GuestHistoryComesFromTheRecipesOwnDatabase)
{
    const QString otherFile = makeWorkDatabase(QStringLiteral("guests.db"));
    auto other = dao::OpenDatabase(otherFile);
    // Recipe 40 and menu 5 exist in both databases with different titles and guests, so a query
    // sent to the wrong one would return address 12 and "Alltag" instead of 77 and "Feier".
    other->Execute(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) VALUES (40,'Gulasch')"));
    other->Execute(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuDatum) VALUES "
                                  "(5,'Feier','2024-06-01 00:00:00')"));
    other->Execute(
        QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (5,1,40,0)"));
    other->Execute(QStringLiteral(
        "INSERT INTO T_MENU_GAST (MenuID,[No],AdressID,Notiz) VALUES (5,1,77,'scharf')"));
    // The work database knows a recipe 40 served to somebody else.
    exec(QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle) VALUES (40,'Anderes')"));
    exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuDatum) VALUES "
                        "(5,'Alltag','2024-01-01 00:00:00')"));
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (5,1,40,0)"));
    exec(QStringLiteral("INSERT INTO T_MENU_GAST (MenuID,[No],AdressID,Notiz) VALUES (5,1,12,'')"));

    ClRecipe r;
    // The database has to be set before loading, because the load looks up the id there.
    r.SetDB(*other);
    ASSERT_TRUE(r.LoadByID(40, 1, true));
    // Guests are numbered from 1. The count is asserted first because the following calls read
    // guest 1.
    ASSERT_EQ(r.GetGuestCount(), 1);
    EXPECT_EQ(r.GetGuestadr(1), 77);
    EXPECT_EQ(r.GetGuestEvent(1), "Feier");
    EXPECT_EQ(r.GetGuestRemark(1), "scharf");
}

TEST_F(RecipeServices, CategoryTextsAndOrigin)
{
    ClRecipe r;
    r.setTitle(QStringLiteral("Vorlage"));
    r.setIsTemplate(true);
    QString primary, list, origin;
    // Without a category the primary text is empty and the list holds just the word for a
    // template.
    r.GetRecipeCategories(1, primary, list, origin, 5, true);
    EXPECT_EQ(primary, "");
    EXPECT_EQ(list, "Template");
    // Seven categories, 2 to 8, are more than the limit of 5 used below, so the list has to be
    // cut.
    for (int cat = 2; cat <= 8; ++cat)
        ASSERT_TRUE(r.CatAddID(cat));
    ASSERT_TRUE(r.SetOriginID(3));
    // Names are fetched by position from 1, not by category id: position 1 is category 2 and
    // position 2 is category 3, which is also the origin.
    const QString c2 = r.CatName(1), c3 = r.CatName(2);
    r.GetRecipeCategories(1, primary, list, origin, 5, true);
    EXPECT_EQ(primary, c2);
    EXPECT_EQ(list.split(QStringLiteral(", ")).size(), 5);
    EXPECT_FALSE(list.contains(QStringLiteral("Template")));
    // With 0 as first argument the list begins at the second category, so the primary one does not
    // lead it.
    r.GetRecipeCategories(0, primary, list, origin, 99, false);
    EXPECT_TRUE(list.startsWith(c3));
    r.GetRecipeCategories(3, primary, list, origin, 99, false);
    EXPECT_EQ(origin, c3);
    EXPECT_EQ(list.count(c3), 1); // the origin is a category already
    // The recipe must be stored before ChangeOrigin, which works on rows by id.
    ASSERT_TRUE(r.Save());

    const qint32 other = makeRecipe(QStringLiteral("Suppe"));
    // Gives the second recipe no origin, while the first keeps its 3. Without overwriting, one row
    // changes; with overwriting, both do.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezHerkunft=0 WHERE ID=%1").arg(other));
    EXPECT_EQ(r.ChangeOrigin(QStringLiteral("%1,%2").arg(r.id()).arg(other), 9, false), 1);
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezHerkunft FROM T_REZ_KOPF WHERE ID=%1").arg(r.id())).toInt(),
        3);
    EXPECT_EQ(r.ChangeOrigin(QStringLiteral("%1,%2").arg(r.id()).arg(other), 9, true), 2);
    // An id list carrying SQL raises an error instead of returning a count.
    EXPECT_THROW(r.ChangeOrigin(QStringLiteral("1) OR (1=1"), 9, true), dao::Error);
}

TEST_F(RecipeServices, PictureFiles)
{
    const qint32 id = makeRecipe(QStringLiteral("Käse-Spätzle: fein"));
    ClRecipe r;
    ASSERT_TRUE(r.LoadByID(id));
    EXPECT_FALSE(r.LoadPicture(QStringLiteral("!foto.png"), 0));
    EXPECT_FALSE(r.LoadPicture(path("missing.png"), 0));
    QString name;
    // The recipe has one picture, so number 2 yields 0 and leaves the name empty.
    EXPECT_EQ(r.SaveRezPicture(2, path("out"), name), 0);
    EXPECT_EQ(name, "");
    // The folder is created here, before the first call that is expected to write into it.
    QDir().mkpath(path("out"));
    ASSERT_EQ(r.SaveRezPicture(1, path("out"), name), 1);
    // The title becomes a file name: ä turns into ae, the colon into a hyphen and the space into
    // an underscore, so "Käse-Spätzle: fein" gives "Kaese-Spaetzle-_fein". The recipe id in
    // brackets follows.
    EXPECT_EQ(name, QStringLiteral("Kaese-Spaetzle-_fein[%1].PNG").arg(id));
    EXPECT_EQ(readFile(path("out/") + name), png());

    // An existing file is replaced only with consent.
    writeFile(path("out/") + name, "older picture");
    ScriptedAnswerer user;
    // The first write above found no file and asked nothing, so both answers belong to the two
    // calls below: No returns 0 and keeps the old bytes, Yes returns 1 and replaces them.
    user.answer(vbNo).answer(vbYes);
    QString again;
    EXPECT_EQ(r.SaveRezPicture(1, path("out"), again), 0);
    EXPECT_EQ(readFile(path("out/") + name), "older picture");
    EXPECT_EQ(r.SaveRezPicture(1, path("out"), again), 1);
    EXPECT_EQ(readFile(path("out/") + name), png());

    // Index 0 adds the file as a second picture, and after saving there are two blob rows.
    ASSERT_TRUE(r.LoadPicture(path("out/") + name, 0));
    EXPECT_EQ(r.PictureCount(), 2);
    ASSERT_TRUE(r.Save());
    EXPECT_EQ(
        value(
            QStringLiteral("SELECT COUNT(*) FROM T_BLOB WHERE IDType=5 AND IDReference=%1").arg(id))
            .toInt(),
        2);
}

TEST_F(RecipeServices, PictureExportWritesTheStoredPictureToTheChosenFile)
{
    const qint32 id = makeRecipe(QStringLiteral("Brot"));
    pictureHooks() = PictureHooks {};
    // The export is reached through the picture hooks, so they are cleared and then filled by the
    // installer. They are cleared again at the end, or later tests would find them set.
    recipes::InstallRecipePictureExport();
    QDir().mkpath(path("out"));

    ScriptedAnswerer user;
    // The text answers the request for a file name, and the OK closes the message that names the
    // written file.
    user.answerText(path("out/mein brot.png")).answer(vbOK);
    QString suggested;
    qint16 number = 1;
    EXPECT_EQ(ExportRecipePicture(id, QString(), suggested, number), 1);
    EXPECT_EQ(readFile(path("out/mein brot.png")), png());
    EXPECT_TRUE(user.last().text.contains(path("out/mein brot.png")));

    // Nothing to write: no such picture, no such recipe; an existing file stays.
    writeFile(path("out/alt.png"), "older picture");
    // The target file already exists here, so a call that opened it before finding the picture
    // would destroy its content.
    EXPECT_EQ(recipes::WriteRecipePictureFile(id, 2, path("out/alt.png")), 0);
    EXPECT_EQ(recipes::WriteRecipePictureFile(id + 100, 1, path("out/alt.png")), 0);
    EXPECT_EQ(readFile(path("out/alt.png")), "older picture");
    pictureHooks() = PictureHooks {};
}

TEST_F(RecipeServices, RelationsAndTooltip)
{
    // The literature subsystem names a cited source; the shell wires it in the program.
    recipes::recipeHelperHooks().sourceTitleText = literature::SourceTitleText;
    // Clears the hook from a destructor, so it is also reset when a failed assertion leaves the
    // test early.
    struct Unwire {
        ~Unwire() { recipes::recipeHelperHooks().sourceTitleText = nullptr; }
    } unwire;
    const qint32 base = makeRecipe(QStringLiteral("Grundteig"));
    const qint32 child = makeRecipe(QStringLiteral("Pizza"));
    {
        ClRecipe c;
        ASSERT_TRUE(c.LoadByID(child));
        // Links the child to the base as its parent; the ingredient line added below is a second,
        // separate link between the two.
        c.setRezparent(base);
        c.setSourceText(QStringLiteral("Heft\r\nSeite 3"));
        ASSERT_TRUE(c.Save());
    }
    exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,No,ZutAnz,ZutText,ZutRezept,ZutBLSID) VALUES "
                        "(%1,5,1,'Teig',-1,%2)")
             .arg(child)
             .arg(base));
    exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuDatum) VALUES "
                        "(12,'Geburtstag','2024-06-01 00:00:00')"));
    // 1899-12-30 is day zero of the date format, which the tooltip treats as no date: menu 13 is
    // expected without a bracketed date.
    exec(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuDatum) VALUES "
                        "(13,'Alltag','1899-12-30 00:00:00')"));
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (12,1,%1,0)")
             .arg(base));
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,WeinID) VALUES (13,1,%1,0)")
             .arg(base));
    exec(QStringLiteral(
        "INSERT INTO T_MENU_GAST (MenuID,[No],AdressID,Notiz) VALUES (12,1,31,'Vegetarier')"));
    // WPExclude holds a day number counted from 1899-12-30, so 45000 means 2023-03-15.
    exec(QStringLiteral(
        "UPDATE T_REZ_KOPF SET WPExclude=45000,RezSprache=2,RezHerkunft=5,RezQuelleID=3,"
        "RezQuellePage='12',RezMenuCard='Teig für alles' WHERE ID=%1")
             .arg(base));

    ClRecipe r;
    // An id of 0 means the recipe already loaded. Here there is none, so the text is empty;
    // further down the same call repeats the full tooltip.
    EXPECT_EQ(r.RecipeCellTip(0), ""); // nothing loaded
    // Besides building the text, this loads the base recipe into r, which the checks below then
    // query.
    const QString tip = r.RecipeCellTip(base);
    EXPECT_TRUE(r.ReadOnly()) << "the summary's recipe is a read-only copy";
    EXPECT_EQ(r.GetAttachementCount(), 3);
    // One recipe and two menus use the base, three uses together.
    EXPECT_EQ(r.GetChainedRecipeList(), QString::number(child));
    EXPECT_EQ(r.GetChainedMenuList(), "12,13");
    EXPECT_TRUE(r.HasChilds(-1));
    ASSERT_EQ(r.GetGuestCount(), 1);
    EXPECT_EQ(r.GetGuestadr(1), 31);
    EXPECT_EQ(r.GetGuestRemark(1), "Vegetarier");

    const QStringList lines = tip.split(QStringLiteral("\r\n"));
    // Lines are addressed by position up to 11, so fewer than 12 would read past the end; the
    // whole text is printed on failure.
    ASSERT_GE(lines.size(), 12) << tip.toStdString();
    EXPECT_EQ(lines[0], "Angaben für: 4 Portionen");
    EXPECT_EQ(lines[1], QStringLiteral("Herkunft: ") + r.OriginName());
    EXPECT_EQ(lines[2], "Quellenangabe: Kochschule (Kochverlag), 1999/4, Seite 12");
    EXPECT_EQ(lines[3], r.Fingerprint().FingerprintInfoText());
    EXPECT_EQ(lines[4], QStringLiteral("Sprache: ") + r.LanguageText());
    EXPECT_EQ(lines[5],
        QStringLiteral("Kategorien: ") + r.CatName(1) + QStringLiteral(", ") + r.CatName(2));
    EXPECT_EQ(lines[6], "Kochbücher: Sonntag,Backen");
    EXPECT_EQ(lines[7], "Andere Rezepte basieren auf diesem Rezept");
    EXPECT_EQ(lines[8],
        QStringLiteral("Im Wochenplan letztmals am ")
            + QLocale().toString(QDate(1899, 12, 30).addDays(45000), QLocale::ShortFormat));
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("In Menüs genutzt: ")));
    EXPECT_TRUE(lines[9].contains(QStringLiteral("Geburtstag [")
        + QLocale().toString(QDate(2024, 6, 1), QLocale::ShortFormat) + u']'));
    EXPECT_TRUE(lines[9].contains(QStringLiteral("Alltag"))
        && !lines[9].contains(QStringLiteral("Alltag [")));
    EXPECT_EQ(lines[10], "Menütitel: Teig für alles");
    EXPECT_EQ(lines[11], QStringLiteral("#%1").arg(base));
    EXPECT_EQ(r.RecipeCellTip(0), tip);

    ClRecipe c;
    ASSERT_TRUE(c.LoadByID(child));
    EXPECT_TRUE(c.RecipeCellTip(0).contains(QStringLiteral("Basiert auf: Grundteig")));
    // The line break inside the source text is shown as a space, since breaks separate the lines
    // of the tooltip.
    EXPECT_TRUE(c.RecipeCellTip(0).contains(QStringLiteral("Quellenangabe: Heft Seite 3")));

    {
        ClRecipe hover;
        hover.RecipeCellTip(base);
        hover.setYield(9); // released with a change: a read-only copy never saves
    }
    EXPECT_EQ(
        value(QStringLiteral("SELECT RezYield FROM T_REZ_KOPF WHERE ID=%1").arg(base)).toInt(), 4);

    ClRecipe walker;
    // Finding a child loads it into the walker itself as a read-only copy, so changing the yield
    // is possible but saving is refused.
    ASSERT_TRUE(walker.FindFirstChild(base, true));
    EXPECT_EQ(walker.id(), child);
    EXPECT_TRUE(walker.ReadOnly());
    walker.setYield(99);
    EXPECT_FALSE(walker.Save());
}
