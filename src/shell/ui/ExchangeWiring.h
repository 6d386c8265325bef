// The transfer engine reached from the other subsystems: the recipe import's interactive run
// copies its temporary database into the work database through the transfer window.
#pragma once

namespace shell::ui {

void InstallExchangeWiring();

} // namespace shell::ui
