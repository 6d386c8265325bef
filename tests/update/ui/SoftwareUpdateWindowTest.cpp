/*
 * Drives the software update window through its own buttons while a test server plays the update
 * server. The fixture publishes a version file and packages, sends downloads, registration entries
 * and opened links to places the test owns, and builds each window around an update session with a
 * made-up installed state. A click runs the whole transfer before it returns, so message box
 * answers are queued first and the list, labels and files are read right after it. The start-up
 * check is the exception: it runs on in the event loop and reports its end by a signal. Several
 * settings live outside the fixture, so they are set before each test and put back after it.
 */
#include "../UpdateTestServer.h"

#include "common/ContentFiles.h"
#include "common/ModalWindow.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "editor/ui/FrmEditor.h"
#include "editor/ui/UserInput.h"
#include "platform/clock/Clock.h"
#include "platform/shellexec/ShellExec.h"
#include "update/ui/FrmRegTellaron.h"
#include "update/ui/FrmSoftwareUpdate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace interaction;
using testing_support::clickAt;
using testing_support::ScriptedAnswerer;
using testing_support::UpdateTestServer;

namespace {

// Looks a widget up by its object name. EXPECT_NE does not stop the test, so a misspelt name still
// returns null and the caller crashes on it, with the name already printed.
template<typename T> T *child(QWidget &window, const char *name)
{
    T *w = window.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Flattens the status list into one string per top-level row, in display order, so that a test can
// compare content and order at once. A row reads like "Lexikon|5|10.12.2026|keine neuere Version".
QStringList rows(QWidget &window)
{
    QStringList out;
    auto *list = child<QTreeWidget>(window, "lbStatus");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        // One arg() call with four texts fills all places in a single pass, so a percent sign
        // inside a cell cannot be taken for a place mark.
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(item->text(0), item->text(1), item->text(2), item->text(3));
    }
    return out;
}

class SoftwareUpdateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(server.isReady());
        // The empty user passes the rights check of the buttons; the rights test puts a restricted
        // user here instead.
        programGlobals().User = {};
        // No desktop entry in the test's folders: the registration counts as right.
        update::ui::SetRegistrationEnvironment(
            {QStringLiteral("/usr/bin/tellaron-under-test"), {entries.path()}, entries.path()});
        // Packages land in the temporary folder, which goes away with the fixture.
        update::ui::SetDownloadFolder(downloads.path());
        // Records the address instead of starting a program, and reports success. The lambda holds
        // this fixture, so TearDown must take it out before the fixture is gone.
        shellexec::setDesktopOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        // The lines give date, version, target, channel, kind and file name. Both packages are
        // later than the installed build in date (2026-11-30) and version (2.10.144), so a check
        // offers them.
        server.put(QStringLiteral("zip_tellaron/version.txt"),
            "2026-12-01,2.10.150,LINUX,PRODUCTION,UPDATE,tellaron_2.10.150.deb\r\n"
            "2026-12-01,2.10.151,LINUX,BETA,UPDATE,tellaron_2.10.151.deb\r\n"
            "2026-12-10,5,LEX,LEX,FILE,LEXIKON.CSV\r\n");
        // The stable package and the lexicon data are 14 bytes each. The disk-full cases rely on
        // that being more than their limit of 6.
        server.put(QStringLiteral("tellaron_2.10.150.deb"), "stable package");
        server.put(QStringLiteral("tellaron_2.10.151.deb"), "beta package");
        server.put(QStringLiteral("LEXIKON.CSV"), "Begriff;Text\r\n");
    }
    // These settings outlive the fixture. The lexicon file lies outside the temporary folders too:
    // left there, it would make the next test's lexicon data look already fetched.
    void TearDown() override
    {
        update::ui::SetRegistrationEnvironment({});
        update::ui::SetDownloadFolder(QString());
        shellexec::setDesktopOpener({});
        QFile::remove(QDir(UpdatedContentFolder()).filePath("LEXIKON.CSV"));
    }

    std::unique_ptr<FrmSoftwareUpdate> open() { return open(server.settings(), true); }
    // Builds a window on a session of its own. With trusted false the server's certificate is not
    // accepted, so a check fails at the secure connection. The session moves into the window at
    // the end; after that, tests change its time-outs through session().
    std::unique_ptr<FrmSoftwareUpdate> open(const update::ServerSettings &settings, bool trusted)
    {
        update::InstalledState installed;
        installed.TargetWord = QStringLiteral("LINUX");
        installed.KnownTargets = {QStringLiteral("LINUX")};
        installed.BuildDate = QStringLiteral("2026-11-30");
        installed.ProgramVersion = QStringLiteral("2.10.144");
        // A template archive of the build's date; the lexicon data only once it was fetched.
        installed.ContentFileDate = [](int row) {
            const QFileInfo info(
                QDir(UpdatedContentFolder()).filePath(update::ContentFileName(row)));
            if (row == int(update::Row::TemplateArchive))
                return QStringLiteral("2026-11-30");
            return info.exists() ? QStringLiteral("2026-12-31") : QString();
        };
        auto session = std::make_unique<update::UpdateSession>(settings, installed);
        if (trusted)
            server.trust(session->transfer());
        session->IndexTimeoutMs = 5000;
        session->FileTimeoutMs = 5000;
        return std::make_unique<FrmSoftwareUpdate>(std::move(session));
    }

    UpdateTestServer server;
    QTemporaryDir entries;
    QTemporaryDir downloads;
    // What the window handed to the desktop, in order.
    QList<QUrl> opened;
    // The time of every check: the label must read "15.12.2026 09:00".
    FixedClock clock {QDateTime(QDate(2026, 12, 15), QTime(9, 0))};
};

} // namespace

// One window goes through check, beta package and lexicon data, and a second one then opens on the
// stored result. The steps build on each other, so their order matters.
TEST_F(SoftwareUpdateWindow, CheckListsInstallsContentAndSavesPackages)
{
    ScriptedAnswerer user;
    auto w = open();
    EXPECT_TRUE(rows(*w).isEmpty());
    // No test ran yet: the window says so instead of showing the zero day.
    EXPECT_EQ(child<QLabel>(*w, "lblLastCheck")->text(), "noch keiner");
    EXPECT_EQ(child<QComboBox>(*w, "lbChannel")->currentText(), "Stabil");
    // The window is never shown here, so isVisible() would be false for every button.
    // isVisibleTo() tells whether the button would appear with its window.
    EXPECT_FALSE(child<QPushButton>(*w, "cmdBeta")->isVisibleTo(w.get()));

    child<QPushButton>(*w, "cmdTest")->click();
    EXPECT_EQ(rows(*w),
        (QStringList {"Beta|2.10.151|01.12.2026|Update verfügbar!",
            "Stabil|2.10.150|01.12.2026|Update verfügbar!",
            "Lexikon|--|10.12.2026|Update verfügbar!"}));
    EXPECT_EQ(child<QLabel>(*w, "lblLastCheck")->text(), "15.12.2026 09:00");
    EXPECT_TRUE(child<QPushButton>(*w, "cmdBeta")->isVisibleTo(w.get()));
    // The subscribed stable channel is newer: its button is ready for row 4.
    EXPECT_TRUE(child<QPushButton>(*w, "cmdUpdate")->isEnabled());
    EXPECT_EQ(w->InstallChannel, 4);

    // Clicking the beta row makes the button install the beta, the row the user chose.
    auto *list = child<QTreeWidget>(*w, "lbStatus");
    // The check had preselected row 4, the stable channel. The click must override that, or the
    // button would save the stable package.
    w->lbStatus_ItemClick(list->topLevelItem(0));
    EXPECT_EQ(w->InstallChannel, 2);
    // The message box comes up inside click(), so its answer has to be waiting beforehand.
    user.answer(vbOK);
    child<QPushButton>(*w, "cmdUpdate")->click();
    EXPECT_TRUE(user.last().text.contains("Das Update wurde geprüft und gespeichert"));
    // Stops the test here if nothing was opened, since the next line reads the first entry.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), QDir(downloads.path()).filePath("tellaron_2.10.151.deb"));

    // The lexicon data: written into the updated-content folder, then the list is fresh.
    w->lbStatus_ItemClick(list->topLevelItem(2));
    // Content rows and package rows have separate buttons; choosing one kind must switch the other
    // button off.
    EXPECT_TRUE(child<QPushButton>(*w, "cmdUpdateHlp")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdUpdate")->isEnabled());
    bool refreshed = false;
    // Connected before the click because the signal comes while click() is still running.
    QObject::connect(w.get(), &FrmSoftwareUpdate::contentUpdated, [&] { refreshed = true; });
    user.answer(vbOK);
    child<QPushButton>(*w, "cmdUpdateHlp")->click();
    EXPECT_TRUE(refreshed);
    QFile lexicon(QDir(UpdatedContentFolder()).filePath("LEXIKON.CSV"));
    ASSERT_TRUE(lexicon.open(QIODevice::ReadOnly));
    EXPECT_EQ(lexicon.readAll(), "Begriff;Text\r\n");
    EXPECT_EQ(rows(*w).last(), "Lexikon|5|10.12.2026|keine neuere Version");

    // The next load shows the stored state without asking the server.
    const qsizetype asked = server.requests().size();
    auto again = open();
    EXPECT_EQ(rows(*again).size(), 3);
    EXPECT_EQ(server.requests().size(), asked);
}

// Three obstacles meet the same window in turn: a missing right, a bad signature and a wrong
// desktop entry. Each step undoes or replaces the one before, so that only one cause is at work at
// a time.
TEST_F(SoftwareUpdateWindow, RightsRegistrationAndFailures)
{
    ScriptedAnswerer user;
    // A user without the supervisor right is refused by every button.
    programGlobals().User = {QStringLiteral("gast"), 32};
    auto w = open();
    user.answer(vbOK);
    child<QPushButton>(*w, "cmdTest")->click();
    EXPECT_TRUE(user.last().text.contains("\"Systemverwalter\""));
    EXPECT_TRUE(rows(*w).isEmpty());
    // Back to the empty user, or the next click would fail on the right and never reach the
    // signature.
    programGlobals().User = {};

    // A failing check says why once the window is shown, and lists nothing.
    server.putBadlySigned(QStringLiteral("zip_tellaron/version.txt"),
        "2026-12-01,2.10.150,LINUX,PRODUCTION,UPDATE,x.deb");
    w->show();
    user.answer(vbOK);
    child<QPushButton>(*w, "cmdTest")->click();
    EXPECT_EQ(user.last().title, "Tellaron - Probleme mit dem automatischen Softwareupdate");
    EXPECT_TRUE(rows(*w).isEmpty());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdUpdate")->isEnabled());
    // Hidden again, so the registration step runs with the window not on screen.
    w->hide();

    // A desktop entry that starts another program blocks the updates until it is corrected.
    QFile entry(QDir(entries.path()).filePath("tellaron.desktop"));
    // The file goes into the folder named in SetUp as the place for entries. Its Exec line names
    // /opt/old/tellaron, while the running program is given as /usr/bin/tellaron-under-test.
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nName=Tellaron\nExec=/opt/old/tellaron\n");
    // Closing writes the text out; the window would otherwise read an empty file.
    entry.close();
    // A properly signed version file replaces the bad one, so what blocks the update now is the
    // registration alone.
    server.put(QStringLiteral("zip_tellaron/version.txt"),
        "2026-12-01,2.10.150,LINUX,PRODUCTION,UPDATE,x.deb");
    // No answer is queued: the wrong entry is reported in the label, not in a message box.
    child<QPushButton>(*w, "cmdTest")->click();
    EXPECT_TRUE(child<QLabel>(*w, "lblWarning")->text().contains("\"Registrierung\""));
    EXPECT_TRUE(child<QPushButton>(*w, "cmdRegister")->isVisibleTo(w.get()));
    EXPECT_FALSE(child<QTreeWidget>(*w, "lbStatus")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdUpdate")->isEnabled());
}

TEST_F(SoftwareUpdateWindow, ClosingTheWindowEndsItsTransfer)
{
    // No message box may come up behind the closed window: the scripted user has no answer.
    ScriptedAnswerer user;
    auto w = open();
    // Twice the 4000 ms allowed below, so a transfer that runs into its time-out cannot pass as
    // one ended by closing.
    w->session().IndexTimeoutMs = 8000;
    w->session().FileTimeoutMs = 8000;
    // This check has to succeed before the server falls silent, because it is what enables
    // cmdUpdate for the first pass.
    child<QPushButton>(*w, "cmdTest")->click();
    ASSERT_TRUE(child<QPushButton>(*w, "cmdUpdate")->isEnabled());
    // One silent file for each button of the loop: the package for cmdUpdate, the version file for
    // cmdTest and the read-me for cmdOnline.
    for (const char *path :
        {"tellaron_2.10.150.deb", "zip_tellaron/version.txt", "zip_tellaron/Readme.doc"})
        server.hang(QString::fromLatin1(path));
    for (const char *button : {"cmdUpdate", "cmdTest", "cmdOnline"}) {
        w->show();
        // The cook closes the window while its transfer waits for the silent server.
        const qsizetype asked = server.requests().size();
        QTimer closer;
        closer.setInterval(10);
        // click() blocks until the transfer ends, so the closing must come from a timer that fires
        // in the event loop meanwhile. A request beyond the earlier count proves that the transfer
        // has begun; closing sooner would test nothing.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (server.requests().size() > asked && w->isVisible())
                w->close();
        });
        closer.start();
        QElapsedTimer waited;
        waited.start();
        child<QPushButton>(*w, button)->click();
        EXPECT_LT(waited.elapsed(), 4000) << button << ": the transfer ran on to its time-out";
        EXPECT_FALSE(w->isVisible()) << button;
        // A window left disabled would also swallow the next pass, as click() does nothing on a
        // disabled button.
        EXPECT_TRUE(w->isEnabled()) << button;
    }
    EXPECT_TRUE(user.asked().isEmpty());
    // Nothing of the interrupted package may stay behind.
    EXPECT_TRUE(QDir(downloads.path()).isEmpty());
}

// The start-up check does not hold the start while the server takes its time: it is still
// waiting when SilentCheck returns, "Jetzt Testen" waits with it, and its end lists the rows
// and tells whether something is newer.
TEST_F(SoftwareUpdateWindow, TheStartUpCheckRunsWhileTheProgramStarts)
{
    ScriptedAnswerer user;
    // The held answer arrives only with release(), so the test decides when the check may end.
    server.hold(QStringLiteral("zip_tellaron/version.txt"));
    auto w = open();
    // Long enough that the time-out cannot end the check while the test still looks at the waiting
    // state.
    w->session().IndexTimeoutMs = 60000;
    QList<bool> ended;
    QObject::connect(
        w.get(), &FrmSoftwareUpdate::silentCheckEnded, [&ended](bool newer) { ended << newer; });
    // Starts from true to show that SilentCheck clears an old result at once instead of leaving it
    // until the answer comes.
    programGlobals().UpdateAvailable = true;
    EXPECT_FALSE(w->SilentCheck());
    EXPECT_FALSE(programGlobals().UpdateAvailable);
    // The request goes out only while events run. Waiting until it has reached the server makes
    // the state tested below certain.
    ASSERT_TRUE(testing_support::RunEventsUntil([&] { return server.waiting() == 1; }));
    EXPECT_TRUE(w->SilentCheckRunning());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdTest")->isEnabled());
    EXPECT_TRUE(ended.isEmpty());

    server.release();
    ASSERT_TRUE(testing_support::RunEventsUntil([&] { return !ended.isEmpty(); }));
    // Comparing the whole list also proves that the signal came exactly once.
    EXPECT_EQ(ended, QList<bool> {true});
    EXPECT_FALSE(w->SilentCheckRunning());
    EXPECT_TRUE(programGlobals().UpdateAvailable);
    EXPECT_TRUE(child<QPushButton>(*w, "cmdTest")->isEnabled());
    EXPECT_EQ(rows(*w).size(), 3);
    EXPECT_TRUE(user.asked().isEmpty());
    // The flag is global and no fixture code resets it, so later tests would inherit it.
    programGlobals().UpdateAvailable = false;
}

TEST_F(SoftwareUpdateWindow, AFailedCheckSaysInGermanWhatWentWrong)
{
    // A port that nobody listens on any more.
    QTcpServer closed;
    // Without a port number the system picks a free one. It must be read before close(), after
    // which serverPort() gives 0.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    // Each case has its own path below the server. Nothing is stored under "leer/", which gives
    // the 404.
    server.fail(QStringLiteral("kaputt/zip_tellaron/version.txt"), "503 Service Unavailable");
    server.hang(QStringLiteral("still/zip_tellaron/version.txt"));
    const struct {
        const char *name;
        QString base;
        bool trusted;
        const char *cause; // what the cook reads first
        const char *detail; // kept after it for support
    } cases[] = {
        {"file missing", server.baseAddress() + "leer/", true,
            "Die Datei liegt nicht auf dem Update-Server.", "HTTP 404"},
        {"server error", server.baseAddress() + "kaputt/", true,
            "Der Update-Server meldet einen Fehler. Bitte später nochmal versuchen.", "HTTP 503"},
        {"refused", QStringLiteral("https://localhost:%1/updates/").arg(closedPort), true,
            "Der Update-Server ist nicht erreichbar.", "refused"},
        {"unknown host", QStringLiteral("https://update.tellaron.invalid/"), true,
            "Die Adresse des Update-Servers wurde nicht gefunden.", "update.tellaron.invalid"},
        {"certificate", server.baseAddress(), false,
            "Die sichere Verbindung zum Update-Server ist fehlgeschlagen.", "SSL"},
        {"silent server", server.baseAddress() + "still/", true,
            "Die Updatedatei konnte in der vorgegebenen Zeit nicht heruntergeladen werden.", ""},
    };
    // A fresh user and window per case, so the count of questions starts at zero and no rows
    // remain from the case before.
    for (const auto &c : cases) {
        ScriptedAnswerer user;
        auto w = open({c.base, server.publicKey()}, c.trusted);
        // Lets the silent server's case run out soon; the other cases fail for their own reason.
        w->session().IndexTimeoutMs = 1500;
        w->show();
        user.answer(vbOK);
        child<QPushButton>(*w, "cmdTest")->click();
        ASSERT_EQ(user.asked().size(), 1) << c.name;
        const QString text = user.last().text;
        // Splits the message at its separator: "A", the separator and "B" give shown "A" and
        // detail "B". Without a separator the whole text counts as shown, so English words in it
        // still fail the check.
        const QString shown = text.section(QStringLiteral("\r\n\r\nFehlermeldung: "), 0, 0);
        const QString detail = text.section(QStringLiteral("\r\n\r\nFehlermeldung: "), 1);
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.cause)))
            << c.name << ": " << text.toStdString();
        // Qt's own, partly English text only after the German one.
        for (const char *english : {"server replied", "refused", "not found", "SSL", "Host"})
            EXPECT_FALSE(shown.contains(QLatin1String(english), Qt::CaseInsensitive))
                << c.name << ": " << text.toStdString();
        EXPECT_TRUE(detail.contains(QLatin1String(c.detail), Qt::CaseInsensitive))
            << c.name << ": " << text.toStdString();
        EXPECT_TRUE(rows(*w).isEmpty()) << c.name;
    }
}

TEST_F(SoftwareUpdateWindow, AnUpdateThatCannotBeSavedNamesTheCauseAndLeavesNoPart)
{
    ScriptedAnswerer user;
    auto w = open();
    w->show();
    child<QPushButton>(*w, "cmdTest")->click();
    auto *list = child<QTreeWidget>(*w, "lbStatus");
    const QString lexicon = QDir(UpdatedContentFolder()).filePath("LEXIKON.CSV");
    // A plain file takes the place of a folder, so the folder "blockiert/Pakete" below it cannot
    // be created.
    const QString blocked = QDir(downloads.path()).filePath("blockiert");
    QFile plain(blocked);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct {
        const char *name;
        int row; // of the status list: 1 the stable package, 2 the lexicon data
        const char *button;
        QString folder; // download folder
        rlim_t sizeLimit; // the most a file may grow to, as on a full disk
        const char *cause;
        QString notLeft;
    } cases[] = {
        {"package, disk full", 1, "cmdUpdate", downloads.path(), 6, "Der Datenträger ist voll.",
            QDir(downloads.path()).filePath("tellaron_2.10.150.deb")},
        {"lexicon, disk full", 2, "cmdUpdateHlp", downloads.path(), 6, "Der Datenträger ist voll.",
            lexicon},
        {"package, folder is a file", 1, "cmdUpdate", blocked + "/Pakete", RLIM_INFINITY,
            "Die Datei oder der Ordner existiert nicht.", blocked + "/Pakete"},
    };
    for (const auto &c : cases) {
        opened.clear();
        update::ui::SetDownloadFolder(c.folder);
        // A real mouse click at the middle of the row. visualItemRect() counts from the viewport,
        // so the click must go there too, and the window has to be shown to have a layout.
        clickAt(list->viewport(), list->visualItemRect(list->topLevelItem(c.row)).center());
        ASSERT_TRUE(child<QPushButton>(*w, c.button)->isEnabled()) << c.name;
        const qsizetype before = user.asked().size();
        user.answer(vbOK);
        // The limit holds only while the window saves; a file over it fails as on a full disk.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit limited = old;
        // Only the soft limit changes, because an ordinary user could not raise a lowered hard
        // limit again. With 6, a 14-byte file fails partway; RLIM_INFINITY becomes the hard limit.
        limited.rlim_cur = std::min(c.sizeLimit, old.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limited);
        child<QPushButton>(*w, c.button)->click();
        // Put back before the assertions: a failing ASSERT leaves the test at once, and the limit
        // would then hit everything the process writes later.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        ASSERT_EQ(user.asked().size(), before + 1) << c.name;
        // The cause is the piece after the last ": " and must match in full, so nothing may follow
        // it.
        EXPECT_EQ(user.last().text.section(QStringLiteral(": "), -1), QString::fromUtf8(c.cause))
            << c.name << ": " << user.last().text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(c.notLeft)) << c.name;
        EXPECT_TRUE(opened.isEmpty()) << c.name;
    }
    // The cook has no right to write the folder (root may write anywhere).
    if (geteuid() != 0) {
        // A folder that can be entered and listed but not written.
        QDir(downloads.path()).mkdir("gesperrt");
        const QString locked = QDir(downloads.path()).filePath("gesperrt");
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        update::ui::SetDownloadFolder(locked);
        clickAt(list->viewport(), list->visualItemRect(list->topLevelItem(1)).center());
        user.answer(vbOK);
        child<QPushButton>(*w, "cmdUpdate")->click();
        EXPECT_TRUE(user.last().text.endsWith("Zugriff verweigert: es fehlt die Berechtigung."))
            << user.last().text.toStdString();
        // Write access comes back before the temporary folder is cleared, since files in a folder
        // without it could not be deleted.
        QFile::setPermissions(
            locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(SoftwareUpdateWindow, ALongVersionFileIsShownAgainWhenTheWindowOpensNext)
{
    // A server that keeps every release lists far more than 2048 characters.
    QByteArray versionFile;
    // Builds 91 to 150, with days that repeat after 28. The last gets day 60 % 28 + 1 = 5, so the
    // newest version is dated 05.11.2026, while 2.10.145 has the later 28.11.2026. The list must
    // go by version here.
    for (int build = 1; build <= 60; ++build)
        versionFile
            += QStringLiteral("2026-11-%1,2.10.%2,LINUX,PRODUCTION,UPDATE,tellaron_2.10.%2.deb\r\n")
                   .arg(build % 28 + 1, 2, 10, QLatin1Char('0'))
                   .arg(build + 90)
                   .toLatin1();
    versionFile += "2026-12-01,2.10.151,LINUX,BETA,UPDATE,tellaron_2.10.151.deb\r\n";
    server.put(QStringLiteral("zip_tellaron/version.txt"), versionFile);
    ScriptedAnswerer user;
    auto w = open();
    child<QPushButton>(*w, "cmdTest")->click();
    const QStringList listed = rows(*w);
    EXPECT_EQ(listed,
        (QStringList {"Beta|2.10.151|01.12.2026|Update verfügbar!",
            "Stabil|2.10.150|05.11.2026|Update verfügbar!"}));
    // The first window is gone before the next opens, so the rows can only come from what was
    // stored.
    w.reset();

    const qsizetype asked = server.requests().size();
    auto again = open();
    EXPECT_EQ(rows(*again), listed);
    EXPECT_TRUE(child<QPushButton>(*again, "cmdUpdate")->isEnabled());
    EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(SoftwareUpdateWindow, GermanTextsFromAWindowsServerKeepTheirCharacters)
{
    // The version file and the read-me as a Windows server keeps them: Windows-1252 with
    // typographic quotes, a dash and the euro sign, which Latin-1 and UTF-8 readers garble.
    server.put(QStringLiteral("zip_tellaron/version.txt"),
        "2026-12-10,Ausgabe \x84M\xe4rz\x93 \x96 5 \x80,DOC,DOC,FILE,Tellaron.pdf\r\n");
    // The text is split after \xdf because a hex escape takes in every hex digit that follows:
    // with the "e" of "Größe" it would become one escape, \xdfe.
    server.put(QStringLiteral("zip_tellaron/Readme.doc"),
        "Neu: \x84S\xfc\xdf"
        "speisen\x93 \x96 Gr\xf6\xdf"
        "e und Ma\xdf"
        "e\r\n");
    ScriptedAnswerer user;
    auto w = open();
    child<QPushButton>(*w, "cmdTest")->click();
    // The bytes 84, 93, 96 and 80 must arrive as „, “, – and €. The version column takes free text
    // as well as numbers.
    EXPECT_EQ(rows(*w), QStringList {"Handbuch|Ausgabe „März“ – 5 €|10.12.2026|Update verfügbar!"});

    QString shown;
    // Registered before the click, because the editor is modal and cmdOnline returns only once it
    // is closed.
    testing_support::WhenShownModally<FrmEditor>([&](FrmEditor &editor) {
        shown = editor.txt()->toPlainText();
        editor.close();
    });
    child<QPushButton>(*w, "cmdOnline")->click();
    // The text field gives each line end as a single \n, whatever the file had.
    EXPECT_EQ(shown, "Neu: „Süßspeisen“ – Größe und Maße\n");
}

TEST_F(SoftwareUpdateWindow, Screenshot)
{
    // Runs only on request: without a target folder the test is skipped, not failed.
    const QString folder = qEnvironmentVariable("TELLARON_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "TELLARON_SCREENSHOT_DIR not set";
    ScriptedAnswerer user;
    auto w = open();
    w->cmdTest_Click();
    w->show();
    // Lets the window lay itself out and paint before the picture is taken.
    QCoreApplication::processEvents();
    // Only goes into the file name, as in "software-update-x1.png"; Qt reads the same variable for
    // the real scaling.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    w->grab().save(QDir(folder).filePath(QStringLiteral("software-update-x%1.png").arg(scale)));
    // The labels are filled by hand, so the picture does not depend on how this computer is set
    // up.
    FrmRegTellaron question;
    child<QLabel>(question, "lblRegistrierung")->setText(QStringLiteral("/opt/tellaron/tellaron"));
    child<QLabel>(question, "lblCurrent")->setText(QStringLiteral("/usr/bin/tellaron"));
    question.show();
    QCoreApplication::processEvents();
    question.grab().save(
        QDir(folder).filePath(QStringLiteral("install-registration-x%1.png").arg(scale)));
}
