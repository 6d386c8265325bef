// The export dialog reached from the recipe window, the search window and the external tools.
#pragma once

namespace shell::ui {

void InstallExportWindows();

} // namespace shell::ui
