#include "platform/shellexec/ShellExec.h"

#include "platform/interaction/Interaction.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace shellexec {

namespace {

std::function<bool(const QUrl &)> &desktopOpener()
{
    static std::function<bool(const QUrl &)> opener;
    return opener;
}

// How long xdg-open is given to say that nothing handles the file: it ends at once with a
// nonzero code then, while a handler it runs in the foreground keeps it running.
constexpr int kLauncherVerdictMs = 2000;

// xdg-open started the way the desktop services would, but with its exit code read: the
// desktop services only report that the launcher started.
bool openWithXdgOpen(const QString &launcher, const QUrl &url)
{
    auto *process = new QProcess;
    process->setProgram(launcher);
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    process->start();
    if (!process->waitForStarted(10000)) {
        delete process;
        return false;
    }
    // The windows keep painting while the launcher answers; what the user types or clicks
    // meanwhile waits until it has.
    QElapsedTimer waited;
    waited.start();
    while (process->state() != QProcess::NotRunning && waited.elapsed() < kLauncherVerdictMs
        && !process->waitForFinished(50))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (process->state() == QProcess::NotRunning) {
        const bool opened
            = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        delete process;
        return opened;
    }
    // Still running: the handler has the file. The object goes when it ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

} // namespace

WaitHooks &waitHooks()
{
    static WaitHooks hooks;
    return hooks;
}

bool StartProgram(const QString &program, const QStringList &arguments,
    const QString &workingFolder, QString *error)
{
    qint64 pid = 0;
    const bool started
        = !program.isEmpty() && QProcess::startDetached(program, arguments, workingFolder, &pid);
    if (!started && error)
        *error = QStringLiteral("Das Programm \"%1\" konnte nicht gestartet werden.").arg(program);
    return started;
}

qint32 RunAndWait(const QString &program, const QStringList &arguments,
    const QString &workingFolder, qint32 limitSeconds, QString *error)
{
    // Heap-allocated and detached on leaving: a program still running after the time limit or
    // a cancel must not be killed by the QProcess destructor.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    process->start();
    if (program.isEmpty() || !process->waitForStarted(10000)) {
        if (error)
            *error = process->errorString();
        delete process;
        return kStartFailed;
    }
    const WaitHooks &hooks = waitHooks();
    if (hooks.begin)
        hooks.begin(program);
    QElapsedTimer clock; // monotonic: a wait across midnight is not cut short
    clock.start();
    const qint64 limitMs = qint64(limitSeconds) * 1000;
    qint32 result = 0;
    for (;;) {
        interaction::DoEvents();
        // The end may already have been delivered while events ran.
        if (process->state() == QProcess::NotRunning || process->waitForFinished(300)) {
            result = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : 0;
            if (result < 0)
                result = 0;
            break;
        }
        if (clock.elapsed() >= limitMs) {
            result = kTimeLimitReached;
            break;
        }
        if (hooks.cancelled && hooks.cancelled()) {
            result = kWaitCancelled;
            break;
        }
    }
    if (hooks.end)
        hooks.end();
    if (process->state() == QProcess::NotRunning) {
        delete process;
    } else {
        // Leave the program running; the object goes when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
    return result;
}

bool OpenWithDesktop(const QUrl &url)
{
    if (desktopOpener())
        return desktopOpener()(url);
    // Sandboxed, the desktop services go through the portal instead.
    const bool sandboxed
        = QFileInfo::exists(QStringLiteral("/.flatpak-info")) || qEnvironmentVariableIsSet("SNAP");
    const QString launcher
        = sandboxed ? QString() : QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!launcher.isEmpty())
        return openWithXdgOpen(launcher, url);
    return QDesktopServices::openUrl(url);
}

void setDesktopOpener(std::function<bool(const QUrl &)> opener)
{
    desktopOpener() = std::move(opener);
}

} // namespace shellexec
