/*
 * Runs OpenWorkDatabase from stored settings to an open database or to ProgramEnd. A test writes
 * the settings, installs hooks that stand in for the program's windows, queues the answers to its
 * message boxes and then checks which file is open, what was asked and what the settings now hold.
 * Some hooks call OpenWorkDatabase themselves, so an opening can be nested in another one. Hooks,
 * globals and the ODBC environment variables outlive a single opening, so the fixture or the test
 * has to reset them.
 */
#include "database/WorkDatabase.h"
#include "DbOpenFixture.h"
#include "TestDatabases.h"
#include "common/ResText.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/TestFiles.h"
#include "database/DatabaseTemplate.h"
#include "database/SchemaBuilder.h"
#include "database/clBlob.h"

#include <functional>

using namespace database;
using namespace interaction;
using testing_support::makeTestDatabase;

namespace {

// Each test starts with good.db on disk but not configured; it is opened only when setDatabase or
// a hook names it.
class OpenWork : public testing_support::DbOpenFixture {
protected:
    void SetUp() override
    {
        // The base SetUp comes first: it replaces appContext and dbGlobals, so anything set in
        // them earlier would be lost, and path needs its valid folder.
        DbOpenFixture::SetUp();
        openingHooks() = OpeningHooks {};
        openingHooks().loadGlobalData = [this] { ++globalDataLoads; };
        dbGlobals().BaseFolderMode = 0;
        InitDataFolder();
        good = path("good.db");
        makeTestDatabase(good);
    }
    void TearDown() override
    {
        // Hooks capture locals of the test by reference, and those are gone by now; the hooks are
        // dropped here so that no later opening can call them.
        CloseWorkDatabase();
        openingHooks() = OpeningHooks {};
        DbOpenFixture::TearDown();
    }
    static void setDatabase(const QString &value)
    {
        SaveSetting(QString(), QStringLiteral("Database"), value, true);
    }
    static QString setting(const char *key)
    {
        return GetSetting(QString(), QString::fromLatin1(key), QString(), true);
    }
    QString openName() const { return WorkDatabase() ? WorkDatabase()->Name() : QString(); }

    // Answers are handed out in the order they were queued, and asked() keeps the messages shown.
    testing_support::ScriptedAnswerer user;
    QString good;
    int globalDataLoads = 0;
};

TEST_F(OpenWork, ConfiguredDatabaseOpensAndTypeIsStored)
{
    setDatabase(good);
    SaveSetting(QString(), QStringLiteral("DBTYPE"), QStringLiteral("access"), true);
    OpenWorkDatabase();
    EXPECT_EQ(openName(), good);
    // Written in lower case above and stored back in upper case by the opening.
    EXPECT_EQ(setting("DBTYPE"), "ACCESS");
    EXPECT_EQ(dbGlobals().DatabaseTypeText, "ACCESS");
    EXPECT_EQ(globalDataLoads, 1);
    EXPECT_TRUE(user.asked().isEmpty());
}

TEST_F(OpenWork, BareFileNameIsTakenFromTheProgramFolder)
{
    makeTestDatabase(path("prog/Local.db"));
    setDatabase("Local.db");
    OpenWorkDatabase();
    EXPECT_EQ(openName(), path("prog/Local.db"));
    // The full path replaces the bare name in the settings.
    EXPECT_EQ(setting("Database"), path("prog/Local.db"));
}

TEST_F(OpenWork, TransferDatabaseIsRefusedThenTheInitialisationChoiceDecides)
{
    const QString transfer = path("transfer.db");
    makeTestDatabase(transfer, {.workDb = false, .exporter = "Bert"});
    setDatabase(transfer);
    int initShown = 0;
    openingHooks().showInitSystem = [&] {
        ++initShown;
        // Mode 1 takes the named file; the last value 0 leaves the path as it is, whereas 1 looks
        // in the data folder, as a later test does.
        return InitChoice {1, good, 0};
    };
    user.answer(vbOK);
    OpenWorkDatabase();
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_TRUE(user.last().text.contains("Transfer-Datenbank (erstellt von \"Bert\" am "));
    EXPECT_EQ(user.last().icon(), vbCritical);
    EXPECT_EQ(initShown, 1);
    EXPECT_EQ(openName(), good);
    EXPECT_EQ(setting("Database"), good);
}

TEST_F(OpenWork, DatabaseWithoutVersionTableIsGivenUp)
{
    const QString old = path("old.db");
    makeTestDatabase(old, {.versionTable = false});
    setDatabase(old);
    openingHooks().showInitSystem = [&] { return InitChoice {1, good, 0}; };
    user.answer(vbOK);
    OpenWorkDatabase();
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_TRUE(user.last().text.startsWith(LoadResText(501)));
    EXPECT_EQ(openName(), good);
}

TEST_F(OpenWork, MissingDatabaseIsCreatedOnRequestThenChosen)
{
    const QString missing = path("Kochen.db");
    setDatabase(missing);
    // The chooser confirms the new database: it opens it itself.
    openingHooks().showDBOpen = [&](bool startupMode) {
        EXPECT_TRUE(startupMode);
        // This opening runs inside the outer OpenWorkDatabase, which must keep its result.
        OpenWorkDatabase();
    };
    // The first Yes asks for the new file, the second confirms its creation, and the text answers
    // the third prompt.
    user.answer(vbYes).answer(vbYes).answerText("Neu");
    OpenWorkDatabase();
    ASSERT_EQ(user.asked().size(), 3);
    EXPECT_EQ(user.asked().first().text,
        "Die Datenbank \"" + missing
            + "\" konnte nicht gefunden werden. Soll diese Datenbank neu angelegt werden ?");
    EXPECT_EQ(openName(), missing);
}

// The settings name a database in a folder that is gone (renamed, cleaned up): on the user's
// Yes the database is created there, folder and all.
TEST_F(OpenWork, MissingDatabaseInAMissingFolderIsCreatedOnRequest)
{
    // Spaces and umlauts in folder and file name check that the path reaches both the message and
    // the file system unchanged.
    const QString missing = path("Rezepte und Öl/Meine Küche.db");
    setDatabase(missing);
    openingHooks().showDBOpen = [&](bool) { OpenWorkDatabase(); };
    user.answer(vbYes).answer(vbYes).answerText("Neu");
    OpenWorkDatabase();
    ASSERT_EQ(user.asked().size(), 3);
    EXPECT_EQ(
        user.asked()[1].text, "Die Datenbank \"" + missing + "\" wird nun erstellt. Fortfahren ?");
    EXPECT_EQ(openName(), missing);
}

TEST_F(OpenWork, DamagedDatabaseOffersRepairAndEndsWithoutAnyDatabase)
{
    touch("broken.db");
    {
        QFile f(path("broken.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 bytes of x are no database header, so the file is found but cannot be opened.
        f.write(QByteArray(4096, 'x'));
    }
    setDatabase(path("broken.db"));
    bool chooserShown = false;
    // The chooser picks nothing, which leaves the opening without a database and ends in
    // ProgramEnd.
    openingHooks().showDBOpen = [&](bool) { chooserShown = true; };
    user.answer(vbYes).answer(vbOK);
    EXPECT_THROW(OpenWorkDatabase(), ProgramEnd);
    ASSERT_EQ(user.asked().size(), 2);
    EXPECT_TRUE(user.asked().at(0).text.startsWith(LoadResText(419) + "\"(#"));
    EXPECT_TRUE(user.asked().at(0).text.endsWith("\". Reparatur versuchen ?"));
    EXPECT_EQ(user.asked().at(1).icon(), vbCritical);
    EXPECT_TRUE(chooserShown);
    // The damaged file is dropped from the settings, unlike one whose error a repair does not
    // mend, which stays configured (see UnopenableFileIsNotOfferedARepair).
    EXPECT_EQ(setting("Database"), "");
    EXPECT_EQ(WorkDatabase(), nullptr);
}

// An empty file is no database, yet the repair finds nothing to mend in it: the refusal is
// told and the file stays as it was.
TEST_F(OpenWork, EmptyFileIsRefusedAfterTheRepairAndStaysEmpty)
{
    const QString empty = path("leer.db");
    touch("leer.db");
    setDatabase(empty);
    bool chooserShown = false;
    openingHooks().showDBOpen = [&](bool) { chooserShown = true; };
    user.answer(vbYes).answer(vbOK);
    EXPECT_THROW(OpenWorkDatabase(), ProgramEnd);
    ASSERT_EQ(user.asked().size(), 2);
    EXPECT_TRUE(user.asked().at(1).text.startsWith(LoadResText(419) + "\"(#3049)"))
        << user.asked().at(1).text.toStdString();
    EXPECT_EQ(user.asked().at(1).icon(), vbCritical);
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_FALSE(QFileInfo::exists(empty + ".bak"));
}

TEST_F(OpenWork, InitialisationChoicesOnAnEmptyConfiguration)
{
    // Option 0 creates the standard database and reads the settings again.
    openingHooks().showInitSystem = [] {
        InitChoice choice;
        choice.mode = 0;
        return choice;
    };
    user.answer(vbYes).answerText("");
    OpenWorkDatabase();
    EXPECT_EQ(user.asked().first().text,
        "Die Datenbank \"" + DefaultDatabaseFile() + "\" wird nun erstellt. Fortfahren ?");
    EXPECT_EQ(openName(), DefaultDatabaseFile());

    // Option 1 with a file of the data folder; a chosen file that vanished says so.
    CloseWorkDatabase();
    // An empty setting brings the initialisation window back for the second half.
    setDatabase("");
    // Each showing of the window takes one choice. gone.db is not in the data folder, which leads
    // to text 416 and the chooser; the second entry is the standard database created above. A
    // third showing would find the list empty.
    QList<InitChoice> choices {{1, "gone.db", 1}, {1, "DB/Tellaron.db", 1}};
    openingHooks().showInitSystem = [&] { return choices.takeFirst(); };
    int chooser = 0;
    openingHooks().showDBOpen = [&](bool startupMode) {
        EXPECT_FALSE(startupMode);
        ++chooser;
        // With the setting still empty, the opening goes back to the initialisation window and
        // takes the second choice.
        setDatabase("");
    };
    user.answer(vbOK);
    OpenWorkDatabase();
    EXPECT_EQ(user.last().text, LoadResText(416));
    EXPECT_EQ(chooser, 1);
    EXPECT_EQ(openName(), DefaultDatabaseFile());
}

TEST_F(OpenWork, NewStandardDatabaseOverAnExistingOneAsksAndKeepsACopy)
{
    QDir().mkpath(QFileInfo(DefaultDatabaseFile()).absolutePath());
    // Seven rows in the old file (five plain, one template, one deleted) tell it apart from a new
    // one, which has none.
    makeTestDatabase(DefaultDatabaseFile(), {.recipes = 5});
    const QByteArray before = testing_support::readFile(DefaultDatabaseFile());
    int initShown = 0;
    openingHooks().showInitSystem = [&] {
        ++initShown;
        return InitChoice {0, QString(), 0};
    };
    // No keeps the database and brings the initialisation window back.
    user.answer(vbNo).answer(vbYes).answer(vbYes).answerText("");
    OpenWorkDatabase();
    EXPECT_EQ(initShown, 2);
    ASSERT_GE(user.asked().size(), 3);
    for (int i : {0, 1})
        EXPECT_EQ(user.asked().at(i).text, DefaultDatabaseFile() + "\n" + LoadResText(824));
    EXPECT_EQ(user.asked().at(2).text,
        "Die Datenbank \"" + DefaultDatabaseFile() + "\" wird nun erstellt. Fortfahren ?");
    // Yes replaced it, and the old file lives on as the safety copy.
    EXPECT_EQ(testing_support::readFile(DefaultDatabaseFile() + ".BAK"), before);
    EXPECT_EQ(openName(), DefaultDatabaseFile());
    auto rs = WorkDatabase()->OpenRecordset("SELECT COUNT(*) FROM T_REZ_KOPF");
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 0);
}

TEST_F(OpenWork, AttachmentsMadeWithoutADatabaseBelongToTheWorkDatabase)
{
    const QString file = path("voll.db");
    {
        // makeTestDatabase writes only a few tables, with none for attachments, so this test
        // builds the full schema. The block releases db before the file is opened again.
        auto db = dao::CreateDatabase(file);
        CreateWorkSchema(*db);
        WriteCreationRow(*db);
    }
    setDatabase(file);
    OpenWorkDatabase();
    ASSERT_NE(WorkDatabase(), nullptr);
    {
        clBlob picture;
        EXPECT_EQ(picture.DB(), WorkDatabase());
        EXPECT_FALSE(picture.ROMode());
        picture.setIDType(clBlob::RecipePicture);
        picture.setIDReference(7);
        picture.setIDNum(1);
        picture.setBlobData("bild");
        EXPECT_TRUE(picture.Save());
    }
    // A new object, so the data has to come from the database; the type, reference 7 and number 1
    // are what it is found by.
    clBlob again;
    ASSERT_TRUE(again.Loadr(clBlob::RecipePicture, 7, 1));
    EXPECT_EQ(again.BlobData(), QByteArray("bild"));
}

// A data source that cannot be opened is told and stays configured; the chooser decides.
TEST_F(OpenWork, OdbcSourceThatCannotBeOpenedStaysConfigured)
{
    SaveSetting(QString(), QStringLiteral("DBTYPE"), QStringLiteral("odbc"), true);
    // The spaces around the name must not count: the message quotes the trimmed name.
    SaveSetting(QString(), QStringLiteral("DBDSN"), QStringLiteral(" Kochen "), true);
    // Both variables point to paths that do not exist, so sources set up on the machine running
    // the test are not picked up.
    qputenv("ODBCINI", path("keine.odbc.ini").toUtf8());
    qputenv("ODBCSYSINI", path("keine").toUtf8());
    openingHooks().showDBOpen = [&](bool) {
        // Checked inside the hook because the chooser overwrites the type right after.
        EXPECT_EQ(setting("DBTYPE"), "odbc");
        EXPECT_EQ(setting("DBDSN").trimmed(), "Kochen");
        // The chooser stores the file the user picks.
        SaveSetting(QString(), QStringLiteral("DBTYPE"), QStringLiteral("ACCESS"), true);
        setDatabase(good);
        OpenWorkDatabase();
    };
    user.answer(vbOK);
    OpenWorkDatabase();
    EXPECT_TRUE(user.asked().first().text.contains("\"Kochen\" ist nicht eingerichtet"))
        << user.asked().first().text.toStdString();
    EXPECT_EQ(openName(), good);
    // The environment belongs to the whole process and would affect later tests.
    qunsetenv("ODBCINI");
    qunsetenv("ODBCSYSINI");

    // Without a data source name the program cannot go on.
    CloseWorkDatabase();
    SaveSetting(QString(), QStringLiteral("DBTYPE"), QStringLiteral("SQL"), true);
    SaveSetting(QString(), QStringLiteral("DBDSN"), QString(), true);
    user.answer(vbOK);
    EXPECT_THROW(OpenWorkDatabase(), ProgramEnd);
    EXPECT_EQ(user.last().text, LoadResText(413));
}

// The chooser shown on the way opens the database it chose, login and all: that opening stands,
// so the user logs in once, on a first start as after a start with the server away.
TEST_F(OpenWork, ADatabaseChosenOnTheWayIsLoggedInOnce)
{
    // configure runs after the loop has cleared the settings and the window hook, so a case starts
    // from nothing and adds only its own obstacle.
    struct Case {
        const char *what;
        std::function<void()> configure;
        int messages; // told before the chooser
    };
    const Case cases[] = {
        {"first start, chooser from the initialisation window",
            [] { openingHooks().showInitSystem = [] {
                     return InitChoice {2, QString(), 0};
                 }; }, 0},
        {"server away",
            [this] {
                // A Servername starting with a slash means a socket directory to PostgreSQL
                // clients; this one does not exist, so the connection fails without needing a
                // network.
                testing_support::writeFile(path("odbc/odbc.ini"),
                    "[Kueche]\nDriver=PostgreSQL\nServername=/nonexistent-tellaron-socket\n");
                qputenv("ODBCSYSINI", path("odbc").toUtf8());
                qputenv("ODBCINI", path("odbc/none.ini").toUtf8());
                SaveSetting(QString(), QStringLiteral("DBTYPE"), QStringLiteral("ODBC"), true);
                SaveSetting(QString(), QStringLiteral("DBDSN"), QStringLiteral("Kueche"), true);
            },
            1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CloseWorkDatabase();
        SaveSetting(QString(), QStringLiteral("DBTYPE"), QString(), true);
        setDatabase(QString());
        openingHooks().showInitSystem = nullptr;
        c.configure();
        int logins = 0;
        // Counts logins over the nested and the outer opening together; a second login by either
        // would show up as 2.
        openingHooks().login = [&] { ++logins; };
        int choosers = 0;
        openingHooks().showDBOpen = [&](bool) {
            ++choosers;
            SaveSetting(QString(), QStringLiteral("DBTYPE"), QStringLiteral("ACCESS"), true);
            setDatabase(good);
            // The chooser closes and reopens by itself, so when it returns the work database is
            // already open and the outer call must leave it alone.
            CloseWorkDatabase();
            OpenWorkDatabase();
        };
        for (int i = 0; i < c.messages; ++i)
            user.answer(vbOK);
        // Reset because the previous case has already loaded the data once.
        globalDataLoads = 0;
        OpenWorkDatabase();
        EXPECT_EQ(choosers, 1);
        EXPECT_EQ(logins, 1);
        EXPECT_EQ(globalDataLoads, 1);
        EXPECT_EQ(openName(), good);
    }
    qunsetenv("ODBCINI");
    qunsetenv("ODBCSYSINI");
}

} // namespace

// A file that is not the program's database is refused without a change to it.
TEST_F(OpenWork, ForeignDatabaseIsRefusedUnchanged)
{
    const QString foreign = path("fremd.db");
    testing_support::writeForeignSqliteFile(foreign);
    const QByteArray before = testing_support::readFile(foreign);
    setDatabase(foreign);
    openingHooks().showInitSystem = [&] { return InitChoice {1, good, 0}; };
    user.answer(vbOK);
    OpenWorkDatabase();
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().text,
        "Die vorliegende Datenbank sieht nicht wie eine Tellaron-Datenbank aus !");
    EXPECT_EQ(openName(), good);
    EXPECT_EQ(testing_support::readFile(foreign), before);
    // A -wal file beside it would mean that the refused file had been opened with a write-ahead
    // log.
    EXPECT_FALSE(QFileInfo::exists(foreign + "-wal"));
}

// When the repair itself fails, its message names the file.
TEST_F(OpenWork, FailedRepairNamesTheFile)
{
    const QString broken = path("broken.db");
    testing_support::writeFile(broken, QByteArray(4096, 'x'));
    // The repair cannot write its new file beside the damaged one.
    ASSERT_TRUE(QDir().mkpath(broken + ".rep"));
    setDatabase(broken);
    openingHooks().showDBOpen = [&](bool) {};
    user.answer(vbYes).answer(vbOK);
    EXPECT_THROW(OpenWorkDatabase(), ProgramEnd);
    ASSERT_EQ(user.asked().size(), 2);
    EXPECT_TRUE(user.asked().at(1).text.contains("'" + broken))
        << user.asked().at(1).text.toStdString();
}

// A file that cannot be opened for a reason a repair does not mend is told as it is, and stays
// the configured database for the next start.
TEST_F(OpenWork, UnopenableFileIsNotOfferedARepair)
{
    // RepairMayHelp judges by the error number alone, so it can be checked without files: a full
    // disk or a locked database gets no offer, a file that is no database does.
    for (int number :
        {dao::errDiskFull, dao::errCannotOpen, dao::errDatabaseLocked, dao::errNotUpdatable})
        EXPECT_FALSE(RepairMayHelp(number)) << number;
    EXPECT_TRUE(RepairMayHelp(dao::errNotADatabase));

    // A folder in the database's place cannot be opened as a file at all.
    const QString folder = path("ordner.db");
    ASSERT_TRUE(QDir().mkpath(folder));
    setDatabase(folder);
    openingHooks().showDBOpen = [&](bool) {};
    // A single answer is queued: only the critical message is expected, with no question about a
    // repair before it.
    user.answer(vbOK);
    EXPECT_THROW(OpenWorkDatabase(), ProgramEnd);
    ASSERT_EQ(user.asked().size(), 1);
    EXPECT_FALSE(user.asked().at(0).text.contains("Reparatur"))
        << user.asked().at(0).text.toStdString();
    EXPECT_EQ(user.asked().at(0).icon(), vbCritical);
    EXPECT_EQ(setting("Database"), folder);
}
