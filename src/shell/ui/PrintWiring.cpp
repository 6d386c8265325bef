#include "shell/ui/PrintWiring.h"

#include "editor/ui/FrmMenuData.h"
#include "export/ui/FrmPrint.h"
#include "export/ui/FrmPrinter.h"
#include "search/ui/SearchWindowHooks.h"
#include "shell/MenuCommands.h"
#include "shell/ui/Mainform.h"

namespace shell::ui {

void InstallPrintWindows()
{
    editor::ui::recipeWindowHooks().printRecipes
        = [](const QString &recipeIds) { exporting::ui::ShowPrintDialog(MainWindow(), recipeIds); };
    search::ui::searchWindowHooks().printRecipes = [](QWidget *parent, const QString &recipeIds) {
        exporting::ui::ShowPrintDialog(parent, recipeIds);
    };
    RegisterMenuCommand(QStringLiteral("Mnu01Druckereinrichtung"),
        [] { exporting::ui::ShowPrinterChoice(MainWindow()); });
}

} // namespace shell::ui
