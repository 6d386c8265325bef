// The literature catalogue reached from the recipes, the export and the search window: one
// title line for a cited source everywhere.
#pragma once

namespace shell::ui {

void InstallLiteratureWiring();

} // namespace shell::ui
