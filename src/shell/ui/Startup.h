// The program's start: every global from the settings, the splash window, the work database,
// the main window, and the command-line switches "/UPGRADEVERSION <database>" and
// "/IMPORT <file>". Creating or initialising a database runs it again from the top.
#pragma once

#include <QString>
#include <optional>

namespace shell::ui {

// Installs what the lower layers call upward (windows, program end, status, errors, German
// texts of Qt's own dialogs). Once per process.
void InstallShellServices();

// Runs the start-up. Returns an exit code when the program ends inside it (after an upgrade
// run, a failed import, or when no database was opened); no value when the main window is
// loaded and the event loop should run.
std::optional<int> Main();

// Asks for the whole start-up to run again once the main window has closed.
void RequestRestart();
// True once after RequestRestart (the flag is cleared).
bool TakeRestartRequest();

// The shut-down of a run that ends without the main window: database closed, temporary
// folder removed, splash unloaded.
void EndWithoutMainWindow();

} // namespace shell::ui
