// What the result page's buttons hand to the main window: the "Management" pop-up, the delete
// command and the menu and shopping-list hand-overs work on appContext().MarkedRecipes, which
// the window fills just before. The shell fills the hooks; a button whose hook is empty (or
// whose command is not available yet) stays disabled with a note.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

namespace search::ui {

struct ResultActionHooks {
    // Pops up the bulk actions at a global position; forAll: opened for every listed recipe.
    std::function<void(QWidget *resultWindow, bool forAll, const QPoint &at)> management;
    // Deletes the marked recipes after asking, then brings the result window up to date.
    std::function<void(QWidget *resultWindow)> deleteMarked;
    std::function<void()> addToMenu;
    std::function<void()> addToShoppingList;
    // Whether a main-window command can run now ("HideRecipeActionMenu" ...); empty: yes.
    std::function<bool(const QString &command)> commandAvailable;
};
ResultActionHooks &resultActionHooks();

} // namespace search::ui
