// Starting outside programs: always a program with an argument list (never a shell command
// line), and the default browser or mail program through the desktop's URL handlers.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QUrl;

namespace shellexec {

// Results of RunAndWait besides the program's own exit code.
inline constexpr qint32 kStartFailed = -1;
inline constexpr qint32 kTimeLimitReached = -999;
inline constexpr qint32 kWaitCancelled = -998;

// How a wait is shown: the UI installs a small window with a Cancel button; without one the
// wait only lets events run.
struct WaitHooks {
    std::function<void(const QString &program)> begin;
    std::function<bool()> cancelled; // true once the user asked to stop waiting
    std::function<void()> end;
};
WaitHooks &waitHooks();

// Starts the program without waiting. False (with the reason in error) when it did not start.
bool StartProgram(const QString &program, const QStringList &arguments,
    const QString &workingFolder = QString(), QString *error = nullptr);

// Starts the program and waits for it while pending events run. Returns its exit code (a
// negative code counts as 0), kStartFailed, kTimeLimitReached (the program keeps running) or
// kWaitCancelled (the user stopped waiting; the program keeps running).
qint32 RunAndWait(const QString &program, const QStringList &arguments,
    const QString &workingFolder, qint32 limitSeconds, QString *error = nullptr);

// Opens the URL with the desktop's handler (browser, mail program, file viewer). False when
// there is none: no launcher, or xdg-open reports at once that nothing handles the URL.
bool OpenWithDesktop(const QUrl &url);
// Tests replace the desktop handler; an empty function restores it.
void setDesktopOpener(std::function<bool(const QUrl &)> opener);

} // namespace shellexec
