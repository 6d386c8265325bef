// The food database reached from the recipe import, the text reformatting and the ingredient
// editor: ingredient matching, the food lookup cache and the food information.
#pragma once

namespace shell::ui {

void InstallNutritionWiring();
// The food browser and the synonym editor (FoodBrowserWiring.cpp); part of the above.
void InstallFoodBrowserWiring();

} // namespace shell::ui
