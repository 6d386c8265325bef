/*
 * Drives the windows that choose, create, compact and describe the work database by building them
 * in the test process, setting their controls and clicking their buttons. The results are checked
 * in the open database, the saved settings and the log of questions asked. Message boxes and text
 * prompts are answered from a queue, so the answers have to be queued before the click that leads
 * to them, in the order of the questions. The start of the program is run through replaceable
 * hooks, whose lambdas build the real window and return without a modal loop. Tests that need
 * PostgreSQL skip themselves when no server is configured or installed.
 */
#include "../DbOpenFixture.h"
#include "../MemorySecretStore.h"
#include "../TestDatabases.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/ServerTestSupport.h"
#include "common/Settings.h"
#include "common/TestFiles.h"
#include "common/ThrowAwayServer.h"
#include "database/DatabaseOrigin.h"
#include "database/DatabaseOwnerInfo.h"
#include "database/DatabaseTemplate.h"
#include "database/OdbcPassword.h"
#include "database/ReplaceGuard.h"
#include "database/SchemaBuilder.h"
#include "database/ServerDatabase.h"
#include "database/WorkDatabase.h"
#include "database/ui/DatabaseWindows.h"
#include "database/ui/FrmDBEigenschaften.h"
#include "database/ui/FrmDBOpen.h"
#include "database/ui/FrmInitSystem.h"
#include "editor/ui/UserInput.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace database;
using namespace database::ui;
using namespace interaction;
using testing_support::makeTestDatabase;
using testing_support::TestDbSpec;

namespace {

// Looks a control up by object name and type. A missing one is recorded with its name as a
// non-fatal failure and null is returned, because a fatal assertion cannot be used in a function
// that returns a value.
template<typename T> T *ctl(QWidget *window, const char *name)
{
    T *control = window->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

using testing_support::MemoryStore;

// Replaces process-wide state for the length of one test: the opening hooks, the secret store and
// the ODBC environment variables. GoogleTest builds a new fixture object for each test, so the
// answer queue and the stored secrets start afresh, but anything global must be put back in
// TearDown.
class DbWindows : public testing_support::DbOpenFixture {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the changes made here are nested inside
        // its own.
        DbOpenFixture::SetUp();
        openingHooks() = OpeningHooks {};
        previousStore = setSecretStore(&secrets);
        // The map compares key pointers, not the text behind them. That is enough here, since a
        // name is entered once and then merely iterated over.
        for (const char *name : {"ODBCSYSINI", "ODBCINI", "ODBCINSTINI"})
            saved[name] = qgetenv(name);
        qputenv("ODBCSYSINI", path("odbc").toLocal8Bit());
        qputenv("ODBCINI", path("odbc/user.ini").toLocal8Bit());
        // ODBCSYSINI makes unixODBC look for odbc.ini and odbcinst.ini in the test's own folder.
        // An inherited ODBCINSTINI could still name another driver file, so it is removed.
        qunsetenv("ODBCINSTINI");
        InitDataFolder();
    }
    void TearDown() override
    {
        // The database is closed first, while the ODBC variables of the test are still in place.
        CloseWorkDatabase();
        // The hooks may hold lambdas that capture locals of the finished test by reference, so
        // they must not survive it.
        openingHooks() = OpeningHooks {};
        // The store in use is a member of this object or a local of the test, so the global
        // pointer has to leave it before the next test runs.
        setSecretStore(previousStore);
        // This also restores variables that a test added to the map itself, as the keyring test
        // does with PGPASSFILE.
        for (const auto &[name, value] : saved)
            qputenv(name, value);
        DbOpenFixture::TearDown();
    }
    static QString setting(const char *key)
    {
        return GetSetting(QString(), QString::fromLatin1(key), QString(), true);
    }
    // Collects one column of the top-level rows in their present order, so the same call checks
    // both the content and the effect of a sort.
    static QStringList column(QTreeWidget *list, int c)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(c);
        return out;
    }
    // With no work database open the name is empty, so a comparison with an expected path fails
    // instead of dereferencing null.
    QString openName() const { return WorkDatabase() ? WorkDatabase()->Name() : QString(); }
    // A work database file is open, as when the chooser is called from the main window.
    QString openCurrentDatabase()
    {
        const QString current = path("Aktuell.db");
        makeTestDatabase(current);
        SaveSetting(QString(), "Database", current, true);
        // Should opening ask for the initialisation window, the hook answers with a default
        // choice, so no modal window waits for a user.
        openingHooks().showInitSystem = [] { return InitChoice {}; };
        OpenWorkDatabase();
        return current;
    }
    // Ends with a slash, so callers append the bare file name.
    QString dbFolder() const { return dbGlobals().DataFolder + QStringLiteral("/DB/"); }

    testing_support::ScriptedAnswerer user;
    MemoryStore secrets;
    SecretStore *previousStore = nullptr;
    std::map<const char *, QByteArray> saved;
};

TEST_F(DbWindows, InitSystemOffersOnlyTellaronWorkDatabases)
{
    QDir().mkpath(dbFolder());
    makeTestDatabase(dbFolder() + "Tellaron.db");
    makeTestDatabase(dbFolder() + "Kochen.db");
    makeTestDatabase(dbFolder() + "Export.db", {.workDb = false});
    makeTestDatabase(dbFolder() + "Fremd.db", {.origin = false});
    QDir().mkpath(dataHome() + "/Tellaron/DB");
    // Opening for writing creates the file with no content, and the temporary object closes it at
    // the end of the statement.
    ASSERT_TRUE(QFile(dataHome() + "/Tellaron/DB/Leer.db").open(QIODevice::WriteOnly));
    makeTestDatabase(dbGlobals().DataFolder + "/Beispiel.db");
    makeTestDatabase(path("anderswo.db"));
    SaveSetting(QString(), "DBLastUse1", path("anderswo.db"), true);
    SaveSetting(QString(), "DBLastUse2", path("fehlt.db"), true);
    SaveSetting(QString(), "DBLastUse3", dbFolder() + "Kochen.db", true);

    FrmInitSystem window;
    EXPECT_EQ(window.windowTitle(), "Datenbank - Aktivierung");
    EXPECT_TRUE(window.optMode[3]->isEnabled());
    EXPECT_TRUE(window.optMode[1]->isChecked());
    EXPECT_TRUE(ctl<QComboBox>(&window, "lbdb")->isEnabled());
    // Text and item data are joined so that one comparison covers both. A file below the data
    // folder is shown relative to it with 1, as in "DB/Kochen.db|1"; one elsewhere keeps its full
    // path and carries 0.
    QStringList entries;
    for (int i = 0; i < ctl<QComboBox>(&window, "lbdb")->count(); ++i)
        entries << ctl<QComboBox>(&window, "lbdb")->itemText(i) + "|"
                + ctl<QComboBox>(&window, "lbdb")->itemData(i).toString();
    EXPECT_EQ(
        entries, QStringList({"DB/Kochen.db|1", "Beispiel.db|1", path("anderswo.db") + "|0"}));
    const InitChoice choice = window.Choice();
    EXPECT_EQ(choice.mode, 1);
    EXPECT_EQ(choice.entryText, "DB/Kochen.db");

    // The manual choice asks first; No keeps the window open.
    window.optMode[2]->click();
    // One answer for each of the two clicks below: the No is used up by the first, the Yes by the
    // second.
    user.answer(vbNo).answer(vbYes);
    ctl<QPushButton>(&window, "cmdContinue")->click();
    EXPECT_NE(window.result(), QDialog::Accepted);
    EXPECT_EQ(user.last().text, LoadResText(759));
    // The mask cuts the default-button bits out of the message style. The second button of a
    // Yes/No question is No, so pressing Enter by mistake does not go on.
    EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
    ctl<QPushButton>(&window, "cmdContinue")->click();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.Choice().mode, 2);
}

// With nothing to activate, the preselection is mode 0 instead of mode 1, and modes 1 and 3 are
// disabled. Mode 2 stays available, and leaving through the exit button is reported separately
// from the choice.
TEST_F(DbWindows, InitSystemOnAnEmptyDataFolder)
{
    FrmInitSystem window;
    EXPECT_TRUE(window.optMode[0]->isChecked());
    EXPECT_FALSE(window.optMode[1]->isEnabled());
    EXPECT_FALSE(window.optMode[3]->isEnabled());
    EXPECT_TRUE(window.optMode[2]->isEnabled());
    EXPECT_EQ(ctl<QComboBox>(&window, "lbdb")->count(), 0);
    ctl<QPushButton>(&window, "cmdExit")->click();
    EXPECT_TRUE(window.ExitRequested());
}

// From an empty data folder through the initialisation window to a new standard database,
// then to a second database and back through the chooser.
TEST_F(DbWindows, FirstStartCreatesTheStandardDatabaseAndTheChooserSwitches)
{
    // The real window is built but never run modally: the clicks set its state and Choice() is
    // read straight afterwards, before the window goes out of scope.
    openingHooks().showInitSystem = [] {
        FrmInitSystem window;
        EXPECT_FALSE(window.optMode[3]->isEnabled());
        window.optMode[0]->click();
        ctl<QPushButton>(&window, "cmdContinue")->click();
        return window.Choice();
    };
    user.answer(vbYes).answerText("Meine Rezepte");
    OpenWorkDatabase();
    const QString standard = DefaultDatabaseFile();
    ASSERT_EQ(openName(), standard);
    EXPECT_EQ(setting("Database"), standard);

    const QString second = path("Zweite.db");
    makeTestDatabase(second, {.recipes = 10, .description = "Zweite"});
    // A top-level window without a parent stands for any window left over from the old database.
    // QPointer turns null when the dialog is deleted, which makes the deletion observable.
    QPointer<QDialog> other = new QDialog;
    other->setObjectName("FrmOther");
    other->show();
    {
        FrmDBOpen chooser;
        EXPECT_EQ(ctl<QLineEdit>(&chooser, "tbAlgDatenbank")->text(), standard);
        EXPECT_TRUE(ctl<QLabel>(&chooser, "lblInfo")->text().startsWith("Meine Rezepte\n"));
        // Filling the fields from the settings must not count as an edit by the user.
        EXPECT_FALSE(chooser.Changed());
        ctl<QLineEdit>(&chooser, "tbAlgDatenbank")->setText(second);
        ctl<QPushButton>(&chooser, "cmdOK")->click();
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
    }
    EXPECT_EQ(openName(), second);
    // deleteLater() only posts an event, and no event loop runs here. The pending deletions are
    // therefore delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull()); // no window of the old database stays
    EXPECT_EQ(setting("DBLastUse1"), standard);
    EXPECT_EQ(GetSetting(QString(), "Book", QString(), false), "0,Basiskochbuch");

    {
        FrmDBOpen chooser;
        QTreeWidget *list = ctl<QTreeWidget>(&chooser, "lbResultMDB");
        // Only the former database is in the list; the one now open is not offered again.
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(1), "0 Rezepte");
        // Emitting the signal directly stands for a mouse click on the row, with no need for a
        // visible window or for coordinates.
        list->itemClicked(list->topLevelItem(0), 0);
        ASSERT_TRUE(ctl<QPushButton>(&chooser, "cmdSelectResult")->isEnabled());
        ctl<QPushButton>(&chooser, "cmdSelectResult")->click();
        EXPECT_EQ(ctl<QLineEdit>(&chooser, "tbAlgDatenbank")->text(), standard);
        ctl<QPushButton>(&chooser, "cmdOK")->click();
    }
    EXPECT_EQ(openName(), standard);
    // The database just left moves to the front and the earlier entry goes down one place. After
    // the first switch DBLastUse1 was the standard database; after the second it is Zweite.db,
    // with the standard database in DBLastUse2.
    EXPECT_EQ(setting("DBLastUse1"), second);
    EXPECT_EQ(setting("DBLastUse2"), standard);
    EXPECT_EQ(user.asked().size(), 2); // the creation question and the description

    FrmDBEigenschaften properties;
    EXPECT_EQ(ctl<QLabel>(&properties, "lblFilename")->text(), standard);
    EXPECT_EQ(ctl<QLabel>(&properties, "lblOwner")->text(), OwnerName());
    EXPECT_FALSE(ctl<QLabel>(&properties, "lblCreated")->text().isEmpty());
    EXPECT_EQ(ctl<QLineEdit>(&properties, "tbComment")->text(), "Meine Rezepte");
    EXPECT_TRUE(ctl<QLabel>(&properties, "lblLexData")->text().startsWith("Lexikon: "));
    // A newly created database has one history entry, its own creation, and switching away and
    // back adds none.
    EXPECT_EQ(ctl<QTreeWidget>(&properties, "lbHistory")->topLevelItemCount(), 1);
}

TEST_F(DbWindows, ChooserNamesTheRealFileTypeAndOpensCentred)
{
    FrmDBOpen chooser;
    const QString type = ctl<QRadioButton>(&chooser, "OptAlgType_0")->text();
    EXPECT_TRUE(type.contains(".db")) << type.toStdString();
    EXPECT_FALSE(type.contains("MDB", Qt::CaseInsensitive)) << type.toStdString();
    EXPECT_FALSE(type.contains("Access")) << type.toStdString();

    // The position is checked after show(), using the frame geometry that includes the window's
    // border. The tolerance of 10 pixels, counted as horizontal plus vertical distance, leaves
    // room for rounding.
    chooser.show();
    const QPoint offset
        = chooser.frameGeometry().center() - QGuiApplication::primaryScreen()->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 10) << offset.x() << "," << offset.y();
}

// The calling window must survive while other top-level windows are deleted. It lives on the stack
// here, so deleting it would be an error in itself, whereas the other one is allocated on the heap
// and watched through a QPointer.
TEST_F(DbWindows, CompactionFromAWindowUnloadsTheOthersFirst)
{
    const QString file = path("Kompakt.db");
    makeTestDatabase(file, {.recipes = 3});
    SaveSetting(QString(), "Database", file, true);
    OpenWorkDatabase();
    QWidget caller;
    caller.setObjectName("frmOptions1");
    caller.show();
    QPointer<QWidget> other = new QWidget;
    other->show();
    database::ui::CompactDatabase(&caller);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull());
    EXPECT_TRUE(caller.isVisible());
    ASSERT_NE(WorkDatabase(), nullptr);
    EXPECT_EQ(openName(), file);
    // The working copy next to the database must be gone once compaction has finished, and the
    // same file must be open again.
    EXPECT_FALSE(QFileInfo::exists(file + ".$$$"));
    EXPECT_TRUE(user.asked().isEmpty());
}

// Neun.db is known from DBLastUse1 and is found again by the search, yet must stay a single row.
// The database without a recipe table and the broken file are dropped, while the transfer database
// is listed, unlike in the initialisation window.
TEST_F(DbWindows, SearchListsEachDatabaseOnceAndSortsCountsAndDates)
{
    const QString root = path("suche");
    makeTestDatabase(
        root + "/a/Neun.db", {.recipes = 9, .created = QDateTime(QDate(2024, 12, 1), QTime(8, 0))});
    makeTestDatabase(
        root + "/b/Zehn.db", {.recipes = 10, .created = QDateTime(QDate(2023, 2, 1), QTime(8, 0))});
    makeTestDatabase(root + "/Export.db", {.recipes = 2, .workDb = false});
    makeTestDatabase(root + "/Fremd.db", {.recipeTable = false});
    touch("suche/kaputt.db");
    SaveSetting(QString(), "DBLastUse1", root + "/a/Neun.db", true);

    FrmDBOpen chooser;
    QTreeWidget *list = ctl<QTreeWidget>(&chooser, "lbResultMDB");
    EXPECT_EQ(column(list, 0), QStringList({"Neun.db"}));
    EXPECT_EQ(list->headerItem()->text(1), "Rezepte");
    ctl<QLineEdit>(&chooser, "tbSearchDrive")->setText(root);
    ctl<QPushButton>(&chooser, "cmdSearch")->click();
    EXPECT_EQ(column(list, 0), QStringList({"Neun.db", "Zehn.db", "Export.db"}));
    EXPECT_EQ(column(list, 2), QStringList({"Meine Rezepte", "Meine Rezepte", "Transfer-DB"}));
    EXPECT_EQ(column(list, 5), QStringList({root + "/a", root + "/b", root}));

    // Counts must be compared as numbers: 2, 9, 10. Compared as text they would come out as 10, 2,
    // 9, with Zehn.db in front.
    list->header()->sectionClicked(1);
    EXPECT_EQ(column(list, 0), QStringList({"Export.db", "Neun.db", "Zehn.db"}));
    // Dates are sorted by time: February 2023 for Zehn.db comes before December 2024 for Neun.db,
    // although its month and day alone would not show that across years. Export.db has the default
    // creation date, which falls between them.
    list->header()->sectionClicked(4);
    EXPECT_EQ(column(list, 0), QStringList({"Zehn.db", "Export.db", "Neun.db"}));

    ctl<QLineEdit>(&chooser, "tbSearchDrive")->clear();
    EXPECT_FALSE(ctl<QPushButton>(&chooser, "cmdSearch")->isEnabled());
}

TEST_F(DbWindows, OdbcSourcesAreListedAndThePasswordStaysOutOfTheSettingsFile)
{
    QDir().mkpath(path("odbc"));
    {
        // The files are closed at the end of this block, so their content is on disk before the
        // chooser reads it.
        QFile f(path("odbc/odbc.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A server that is not there: the chooser tells so and keeps the current database.
        f.write("[Kueche]\nDriver=PostgreSQL\nServername=/nonexistent-tellaron-socket\n");
        QFile u(path("odbc/user.ini"));
        ASSERT_TRUE(u.open(QIODevice::WriteOnly));
        u.write("[Kochen]\nDriver=PostgreSQL\n");
        QFile d(path("odbc/odbcinst.ini"));
        ASSERT_TRUE(d.open(QIODevice::WriteOnly));
        d.write("[PostgreSQL]\nDriver=/usr/lib/psqlodbcw.so\n");
    }
    const QString current = openCurrentDatabase();
    {
        FrmDBOpen chooser;
        QStringList entries;
        for (int i = 0; i < ctl<QComboBox>(&chooser, "lbDSN")->count(); ++i)
            entries << ctl<QComboBox>(&chooser, "lbDSN")->itemText(i);
        // User sources carry "US" and come from user.ini, system sources carry "WS" and come from
        // odbc.ini. The name in brackets is the driver.
        EXPECT_EQ(entries, QStringList({"US: Kochen [PostgreSQL]", "WS: Kueche [PostgreSQL]"}));
        chooser.OptAlgType[1]->click();
        EXPECT_EQ(ctl<QStackedWidget>(&chooser, "PictureDBType")->currentIndex(), 1);
        ctl<QComboBox>(&chooser, "lbDSN")->setCurrentIndex(1);
        chooser.OptDBLogon[0]->click();
        EXPECT_TRUE(ctl<QLineEdit>(&chooser, "tbPassword")->isEnabled());
        ctl<QLineEdit>(&chooser, "tbUsername")->setText("koch");
        ctl<QLineEdit>(&chooser, "tbPassword")->setText("Geheim!42");
        // One OK for the message that the server cannot be reached.
        user.answer(vbOK);
        ctl<QPushButton>(&chooser, "cmdOK")->click();
        EXPECT_TRUE(user.last().text.contains("Datenbank-Server"))
            << user.last().text.toStdString();
        EXPECT_NE(chooser.result(), QDialog::Accepted);
    }
    EXPECT_EQ(openName(), current);
    // The source, the user and the logon type are remembered even though the connection failed, so
    // the user need not enter them again. DBTYPE must not become ODBC, because the file database
    // is still the one in use.
    EXPECT_EQ(setting("DBDSN"), "Kueche");
    EXPECT_EQ(setting("DBUSER"), "koch");
    EXPECT_EQ(setting("DBLogonType"), "0");
    EXPECT_NE(setting("DBTYPE").toUpper(), "ODBC");
    // The password goes to the secret store under a key derived from the source name. The settings
    // file is then searched as raw bytes, so a copy under any key would be noticed.
    EXPECT_EQ(secrets.values[OdbcPasswordKey("Kueche")], "Geheim!42");
    QFile ini(appContext().SettingsFilePath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("Geheim!42"));

    // A second window shows what the first one stored: user name and logon type are filled in
    // again, and the password field hides its content.
    FrmDBOpen again;
    EXPECT_EQ(ctl<QLineEdit>(&again, "tbPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ctl<QLineEdit>(&again, "tbUsername")->text(), "koch");
    EXPECT_TRUE(again.OptDBLogon[0]->isChecked());
}

// A new user points Tellaron at an empty database on a server: the start refuses it once and
// offers the chooser, where the user picks another empty one and sets it up with its base data
// through "DB Initialisieren".
TEST_F(DbWindows, AnEmptyServerDatabaseIsSetUpFromTheChooser)
{
    if (!testing_support::serverConfigured())
        GTEST_SKIP() << testing_support::kNoServerMessage;
    // Two empty databases are needed: the configured one, which must stay untouched, and the one
    // picked in the chooser. Each gets its own data source below.
    testing_support::ServerScratch configured(
        testing_support::ServerScratch::Database, QStringLiteral("empty"));
    testing_support::ServerScratch chosen(
        testing_support::ServerScratch::Database, QStringLiteral("chosen"));
    QString ini;
    for (const auto &[source, database] :
        {std::pair {"Gemeinsam", configured.name()}, std::pair {"Kueche", chosen.name()}})
        ini += QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\n"
                              "Database=%4\nUsername=%5\n")
                   .arg(QString::fromLatin1(source), qEnvironmentVariable("PGHOST"),
                       qEnvironmentVariable("PGPORT"), database, qEnvironmentVariable("PGUSER"));
    testing_support::writeFile(path("odbc/user.ini"), ini.toUtf8());
    SaveSetting(QString(), QStringLiteral("DBTYPE"), QStringLiteral("ODBC"), true);
    SaveSetting(QString(), QStringLiteral("DBDSN"), QStringLiteral("Gemeinsam"), true);
    int choosers = 0;
    // The chooser opens in the middle of OpenWorkDatabase(). The counter stops a start that keeps
    // offering it: the third call fails and returns. An ASSERT here leaves the lambda but not the
    // test, so the count is checked again afterwards.
    openingHooks().showDBOpen = [&](bool startupMode) {
        ASSERT_LT(++choosers, 3) << "the empty database is offered again and again";
        FrmDBOpen chooser;
        chooser.StartupMode = startupMode;
        // The window has to be shown, because isVisible() is false for a child of a hidden window.
        chooser.show();
        ASSERT_TRUE(chooser.OptAlgType[1]->isChecked());
        auto *sources = ctl<QComboBox>(&chooser, "lbDSN");
        // The brackets are empty because this test writes no odbcinst.ini that would list the
        // driver.
        EXPECT_EQ(sources->currentText(), "US: Gemeinsam []");
        // The source is changed with real key presses, as a user would do it. The loop is bounded
        // by the two entries, so a list that does not react ends in the assertion below instead of
        // hanging.
        for (int i = 0; i < 2 && sources->currentText() != "US: Kueche []"; ++i)
            testing_support::pressKey(sources, Qt::Key_Down);
        ASSERT_EQ(sources->currentText(), "US: Kueche []");
        auto *init = ctl<QPushButton>(&chooser, "cmdDSNInit");
        ASSERT_TRUE(init->isVisible());
        // "wird nun erstellt. Fortfahren ?", then the new database's description.
        user.answer(vbYes).answerText(QStringLiteral("Vereinsküche"));
        testing_support::clickAt(init, init->rect().center());
        const auto &asked = user.asked();
        EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
            [](const Question &q) { return q.text.contains("\"Kueche\" wird nun erstellt"); }));
    };
    // At this point the queue holds just the OK for the refusal. The hook adds its own two answers
    // later, once that message has been shown.
    user.answer(vbOK); // "sieht nicht wie eine Tellaron-Datenbank aus"
    OpenWorkDatabase();
    EXPECT_TRUE(user.asked().first().text.startsWith(LoadResText(501)));
    EXPECT_EQ(choosers, 1);
    ASSERT_NE(WorkDatabase(), nullptr);
    EXPECT_TRUE(WorkDatabase()->IsServer());
    EXPECT_EQ(setting("DBDSN"), "Kueche");
    EXPECT_EQ(GetDatabaseOwnerInfo().description, "Vereinsküche");
    // One row means that the set-up wrote its creation entry exactly once.
    auto rs = WorkDatabase()->OpenRecordset("SELECT COUNT(*) FROM T_VERSION");
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
    // The base data came along: the food table is filled.
    EXPECT_GT(
        WorkDatabase()->OpenRecordset("SELECT COUNT(*) FROM T_BLS_DAT")->Fields(0).Value().toInt(),
        1000);
    CloseWorkDatabase();
    // The database configured before is left as it was.
    EXPECT_TRUE(OpenServerWorkDatabase("Gemeinsam")->TableDefs().find("T_VERSION") == nullptr);
}

// A desktop without a keyring and a server that lets its user in with a password only: the
// password typed in the chooser opens and sets up the database; a wrong one is told as refused;
// a later start without a stored password asks for it.
TEST_F(DbWindows, ServerPasswordWorksWithoutAKeyring)
{
    const QString bin = testing_support::postgresBin();
    if (bin.isEmpty())
        GTEST_SKIP() << "PostgreSQL is not installed";
    // The test runs a server of its own, since it needs a user who is let in by password only. The
    // server must exist before the user is added, and "why" receives the reason when either step
    // fails.
    testing_support::ThrowAwayServer server(bin);
    QString why;
    ASSERT_TRUE(server.create(why)) << why.toStdString();
    ASSERT_TRUE(server.addPasswordUser("koch", "Geheim!42", "kueche", why)) << why.toStdString();
    // This store replaces the fixture's memory store. The pointer returned by the call is not
    // kept, because TearDown has to go back to the store from before the fixture.
    testing_support::RefusingKeyring noKeyring;
    setSecretStore(&noKeyring);
    // Entering the variable in the fixture's map lets TearDown restore it. The new value names a
    // file that is not created, so libpq cannot find a password there on its own.
    saved["PGPASSFILE"] = qgetenv("PGPASSFILE");
    qputenv("PGPASSFILE", path("keine.pgpass").toLocal8Bit()); // no ~/.pgpass either
    testing_support::writeFile(path("odbc/user.ini"),
        QStringLiteral("[Kueche]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=5432\n"
                       "Database=kueche\nUsername=koch\n")
            .arg(server.host())
            .toUtf8());
    const QString current = openCurrentDatabase();
    // The log of questions keeps growing through the test. The start index limits a search to
    // those asked after a remembered point.
    const auto questionsWith = [&](const char *text, qsizetype from = 0) {
        QStringList found;
        for (qsizetype i = from; i < user.asked().size(); ++i)
            if (user.asked()[i].text.contains(QString::fromUtf8(text)))
                found << user.asked()[i].text;
        return found;
    };

    FrmDBOpen chooser;
    chooser.OptAlgType[1]->click();
    ASSERT_EQ(ctl<QComboBox>(&chooser, "lbDSN")->currentText(), "US: Kueche []");
    chooser.OptDBLogon[0]->click();
    ctl<QLineEdit>(&chooser, "tbUsername")->setText("koch");
    ctl<QLineEdit>(&chooser, "tbPassword")->setText("falsch");
    // Two messages follow the click: the keyring cannot keep the password, and the server refuses
    // the wrong one. Neither may close the current database.
    user.answer(vbOK).answer(vbOK);
    ctl<QPushButton>(&chooser, "cmdOK")->click();
    EXPECT_EQ(questionsWith("Schlüsselbund").size(), 1);
    EXPECT_EQ(questionsWith("hat das Passwort für den Benutzer 'koch' abgelehnt").size(), 1)
        << user.last().text.toStdString();
    EXPECT_EQ(openName(), current);

    // The right password: the keyring is not complained of again, and the server is set up.
    ctl<QLineEdit>(&chooser, "tbPassword")->setText("Geheim!42");
    const qsizetype before = user.asked().size();
    user.answer(vbYes).answerText(QStringLiteral("Vereinsküche"));
    auto *init = ctl<QPushButton>(&chooser, "cmdDSNInit");
    init->click();
    EXPECT_TRUE(questionsWith("Schlüsselbund", before).isEmpty());
    ASSERT_NE(WorkDatabase(), nullptr);
    EXPECT_TRUE(WorkDatabase()->IsServer());
    EXPECT_EQ(GetDatabaseOwnerInfo().description, "Vereinsküche");
    QFile ini(appContext().SettingsFilePath);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("Geheim!42"));

    // A later start holds no password: it is asked for, a wrong one told as refused.
    CloseWorkDatabase();
    // Setting the store again stands for a new start of the program: although the right password
    // was typed a moment ago, the opening below has to ask for it.
    setSecretStore(&noKeyring);
    const qsizetype atStart = user.asked().size();
    user.answerText("falsch").answerText("Geheim!42");
    OpenWorkDatabase();
    // Two questions, the refused password and the right one. The check is fatal because the lines
    // below index into the log.
    ASSERT_EQ(user.asked().size(), atStart + 2);
    EXPECT_TRUE(user.asked()[atStart].secret);
    EXPECT_TRUE(
        user.asked()[atStart].text.contains("verlangt für den Benutzer 'koch' ein Passwort"))
        << user.asked()[atStart].text.toStdString();
    EXPECT_TRUE(user.asked()[atStart + 1].text.contains("abgelehnt"));
    ASSERT_NE(WorkDatabase(), nullptr);
    EXPECT_TRUE(WorkDatabase()->IsServer());
}

TEST_F(DbWindows, CreateAsksBeforeReplacingAndActivatesTheNewDatabase)
{
    const QString current = path("Aktuell.db");
    makeTestDatabase(current);
    SaveSetting(QString(), "Database", current, true);
    openingHooks().showInitSystem = [] { return InitChoice {}; };
    OpenWorkDatabase();
    const QString target = path("Neu.db");
    makeTestDatabase(target, {.recipes = 3, .description = "Vereinsküche"});
    FrmDBOpen chooser;
    // The name is typed without an extension; the message checked below shows that it was
    // completed to Neu.db before looking for an existing file.
    user.answerText(path("Neu")).answer(vbNo);
    ctl<QPushButton>(&chooser, "cmdCreate")->click();
    EXPECT_EQ(user.last().text, target + "\n" + LoadResText(824));
    EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2); // "Nein", keeping it
    EXPECT_EQ(openName(), current);

    // Five answers this time: the file name, two confirmations, the description and a final Yes.
    // With the two questions of the refused attempt that makes the seven counted below.
    user.answerText(target).answer(vbYes).answer(vbYes).answerText("Neu").answer(vbYes);
    ctl<QPushButton>(&chooser, "cmdCreate")->click();
    EXPECT_EQ(user.asked().size(), 7);
    EXPECT_EQ(openName(), target);
    EXPECT_EQ(GetDatabaseOwnerInfo().description, "Neu");
    EXPECT_EQ(setting("Database"), target);
    EXPECT_EQ(setting("DBLastUse1"), current);
    // The database replaced stays as a safety copy.
    auto replaced = dao::OpenDatabase(target + ".BAK", false, true);
    // The copy keeps the full name with the ending added, Neu.db.BAK. Its origin record still has
    // the old description, which proves that it is the replaced database and not a copy of the new
    // one.
    const std::optional<DatabaseOriginRecord> origin = ReadDatabaseOrigin(*replaced);
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->description, "Vereinsküche");
    replaced->Close();
}

} // namespace

namespace {

TEST_F(DbWindows, PropertiesShowOriginHistoryAndSaveTheComment)
{
    const QString file = path("Eigen.db");
    // The versions are entered out of order, 2020, 2022, 2019, to show that the window sorts them.
    // The minor number 123 checks a value of three digits.
    makeTestDatabase(file,
        {.recipes = 4,
            .versions = {{1, 9, 103, QDate(2020, 1, 2), "Migration from 1.00 Build 1"},
                {1, 123, 7, QDate(2022, 5, 6), "Dreistellig"},
                {1, 0, 1, QDate(2019, 1, 1), "DB Created"}, testing_support::currentVersion()}});
    SaveSetting(QString(), "Database", file, true);
    OpenWorkDatabase();
    {
        FrmDBEigenschaften window;
        EXPECT_EQ(window.windowTitle(), "Datenbank Eigenschaften");
        EXPECT_EQ(ctl<QLabel>(&window, "lblOwner")->text(), "Anna");
        EXPECT_EQ(ctl<QLabel>(&window, "lblFilename")->text(), file);
        // The kind in the user's words, not the settings' "ACCESS".
        EXPECT_EQ(ctl<QLabel>(&window, "lblDBTyp")->text(), "Datenbankdatei");
        EXPECT_EQ(ctl<QLabel>(&window, "lblLexData")->text(),
            "Lexikon: 0 Texte, 0 Suchbegriffe, Nahrungsmittel: 0, Rezepte: 4");
        EXPECT_FALSE(ctl<QLineEdit>(&window, "tbComment")->isReadOnly());
        QTreeWidget *history = ctl<QTreeWidget>(&window, "lbHistory");
        // The first row comes from currentVersion() and is skipped here, as its number is not
        // fixed in this test. The others run from newest to oldest. The minor number is shown with
        // two digits: 9 becomes 1.09, 123 becomes 1.23 and 0 becomes 1.00.
        EXPECT_EQ(column(history, 1).mid(1),
            QStringList({"1.23 Build 7", "1.09 Build 103", "1.00 Build 1"}));
        // The stored English entries are shown in German, while a text that is not recognised,
        // such as "Dreistellig", is passed through as it is.
        EXPECT_EQ(column(history, 2),
            QStringList({"Neu erstellt", "Dreistellig", "Umstellung von Version 1.00 Build 1",
                "Datenbank erstellt"}));
        EXPECT_FALSE(window.Changed());

        QLineEdit *comment = ctl<QLineEdit>(&window, "tbComment");
        EXPECT_EQ(comment->maxLength(), 255);
        comment->setText("Familienrezepte");
        // The counter is the maximum length less the text: "Familienrezepte" has 15 characters,
        // and 255 - 15 = 240.
        EXPECT_EQ(ctl<QLabel>(&window, "lblccount")->text(), "noch 240 Zeichen frei");
        window.reject(); // closing without OK discards the change
    }
    // Reads the stored description with a query of its own, so the check does not depend on what a
    // window displays.
    auto description = [] {
        auto rs = WorkDatabase()->OpenRecordset("SELECT Description FROM T_LICENSE");
        return rs->Fields(0).Value().toString();
    };
    EXPECT_EQ(description(), "Meine Rezepte");
    {
        FrmDBEigenschaften window;
        ctl<QLineEdit>(&window, "tbComment")->setText("Familienrezepte");
        ctl<QPushButton>(&window, "cmdOK")->click();
    }
    EXPECT_EQ(description(), "Familienrezepte");
}

} // namespace

namespace {

// Without an origin record there is no description to edit. The field shows a notice instead and
// is read-only, so the notice cannot be altered and saved as a comment.
TEST_F(DbWindows, PropertiesWithoutOriginRecordAreLocked)
{
    const QString file = path("Ohne.db");
    makeTestDatabase(file, {.origin = false});
    SaveSetting(QString(), "Database", file, true);
    OpenWorkDatabase();
    FrmDBEigenschaften window;
    QLineEdit *comment = ctl<QLineEdit>(&window, "tbComment");
    EXPECT_EQ(comment->text(), LoadResText(4357));
    EXPECT_TRUE(comment->isReadOnly());
    EXPECT_TRUE(ctl<QLabel>(&window, "lblCreated")->text().isEmpty());
}

} // namespace

// A configured PostgreSQL data source is listed, chosen and opened as the work database.
TEST_F(DbWindows, ChooserOpensAServerDataSource)
{
    if (!testing_support::serverConfigured())
        GTEST_SKIP() << testing_support::kNoServerMessage;
    testing_support::ServerScratch scratch(
        testing_support::ServerScratch::Database, QStringLiteral("chooser"));
    const QString name = scratch.name();
    // Listing the driver here is what puts its name into the brackets of the chooser's entry.
    testing_support::writeFile(
        path("odbc/odbcinst.ini"), "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n");
    testing_support::writeFile(path("odbc/user.ini"),
        QStringLiteral("[Gemeinsam]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\n"
                       "Database=%3\nUsername=%4\n")
            .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"), name,
                qEnvironmentVariable("PGUSER"))
            .toUtf8());
    {
        // The schema and the creation row are written in advance, so the source already holds a
        // work database and is simply opened. The connection ends with this block.
        auto db = OpenServerWorkDatabase("Gemeinsam");
        CreateWorkSchema(*db);
        WriteCreationRow(*db);
    }
    openCurrentDatabase();
    {
        FrmDBOpen chooser;
        auto *sources = ctl<QComboBox>(&chooser, "lbDSN");
        // Exactly one source: the ODBC variables point into the test folder, so sources configured
        // on the machine do not appear.
        ASSERT_EQ(sources->count(), 1);
        EXPECT_EQ(sources->itemText(0), "US: Gemeinsam [PostgreSQL Unicode]");
        chooser.OptAlgType[1]->click();
        sources->setCurrentIndex(0);
        // No user or password is typed for this kind of logon; the user name stands in the data
        // source itself.
        chooser.OptDBLogon[2]->click();
        ctl<QPushButton>(&chooser, "cmdOK")->click();
        EXPECT_EQ(chooser.result(), QDialog::Accepted);
    }
    ASSERT_NE(WorkDatabase(), nullptr);
    EXPECT_TRUE(WorkDatabase()->IsServer());
    EXPECT_EQ(setting("DBTYPE").toUpper(), "ODBC");
    EXPECT_EQ(setting("DBDSN"), "Gemeinsam");
    // Still the one row written above: opening an existing database adds no second creation entry.
    auto rs = WorkDatabase()->OpenRecordset("SELECT COUNT(*) FROM T_VERSION");
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
    CloseWorkDatabase();
}

namespace {

// "DB Initialisieren" on a server database that holds recipes and users, from a work database
// without users (everybody holds every right there): refused without the source's own
// supervisor and while another program is connected to it; otherwise the question that
// deletes the data has the safe answer, Cancel, as its default.
TEST_F(DbWindows, AFilledServerDatabaseIsSetUpAgainOnlyByItsSupervisorAndAlone)
{
    if (!testing_support::serverConfigured())
        GTEST_SKIP() << testing_support::kNoServerMessage;
    testing_support::ServerScratch scratch(
        testing_support::ServerScratch::Database, QStringLiteral("filled"));
    testing_support::writeFile(path("odbc/user.ini"),
        QStringLiteral("[Gemeinsam]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\n"
                       "Database=%3\nUsername=%4\n")
            .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"), scratch.name(),
                qEnvironmentVariable("PGUSER"))
            .toUtf8());
    {
        auto db = OpenServerWorkDatabase("Gemeinsam");
        CreateWorkSchema(*db);
        WriteCreationRow(*db);
        db->Execute("INSERT INTO T_REZ_KOPF (ID, RezTitle, FlagDeleted) VALUES (7, 'Eintopf', 0)",
            dao::dbFailOnError);
        db->Execute(
            "INSERT INTO T_USER (ID, Username, Flags) VALUES (1, 'Chef', 1)", dao::dbFailOnError);
    }
    // Opens a connection for this one query and drops it at the end of the statement. A connection
    // kept open would count as another user of the database in the next case.
    const auto recipes = [] {
        return OpenServerWorkDatabase("Gemeinsam")
            ->OpenRecordset("SELECT COUNT(*) FROM T_REZ_KOPF")
            ->Fields(0)
            .Value()
            .toInt();
    };
    const QString current = openCurrentDatabase();
    int logins = 0;
    bool supervisor = false;
    // Takes the place of the login window and returns what the current case sets in "supervisor".
    // It also checks that the guard passes the target database, with its one stored user, and not
    // the open work database, which has none.
    replaceGuardHooks().supervisorLogin = [&](dao::Database &target, const QString &name) {
        ++logins;
        EXPECT_EQ(name, "Gemeinsam");
        EXPECT_EQ(StoredUsers(target), 1);
        return supervisor;
    };
    const auto initialise = [&] {
        FrmDBOpen chooser;
        chooser.OptAlgType[1]->click();
        ctl<QComboBox>(&chooser, "lbDSN")->setCurrentIndex(0);
        chooser.OptDBLogon[2]->click();
        auto *init = ctl<QPushButton>(&chooser, "cmdDSNInit");
        testing_support::clickAt(init, init->rect().center());
    };
    struct Case {
        bool supervisor;
        bool otherConnected;
        QString told; // the start of the last message
    };
    // The cases follow the order of the guards: no supervisor, supervisor but a second connection,
    // and finally both conditions met, where the deleting question itself is reached.
    const Case cases[] = {
        {false, false, ReplaceRefusedText("Gemeinsam")},
        {true, true,
            "Die Datenbank „Gemeinsam“ wird gerade von einer anderen Verbindung benutzt "
            "(Anmeldename: "
                + qEnvironmentVariable("PGUSER") + ")"},
        {true, false, LoadResText(561)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        supervisor = c.supervisor;
        // Held open while the set-up is attempted, and released before the recipes are counted.
        std::unique_ptr<dao::Database> other;
        if (c.otherConnected)
            other = OpenServerWorkDatabase("Gemeinsam");
        const int before = logins;
        // Past the supervisor: "wird nun erstellt. Fortfahren ?" Yes.
        if (c.supervisor)
            user.answer(vbYes);
        // Queued after the optional Yes. The cases therefore need OK; Yes and OK; Yes and Cancel.
        user.answer(c.told == LoadResText(561) ? vbCancel : vbOK);
        initialise();
        // The supervisor is asked for once in every case, also when the other connection then
        // causes the refusal.
        EXPECT_EQ(logins, before + 1);
        EXPECT_TRUE(user.last().text.startsWith(c.told)) << user.last().text.toStdString();
        if (c.told == LoadResText(561)) {
            EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton3);
        }
        other.reset();
        // Whether refused or cancelled, the attempt leaves the recipe in place, the file database
        // open and the setting unchanged.
        EXPECT_EQ(recipes(), 1);
        EXPECT_EQ(openName(), current);
        EXPECT_EQ(setting("Database"), current);
    }
    // The fixture resets the opening hooks but not these, and the lambda refers to locals of this
    // test, so it has to be removed here.
    replaceGuardHooks() = ReplaceGuardHooks {};
}

} // namespace
