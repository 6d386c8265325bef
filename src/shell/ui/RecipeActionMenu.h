// The main window's hidden pop-up menus that act on recipes: "Management" (HideRecipeAction)
// on the recipes of appContext().MarkedRecipes, the delete command, and the parent and child
// menu (HideParentRecipe) of a recipe window. The items are the main window's entries of those
// names; one table holds the "Management" items, and each is registered as a menu command.
#pragma once

#include "shell/RecipeActions.h"

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

namespace editor::ui {
class FrmMenuData;
}

namespace shell::ui {

// What the pop-up hands to windows of other subsystems; the shell fills the hooks at start-up,
// and an empty hook leaves its item disabled.
struct RecipeActionHooks {
    // Menu issue: the recipes go to the menu being edited (or a new one, after asking).
    std::function<void(const QString &ids)> addRecipesToMenu;
    // Shopping-list issue: the recipes go to the shopping list, which asks for each amount.
    std::function<void(const QString &ids)> addRecipesToShoppingList;
    // Food issue: ingredient matching for the recipes; skipComplete passes over recipes whose
    // ingredients all have a food.
    std::function<void(const QString &ids, bool skipComplete)> matchFoods;
    // Food issue: the nutrient calculation for the recipes.
    std::function<void(const QString &ids)> calculateNutrients;
};
RecipeActionHooks &recipeActionHooks();

// The pick-one dialog (FrmCatSelect) behind the cookbook, category, utensil, origin, language
// and source items: the chosen id, -1 for Cancel. Tests replace it.
using PickOne
    = std::function<qint32(const QString &caption, const Choices &choices, qint32 preset)>;
PickOne &pickOneRunner();

// Registers the item handlers and fills the search window's result-action hooks and the
// recipe window's parent menu hook.
void InstallRecipeActions();

// Pops the "Management" menu up; forAll shows picture import, else the fingerprint item.
void ShowRecipeActionMenu(QWidget *resultWindow, bool forAll, const QPoint &at);

// The parent and child menu of a recipe window.
void ShowParentRecipeMenu(editor::ui::FrmMenuData &window, const QPoint &at);
void HideParentRecipeShowParent_Click(editor::ui::FrmMenuData &window);
void HideParentRecipeShowChild_Click(editor::ui::FrmMenuData &window);
void HideParentRecipeDeleteRelationship_Click(editor::ui::FrmMenuData &window);
void HideParentRecipeCreateRelationship_Click(editor::ui::FrmMenuData &window);

} // namespace shell::ui
