// Installs the database windows into the opening hooks.
#pragma once

namespace database::ui {

// FrmInitSystem and FrmDBOpen become the opening's windows.
void InstallDatabaseWindows();

} // namespace database::ui
