/*
 * Fills the three wait hooks with one shared progress dialog. begin creates and shows it,
 * cancelled is asked during the wait, and end takes it down.
 */
#include "shell/ui/ToolWaitWindow.h"

#include "common/ui/WindowHelpers.h"
#include "platform/shellexec/ShellExec.h"

#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>

namespace shell::ui {

namespace {

QPointer<QProgressDialog> &waitWindow()
{
    static QPointer<QProgressDialog> window;
    return window;
}

} // namespace

void InstallToolWaitWindow()
{
    shellexec::WaitHooks &hooks = shellexec::waitHooks();
    hooks.begin = [](const QString &program) {
        // A window left from an earlier wait is deleted first, so at most one exists; deleting
        // null does nothing.
        delete waitWindow();
        auto *window = new QProgressDialog(
            QStringLiteral("Warten auf das Ende von \"%1\" ...").arg(QFileInfo(program).fileName()),
            QStringLiteral("Nicht mehr warten"), 0, 0, MainForm());
        window->setWindowTitle(QStringLiteral("Tellaron"));
        window->setWindowModality(Qt::ApplicationModal);
        window->setMinimumDuration(0);
        window->setAutoClose(false);
        window->setAutoReset(false);
        window->show();
        waitWindow() = window;
    };
    hooks.cancelled = [] { return waitWindow() && waitWindow()->wasCanceled(); };
    hooks.end = [] {
        if (QProgressDialog *window = waitWindow()) {
            // Cleared before close(), because closing a QProgressDialog also counts as cancelling;
            // from here on cancelled answers false.
            waitWindow() = nullptr;
            window->close();
            window->deleteLater();
        }
    };
}

} // namespace shell::ui
