#include "shell/ui/MenuWiring.h"

#include "categories/CategoryAdmin.h"
#include "database/WorkDatabase.h"
#include "export/ExportHooks.h"
#include "import/ImportSession.h"
#include "menus/ClMenu.h"
#include "menus/CookMLMenus.h"
#include "menus/MenuExport.h"
#include "shell/ShellHooks.h"
#include "weeklyplan/clsWPLevel.h"

namespace shell::ui {

void InstallMenuWiring()
{
    exporting::exportHooks().LoadMenu = menus::LoadExportMenu;
    shellHooks().initWeeklyPlanLevels = InitProgramWPLevels;
    database::openingHooks().reloadWeeklyPlanLevels = InitProgramWPLevels;
    categories::adminHooks().weeklyPlanLevels = DefaultWPLevelNames;
    importMenuHooks().readMenu = menus::ReadCookMLMenu;
    importMenuHooks().storeKeptMenus = menus::StoreKeptCookMLMenus;
}

} // namespace shell::ui
