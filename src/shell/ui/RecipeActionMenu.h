// The main window's hidden pop-up menus that act on recipes: "Management" (HideRecipeAction)
// on the recipes of appContext().MarkedRecipes, the delete command, and the parent and child
// menu (HideParentRecipe) of a recipe window. The items are the main window's entries of those
// names; their handlers are registered as menu commands.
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

// The items (public members of the main window in the design).
void HideRecipeActionBookAdd_Click();
void HideRecipeActionBookDel_Click();
void HideRecipeActionCatAdd_Click();
void HideRecipeActionCatDel_Click();
void HideRecipeActionToolAdd_Click();
void HideRecipeActionToolDel_Click();
void HideRecipeActionCountry_Click();
void HideRecipeActionLanguage_Click();
void HideRecipeActionSource_Click();
void HideRecipeActionReformat_Click();
void HideRecipeActionTest_Click();
void HideRecipeActionNaehrwert_Click();
void HideRecipeActionBLS_Click();
void HideRecipeActionExpPicture_Click();
void HideRecipeActionShoplist_Click();
void HideRecipeActionMenu_Click();
void HideRecipeActionFingerprint_Click();
// Deletes the marked recipes; resultWindow (may be null) is brought up to date afterwards.
void HideRecipeActionDel_Click(QWidget *resultWindow);
// Takes pictures from a folder for the marked recipes; resultWindow (may be null) shows them.
void HideRecipeActionImpPicture_Click(QWidget *resultWindow);

// The parent and child menu of a recipe window.
void ShowParentRecipeMenu(editor::ui::FrmMenuData &window, const QPoint &at);
void HideParentRecipeShowParent_Click(editor::ui::FrmMenuData &window);
void HideParentRecipeShowChild_Click(editor::ui::FrmMenuData &window);
void HideParentRecipeDeleteRelationship_Click(editor::ui::FrmMenuData &window);
void HideParentRecipeCreateRelationship_Click(editor::ui::FrmMenuData &window);

} // namespace shell::ui
