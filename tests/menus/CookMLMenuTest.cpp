// Menus in CookML documents: read, linked to recipes of the work database and stored; in a
// reviewing run only after the recipes were transferred.
#include "MenuTestDb.h"

#include "common/GoldenFile.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "import/ImportSession.h"
#include "menus/ClMenu.h"
#include "menus/CookMLMenus.h"

using namespace testing_support;

namespace {

// Fixture for the CookML menu tests. Each test starts from the four recipes set up here; read()
// runs the fixture file through an ImportSession, and dump() turns the stored menus into text for
// comparison.
class CookMLMenus : public MenuDb {
protected:
    void SetUp() override
    {
        // The base opens the database and may skip the test. A skip inside the base SetUp only
        // leaves that function, so it has to be asked for here, or the inserts below would still
        // run.
        MenuDb::SetUp();
        if (IsSkipped())
            return;
        addRecipe(1, QStringLiteral("Gänsebraten vom Hof"));
        // The fingerprints are written by SQL, after addRecipe has made the row. Of the four
        // recipes, only this one is given these values.
        exec(QStringLiteral(
            "UPDATE T_REZ_KOPF SET Fingerprint1=1234, Fingerprint2=5678 WHERE ID=1"));
        addRecipe(2, QStringLiteral("Kartoffelklöße"), 0, 8);
        addRecipe(3, QStringLiteral("Apfel"), 0, 2, QStringLiteral("Bratapfel im Schlafrock"));
        addRecipe(4, QStringLiteral("Kartoffelsalat"));
    }
    // Reads the fixture; temp: as a run that writes a temporary database.
    QStringList read(bool temp, ImportSession &session)
    {
        // Database, hook and mode are set before BeginRun and ReadStream, so that the whole run
        // sees them. The recipe callback is empty: recipes in the file are dropped, and only the
        // menus have an effect.
        session.MenuDatabase = db.get();
        session.CookMLMenuHook = menus::ReadCookMLMenu;
        session.TempDBMode = temp;
        session.BeginRun();
        session.ReadStream(readFixture(QStringLiteral("import/cookml-menus.cml")),
            QStringLiteral("cookml-menus.cml"), [](ImportedRecipe &, const QString &) {});
        return session.FileReport();
    }
    // The stored menus as text; the import day stands as "heute".
    QByteArray dump()
    {
        // Menus are read back through ClMenu rather than by raw SQL, so the text shows what the
        // program would load. Ordering by MenuID keeps the output stable between runs.
        QString out;
        auto ids = db->OpenRecordset(
            QStringLiteral("SELECT MenuID FROM T_MENU_KOPF ORDER BY MenuID"), dao::dbOpenSnapshot);
        for (; !ids->EOF(); ids->MoveNext()) {
            // A fresh object per menu keeps courses or texts of the previous one from showing up
            // in the next.
            ClMenu m;
            m.SetDB(*db);
            // EXPECT, not ASSERT: a fatal assertion returns without a value and cannot stand in a
            // function that returns one.
            EXPECT_TRUE(m.Loadr(ids->Fields(0).Value().toInt()));
            // A menu dated today would change the golden text every day, so today's date becomes a
            // fixed word. Other dates are printed in ISO form.
            const QDate date = m.MenuDate().date();
            out += QStringLiteral("Menü: %1 | Ordner %2 | %3 Personen | %4\n")
                       .arg(m.Title())
                       .arg(m.Tree())
                       .arg(m.Yield())
                       .arg(date == Clock::Today() ? QStringLiteral("heute")
                                                   : date.toString(Qt::ISODate));
            // Both texts go into one arg() call, which fills the places in a single pass. With
            // chained calls, a "%2" inside the description would be replaced by the notices.
            out += QStringLiteral("  Vorderseite: %1\n  Rückseite: %2\n")
                       .arg(m.Description(), m.Notices());
            // Courses count from 1, so the loop includes CoursesCount(); a menu without courses
            // prints only its head.
            for (qint32 i = 1; i <= m.CoursesCount(); ++i)
                out += QStringLiteral("  %1. %2 | Rezept %3 | %4 | %5%6\n")
                           .arg(i)
                           .arg(m.CourseTitle(i))
                           .arg(m.CourseRezID(i))
                           .arg(m.CourseYield(i))
                           .arg(m.CourseDesc(i))
                           .arg(m.CourseDivider(i) ? QStringLiteral(" | Kommentar") : QString());
        }
        return out.toUtf8();
    }
};

TEST_P(CookMLMenus, MenusImportAsExpected)
{
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    const QStringList report = read(false, session);
    EXPECT_TRUE(matchesGolden(dump(), QStringLiteral("import/cookml-menus.menus.txt")));
    const QString all = report.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("\"/MENU/GUESTS\""))) << all.toStdString();
    // Month 13 does not exist; the date has to be reported with its original text.
    EXPECT_TRUE(all.contains(QStringLiteral("\"2018-13-01\" ist kein gültiges Datum")))
        << all.toStdString();
    // Menus count in no recipe counter: what was stored is said.
    EXPECT_TRUE(all.contains(QStringLiteral("cookml-menus.cml, Zeile 3: 3 Menüs importiert")))
        << all.toStdString();
}

// A file of one menu and no recipe, run as the import window runs it: its result names the
// menu stored, not nothing.
TEST_P(CookMLMenus, AFileOfOneMenuSaysItWasImported)
{
    const QString file = dir.filePath(QStringLiteral("menu.cml"));
    writeFile(file,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<?xml-stylesheet href=\"cookml.xsl\" type=\"text/xsl\"?>\r\n"
        "<cookml version=\"1.1.3\">\r\n<menu title=\"Sonntag\" amount=\"2\">\r\n"
        "  <mrecipe title=\"Apfel\" amount=\"2\"/>\r\n</menu>\r\n</cookml>\r\n");
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    session.AutoImport = true;
    session.MenuDatabase = db.get();
    session.CookMLMenuHook = menus::ReadCookMLMenu;
    // The run's hooks are made from the saver, so it is built first and outlives the run.
    ImportSaver saver(session, *db, {});
    ImportRun run(session, *db, SavingHooks(saver));
    const ImportRunResult r = run.Run({file});
    EXPECT_EQ(r.Imported, 0);
    EXPECT_EQ(r.NoRecipeInputs, 0);
    // The whole list is compared, so one additional message also fails the test.
    EXPECT_EQ(r.Messages, QStringList {QStringLiteral("%1, Zeile 3: 1 Menü importiert").arg(file)});
    EXPECT_EQ(
        listOf(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF")), QStringLiteral("Sonntag"));
}

TEST_P(CookMLMenus, ReviewingRunStoresMenusOnlyAfterTheTransfer)
{
    // Without recipe 2, no recipe has this title while the file is read, so a link found later can
    // only come from the transfer.
    exec(QStringLiteral("DELETE FROM T_REZ_KOPF WHERE ID=2"));
    DatabaseImportLookup lookup(*db);
    ImportSession session(lookup);
    read(true, session);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 0);
    // Fatal, because the rest of the test relies on the three menus being kept.
    ASSERT_EQ(session.PendingMenus.size(), 3);

    // The transfer brings the recipe the courses name; the menus link to it.
    addRecipe(9, QStringLiteral("Kartoffelklöße"), 0, 8);
    menus::StoreKeptCookMLMenus(session, *db);
    EXPECT_TRUE(session.PendingMenus.isEmpty());
    EXPECT_EQ(listOf(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF ORDER BY MenuID")),
        QStringLiteral("Weihnachtsessen,Silvester,Alltag"));
    // DISTINCT folds several linked courses into one "9"; if no course were linked, the list would
    // be empty.
    EXPECT_EQ(listOf(QStringLiteral("SELECT DISTINCT RezID FROM T_MENU_GANG WHERE RezID=9")),
        QStringLiteral("9"));
}

// A menu whose numbers are out of range, or that holds more than a menu may (a title beyond
// its column, a page of megabytes, a hundred thousand courses), is refused with a word and
// stored in no part; the menus around it are stored, and the file counts as not fully read.
TEST_P(CookMLMenus, OutOfRangeNumbersAndOversizedMenusAreRefused)
{
    const QByteArray start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<?xml-stylesheet href=\"cookml.xsl\" type=\"text/xsl\"?>\r\n"
                             "<cookml version=\"1.1.3\">\r\n";
    const QByteArray good = "<menu title=\"Gut\" amount=\"4\"><mrecipe title=\"Apfel\" "
                            "amount=\"2\"/></menu>\r\n";
    QByteArray courses;
    for (int i = 0; i < 100000; ++i)
        courses += "<mrecipe title=\"Gang\" amount=\"1\"/>\r\n";
    // "says" holds only the beginning of the expected reason, as the check looks for a substring.
    // The lengths in it follow from the input: 1024 * 1024 = 1048576 and 2 * 1024 * 1024 = 2097152
    // characters.
    const struct {
        const char *what;
        QByteArray menu;
        const char *says;
    } cases[] = {
        {"persons 1e308",
            "<menu title=\"Riesig\" amount=\"1e308\"><mrecipe title=\"Apfel\"/></menu>",
            "Die Personenzahl \"1e308\" liegt außerhalb des gültigen Bereichs"},
        {"persons negative",
            "<menu title=\"Minus\" amount=\"-2\"><mrecipe title=\"Apfel\"/></menu>",
            "Die Personenzahl \"-2\" liegt außerhalb"},
        {"course portions",
            "<menu title=\"Gang\" amount=\"2\"><mrecipe title=\"Apfel\" "
            "amount=\"1e20\"/></menu>",
            "Die Portionenzahl eines Gangs \"1e20\" liegt außerhalb"},
        {"title of a megabyte",
            "<menu title=\"" + QByteArray(1024 * 1024, 'T')
                + "\" amount=\"2\"><mrecipe title=\"Apfel\"/></menu>",
            "Der Titel ist mit 1048576 Zeichen länger als die erlaubten 128"},
        {"front page of two megabytes",
            "<menu title=\"Karte\" amount=\"2\"><frontpage datatype=\"text\" value=\"\">"
                + QByteArray(2 * 1024 * 1024, 'x')
                + "</frontpage><mrecipe title=\"Apfel\"/></menu>",
            "Die Vorderseite der Menükarte ist mit 2097152 Zeichen länger"},
        {"a hundred thousand courses",
            "<menu title=\"Bankett\" amount=\"2\">\r\n" + courses + "</menu>",
            "mehr als 1000 Gänge"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once per test, not per case, so both tables are emptied here; otherwise the
        // titles and counts below would add up over the cases.
        exec(QStringLiteral("DELETE FROM T_MENU_GANG"));
        exec(QStringLiteral("DELETE FROM T_MENU_KOPF"));
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        session.AutoImport = true;
        session.MenuDatabase = db.get();
        session.CookMLMenuHook = menus::ReadCookMLMenu;
        session.BeginRun();
        // The bad menu stands between two good ones: the first shows that a refusal undoes nothing
        // stored earlier, the second that reading goes on after it.
        session.ReadStream(start + good + c.menu + "\r\n" + good + "</cookml>\r\n",
            QStringLiteral("menues.cml"), [](ImportedRecipe &, const QString &) {});
        const QString report = session.FileReport().join(u'\n');
        // The failure text is cut to 500 characters to keep the test output readable.
        EXPECT_TRUE(
            report.contains(QStringLiteral("nicht übernommen: ") + QString::fromUtf8(c.says)))
            << report.left(500).toStdString();
        EXPECT_TRUE(session.InputBroken);
        EXPECT_EQ(listOf(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF ORDER BY MenuID")),
            QStringLiteral("Gut,Gut"));
        // Two good menus with one course each give 2; a course left over from the refused menu
        // would raise the count.
        EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG")), 2);
    }
}

// Tests written with TEST_P run only when their suite is instantiated with parameters, so a new
// fixture class needs such a line too.
MENU_BACKENDS(CookMLMenus);

} // namespace
