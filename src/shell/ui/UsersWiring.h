// The user accounts: the login after every opening of the work database, the user
// administration and the password change of the main menu.
#pragma once

namespace shell::ui {

void InstallUserWindows();

} // namespace shell::ui
