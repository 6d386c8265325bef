/*
 * Joins the weekly-plan windows to the menu manager, the recipe editor, the options dialog and the
 * print dialog through their hooks, so that those modules need not call each other directly.
 * Saving a plan flows back to the menu manager's tree, and a variation opens a recipe window in
 * copy mode.
 */
#include "shell/ui/WeeklyPlanWiring.h"

#include "common/ui/RecipeWindows.h"
#include "editor/ui/FrmMenuData.h"
#include "export/ui/FrmPrint.h"
#include "menus/ui/FrmMenuManagement.h"
#include "options/ui/OptionsHooks.h"
#include "weeklyplan/PlanPrintPage.h"
#include "weeklyplan/clWPLanguage.h"
#include "weeklyplan/ui/FrmWPEdit.h"
#include "weeklyplan/ui/frmWPOptions.h"

namespace shell::ui {

void InstallWeeklyPlanWiring()
{
    menus::ui::MenuManagerHooks &manager = menus::ui::menuManagerHooks();
    manager.newPlan = [](QWidget *parent) { weeklyplan::ui::NewWeeklyPlan(parent); };
    manager.editPlan
        = [](QWidget *parent, qint32 planId) { weeklyplan::ui::OpenWeeklyPlan(parent, planId); };
    // Refreshes the tree only when the menu management is already open; saving a plan does not
    // open it.
    weeklyplan::ui::FrmWPEdit::planSavedHook() = [](qint32) {
        if (auto *open = menus::ui::OpenMenuManagement())
            open->RefreshTree(false);
    };
    weeklyplan::ui::FrmWPEdit::variationHook() = [](QWidget *opener, qint32 recipeId) {
        RecipeWindowFactories &factories = recipeWindowFactories();
        QWidget *window = factories.createRecipeWindow ? factories.createRecipeWindow() : nullptr;
        auto *recipeWindow = qobject_cast<editor::ui::FrmMenuData *>(window);
        // The factory returns a plain QWidget, so the type is checked; a window of another type is
        // deleted here, as nobody else would own it.
        if (!recipeWindow) {
            delete window;
            return;
        }
        recipeWindow->setOpener(opener);
        recipeWindow->SetForceCopyMode();
        if (factories.showWindow)
            factories.showWindow(recipeWindow);
        else
            recipeWindow->show();
        // The recipe number comes last, so it reaches a window that already has its opener and
        // copy mode.
        recipeWindow->setRezNummer(recipeId);
    };
    options::ui::optionsDialogHooks().showWeeklyPlanLevels = weeklyplan::ui::ShowWeeklyPlanLevels;
    exporting::ui::printDialogHooks().cardLanguageNames = [] {
        // The list is built afresh on each call from the built-in languages, which must be stored
        // before the names are read.
        clWPLanguage languages;
        languages.StoreBuiltInLanguages();
        return languages.LanguageNames();
    };
    exporting::ui::printDialogHooks().printWeeklyPlan = weeklyplan::PrintPlanPage;
}

} // namespace shell::ui
