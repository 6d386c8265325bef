#include "shell/ui/UpdateWiring.h"

#include "platform/interaction/Interaction.h"
#include "shell/MenuCommands.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"
#include "update/UpdateSession.h"
#include "update/ui/FrmRegTellaron.h"
#include "update/ui/FrmSoftwareUpdate.h"

#include <QPointer>

namespace shell::ui {

namespace {

// The window stays loaded after the start-up check until the user has seen and closed it.
QPointer<FrmSoftwareUpdate> g_window;
// True while the window is shown modally. Closed during a check, the window stays in its modal
// run until the check ends; opening it meanwhile shows that same window again.
bool g_shown = false;
bool g_shownAgain = false;

FrmSoftwareUpdate *updateWindow()
{
    if (!g_window) {
        g_window = new FrmSoftwareUpdate(MainWindow());
        QObject::connect(g_window, &FrmSoftwareUpdate::contentUpdated, [] {
            if (Mainform *main = MainWindow())
                main->CheckDocumentation();
        });
        // The start-up check ends after the main window is up: the question comes then, unless
        // the cook has opened the update window meanwhile.
        QObject::connect(g_window, &FrmSoftwareUpdate::silentCheckEnded, [](bool newer) {
            Mainform *main = MainWindow();
            if (newer && main && !g_shown)
                main->OfferUpdate();
        });
    }
    return g_window;
}

void showUpdateWindow()
{
    if (!update::UserMayUpdate()) {
        using namespace interaction;
        MsgBox(QStringLiteral("Updates darf nur ein Benutzer mit dem Recht \"Systemverwalter\" "
                              "einspielen."),
            vbExclamation, QStringLiteral("Tellaron Software Update"));
        return;
    }
    FrmSoftwareUpdate *window = updateWindow();
    if (g_shown) {
        g_shownAgain = true;
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    g_shown = true;
    // Shown again while its check ran, the window is still open when that modal run ends.
    do {
        g_shownAgain = false;
        window->exec();
    } while (g_shownAgain && window->isVisible());
    g_shown = false;
    delete window;
}

} // namespace

void InstallUpdateWiring()
{
    ShellHooks &hooks = shellHooks();
    hooks.silentUpdateCheck = [] { return updateWindow()->SilentCheck(); };
    hooks.showSoftwareUpdate = [] { showUpdateWindow(); };
    hooks.checkInstallRegistration = [](bool checkOnly) { CheckInstallRegistration(checkOnly); };
    RegisterMenuCommand(QStringLiteral("MnuHilfeOnlineTest"), [] { showUpdateWindow(); });
}

} // namespace shell::ui
