// What the search window hands to windows of other subsystems; the shell fills the hooks at
// start-up. An empty hook leaves its button disabled with a note.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace search::ui {

struct SearchWindowHooks {
    // The print dialog for a comma list of recipe ids, shown modally.
    std::function<void(QWidget *parent, const QString &recipeIds)> printRecipes;
};
SearchWindowHooks &searchWindowHooks();

} // namespace search::ui
