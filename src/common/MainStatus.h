// The main window's status refresh and rights, reachable from every window: whoever changes
// the active cookbook, the printer, the database or the stock of recipes calls
// RefreshMainStatus. The main window installs the hooks while it is loaded.
#pragma once

#include <functional>

struct MainWindowHooks {
    std::function<void()> refreshMainStatus;
    std::function<void()> setUserSecurity;
};
MainWindowHooks &mainWindowHooks();

// Status panels and the entries that depend on the database; nothing while no main window
// is loaded.
void RefreshMainStatus();
// The logged-in user's rights applied to the main menu again.
void SetUserSecurity();
