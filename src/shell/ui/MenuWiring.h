// The menus and weekly plans for the export, the import and the level lists of other windows.
#pragma once

namespace shell::ui {

// Fills the menu loader of the export, the CookML menu reader of the import and the
// program-wide weekly-plan levels of start-up, the database chooser and the category window.
void InstallMenuWiring();

} // namespace shell::ui
