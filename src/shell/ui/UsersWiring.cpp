/*
 * Connects the user accounts with the database layer and the main menu. The database layer calls
 * the login and supervisor hooks, while the two menu commands open the user administration and the
 * password change. The main window is looked up at each call, not at installation, so the hooks
 * can be installed before it exists.
 */
#include "shell/ui/UsersWiring.h"

#include "common/ResText.h"
#include "database/ProgramEnd.h"
#include "database/ReplaceGuard.h"
#include "database/WorkDatabase.h"
#include "shell/MenuCommands.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/frmSplash.h"
#include "users/ui/FrmUsermanager.h"
#include "users/ui/UserWindows.h"

#include <QApplication>

namespace shell::ui {

void InstallUserWindows()
{
    database::openingHooks().login = [] {
        if (frmSplash *splash = Splash())
            splash->setInfo(LoadResText(432));
        // The login must not hide behind the splash window.
        if (database::openingHooks().splashNotTopmost)
            database::openingHooks().splashNotTopmost();
        // Returning normally is what lets the opening go on; a refused or cancelled login falls
        // through to the program end.
        if (users::ui::RunLogin(MainWindow()))
            return;
        if (database::openingHooks().unloadSplash)
            database::openingHooks().unloadSplash();
        database::EndProgram();
    };
    database::replaceGuardHooks().supervisorLogin = [](dao::Database &target, const QString &name) {
        // The parent is the modal window on top, if there is one, since a dialog under the bare
        // main window could not take input beside it.
        return users::ui::RunSupervisorLoginFor(target, name,
            QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                              : static_cast<QWidget *>(MainWindow()));
    };
    RegisterMenuCommand(QStringLiteral("MenuExtraUser"), [] {
        QWidget *window = users::ui::ShowUserManager([](QWidget *w) {
            if (Mainform *main = MainWindow())
                main->showChild(w);
            else
                w->show();
        });
        // The rights of the logged-in user may have changed.
        if (auto *manager = qobject_cast<users::ui::FrmUsermanager *>(window))
            manager->onClosed = [] {
                // Looked up again, as the main window may be gone when the user manager closes.
                if (Mainform *main = MainWindow())
                    main->SetUserSecurity();
            };
    });
    RegisterMenuCommand(
        QStringLiteral("MenuExtraChangePwd"), [] { users::ui::ShowChangePassword(MainWindow()); });
}

} // namespace shell::ui
