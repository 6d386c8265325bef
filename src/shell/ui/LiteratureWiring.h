// The literature catalogue reached from the recipes, the export and the search window: one
// title line for a cited source everywhere; the main menu's "Literatur" opens the literature
// manager, the search window's "Galerie" the picture gallery.
#pragma once

namespace shell::ui {

void InstallLiteratureWiring();
void InstallLiteratureWindows();

} // namespace shell::ui
