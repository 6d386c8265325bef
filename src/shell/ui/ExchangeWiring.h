// Backup and restore of the work database, the archive window, and the transfer engine that
// the recipe import's interactive run goes through.
#pragma once

namespace shell::ui {

// Before InstallMainMenuCommands, which registers the archive entry only for a filled hook.
void InstallExchangeWiring();

} // namespace shell::ui
