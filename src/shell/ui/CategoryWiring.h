// The cookbook and category managers on the main menu, and the active cookbook behind the
// shell's hooks.
#pragma once

namespace shell::ui {

// Registers "Mnu02Kochbuch" and "Mnu02Kategorie", fills the active-cookbook hooks and the
// category manager's recipe search.
void InstallCategoryWindows();

} // namespace shell::ui
