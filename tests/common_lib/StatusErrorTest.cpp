/*
 * Checks progress display and error reporting against a recorded display and scripted dialog
 * answers. ShowStatus passes text and percentage to whichever window appContext() says is loaded,
 * and HandleError ends that progress, writes a log line and asks the user. The display, the
 * context and the error hooks are global, so the fixture resets them around each test. The later
 * tests hold the dialog and the log apart: the user gets readable German text while engine details
 * go to the log, and a log that could not be written is admitted.
 */
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ScriptedAnswerer.h"
#include "common/Status.h"
#include "platform/dao/Dao.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records what ShowStatus asks of the windows.
class FakeDisplay : public StatusDisplay {
public:
    void setSplashText(const QString &text) override { splash = text; }
    void beginProgress() override { progressShown = true; }
    void setStatusText(const QString &text) override { status = text; }
    // Clears the text as well, so a test can tell a finished progress from a paused one; the
    // counter shows whether an end was requested at all.
    void endProgress() override
    {
        progressShown = false;
        status.clear();
        ++ends;
    }
    QString simpleStatusText() const override { return status; }

    QString splash;
    QString status;
    bool progressShown = false;
    int ends = 0;
};

class StatusAndErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        appContext() = AppContext {};
        // Done before the first ASSERT because TearDown runs even when SetUp fails, and it must
        // have the real previous display to put back.
        previous = setStatusDisplay(&display);
        ASSERT_TRUE(dir.isValid());
        errorHandlerHooks() = ErrorHandlerHooks {};
    }
    void TearDown() override
    {
        // The display is a member of this fixture, so leaving it registered would leave a dangling
        // pointer once the test object is gone.
        setStatusDisplay(previous);
        // Tests set hooks that capture their locals by reference; those must not be called after
        // the test body has ended.
        errorHandlerHooks() = ErrorHandlerHooks {};
    }
    // Returns one entry per record, or an empty list if there is no log. The final line end is cut
    // off first, as split would otherwise add an empty entry and spoil the counts.
    QStringList logLines()
    {
        QFile f(ErrorLogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString all = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(all.endsWith("\r\n"));
        all.chop(2);
        return all.split("\r\n");
    }
    FakeDisplay display;
    StatusDisplay *previous = nullptr;
    QTemporaryDir dir;
};

TEST_F(StatusAndErrors, Percentages)
{
    // Halves round to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives
    // 38. Values above the total are capped at 100, and a total of 0 does not divide. In the last
    // case current times 100 is 5000000000, too large for 32 bits.
    struct Case {
        qint32 total, current, percent;
    } cases[] = {
        {0, 0, 0}, {0, 1, 100}, {8, 1, 12}, {8, 3, 38}, {10, 20, 100}, {100000000, 50000000, 50}};
    for (const Case &c : cases)
        EXPECT_EQ(StatusPercentOf(c.total, c.current), c.percent) << c.total << "/" << c.current;
}

TEST_F(StatusAndErrors, ShowStatusFollowsTheWindowsThatAreThere)
{
    // Neither splash nor main window: nothing happens.
    ShowStatus(10, 5, "x");
    // -1 means that no progress is running, which keeps it distinct from a progress at 0 percent.
    EXPECT_EQ(appContext().StatusPercent, -1);
    EXPECT_FALSE(display.progressShown);

    appContext().SplashLoaded = true;
    ShowStatus(10, 5, "Lade");
    EXPECT_EQ(display.splash, "Lade");
    EXPECT_FALSE(display.progressShown);
    // The pair -1, -1 ends the display. With only the splash loaded this empties its text and
    // never reaches endProgress, hence the count of 0 below.
    ShowStatus(-1, -1, "");
    EXPECT_EQ(display.splash, "");
    EXPECT_EQ(display.ends, 0);

    appContext().SplashLoaded = false;
    appContext().MainWindowLoaded = true;
    ShowStatus(8, 3, "Suche");
    EXPECT_EQ(appContext().StatusPercent, 38);
    EXPECT_TRUE(display.progressShown);
    // The main window's text gets a leading blank, the splash text above does not. The same blank
    // turns up in the log line checked further down.
    EXPECT_EQ(display.status, " Suche");
    ShowStatus(8, 4, ""); // keeps the last text
    EXPECT_EQ(display.status, " Suche");
    EXPECT_EQ(appContext().StatusPercent, 50);
    ShowStatus(-1, -1, "");
    EXPECT_FALSE(display.progressShown);
    EXPECT_EQ(appContext().StatusPercent, -1);
}

TEST_F(StatusAndErrors, ReentryGuard)
{
    bool busy = false;
    {
        ReentryGuard outer(busy);
        EXPECT_TRUE(outer.entered());
        // The inner guard finds the flag set and reports that it did not enter. Locals are
        // destroyed in reverse order, so it goes first, and the flag is free again once both are
        // gone.
        ReentryGuard inner(busy);
        EXPECT_FALSE(inner.entered());
    }
    EXPECT_FALSE(busy);
}

TEST_F(StatusAndErrors, HandleErrorLogsAndAsksToClose)
{
    appContext().VersionText = "v1.02.003";
    appContext().BuildDate = "2018-12-28";
    appContext().MainWindowLoaded = true;
    ShowStatus(10, 1, "Import läuft");
    int unloaded = 0;
    // The hook supplies the form's name for dialog and log, together with the action that closes
    // it. The action runs here because the first scripted answer is Yes.
    errorHandlerHooks().activeWindow = [&] {
        return ErrorHandlerHooks::ActiveWindow {"FrmImport", [&] { ++unloaded; }};
    };
    // The engine's list replaces the error's own description in the log line, while the dialog
    // keeps "Doppelt".
    errorHandlerHooks().engineErrors = [] { return QStringList {"Erster", "Zweiter"}; };

    testing_support::ScriptedAnswerer user;
    // Answers are used up in order: Yes for the first HandleError, OK for the second.
    user.answer(interaction::vbYes).answer(interaction::vbOK);
    HandleError(dao::Error(3022, "Doppelt", "DAO.Recordset"), true);
    EXPECT_EQ(unloaded, 1);
    EXPECT_FALSE(display.progressShown);
    const interaction::Question q = user.asked().at(0);
    EXPECT_EQ(q.title, "Tellaron [v1.02.003 2018-12-28] Fehlerbehandlung");
    EXPECT_EQ(
        q.style, interaction::vbCritical | interaction::vbYesNo | interaction::vbDefaultButton2);
    EXPECT_EQ(q.text,
        "Der folgende Fehler ist aufgetreten:\r\nFehler Nr. 3022: Doppelt\r\n\r\n"
        "Formular: FrmImport\r\nProtollierung in Datei: "
            + ErrorLogPath() + "\r\n\r\nSoll das Formular geschlossen werden ?");

    // No active window, empty description: the standard text; OK/Cancel without closing.
    errorHandlerHooks().activeWindow = nullptr;
    HandleError(ErrorInfo {11, "", "Calc"}, false);
    EXPECT_EQ(user.last().style,
        interaction::vbCritical | interaction::vbOKCancel | interaction::vbDefaultButton2);
    EXPECT_TRUE(
        user.last().text.contains("Fehler Nr. 11: Division durch Null\r\n\r\nFormular: \r\n"));

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    // Accepts any non-digit between the numbers, so the date and time separators may follow the
    // locale; only the digit counts, their order and the closing tab are fixed.
    const QRegularExpression stamp("^\\d\\d\\D\\d\\d\\D\\d{4} \\d\\d\\D\\d\\d\\t");
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    // The status text still reaches the log although the progress has been ended by the time
    // HandleError returns.
    EXPECT_TRUE(lines[0].endsWith("\tv1.02.003 [2018-12-28]\t#3022:Erster, Zweiter/DAO.Recordset "
                                  "on form FrmImport/Statustext= Import läuft"))
        << lines[0].toStdString();
    // The first error ended the progress, so there is no status text left and the line stops after
    // the empty form name.
    EXPECT_TRUE(lines[1].endsWith("#11:Division durch Null/Calc on form "));
}

TEST_F(StatusAndErrors, LogIsPrivateAndOnlyAppended)
{
    // QFile does not create folders, so the log's folder has to exist before a test can place a
    // file there.
    QDir().mkpath(QFileInfo(ErrorLogPath()).absolutePath());
    QFile old(ErrorLogPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alte Zeile\r\n");
    old.close();
    testing_support::ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    try {
        throw dao::Error(3021, "kaputt\nzweite Zeile", "Test");
    } catch (...) {
        // This overload is given no error and can learn it only from the exception being handled,
        // so it belongs inside a catch block.
        HandleError(false);
    }
    // Several records at once (an unattended import's report) follow, each a line of its own.
    ASSERT_TRUE(WriteErrorLogs(
        {ErrorInfo {0, "Rezept eins", "Import"}, ErrorInfo {0, "Rezept zwei", "Import"}},
        "FrmMMImport"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "alte Zeile");
    // The line break in the description became a blank, which keeps one record on one line.
    EXPECT_TRUE(lines[1].endsWith("#3021:kaputt zweite Zeile/Test on form "));
    EXPECT_TRUE(lines[2].endsWith("#0:Rezept eins/Import on form FrmMMImport"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith("#0:Rezept zwei/Import on form FrmMMImport"))
        << lines[3].toStdString();
    // The log was created above by a plain open, so its rights have to be narrowed on an existing
    // file too, not only on a new one.
    EXPECT_EQ(QFile(ErrorLogPath()).permissions()
            & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther),
        QFileDevice::Permissions());
    // The place is the user's own state folder, never the shared temporary folder.
    EXPECT_EQ(ErrorLogPath(),
        QDir::toNativeSeparators(
            qEnvironmentVariable("XDG_STATE_HOME") + "/Zemu/Tellaron/Tellaron.LOG"));
}

} // namespace

// A database error tells the user in German what happened and what to do; the engine's own
// texts, the statement and the routine stay in the error log.
TEST_F(StatusAndErrors, DatabaseErrorShowsGermanTextAndLogsTheEnginesErrorList)
{
    auto db = dao::CreateDatabase(dir.filePath("liste.db"));
    dao::Error missingTable(0, "");
    try {
        db->Execute("DELETE FROM T_FEHLT", dao::dbFailOnError);
        // Without this, a statement that did not throw would leave missingTable at number 0 and
        // fail later in a confusing way.
        ADD_FAILURE() << "no error";
    } catch (const dao::Error &e) {
        missingTable = e;
    }
    // Each case pairs text the dialog must contain with text the log must contain. Descriptions
    // that carry SQL or engine wording are replaced by a general sentence with the error number;
    // German messages meant for the user, even with a file path in them, pass through.
    const struct {
        const char *name;
        dao::Error error;
        QString shown; // part of the message
        QString logged; // part of the log line
    } cases[] = {
        {"missing table", missingTable,
            "Fehler Nr. 3078: Der Schritt ist fehlgeschlagen. Die Einzelheiten stehen im "
            "Fehlerprotokoll",
            "no such table: T_FEHLT, Die Eingabetabelle oder -abfrage 'T_FEHLT' wurde nicht "
            "gefunden./DAO"},
        {"full disk",
            dao::Error(dao::errDiskFull, "Nicht genügend Speicherplatz auf dem Datenträger.",
                "CheckDatabaseVersion", {"database or disk is full"}),
            "Nicht genügend Speicherplatz auf dem Datenträger. Bitte schaffen Sie Platz",
            "database or disk is full, Nicht genügend Speicherplatz auf dem "
            "Datenträger./CheckDatabaseVersion"},
        {"statement in the text",
            dao::Error(dao::errTooFewParameters,
                "Zu wenig Parameter. Erwartet: 1. (SELECT * FROM T_CAT WHERE LaenderCode=0)",
                "ClCategory"),
            "Fehler Nr. 3061: Der Schritt ist fehlgeschlagen.",
            "SELECT * FROM T_CAT WHERE LaenderCode=0"},
        {"a file's path",
            dao::Error(dao::errFileNotFound,
                "Datei '/home/koch/MeinKochBuch/Rezepte.db' nicht gefunden.", "DAO"),
            "Fehler Nr. 3024: Datei '/home/koch/MeinKochBuch/Rezepte.db' nicht gefunden.",
            "nicht gefunden./DAO"},
        {"German text of the layer",
            dao::Error(dao::errOdbcFailed,
                "Der Datenbank-Server 'kueche' ist nicht erreichbar. Bitte prüfen Sie, ob der "
                "Server läuft.",
                "DAO"),
            "Fehler Nr. 3146: Der Datenbank-Server 'kueche' ist nicht erreichbar. Bitte prüfen "
            "Sie, ob der Server läuft.",
            "ist nicht erreichbar"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so the count of questions below starts from zero.
        testing_support::ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        // Builds the list as details first, then the description, which explains the order of the
        // expected log text: "no such table: T_FEHLT" comes before the German sentence.
        errorHandlerHooks().engineErrors = [&c] {
            QStringList list = c.error.details();
            list.append(c.error.description());
            return list;
        };
        HandleError(c.error, false);
        ASSERT_EQ(user.asked().size(), 1);
        const QString text = user.asked().at(0).text;
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
        EXPECT_FALSE(ShowsInternals(text)) << text.toStdString();
        for (const char *internal : {"no such", "disk is full", "SELECT", "T_", "DAO", "/Check"})
            EXPECT_FALSE(text.contains(QLatin1String(internal))) << text.toStdString();
        const QStringList lines = logLines();
        ASSERT_FALSE(lines.isEmpty());
        // All cases append to the same log, so only the last line belongs to the current one.
        EXPECT_TRUE(lines.last().contains(c.logged)) << lines.last().toStdString();
    }
}

TEST_F(StatusAndErrors, FullDiskLogIsNotClaimedWritten)
{
    // /dev/full takes the open and refuses the data, as a full disk does.
    QDir().mkpath(QFileInfo(ErrorLogPath()).absolutePath());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), ErrorLogPath()));
    // The open succeeds, so the false result has to come from the write itself.
    EXPECT_FALSE(WriteErrorLog(ErrorInfo {5, "x", "y"}));

    testing_support::ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    HandleError(ErrorInfo {5, "Ungültiger Aufruf", "Test"}, false);
    EXPECT_FALSE(user.last().text.contains("Protollierung in Datei"));
    EXPECT_TRUE(user.last().text.contains(
        "Der Fehler konnte nicht in die Protokolldatei geschrieben werden"));
}
