// Backup and restore of the work database and the archive window, reached from the main menu
// and the import wizard.
#pragma once

namespace shell::ui {

// Before InstallMainMenuCommands, which registers the archive entry only for a filled hook.
void InstallExchangeWiring();

} // namespace shell::ui
