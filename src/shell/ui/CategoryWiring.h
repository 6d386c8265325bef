// The cookbook and category managers on the main menu, and the recipe search the manager
// windows run.
#pragma once

#include <QString>

namespace shell::ui {

// Registers "Mnu02Kochbuch" and "Mnu02Kategorie" and the category manager's recipe search.
void InstallCategoryWindows();

// Runs a search definition over all recipes: the number of hits, the id list and the caption.
qint32 RunRecipeSearch(const QString &definition, QString *idList, QString *caption);

} // namespace shell::ui
