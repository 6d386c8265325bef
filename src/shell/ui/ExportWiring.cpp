#include "shell/ui/ExportWiring.h"

#include "editor/ui/FrmMenuData.h"
#include "export/ui/FrmExport.h"
#include "search/ui/FrmSearchandDisplay.h"
#include "shell/ExternalTools.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"

namespace shell::ui {

void InstallExportWindows()
{
    editor::ui::recipeWindowHooks().exportRecipes = [](const QString &recipeIds) {
        exporting::ui::ShowExportDialog(MainWindow(), recipeIds);
    };
    search::ui::searchWindowHooks().exportRecipes
        = [](QWidget *parent, const QString &recipeIds, const QString &scaleText) {
              exporting::ui::ShowExportDialog(parent, recipeIds, scaleText);
          };
    search::ui::searchWindowHooks().exportResultList
        = [](QWidget *parent, const QStringList &itemKeys) {
              FrmExport dialog(parent);
              dialog.AddSearchlist(itemKeys);
              dialog.exec();
          };
    // External tools take the marked recipes as a Meal-Master file; the dialog runs unseen.
    shellHooks().exportForTool = [](const QString &markedIds, const QString &file) {
        FrmExport dialog(MainWindow());
        dialog.ClearRecipes();
        dialog.AddRecipeID(markedIds);
        dialog.ExportWithMethod(2, file);
    };
    exporting::ui::exportDialogHooks().runExternalTool
        = [](qint32 toolIndex) { RunExternalTool(toolIndex, false); };
}

} // namespace shell::ui
