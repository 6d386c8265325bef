// The full-text editor's windows on the main menu: the phrase window.
#pragma once

namespace shell::ui {

// Registers "Mnu02FloskelInfo" (phrase window on and off).
void InstallEditorWindows();

} // namespace shell::ui
