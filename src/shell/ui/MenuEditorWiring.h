// The menu editor for the menu manager, the start page and the recipe actions.
#pragma once

namespace shell::ui {

// Fills New and Edit of the menu manager, the start page's recent menus and "add the recipes
// to a menu" of the search window and the bulk pop-up.
void InstallMenuEditorWiring();

} // namespace shell::ui
