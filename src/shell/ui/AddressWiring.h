// The address book: the main menu's "Adressen" opens the one address window.
#pragma once

namespace shell::ui {

void InstallAddressWindows();

} // namespace shell::ui
