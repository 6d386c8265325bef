// The windows of the user accounts: the login after the work database opened, the password
// change and the user administration.
#pragma once

#include <functional>

class QWidget;

namespace dao {
class Database;
}

namespace users::ui {

// Waits the given seconds while pending window events run; tests put a recorder here so
// nothing sleeps. An empty function restores the real wait.
using LoginWait = std::function<void(int seconds)>;
void SetLoginWait(LoginWait wait);
void LoginWaitFor(int seconds);

// Loads the users of the work database and, when there are any, asks for the login. False
// when the user cancelled or failed three times: the caller ends the program.
bool RunLogin(QWidget *parent = nullptr);

// The login to another database than the work database, with its own accounts; true when one
// of its supervisors logged in. The program's user stays who he was.
bool RunSupervisorLoginFor(dao::Database &target, const QString &shownName, QWidget *parent);

// The password change (modal); refused with a message without the right.
void ShowChangePassword(QWidget *parent);

// The user administration; null (after a message) without the right. show puts the window
// on screen (the main window's window area).
QWidget *ShowUserManager(const std::function<void(QWidget *)> &show);

// The message shown when a window is opened without its right.
void TellNoRight();

} // namespace users::ui
