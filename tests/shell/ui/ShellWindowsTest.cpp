// The program's start from an empty data folder to the main window, the main window's rights,
// status and tool menus, its shut-down, the splash window, the opening of result lists and the
// global data of every opened database.
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/TestFiles.h"
#include "common/ui/RecipeWindows.h"
#include "database/DatabaseTemplate.h"
#include "database/UpgradeHooks.h"
#include "database/WorkDatabase.h"
#include "database/ui/FrmInitSystem.h"
#include "editor/ui/FrmMenuData.h"
#include "import/ui/FrmMMImport.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "recipes/ClUnit.h"
#include "recipes/GlobalData.h"
#include "recipes/clsRecipeUnit.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/ResultModels.h"
#include "shell/ExternalTools.h"
#include "shell/MenuCommands.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/PrintWiring.h"
#include "shell/ui/ShellFixture.h"
#include "shell/ui/Startup.h"
#include "shell/ui/frmSplash.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDirIterator>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <cmath>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace shell;
using namespace shell::ui;
using namespace interaction;

namespace {

// Drives the program's start, shut-down, rights, menus and splash window against the test's own
// data folder, with message boxes answered from a queue of scripted replies. A typical test calls
// startFresh() for a main window on a new database, acts through Mainform, a menu entry or Main(),
// and then checks the database, the stored settings and the global state. That state
// (appContext(), programGlobals(), the work database and the hooks) is shared by the whole
// process, so a second start inside a test comes after closing the window, sending the deferred
// deletions and, in several tests, resetting programGlobals(). Replies have to be queued with
// user.answer() before the action that asks. The later groups measure toolbar pictures, hand fake
// search windows to ShowRecipeList() and run an external tool through MainWindowFixture.
class ShellWindows : public testing_support::ShellFixture {
protected:
    static QString userSetting(const char *key)
    {
        return GetSetting(QString(), QString::fromLatin1(key), QString("<none>"), false);
    }
    // A first start that makes the standard database, closed again; its file name.
    QString firstStartClosed()
    {
        Mainform *main = startFresh();
        EXPECT_TRUE(main && database::WorkDatabase());
        // GoogleTest's ASSERT macros need a void function, so the failure is recorded above and an
        // empty name is returned; callers assert that the name is not empty.
        if (!main || !database::WorkDatabase())
            return QString();
        // Read before the close, because closing resets WorkDatabase() to null.
        const QString file = database::WorkDatabase()->Name();
        EXPECT_TRUE(main->close());
        // The closed window is destroyed by a deferred deletion, which waits for an event loop
        // that does not run here. Sending the events by hand makes MainWindow() null before the
        // next start.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return file;
    }
};

} // namespace

TEST_F(ShellWindows, StartFromAnEmptyDataFolderAndAgainFromTheSavedSettings)
{
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(appContext().MainWindowLoaded);
    // The splash window is already gone when the start-up returns, so the main window stands
    // alone.
    EXPECT_FALSE(Splash());
    EXPECT_EQ(appContext().VersionText, "v2.10.149");
    EXPECT_EQ(programGlobals().ProgramTitle, "Tellaron v2.10.149");
    EXPECT_EQ(appContext().WindowsUserName, "anna");
    EXPECT_FALSE(appContext().TempFolder.isEmpty());
    ASSERT_TRUE(database::WorkDatabase());
    EXPECT_TRUE(database::WorkDatabase()->Name().endsWith("Tellaron.db"));

    // Menus, toolbar and status panels are filled in German.
    QStringList titles;
    for (QAction *a : main->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles,
        QStringList({"&Tellaron", "&Bearbeiten", "&Importieren", "&Extras", "&Fenster", "&Hilfe"}));
    EXPECT_EQ(main->entry("Mnu02Unit")->text(), "M&asseinheiten");
    EXPECT_EQ(
        main->entry("MnuExtraImportMealMaster")->text(), "CookML && &Mealmaster Format (Text)");
    EXPECT_FALSE(main->entry("HideTools")->isVisible());
    EXPECT_EQ(main->panel("Kochbuch")->text(), "Basiskochbuch");
    EXPECT_EQ(main->panel("RezepteAnzahl")->text(), "Rezepte: 0");
    EXPECT_EQ(main->panel("User")->text(), " Benutzer anna ");
    EXPECT_FALSE(main->panel("Printer")->text().isEmpty());
    EXPECT_EQ(main->panel("RezepteAnzahl")->toolTip(), "Anzahl Rezepte im eingestellten Kochbuch");
    EXPECT_FALSE(main->panel("Info")->isVisible());
    EXPECT_TRUE(main->entry("Mnu01DBOpen")->isEnabled());
    for (const char *live : {"MenuExtraZIP", "MenuExtraBackup"}) {
        EXPECT_TRUE(main->entry(live)->isEnabled()) << live;
        EXPECT_NE(main->entry(live)->toolTip(), "In dieser Version noch nicht verfügbar") << live;
    }
    EXPECT_FALSE(main->entry("Mnu02Trash")->isEnabled());

    // Closing stores placement, rings and cookbook, closes the database and the temporary
    // folder.
    const QString tempFolder = appContext().TempFolder;
    main->setGeometry(40, 30, 700, 500); // on the 800x600 test screen
    PushRecentRecipe(5);
    PushRecentRecipe(7);
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(appContext().MainWindowLoaded);
    EXPECT_FALSE(database::WorkDatabase());
    // The path was copied before the close, so the check does not depend on what the shut-down
    // leaves in appContext().
    EXPECT_FALSE(QDir(tempFolder).exists());
    // After the leading 25 the ring lists the recipe ids with the latest first: pushing 5 and then
    // 7 gives "25,7,5".
    EXPECT_EQ(userSetting("EditRing"), "25,7,5");
    EXPECT_EQ(userSetting("EditMenuRing"), "");
    EXPECT_EQ(userSetting("Book"), "0,Basiskochbuch");
    EXPECT_EQ(userSetting("ShowIcons"), "False");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MainWindow());

    // The second start goes straight to the same database, with the window where it was.
    database::openingHooks().showInitSystem = [] {
        // Asking for the first-start window again would mean that the saved settings were not
        // used. ADD_FAILURE records this without stopping, so a choice still has to be returned.
        ADD_FAILURE() << "the initialisation window came again";
        return database::InitChoice {};
    };
    // Stands in for a new process: with the globals emptied, the recipe ring found after the
    // second start can have come from the stored settings alone.
    programGlobals() = ProgramGlobals {};
    // Has to follow the reset, which puts the default back; zero spares the test the splash
    // window's minimum time.
    programGlobals().SplashMinimumMs = 0;
    // Main() returns an optional exit code. No value means that the program goes on running with
    // its main window; the command-line runs further down get a number instead.
    EXPECT_FALSE(Main().has_value());
    main = MainWindow();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->size(), QSize(700, 500));
    EXPECT_EQ(programGlobals().RecipeRing.mid(0, 2), QList<qint32>({7, 5}));
    // Both questions belong to the first start, so neither the close nor the second start asked
    // anything.
    EXPECT_EQ(user.asked().size(), 2);

    // Qt's own dialogs speak German.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

// With "Einstellungen in der Registry ... (empfohlen)" ticked (the default), personal keys
// go to the per-user store even when the session names no user in its environment: the
// account's own name is taken, also as the creator of the new database.
TEST_F(ShellWindows, PersonalSettingsGoToThePerUserStoreWithoutAUserVariable)
{
    // Kept for putting back after the start, since the environment belongs to the whole test
    // process.
    const QByteArray userVariable = qgetenv("USER");
    qunsetenv("USER");
    qunsetenv("LOGNAME");
    Mainform *main = startFresh();
    // Put back before the first assertion that can leave the test early; otherwise a failure here
    // would carry over into later tests.
    qputenv("USER", userVariable);
    ASSERT_TRUE(main);
    // The expected name comes from the account database by effective user id, a source that does
    // not depend on the environment variables removed above.
    const passwd *account = getpwuid(geteuid());
    ASSERT_TRUE(account);
    EXPECT_EQ(appContext().WindowsUserName, QString::fromLocal8Bit(account->pw_name));
    EXPECT_TRUE(appContext().SaveUserRelevant);
    {
        // The inner block ends the recordset's life before the main window closes the database it
        // reads from.
        auto origin = database::WorkDatabase()->OpenRecordset(
            QStringLiteral("SELECT Exporter FROM T_LICENSE"), dao::dbOpenSnapshot);
        ASSERT_FALSE(origin->EOF());
        EXPECT_EQ(origin->Fields(0).Value().toString(), QString::fromLocal8Bit(account->pw_name));
    }
    const QString ini = appContext().SettingsFilePath;
    EXPECT_TRUE(main->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // This check and the two on the file's text belong together: the value is found through
    // GetSetting() but has no line in the settings file, so it was stored elsewhere.
    EXPECT_EQ(userSetting("Book"), "0,Basiskochbuch");
    QFile file(ini);
    const QString stored
        = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    EXPECT_FALSE(stored.contains(QStringLiteral("Book="))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("EditRing="))) << stored.toStdString();
}

// "Hilfe" > "aktuelle Info-Datei" is offered only when an info file lies beside the program
// (the menu table covers the start without one).
TEST_F(ShellWindows, InfoFileEntryShowsWithAnInfoFile)
{
    // The file has to be in place before startFresh(), because the start-up itself shows it and
    // decides about the menu entry.
    QDir().mkpath(path("prog"));
    QFile readme(path("prog/README.txt"));
    ASSERT_TRUE(readme.open(QIODevice::WriteOnly));
    readme.write("Tellaron\n");
    readme.close();
    // A first start counts as a new version: the info file is shown once; it is closed.
    bool shown = false;
    // A modal window holds up its caller until it closes, so the step that closes it is set up
    // before the start. Returning false passes over a window with another title and keeps the step
    // waiting.
    testing_support::ModalSteps info({[&](QWidget *w) {
        if (w->windowTitle() != LoadResText(369))
            return false;
        shown = true;
        w->close();
        return true;
    }});
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(main->entry("MnuHilfeInfoFile")->isVisible());
}

// A database the user may not write is opened with a warning, and the start-up writes
// nothing into it (the weekly-plan levels are left alone). The file is made immutable, which
// holds for root too; where that is not allowed the case is skipped.
TEST_F(ShellWindows, AReadOnlyDatabaseGetsNothingWrittenAtStartUp)
{
    // The first start has to create and fill the database while the file can still be written.
    const QString file = firstStartClosed();
    ASSERT_FALSE(file.isEmpty());
    // The exit code is also non-zero when the chattr program cannot be started, so such a system
    // skips the test as well.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0)
        GTEST_SKIP() << "chattr +i is not allowed here";
    // The destructor takes the flag off again even when an ASSERT leaves the test early. An
    // immutable file cannot be deleted, so the test folder could not be cleared otherwise.
    struct Unlock {
        QString file;
        ~Unlock() { QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file}); }
    } unlock {file};

    int levelWrites = 0;
    // Installed after the first start, so that the counter covers the read-only start alone.
    shellHooks().initWeeklyPlanLevels = [&] { ++levelWrites; };
    programGlobals() = ProgramGlobals {};
    programGlobals().SplashMinimumMs = 0;
    // The first start has already asked its own questions, so the warning is counted as a
    // difference from here.
    const qsizetype askedBefore = user.asked().size();
    user.answer(vbOK);
    EXPECT_FALSE(Main().has_value());
    ASSERT_TRUE(MainWindow());
    ASSERT_TRUE(database::WorkDatabase());
    EXPECT_FALSE(database::WorkDatabase()->Updatable());
    ASSERT_EQ(user.asked().size(), askedBefore + 1) << "only the read-only warning";
    EXPECT_TRUE(user.last().text.contains(QStringLiteral("schreibgeschützt")));
    EXPECT_EQ(levelWrites, 0);
    // Both entries lead to changes in the database. On a writable one they are enabled for a user
    // with the rights, as the tests of the rights show.
    EXPECT_FALSE(MainWindow()->entry("Mnu02Unit")->isEnabled());
    EXPECT_FALSE(MainWindow()->entry("RezepteNeu")->isEnabled());
    // The window is deleted rather than closed, so the database has to be closed by hand. Both
    // happen while the file is still immutable, since unlock runs at the end of the scope.
    delete MainWindow();
    database::CloseWorkDatabase();
}

// Switches from one open database to another whose base data were made recognisably different. A
// global list or cookbook still holding the first database's data would therefore show up in the
// counts and texts after the switch.
TEST_F(ShellWindows, EveryOpenedDatabaseRenewsItsGlobalDataAndTheActiveCookbook)
{
    ASSERT_TRUE(startFresh());
    QString second = path("second.db");
    {
        testing_support::ScriptedAnswerer quiet;
        ASSERT_TRUE(database::CreateDatabaseFromTemplate(second, false, QString(), false,
            QStringLiteral("Zweite"), QStringLiteral(TELLARON_INIT_DIR)));
    }
    // Works through a connection of its own that ends with the call, so the file is not held open
    // when it later becomes the work database. dbFailOnError turns a failing statement into an
    // error instead of passing over it.
    const auto run = [](const QString &file, const char *sql) {
        auto db = dao::OpenDatabase(file);
        db->Execute(QString::fromUtf8(sql), dao::dbFailOnError);
    };
    // These four statements set the values expected after the switch: one changed description, a
    // food tree with the single entry U, three units and one recipe unit.
    run(second, "UPDATE T_BLS_FDESC SET DDESC='Energie in kJ' WHERE DKEY='ENERCJ'");
    run(second, "DELETE FROM T_BLS_TREE WHERE BLSKEY<>'U'");
    run(second, "DELETE FROM T_UNIT WHERE ID>3");
    run(second, "DELETE FROM T_REZ_KOPFEINHEIT WHERE ID>1");
    // The same ID 5 gets a different title in the two databases. After the switch the id alone
    // could not tell whether the cookbook was read again, but the title does.
    database::WorkDatabase()->Execute(
        QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (5,'Suppen')"),
        dao::dbFailOnError);
    run(second, "INSERT INTO T_BUCH (ID,BuchTitel) VALUES (5,'Kuchen')");

    // The template's base data are the work database's globals from the start on.
    const auto &nutrients = recipes::NutrientDescriptors();
    // DIndex runs from 7 to 144, which makes 144 - 7 + 1 = 138 entries. It is therefore not the
    // position in the list: the entry at position 0 has DIndex 7.
    ASSERT_EQ(nutrients.size(), 138);
    EXPECT_EQ(nutrients[0].DIndex, 7);
    EXPECT_EQ(nutrients[0].DKey, "ENERCJ");
    EXPECT_EQ(nutrients[0].DDesc, "Energie (Kilojoule)");
    EXPECT_EQ(nutrients[0].DDim, "kJ");
    EXPECT_EQ(nutrients[2].DKey, "ZW");
    EXPECT_EQ(nutrients[2].DDim, "g");
    EXPECT_EQ(nutrients.last().DIndex, 144);
    const QStringList &tree = recipes::FoodTreeList();
    ASSERT_EQ(tree.size(), 20);
    // An entry is the key padded with blanks to ten characters, followed by the name: "B" and nine
    // blanks come before "Brot". That is why left(10).trimmed() gets the key back below.
    EXPECT_EQ(tree.first(), QString::fromUtf8("B         Brot und Kleingebäck"));
    EXPECT_EQ(tree.last().left(10).trimmed(), "Y");
    ASSERT_NE(GlobalUnits(), nullptr);
    const qint32 firstUnits = GlobalUnits()->Count();
    // Both lists have to be longer here than what the second database keeps (3 and 1), or the
    // counts after the switch would prove nothing.
    EXPECT_GT(firstUnits, 3);
    ASSERT_NE(GlobalRecipeUnits(), nullptr);
    EXPECT_GT(GlobalRecipeUnits()->Count(), 1);
    ActiveCookbook().LoadByID(5);
    EXPECT_EQ(ActiveCookbook().Title(), "Suppen");

    // OpenWorkDatabase() takes the file name from this setting, so it has to be stored first. The
    // first database is still open at this point, and the call replaces it.
    SaveSetting(QString(), QStringLiteral("Database"), second, true);
    database::OpenWorkDatabase();
    ASSERT_NE(database::WorkDatabase(), nullptr);
    ASSERT_EQ(database::WorkDatabase()->Name(), second);
    EXPECT_EQ(recipes::NutrientDescriptors().size(), 138);
    EXPECT_EQ(recipes::NutrientDescriptors()[0].DDesc, "Energie in kJ");
    EXPECT_EQ(recipes::FoodTreeList(), QStringList {QStringLiteral("U         Fleisch")});
    EXPECT_EQ(GlobalUnits()->Count(), 3);
    EXPECT_EQ(GlobalRecipeUnits()->Count(), 1);
    // The active cookbook keeps its id across the switch, while its title and its database are
    // those of the newly opened file.
    EXPECT_EQ(ActiveCookbook().id(), 5);
    EXPECT_EQ(ActiveCookbook().Title(), "Kuchen");
    EXPECT_EQ(ActiveCookbook().DB().Name(), second);
}

// Calls Main() with three command lines in one process and tells the outcomes apart by exit code:
// 2 for an upgrade of a file that does not exist, 0 for a database that is current, 1 for an
// import that brings nothing.
TEST_F(ShellWindows, CommandLineSwitchesReportFailuresWithAnExitCode)
{
    appContext().CommandLine = "/UPGRADEVERSION " + path("fehlt.db");
    user.answer(vbOK);
    EXPECT_EQ(Main(), 2);
    EXPECT_TRUE(user.last().text.contains("fehlt.db"));
    EXPECT_FALSE(MainWindow()) << "the main window never shows";

    // A database that is current: the check runs and the program ends with 0.
    appContext().CommandLine.clear();
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    const QString db = database::WorkDatabase()->Name();
    EXPECT_TRUE(main->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Written in small letters here and in capitals above: the switch is recognised in both
    // spellings.
    appContext().CommandLine = "/upgradeversion " + db;
    EXPECT_EQ(Main(), 0);
    EXPECT_FALSE(MainWindow());

    // The import switch without the import window: reported in the error log (nobody is there
    // to read a message), non-zero, program ended.
    appContext().CommandLine = "  /IMPORT \"" + path("Meine Rezepte.mmf") + "\"";
    // The file exists but is empty, so the run gets as far as the import and ends with "Keine
    // Rezepte gefunden" rather than with a missing file. Its name contains a blank, which is why
    // the command line puts it in quotes.
    QFile mmf(path("Meine Rezepte.mmf"));
    ASSERT_TRUE(mmf.open(QIODevice::WriteOnly));
    mmf.close();
    const qsizetype askedBefore = user.asked().size();
    EXPECT_EQ(Main(), 1);
    EXPECT_EQ(user.asked().size(), askedBefore);
    QFile log(ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the log of a fresh home is written";
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains("Meine Rezepte.mmf: Keine Rezepte gefunden")) << qPrintable(logged);
    EXPECT_TRUE(logged.contains("Meine Rezepte.mmf\" wurde nicht vollständig importiert"))
        << qPrintable(logged);
    EXPECT_FALSE(database::WorkDatabase()) << "the program ended";
    appContext().CommandLine.clear();
}

// With the import window installed, /IMPORT reads the file into the open database without a
// question and the program ends with 0.
TEST_F(ShellWindows, ImportSwitchImportsUnattendedAndEnds)
{
    const QString db = firstStartClosed();
    ASSERT_FALSE(db.isEmpty());
    const QString file = path("Zwei Suppen.mmf");
    QFile mmf(file);
    ASSERT_TRUE(mmf.open(QIODevice::WriteOnly));
    // Two complete recipes in one file, each closed by its own MMMMM line. They differ in the
    // title alone, and both have to arrive as separate recipes.
    for (const char *title : {"Linsensuppe", "Erbsensuppe"})
        mmf.write(QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: ")
            + title
            + "\r\n Categories: Suppe\r\n      Yield: 2 Portionen\r\n\r\n    100 g  Linsen\r\n\r\n"
              "  Kochen.\r\n\r\nMMMMM\r\n\r\n");
    mmf.close();

    // A recipe in the recycle bin: the question at the end gets its unattended answer.
    dao::OpenDatabase(db)->Execute(
        QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted) VALUES (900,'Alt',-1)"),
        dao::dbFailOnError);

    InstallShellServices(); // the fixture cleared the import hook
    programGlobals() = ProgramGlobals {};
    programGlobals().SplashMinimumMs = 0;
    const qsizetype askedBefore = user.asked().size();
    // The path has a blank in "Zwei Suppen.mmf" and no quotes here, so the rest of the line after
    // the switch has to be taken as one file name. The blank before the switch has to be skipped.
    appContext().CommandLine = " /IMPORT " + file;
    EXPECT_EQ(Main(), 0);
    appContext().CommandLine.clear();
    EXPECT_EQ(user.asked().size(), askedBefore) << "an unattended import asks nothing";
    EXPECT_FALSE(MainWindow());
    EXPECT_FALSE(database::WorkDatabase()) << "the program ended";
    // The program closed its database when it ended, so the result is read from the file through a
    // new connection.
    auto check = dao::OpenDatabase(db);
    auto count
        = [&](const QString &sql) { return check->OpenRecordset(sql)->Fields(0).Value().toInt(); };
    // The recipe in the recycle bin carries FlagDeleted -1 and is left out, so the count is the
    // two imported soups and not three.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=900")), 1)
        << "the recycle bin is kept";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REZ_IMPORT")), 0)
        << "an unattended run is no entry of the import history";
    QFile log(ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // The answer given in the user's place leaves a trace: the log names the question by its
    // title, "Papierkorb".
    EXPECT_TRUE(logged.contains("Unbeaufsichtigt beantwortet: Papierkorb:")) << qPrintable(logged);
}

// An unattended run asks nothing from its first step on: with no database configured, and
// with a database that needs an upgrade, it shows no window, names the reason in the error
// log, changes nothing and ends non-zero. The windows come back for the next run.
TEST_F(ShellWindows, ImportSwitchAsksNothingWhileOpeningTheDatabase)
{
    // The import file exists, so the refusal below is due to the database and not to a missing
    // file.
    touch("Suppe.mmf");
    int windows = 0;
    const auto fixtureInit = database::openingHooks().showInitSystem;
    // Counts the calls and passes them on to the fixture's own hook, because firstStartClosed()
    // further down still needs a working choice to create its database.
    database::openingHooks().showInitSystem = [&] {
        ++windows;
        return fixtureInit();
    };
    // Keeps a copy of the upgrade hooks and puts it back on leaving the test by whatever path. The
    // replacement set below refers to a local counter and must not outlive it.
    struct RestoreUpgradeWindow {
        database::UpgradeHooks before = database::upgradeHooks();
        ~RestoreUpgradeWindow() { database::upgradeHooks() = before; }
    } restore;
    int upgradeQuestions = 0;
    database::upgradeHooks().updateQuestion = [&](const database::UpgradeQuestion &) {
        ++upgradeQuestions;
        return database::UpgradeAnswer {};
    };
    // Opens the log anew at each call, since the second unattended run adds to it after the first
    // has been checked.
    auto logged = [] {
        QFile log(ErrorLogPath());
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    };
    const qsizetype askedBefore = user.asked().size();

    appContext().CommandLine = "/IMPORT " + path("Suppe.mmf");
    EXPECT_EQ(Main(), 1);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(user.asked().size(), askedBefore);
    EXPECT_FALSE(MainWindow());
    EXPECT_FALSE(database::WorkDatabase());
    // Subfolders are searched too, so a database created elsewhere below the test folder would
    // also be found.
    QDirIterator files(dir.path(), {"*.db"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(files.hasNext()) << "no database was made";
    EXPECT_TRUE(logged().contains("Es ist keine Datenbank eingerichtet")) << qPrintable(logged());

    // A database of the build before: the upgrade waits for a run with a user.
    appContext().CommandLine.clear();
    const QString db = firstStartClosed();
    ASSERT_FALSE(db.isEmpty());
    // The unattended run had counted 0, so this single call comes from the normal first start:
    // asking nothing applied to that one run.
    EXPECT_EQ(windows, 1) << "the first-start window is back";
    const qsizetype askedAfterFirstStart = user.asked().size();
    {
        // The block ends this connection before Main() opens the same file.
        auto old = dao::OpenDatabase(db);
        old->Execute(QStringLiteral("DELETE FROM T_VERSION"), dao::dbFailOnError);
        // The table is left with this one row, so the database counts as 2.10.134, older than the
        // v2.10.149 the first test reads from the program. Desc is a word of the SQL language and
        // needs the brackets as a column name.
        old->Execute(QStringLiteral("INSERT INTO T_VERSION (Major,Minor,Build,[Desc]) "
                                    "VALUES (2,10,134,'Erstellt')"),
            dao::dbFailOnError);
    }
    programGlobals() = ProgramGlobals {};
    programGlobals().SplashMinimumMs = 0;
    appContext().CommandLine = "/IMPORT " + path("Suppe.mmf");
    EXPECT_EQ(Main(), 1);
    appContext().CommandLine.clear();
    EXPECT_EQ(upgradeQuestions, 0);
    EXPECT_EQ(user.asked().size(), askedAfterFirstStart);
    EXPECT_FALSE(MainWindow());
    EXPECT_FALSE(database::WorkDatabase());
    auto check = dao::OpenDatabase(db);
    // Still the build written above: a completed upgrade would have left a higher one.
    EXPECT_EQ(check->OpenRecordset(QStringLiteral("SELECT MAX(Build) FROM T_VERSION"))
                  ->Fields(0)
                  .Value()
                  .toInt(),
        134);
    EXPECT_TRUE(logged().contains("Das geschieht nicht unbeaufsichtigt")) << qPrintable(logged());
}

// Restarting works through a request that the caller of the start-up collects. The hook notes it
// and has the main window closed later; TakeRestartRequest() hands it out once.
TEST_F(ShellWindows, ANewDatabaseRestartsTheStartUp)
{
    // Made during the start-up (from the chooser it offers), it needs no restart: one kept
    // would start the program again when the user ends it.
    ASSERT_FALSE(MainWindow());
    // There is no main window yet, so the call must leave no request behind.
    database::openingHooks().restartProgram();
    EXPECT_FALSE(TakeRestartRequest());

    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    database::openingHooks().restartProgram(); // what the chooser calls after creating one
    EXPECT_TRUE(main->isVisible()) << "the chooser finishes first";
    // The hook only queues the close, so the window is still visible above. processEvents()
    // carries it out but does not deliver deferred deletions, which is why these are sent
    // separately afterwards.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(MainWindow());
    EXPECT_FALSE(database::WorkDatabase());
    EXPECT_TRUE(TakeRestartRequest());
    // Taking the request clears it; one left standing would restart the program again at its next
    // end.
    EXPECT_FALSE(TakeRestartRequest());
    // The start-up runs again from the settings.
    EXPECT_FALSE(Main().has_value());
    EXPECT_TRUE(MainWindow());
}

TEST_F(ShellWindows, RightsOfALoggedInUserAndAfterLogout)
{
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    // Commands whose windows exist keep their handlers; the others get an empty handler here.
    QStringList added;
    for (const char *name : {"Mnu02Kategorie", "Mnu01NeuBlanko", "Mnu02Unit", "LexikonAnsehen",
             "MenuExtraUser", "MenuExtraChangePwd"}) {
        if (!HasMenuCommand(QString::fromLatin1(name))) {
            RegisterMenuCommand(QString::fromLatin1(name), [] {});
            // Remembers which names got a placeholder, so that the end of the test resets these
            // and leaves the real handlers alone.
            added << QString::fromLatin1(name);
        }
    }
    // Rights are a bit mask, here 2 + 32 = 34. Bit 5 allows entering recipes and so enables
    // Mnu01Neu; bit 0, which marks an administrator in the toolbar test below, is not set.
    programGlobals().User = CurrentUser {"koch", (1 << 1) | (1 << 5)};
    main->SetUserSecurity();
    EXPECT_FALSE(main->entry("MnuHilfeOnlineTest")->isVisible());
    EXPECT_FALSE(main->entry("MenuExtraUser")->isEnabled());
    EXPECT_TRUE(main->entry("Mnu02Kategorie")->isEnabled());
    EXPECT_TRUE(main->entry("Mnu01Neu")->isEnabled());
    EXPECT_FALSE(main->entry("Mnu02Unit")->isEnabled());
    EXPECT_FALSE(main->entry("LexikonAnsehen")->isEnabled());
    // Being visible and being enabled are decided separately: the entry shows because someone is
    // logged in, and is hidden again after the logout, but this user's rights do not let it be
    // used.
    EXPECT_TRUE(main->entry("MenuExtraChangePwd")->isVisible());
    EXPECT_FALSE(main->entry("MenuExtraChangePwd")->isEnabled());
    // A status refresh (another window changed the cookbook) re-enables nothing denied.
    RefreshMainStatus();
    EXPECT_FALSE(main->entry("Mnu02Unit")->isEnabled());
    EXPECT_FALSE(main->entry("MenuExtraUser")->isEnabled());

    // After a new login of nobody (another database) everything comes back.
    programGlobals().User = CurrentUser {};
    // The free function finds the open main window by itself, so its effect can be checked on main
    // just like that of the member called above.
    SetUserSecurity();
    EXPECT_TRUE(main->entry("MnuHilfeOnlineTest")->isVisible());
    EXPECT_FALSE(main->entry("MenuExtraChangePwd")->isVisible());
    EXPECT_TRUE(main->entry("Mnu02Unit")->isEnabled());
    EXPECT_TRUE(main->entry("MenuExtraUser")->isEnabled());
    for (const QString &name : added)
        RegisterMenuCommand(name, {});
}

// The command asks its question while trigger() runs, so the answer has to be queued before. The
// window itself sits inside an MDI frame and is reached through the frame's widget().
TEST_F(ShellWindows, UnitCommandOpensOneUnitWindowInsideTheFrame)
{
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    QAction *units = main->entry("Mnu02Unit");
    ASSERT_TRUE(units->isEnabled());
    user.answer(vbOK); // the compatibility warning
    units->trigger();
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), 1);
    QWidget *window = main->mdiArea()->subWindowList().first()->widget();
    EXPECT_EQ(window->objectName(), "FrmUnitManagement");
    EXPECT_TRUE(user.last().text.startsWith("Warnung: Änderungen"));
    units->trigger(); // brought to the front, not opened again
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    // Closing the main window closes it too.
    EXPECT_TRUE(main->close());
}

// "Basierend auf Vorlage" lists the templates in a search window; without one it says so and
// leaves no window behind.
TEST_F(ShellWindows, NewRecipeFromATemplateListsTheTemplates)
{
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    // Takes the template mark off whatever recipes the new database brings, so that the search is
    // certain to find none.
    database::WorkDatabase()->Execute("UPDATE T_REZ_KOPF SET Template=0", dao::dbFailOnError);
    const qsizetype subWindowsBefore = main->mdiArea()->subWindowList().size();
    user.answer(vbOK);
    ASSERT_TRUE(RunMenuCommand("Mnu01NeuTemplate"));
    EXPECT_EQ(user.last().text, "Es wurden keine Vorlagen gefunden!");
    // A window dropped by deferred deletion would still be in the list until these events are
    // sent, and the count below would be one too high.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), subWindowsBefore);

    // One recipe is a template and one is not. A result of a single row, "Grundteig", shows that
    // the list is filtered by the Template column.
    database::WorkDatabase()->Execute(
        "INSERT INTO T_REZ_KOPF (ID, RezTitle, Template, FlagDeleted) VALUES "
        "(9001, 'Grundteig', 1, 0), (9002, 'Eintopf', 0, 0)",
        dao::dbFailOnError);
    const qsizetype asked = user.asked().size();
    ASSERT_TRUE(RunMenuCommand("Mnu01NeuTemplate"));
    EXPECT_EQ(user.asked().size(), asked);
    ASSERT_EQ(main->mdiArea()->subWindowList().size(), subWindowsBefore + 1);
    // The list is in order of creation by default, so the window just opened is the last one.
    auto *search = qobject_cast<search::ui::FrmSearchandDisplay *>(
        main->mdiArea()->subWindowList().last()->widget());
    ASSERT_TRUE(search);
    ASSERT_EQ(search->resultModel().rowCount(), 1);
    EXPECT_EQ(search->resultModel().index(0, 0).data().toString(), "Grundteig");
    EXPECT_TRUE(main->close());
}

TEST_F(ShellWindows, CancelInTheRecycleBinQuestionKeepsTheProgramOpen)
{
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    ASSERT_TRUE(GlobalUnits() && GlobalRecipeUnits());
    // The question depends on the recycle bin holding something: with an empty one, as in the
    // first test, closing asks nothing.
    database::WorkDatabase()->Execute(
        "INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted) VALUES (1, 'Alter Eintopf', True)",
        dao::dbFailOnError);
    PushRecentRecipe(9);
    // The answers are used in order: the first Cancel for the menu command, the second for
    // close(), and No for the menu command at the end.
    user.answer(vbCancel).answer(vbCancel).answer(vbNo);
    main->Mnu01Beenden_Click();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->close());
    // Two questions from the first start and one for each of the two attempts to leave, by the
    // menu and by closing the window. The last attempt makes it five.
    ASSERT_EQ(user.asked().size(), 4);
    EXPECT_EQ(user.last().title, "Papierkorb");
    EXPECT_EQ(user.last().buttons(), vbYesNoCancel);
    EXPECT_TRUE(appContext().MainWindowLoaded);
    EXPECT_TRUE(database::WorkDatabase());
    EXPECT_EQ(userSetting("EditRing"), "<none>") << "nothing is written on Cancel";

    // No keeps the recipe in the bin and ends the program.
    main->Mnu01Beenden_Click();
    EXPECT_EQ(user.asked().size(), 5);
    EXPECT_FALSE(database::WorkDatabase());
    EXPECT_EQ(userSetting("EditRing"), "25,9");
}

// An inner window that will not close (a recipe with unsaved changes whose question is
// cancelled, or any other) keeps the program open with its database; once it agrees, the
// shut-down stores the settings, closes the database and removes the temporary folder.
TEST_F(ShellWindows, AWindowThatRefusesToCloseStopsTheShutDown)
{
    // QWidget::close() sends an event that counts as accepted unless it is ignored. With refuse
    // set, close() therefore returns false; without it the window closes normally.
    class Stubborn : public QWidget {
    public:
        bool refuse = true;

    protected:
        void closeEvent(QCloseEvent *event) override
        {
            if (refuse)
                event->ignore();
        }
    };
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    // Created with new because the MDI area takes over the window and destroys it; an object on
    // the stack would be destroyed twice.
    auto *stubborn = new Stubborn;
    main->mdiArea()->addSubWindow(stubborn)->show();
    const QString tempFolder = appContext().TempFolder;
    PushRecentRecipe(4);
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(database::WorkDatabase());
    EXPECT_TRUE(appContext().MainWindowLoaded);
    EXPECT_TRUE(QDir(tempFolder).exists());
    stubborn->refuse = false;
    EXPECT_TRUE(main->close());
    EXPECT_EQ(userSetting("EditRing"), "25,4");
    EXPECT_EQ(userSetting("Book"), "0,Basiskochbuch");
    EXPECT_FALSE(database::WorkDatabase());
    EXPECT_FALSE(QDir(tempFolder).exists());
}

TEST_F(ShellWindows, CancelInAnUnsavedRecipeKeepsTheProgramAndTheEdit)
{
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    database::WorkDatabase()->Execute(
        "INSERT INTO T_REZ_KOPF (ID, RezTitle, Template, FlagDeleted) VALUES (9001, 'Eintopf', "
        "0, 0)",
        dao::dbFailOnError);
    OpenRecipeEditor(9001, 0, 0);
    // OpenRecipeEditor() is not asked for its window here, so the editor is looked up among all
    // widgets. isUnloaded() passes over one that has been closed but not yet deleted.
    editor::ui::FrmMenuData *recipe = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *e = qobject_cast<editor::ui::FrmMenuData *>(w); e && !e->isUnloaded())
            recipe = e;
    ASSERT_TRUE(recipe);
    auto *title = recipe->findChild<QLineEdit *>(QStringLiteral("tbTitle"));
    ASSERT_TRUE(title);
    title->setText(QStringLiteral("Linseneintopf"));
    user.answer(vbCancel);
    main->Mnu01Beenden_Click();
    // The question names the title as it stands in the edit field, not the "Eintopf" still stored
    // in the database.
    EXPECT_TRUE(user.last().text.startsWith("Das Rezept \"Linseneintopf\" wurde geändert"));
    ASSERT_TRUE(database::WorkDatabase()) << "the program stays open";
    EXPECT_TRUE(appContext().MainWindowLoaded);
    EXPECT_FALSE(recipe->isUnloaded());
    EXPECT_EQ(title->text(), "Linseneintopf");

    // Yes saves the recipe, then the program ends.
    const QString file = database::WorkDatabase()->Name();
    // With Cancel the same command left everything open, so it can simply be given again. This
    // time the recipe has to be written before the database closes.
    user.answer(vbYes);
    main->Mnu01Beenden_Click();
    EXPECT_FALSE(database::WorkDatabase());
    auto db = dao::OpenDatabase(file);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=9001"));
    EXPECT_EQ(rs->Fields(0).Value().toString(), "Linseneintopf");
}

TEST_F(ShellWindows, TheRecycleBinIsOfferedForEmptyingWhenTheProgramEnds)
{
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    // -1 is how DAO represents True, so this row is in the recycle bin just like the one written
    // with True in the Cancel test above.
    database::WorkDatabase()->Execute(
        QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted) VALUES (3,'Alt',-1)"),
        dao::dbFailOnError);

    user.answer(vbCancel);
    EXPECT_FALSE(main->close());
    EXPECT_EQ(user.last().text,
        QStringLiteral("Im \"[Rezept-Papierkorb]\" sind 1 Rezepte enthalten, die jetzt gelöscht "
                       "werden können."));
    EXPECT_EQ(user.last().buttons(), int(vbYesNoCancel));
    EXPECT_TRUE(database::WorkDatabase()) << "Cancel keeps the program open";

    const QString file = database::WorkDatabase()->Name();
    user.answer(vbYes);
    main->Mnu01Beenden_Click();
    EXPECT_FALSE(database::WorkDatabase());
    auto db = dao::OpenDatabase(file);
    // Read through a new connection, after the program has closed its own. The row has to be gone
    // altogether, not merely marked.
    auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE ID=3"));
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 0) << "Yes purged the recycle bin";
}

TEST_F(ShellWindows, ToolMenusToolbarCaptionsAndToolbarKeys)
{
    // The form is built directly, without the start-up and without a work database: the tool menus
    // and the toolbar can be tested on their own.
    Mainform main;
    QList<ToolDefinition> tools;
    for (int i = 1; i <= 6; ++i)
        tools << ToolDefinition {QStringLiteral("Import %1").arg(i), "true", 1, 0, {}, {}};
    // Takes up the seventh place in the list without appearing in the menus checked below. The
    // next tool is therefore the eighth, which its tag has to reflect.
    tools << ToolDefinition {{}, {}, -1, 0, {}, {}};
    tools << ToolDefinition {"Extra", "true", 3, 0, {}, {}};
    appContext().ToolDefinitions = tools;
    main.BuildToolMenus();
    QStringList imports;
    for (int i = 1; i <= 4; ++i) {
        QAction *a = main.findChild<QAction *>(QStringLiteral("MenuImportTool_%1").arg(i));
        if (a->isVisible())
            imports << a->text() + u'=' + a->property("tag").toString();
    }
    // Six import tools are defined for the four entries looked up here; the first four fill them
    // in order. The number after the equals sign is the tag.
    EXPECT_EQ(imports, QStringList({"Import 1=1", "Import 2=2", "Import 3=3", "Import 4=4"}));
    EXPECT_TRUE(main.findChild<QAction *>("ImportToolTrenner")->isVisible());
    EXPECT_TRUE(main.findChild<QAction *>("ExtraToolTrenner")->isVisible());
    // The tag is the tool's place in the whole list counted from 1, not its place in this menu:
    // six import tools and the nameless one come before it, so the first extra tool has 8.
    EXPECT_EQ(main.findChild<QAction *>("MenuExtraTools_1")->property("tag").toString(), "8");
    EXPECT_FALSE(main.findChild<QAction *>("ActionToolTrenner")->isVisible());
    // Building again from an empty list has to hide what the previous call showed. The entries
    // themselves stay in place, so they can still be looked up by name.
    appContext().ToolDefinitions.clear();
    main.BuildToolMenus();
    EXPECT_FALSE(main.findChild<QAction *>("ImportToolTrenner")->isVisible());
    EXPECT_FALSE(main.findChild<QAction *>("MenuImportTool_1")->isVisible());

    main.MeTranslate();
    // Replaces the real screen height, but takes effect only with the next Toolbar_Resize(). 768
    // is still too low for captions and 800 is enough.
    main.setScreenHeightForTest(768);
    main.Toolbar_Resize();
    EXPECT_EQ(main.toolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(main.findChild<QAction *>("Kochbuch")->toolTip(), "Aktives Kochbuch auswählen");
    main.setScreenHeightForTest(800);
    main.Toolbar_Resize();
    EXPECT_EQ(main.toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(main.findChild<QAction *>("Database")->text(), "Datenbank");
    // A scaled screen counts its device pixels: 1920x1080 and 1280x1024 at 200 % keep the
    // captions, 1366x768 at 200 % has none.
    const struct {
        // Height times ratio gives the device pixels that decide: 540 x 2 = 1080, 512 x 2 = 1024
        // and 640 x 1.25 = 800 have captions; 384 x 2 = 768 and 614 x 1.25 = 767.5 have none.
        int height;
        qreal ratio;
        bool captions;
    } screens[] = {{540, 2.0, true}, {512, 2.0, true}, {384, 2.0, false}, {640, 1.25, true},
        {614, 1.25, false}};
    for (const auto &s : screens) {
        main.setScreenHeightForTest(s.height, s.ratio);
        main.Toolbar_Resize();
        EXPECT_EQ(main.toolbar()->toolButtonStyle(),
            s.captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly)
            << s.height << " at " << s.ratio;
        if (s.captions) {
            // The order of the cases matters: 640 comes after 384, which had no captions, so the
            // text has to survive the switch to icons alone and back.
            EXPECT_EQ(main.findChild<QAction *>("Database")->text(), "Datenbank");
        }
    }

    int opened = 0;
    // The printer choice is registered at start-up; a counter stands in for it here.
    ASSERT_TRUE(HasMenuCommand("Mnu01Druckereinrichtung"));
    RegisterMenuCommand("Mnu01Druckereinrichtung", [&] { ++opened; });
    main.RefreshMainStatus();
    main.SetUserSecurity();
    main.DoToolbarAction("printer");
    main.DoToolbarAction("Printer");
    // The key has to match exactly: of "printer" and "Printer" just one opens the window.
    EXPECT_EQ(opened, 1);
    // A click on the printer panel acts like its button; other panels do nothing.
    auto click = [](QWidget *panel) {
        // A release without a press before it is enough for the panel. sendEvent() delivers it at
        // once, so the counter can be checked directly afterwards.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2),
            panel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &release);
    };
    click(main.panel("Printer"));
    click(main.panel("RezepteAnzahl"));
    EXPECT_EQ(opened, 2);
    // Puts the real printer windows back in place of the counter, whose handler refers to a local
    // variable that ends with this test.
    InstallPrintWindows();
}

// "Neu" in the toolbar is usable exactly when the menu's "Neu" is, and makes a blank recipe.
TEST_F(ShellWindows, ToolbarNewFollowsTheNewRecipeEntry)
{
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    int blank = 0;
    RegisterMenuCommand("Mnu01NeuBlanko", [&] { ++blank; });
    // The rights are the bit mask described for the logged-in user above. An empty name stands for
    // nobody being logged in, which allows everything even with no bit set.
    struct Case {
        const char *user;
        qint32 rights;
        bool usable;
    };
    const Case cases[] = {
        {"", 0, true}, // nobody logged in
        {"chef", 1, true}, // administrator
        {"koch", 1 << 5, true}, // may enter recipes
        {"gast", 1 << 1, false}, // may not
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        programGlobals().User = CurrentUser {QString::fromLatin1(c.user), c.rights};
        main->SetUserSecurity();
        EXPECT_EQ(main->entry("Mnu01Neu")->isEnabled(), c.usable);
        EXPECT_EQ(main->entry("RezepteNeu")->isEnabled(), c.usable);
        // The counter runs on through all cases, so each case is judged by what it adds.
        const int before = blank;
        // QAction does nothing on trigger() while it is disabled. The key takes another path
        // through DoToolbarAction() and has to observe the same state by itself.
        main->entry("RezepteNeu")->trigger();
        main->DoToolbarAction("RezepteNeu");
        EXPECT_EQ(blank - before, c.usable ? 2 : 0); // the button and the key
    }
    // The logged-in user is global, so the last case's limited rights are taken back.
    programGlobals().User = CurrentUser {};
}

namespace {

// How far a tool button's picture stands out from the toolbar behind it: the mean colour
// distance of its pixels from the background, rendered at the given device pixel ratio.
double pictureContrast(QWidget *button, qreal ratio)
{
    const QColor background = button->palette().color(QPalette::Window);
    // The image has the size in device pixels, while the ratio set below lets the button draw in
    // its usual coordinates. At ratio 2 a button of 24 x 24 fills 48 x 48 pixels.
    QImage image(button->size() * ratio, QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    // Without render flags neither the window background nor child widgets are drawn, so what
    // differs from the fill is the button's own painting.
    button->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            sum += std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                + std::abs(c.blue() - background.blue());
        }
    // The mean over three channels and all pixels, from 0 for an empty button up to 255. If a
    // tenth of the pixels differ by 30 in each channel, the result is 3.
    return sum / (3.0 * image.width() * image.height());
}

} // namespace

// Without captions (a low or scaled screen) only the picture tells a disabled button from an
// enabled one: each button's disabled picture must be clearly fainter, at 100 % and 200 %.
TEST_F(ShellWindows, DisabledToolbarButtonsLookDisabledWithoutCaptions)
{
    Mainform *main = startFresh();
    ASSERT_TRUE(main);
    main->setScreenHeightForTest(384, 2.0); // 1366x768 at 200 %
    main->Toolbar_Resize();
    ASSERT_EQ(main->toolbar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    for (const char *key : {"Database", "Kochbuch", "Printer", "Options", "Rezepte", "All3",
             "Lexikon", "RezepteNeu", "Menu"}) {
        QAction *action = main->entry(QString::fromLatin1(key));
        ASSERT_TRUE(action) << key;
        // The button is created by the toolbar and follows its action, so enabling and disabling
        // go through the action.
        QWidget *button = main->toolbar()->widgetForAction(action);
        ASSERT_TRUE(button) << key;
        const bool wasEnabled = action->isEnabled();
        for (const qreal ratio : {1.0, 2.0}) {
            action->setEnabled(true);
            const double enabled = pictureContrast(button, ratio);
            action->setEnabled(false);
            const double disabled = pictureContrast(button, ratio);
            EXPECT_GT(enabled, 0.0) << key << " has a picture";
            // The disabled picture has to stay below 60 % of the enabled one's contrast: with 10
            // for the enabled button, 6 or more fails.
            EXPECT_LT(disabled, enabled * 0.6)
                << key << " at ratio " << ratio << ": " << disabled << " vs " << enabled;
        }
        // The next button is measured with this one back in its former state.
        action->setEnabled(wasEnabled);
    }
}

TEST_F(ShellWindows, SplashVersionLineGreetingAndKeys)
{
    // "Production Release" is left out of the line. A beta label is added, but only when spelled
    // with a capital: "Beta 2" appears and "beta 2" does not.
    EXPECT_EQ(frmSplash::VersionLine("v2.10.134", "Production Release"), "Version v2.10.134");
    EXPECT_EQ(frmSplash::VersionLine("v2.10.134", "Beta 2"), "Version v2.10.134 Beta 2");
    EXPECT_EQ(frmSplash::VersionLine("v2.10.134", "beta 2"), "Version v2.10.134");
    // Has to be stored before ShowSplash(), since the window already has its greeting when the
    // call returns.
    SaveSetting(QString(), "Greetings", "Willkommen im Team", true);
    frmSplash *splash = ShowSplash();
    EXPECT_TRUE(appContext().SplashLoaded);
    EXPECT_EQ(splash->greeting(), "Willkommen im Team");
    ASSERT_TRUE(splash->isVisible());
    // Shift is noted in the globals while it is held and leaves the window open; releasing it
    // clears the note. Another key, such as A below, closes the window.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(splash, &shift);
    EXPECT_TRUE(programGlobals().ShiftHeld);
    EXPECT_TRUE(splash->isVisible()) << "Shift alone does not close the window";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(splash, &release);
    EXPECT_FALSE(programGlobals().ShiftHeld);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(splash, &key);
    // Asked of appContext() and not of the window, since the pointer may no longer be valid once
    // the splash has closed.
    EXPECT_FALSE(appContext().SplashLoaded);
}

namespace {

// A search window as ShowRecipeList sees it.
class FakeSearchWindow : public QWidget, public RecipeListWindow {
public:
    explicit FakeSearchWindow(const QString &caption)
    {
        // Together with the interface this tag sets a search window apart from other windows: a
        // plain QWidget, as used in the test below, has neither and must not be chosen.
        setProperty("tag", "REZDISPL");
        setWindowTitle(caption);
    }
    // The calls are recorded as text in the order they arrive, so a test can compare whole
    // sequences. The methods with an empty body leave no entry, and the tests do not depend on
    // them.
    void setFixedListMode(bool fixed) override { log << QStringLiteral("fixed=%1").arg(fixed); }
    void clearMultiSelection() override { }
    void SetRezListe(const QString &ids) override { log << "list " + ids; }
    void setSearchParam(const QString &definition) override { log << "search " + definition; }
    void setHelpTopic(qint32 topic) override { log << QStringLiteral("help %1").arg(topic); }
    void SetCookbook(qint32 id) override { log << QStringLiteral("book %1").arg(id); }
    void SetSearch_All() override { log << "all"; }
    void showResultPage() override { }
    QStringList log;
};

} // namespace

TEST_F(ShellWindows, ResultListsReuseTheRightWindow)
{
    // The factories are global and get replacements that refer to local variables, so the saved
    // ones have to be put back before the test ends.
    const RecipeWindowFactories saved = recipeWindowFactories();
    FakeSearchWindow first("Suche A");
    FakeSearchWindow second("Suche B");
    QWidget other;
    QList<FakeSearchWindow *> made;
    recipeWindowFactories().openWindows = [&] {
        return QList<QWidget *>({&first, &other, &second});
    };
    recipeWindowFactories().createSearchWindow = [&] {
        made << new FakeSearchWindow("neu");
        return made.last();
    };
    bool newWindow = false;
    QWidget *window = nullptr;
    // No window has the caption "Suche X", so the last search window in the list is reused:
    // second, not first.
    EXPECT_EQ(ShowRecipeList("", 5, "Suche X", "", newWindow, window), &second);
    EXPECT_EQ(second.log.last(), "all") << "any other cookbook lists the whole active one";
    // Here the caption matches, and it outweighs the position in the list.
    EXPECT_EQ(ShowRecipeList("", 0, "Suche A", "", newWindow, window), &first);
    window = &other;
    // The window handed in is not a search window, so it is not used and the caption decides
    // again. The argument comes back as null.
    EXPECT_EQ(ShowRecipeList("1,2", 0, "Suche A", "6,1", newWindow, window), &first);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(first.log.last(), "list 1,2") << "the id list wins over a definition";
    newWindow = true;
    window = &second;
    // A usable window handed in comes before the wish for a new one: second is filled, nothing is
    // created, and newWindow is set back to false.
    EXPECT_EQ(ShowRecipeList("", -3, "", "", newWindow, window), &second);
    EXPECT_FALSE(newWindow);
    // second still has the entries of the first call in its log, so just the last two are
    // compared.
    EXPECT_EQ(second.log.mid(second.log.size() - 2), QStringList({"help 595", "book -3"}));
    newWindow = true;
    window = nullptr;
    // With newWindow set and no window given, the factory is used although two search windows are
    // open.
    QWidget *fresh = ShowRecipeList("", 0, "", "6,1", newWindow, window);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(fresh, made.first());
    // The fresh window has no earlier entries, so the whole sequence is checked, including that
    // the fixed list mode is first switched off and then on before the search is set.
    EXPECT_EQ(made.first()->log, QStringList({"fixed=0", "fixed=1", "search 6,1"}));
    qDeleteAll(made);
    recipeWindowFactories() = saved;
}

namespace {

using ExternalToolRuns = testing_support::MainWindowFixture;
using testing_support::ModalSteps;

// The user who chose a tool from the menu waits for its result: the import shows its counts
// until read, so a result that brought nothing new does not pass unnoticed.
TEST_F(ExternalToolRuns, AToolsImportShowsItsCountsToTheUser)
{
    QTemporaryDir folder;
    const QString result = folder.filePath("ergebnis.mmf");
    // The umlauts are written in the DOS character set, \201 for ü and \204 for ä, and have to be
    // converted for the SELECT below to find the title. Octal escapes end after three digits; a
    // hexadecimal one would swallow the "be" of "berbacken".
    testing_support::writeFile(result,
        QByteArray("MMMMM----- Recipe via Meal-Master (tm) v8.02\r\n\r\n"
                   "      Title: Gr\201ner Sp\204tzle-Auflauf\r\n"
                   " Categories: Hauptgericht\r\n      Yield: 4 Portionen\r\n\r\n"
                   "    500 g  Sp\204tzle\r\n\r\n  Alles \201berbacken.\r\n\r\nMMMMM\r\n"));
    ToolDefinition tool;
    tool.Name = "Kopierer";
    // The command only copies the prepared file to the name that ActionFilename gives below. The
    // two names have to agree, or the import would not find the tool's result.
    tool.Command = "cp \"" + result + "\" &~tmp.mmf";
    tool.ActionFilename = "&~tmp.mmf";
    tool.Action = 3;
    tool.ActionType = kImportActionFile;
    appContext().ToolDefinitions = {tool};
    main->BuildToolMenus();
    QAction *entry = main->findChild<QAction *>("MenuExtraTools_1");
    ASSERT_TRUE(entry && entry->isVisible());

    QStringList counts;
    const auto readCounts = [&](QWidget *w) {
        auto *window = qobject_cast<import::ui::FrmMMImport *>(w);
        auto *next = w->findChild<QPushButton *>("cmdWeiter");
        // The step is tried until the import has finished and shows its result page. The window's
        // type is tested first, so in another window, which may have no such button, next is not
        // touched.
        if (!window || !window->ImportDone() || window->CurPage() != 3 || !next->isVisible())
            return false;
        counts << w->findChild<QLabel *>("Anzahl")->text();
        next->click();
        return true;
    };
    {
        // Set up before the trigger, because the import window is modal and trigger() returns only
        // when it has been closed.
        ModalSteps steps({readCounts});
        entry->trigger();
        EXPECT_TRUE(steps.done());
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezTitle='Grüner Spätzle-Auflauf'"), 1);
    // The same result again is a duplicate: nothing is imported, and the user is told.
    user.answer(vbOK);
    {
        // The first set of steps is used up, so the second run gets its own.
        ModalSteps steps({readCounts});
        entry->trigger();
        EXPECT_TRUE(steps.done());
    }
    // The first run counts one recipe; the second finds the same one already there and counts
    // none, yet its page is shown and read as well.
    EXPECT_EQ(counts, QStringList({"1", "0"}));
    EXPECT_EQ(user.last().text, "Es wurden keine neuen Rezepte importiert");
}

} // namespace
