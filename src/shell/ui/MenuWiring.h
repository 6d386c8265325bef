// The menus and weekly plans for the export, the import, the level lists of other windows and
// the menu manager.
#pragma once

namespace shell::ui {

// Fills the menu loader of the export, the CookML menu reader of the import, the program-wide
// weekly-plan levels of start-up, the database chooser and the category window, the menu-folder
// tree of the folder editor and the level picker, and the menu manager (main menu "&Menüs" and
// the windows its commands open).
void InstallMenuWiring();

} // namespace shell::ui
