// The software update: the silent check at start-up, the update window from the main window's
// question, the help menu and the start page, and the check of the desktop entry.
#pragma once

namespace shell::ui {

void InstallUpdateWiring();

} // namespace shell::ui
