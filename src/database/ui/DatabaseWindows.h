// Installs the database windows into the opening hooks.
#pragma once

class QWidget;

namespace database::ui {

// FrmInitSystem and FrmDBOpen become the opening's windows.
void InstallDatabaseWindows();

// Compacts the work database. With a calling window, every other window except the main window
// is unloaded first.
void CompactDatabase(QWidget *callingWindow);

} // namespace database::ui
