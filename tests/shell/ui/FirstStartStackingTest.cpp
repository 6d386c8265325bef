// The first start on a real X server: the splash stays up while the welcome window, the
// create question, the base-data window and the description box are shown, and each of them
// must come in front of it under a window manager. The program runs as a user starts it, on an
// Xvfb of its own with openbox, and is answered with keys. The splash's minimum time sleeps.

#include "common/ProgramGlobals.h"
#include "shell/ui/frmSplash.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace std::chrono_literals;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Events still run while the splash's minimum time passes, but the thread sleeps in between:
// a loop that only polls for events burns a whole core for the three seconds of every start
// and of every unattended import.
TEST(SplashMinimumTime, WaitsWithoutSpinning)
{
    bool timerRan = false;
    QTimer::singleShot(100ms, [&] { timerRan = true; });
    QElapsedTimer start;
    start.start();
    const double cpuBefore = threadCpuSeconds();
    shell::ui::WaitForSplashMinimum(start, 800, 0);
    const double cpu = threadCpuSeconds() - cpuBefore;
    const qint64 waited = start.elapsed();
    EXPECT_GE(waited, 800);
    EXPECT_TRUE(timerRan) << "events did not run during the wait";
    EXPECT_LT(cpu, 0.2) << "the wait used " << cpu << " s of processor time in " << waited << " ms";

    // Nothing to wait for: no start time, or the time already passed.
    QElapsedTimer none;
    start.restart();
    shell::ui::WaitForSplashMinimum(none, 5000, 0);
    shell::ui::WaitForSplashMinimum(start, 0, 0);
    EXPECT_LT(start.elapsed(), 1000);
}

// The minimum time ends when the clock's third whole second after the splash appeared begins:
// a splash that came late in a second waits that much less.
TEST(SplashMinimumTime, CountsWholeSecondsOfTheClock)
{
    const struct {
        qint64 elapsed;
        qint32 intoSecond;
        qint64 left;
    } times[] = {{0, 0, 3000}, {0, 999, 2001}, {1500, 400, 1100}, {2600, 400, 0}, {5000, 0, -2000}};
    for (const auto &t : times)
        EXPECT_EQ(shell::ui::SplashTimeLeft(t.elapsed, 3000, t.intoSecond), t.left) << t.elapsed;
    EXPECT_EQ(shell::ui::SplashTimeLeft(0, 0, 500), 0) << "no minimum time at all";
}

// A wait scaled to the machine: the load per core (the whole suite in parallel on two cores,
// other work beside it) times the time an idle machine needs, at least that, at most ten times.
struct MachineWait {
    explicit MachineWait(std::chrono::seconds idle)
    {
        started.start();
        double load = 0;
        if (getloadavg(&load, 1) == 1)
            busy = std::clamp(load / cores, 1.0, 10.0);
        deadline = QDeadlineTimer(std::chrono::milliseconds(qint64(idle.count() * 1000 * busy)));
    }
    // For a failure text: how long was waited, and why that long.
    QString told() const
    {
        return QStringLiteral("%1 s (an idle machine's wait times %2, the load per core of "
                              "%3 cores)")
            .arg(qRound(started.elapsed() / 1000.0))
            .arg(busy, 0, 'f', 1)
            .arg(cores);
    }

    int cores = std::max(1, QThread::idealThreadCount());
    double busy = 1.0;
    QDeadlineTimer deadline;
    QElapsedTimer started;
};

// An X display with a window manager of its own, and the program on it.
class XSession {
public:
    ~XSession()
    {
        for (QProcess *p : {&program, &wm, &server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(3000);
                }
            }
        }
    }

    QString startServer()
    {
        // The server picks a free display itself and writes its number.
        server.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                QStringLiteral("tcp")});
        if (!server.waitForStarted(5000))
            return QStringLiteral("Xvfb did not start");
        // A loaded machine may take a while; the number ends with a line break.
        const MachineWait wait(20s);
        QByteArray out;
        while (!out.contains('\n') && !wait.deadline.hasExpired()
            && server.state() == QProcess::Running) {
            server.waitForReadyRead(200);
            out += server.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("Xvfb named no display in ") + wait.told() + QStringLiteral(": ")
                + QString::fromLocal8Bit(server.readAllStandardError()).trimmed();
        display = u':' + QString::number(number);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        return QString();
    }

    QString startWindowManager()
    {
        wm.setProcessEnvironment(env);
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!wm.waitForStarted(5000))
            return QStringLiteral("openbox did not start");
        // The window manager is ready once it names its own check window on the root window,
        // and that window names itself (the window manager's own sign of taking the display).
        const MachineWait wait(30s);
        static const QRegularExpression id(QStringLiteral("window id # (0x[0-9a-f]+)"));
        QString answer;
        while (!wait.deadline.hasExpired()) {
            answer = x({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            if (const QRegularExpressionMatch root = id.match(answer); root.hasMatch()) {
                const QString check = root.captured(1);
                if (id.match(x({QStringLiteral("-id"), check,
                                 QStringLiteral("_NET_SUPPORTING_WM_CHECK")}))
                        .captured(1)
                    == check)
                    return QString();
            }
            if (wm.state() == QProcess::NotRunning)
                return QStringLiteral("openbox ended: ")
                    + QString::fromLocal8Bit(wm.readAllStandardError());
            QThread::msleep(100);
        }
        return QStringLiteral("openbox did not take the display in ") + wait.told()
            + QStringLiteral(" (the root window's _NET_SUPPORTING_WM_CHECK: \"") + answer.trimmed()
            + QStringLiteral("\")");
    }

    // xprop's answer.
    QString x(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xprop"), args);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The managed windows, bottom first.
    QStringList stacking() const
    {
        const QString out
            = x({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QStringList ids;
        static const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
        for (auto it = id.globalMatch(out.section(u'#', 1)); it.hasNext();)
            ids << it.next().captured();
        return ids;
    }

    QString title(const QString &id) const
    {
        const QString out = x({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_NAME")});
        const qsizetype from = out.indexOf(u'"');
        return from < 0 ? QString() : out.mid(from + 1).chopped(out.endsWith(u'\n') ? 2 : 1);
    }

    bool isSplash(const QString &id) const
    {
        return x({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")})
            .contains(QStringLiteral("_NET_WM_WINDOW_TYPE_SPLASH"));
    }

    void keys(const QString &id, const QStringList &keys)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"),
            QStringList {QStringLiteral("windowactivate"), QStringLiteral("--sync"), id,
                QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")}
                + keys);
        p.waitForFinished(10000);
    }

    void type(const QString &text)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), {QStringLiteral("type"), text});
        p.waitForFinished(10000);
    }

    QString display;
    QProcessEnvironment env;
    QProcess server;
    QProcess wm;
    QProcess program;
};

bool installed(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

TEST(FirstStartStacking, EveryStartUpWindowComesInFrontOfTheSplash)
{
    for (const char *tool : {"Xvfb", "openbox", "xprop", "xdotool"})
        if (!installed(QString::fromLatin1(tool))) {
            std::printf("FirstStartStacking skipped: %s is not installed\n", tool);
            GTEST_SKIP() << tool << " is not installed";
        }
    const QString exe
        = QDir(QStringLiteral(TELLARON_INIT_DIR)).filePath(QStringLiteral("tellaron"));
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();

    XSession x;
    QString failure = x.startServer();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    failure = x.startWindowManager();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    // The test's own empty home is the new user's.
    x.program.setProcessEnvironment(x.env);
    x.program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    x.program.start(exe, {});
    ASSERT_TRUE(x.program.waitForStarted(5000));

    // Every window the program shows must be in front of the splash, at the latest a moment
    // after it appears; a step waits for the window it answers.
    QString splash;
    std::map<QString, QElapsedTimer> belowSince;
    QStringList seen;
    const auto waitFor = [&](const QString &wanted) -> QString {
        const MachineWait wait(60s);
        while (!wait.deadline.hasExpired() && x.program.state() == QProcess::Running) {
            const QStringList order = x.stacking();
            if (splash.isEmpty() || !order.contains(splash)) {
                splash.clear();
                for (const QString &id : order)
                    if (x.isSplash(id))
                        splash = id;
            }
            const qsizetype splashAt = splash.isEmpty() ? -1 : order.indexOf(splash);
            QString found;
            for (qsizetype i = 0; i < order.size(); ++i) {
                const QString &id = order[i];
                if (id == splash)
                    continue;
                const QString name = x.title(id);
                if (!seen.contains(name))
                    seen << name;
                if (i < splashAt) {
                    QElapsedTimer &since = belowSince[id];
                    if (!since.isValid())
                        since.start();
                    else if (since.elapsed() > qint64(2000 * wait.busy))
                        return QStringLiteral("!\"") + name
                            + QStringLiteral("\" stays behind the splash");
                    continue;
                }
                belowSince.erase(id);
                if (name == wanted)
                    found = id;
            }
            if (!found.isEmpty())
                return found;
            QThread::msleep(40);
        }
        return QStringLiteral("!no window \"") + wanted + QStringLiteral("\" in front in ")
            + wait.told() + QStringLiteral("; seen: ") + seen.join(QStringLiteral(", "));
    };
    const auto step = [&](const QString &wanted) {
        const QString id = waitFor(wanted);
        EXPECT_FALSE(id.startsWith(u'!')) << id.mid(1).toStdString();
        return id.startsWith(u'!') ? QString() : id;
    };

    // The welcome window: "Standard-Datenbank erstellen" is chosen, Enter continues.
    QString id = step(QStringLiteral("Datenbank - Aktivierung"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(splash.isEmpty()) << "the splash was not up";
    x.keys(id, {QStringLiteral("Return")});
    // "Die Datenbank ... wird nun erstellt. Fortfahren ?": Yes.
    id = step(QStringLiteral("Tellaron"));
    ASSERT_FALSE(id.isEmpty());
    x.keys(id, {QStringLiteral("Return")});
    // The base data are read, then the description is asked for.
    id = step(QStringLiteral("Datenbankbeschreibung"));
    ASSERT_FALSE(id.isEmpty());
    x.keys(id, {QStringLiteral("ctrl+a")});
    x.type(QStringLiteral("Meine Rezepte"));
    x.keys(id, {QStringLiteral("Return")});
    // The main window follows; whatever else the start shows meanwhile must not stay behind.
    const QString startPage = waitFor(QStringLiteral("Willkommen bei Tellaron !"));
    EXPECT_FALSE(startPage.startsWith(u'!')) << startPage.mid(1).toStdString();
}

} // namespace
