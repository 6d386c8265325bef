// The shopping list reached from the main menu, the search window's "Einkaufsliste >>" and the
// "Management" pop-up.
#pragma once

namespace shell::ui {

void InstallShoppingWiring();

} // namespace shell::ui
