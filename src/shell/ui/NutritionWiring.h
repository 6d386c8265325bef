// The food database reached from the recipe import, the text reformatting and the ingredient
// editor: ingredient matching, the food lookup cache and the food information.
#pragma once

namespace shell::ui {

void InstallNutritionWiring();

} // namespace shell::ui
