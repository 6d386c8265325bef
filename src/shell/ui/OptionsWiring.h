// The options dialog: the main menu's "Einstellungen" (modeless), the print dialog's options
// button (only the print page, modal), the opening without a data source (modal), and the
// dialog's hooks into the tool runner, the main window and the database windows.
#pragma once

namespace shell::ui {

void InstallOptionsWiring();

} // namespace shell::ui
