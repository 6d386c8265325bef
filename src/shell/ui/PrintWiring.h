// The print dialog and the printer choice on the menus and buttons that reach them.
#pragma once

namespace shell::ui {

// Fills the print hooks of the recipe and search windows and registers
// "Mnu01Druckereinrichtung" (printer choice).
void InstallPrintWindows();

} // namespace shell::ui
