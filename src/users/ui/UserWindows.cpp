#include "users/ui/UserWindows.h"

#include "common/ProgramGlobals.h"
#include "common/UserRights.h"
#include "platform/interaction/Interaction.h"
#include "users/ClsUser.h"
#include "users/ui/FrmUsermanager.h"
#include "users/ui/frmLogin.h"
#include "users/ui/frmLoginChange.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

using namespace interaction;

namespace users::ui {

namespace {

LoginWait &loginWait()
{
    static LoginWait wait;
    return wait;
}

// Pending events keep running; the waiting window takes no input of its own.
void realWait(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

void SetLoginWait(LoginWait wait)
{
    loginWait() = std::move(wait);
}

void LoginWaitFor(int seconds)
{
    if (loginWait())
        loginWait()(seconds);
    else
        realWait(seconds);
}

bool RunLogin(QWidget *parent)
{
    ClsUser &users = LoadUsers();
    if (!users.AreUsersEnabled())
        return true;
    frmLogin dialog(users, parent);
    dialog.exec();
    return dialog.LoginOK;
}

bool RunSupervisorLoginFor(dao::Database &target, const QString &shownName, QWidget *parent)
{
    // Loading the accounts names nobody as the program's user: who is logged in stays.
    const CurrentUser before = programGlobals().User;
    bool supervisor = false;
    {
        ClsUser accounts([&target] { return &target; });
        frmLogin dialog(accounts, parent);
        dialog.setWindowTitle(
            dialog.windowTitle() + QStringLiteral(": ") + QFileInfo(shownName).fileName());
        dialog.exec();
        supervisor = dialog.LoginOK && (accounts.TellaronUserFlag() & rights::Supervisor) != 0;
    }
    programGlobals().User = before;
    return supervisor;
}

void TellNoRight()
{
    TellMissingRight();
}

void ShowChangePassword(QWidget *parent)
{
    ClsUser *users = Users();
    // Only a logged-in user has a password to change.
    if (!users || users->TellaronUser().isEmpty() || !hasRight(rights::ChangePassword)) {
        TellNoRight();
        return;
    }
    frmLoginChange dialog(*users, parent);
    dialog.exec();
}

QWidget *ShowUserManager(const std::function<void(QWidget *)> &show)
{
    ClsUser *users = Users();
    if (!users || (users->AreUsersEnabled() && !hasRight(rights::Supervisor))) {
        TellNoRight();
        return nullptr;
    }
    auto *window = new FrmUsermanager(*users);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (show)
        show(window);
    else
        window->show();
    return window;
}

} // namespace users::ui
