#include "shell/ui/CategoryWiring.h"

#include "categories/clBook.h"
#include "categories/ui/CategoryWindows.h"
#include "database/WorkDatabase.h"
#include "search/RecipeSearch.h"
#include "shell/MenuCommands.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/ShellIcons.h"

#include <QIcon>

namespace shell::ui {

qint32 RunRecipeSearch(const QString &definition, QString *idList, QString *caption)
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return 0;
    search::RecipeSearch recipes(*db);
    bool noCriteria = false;
    const qint32 n = recipes.FindFirst(definition, 0, 0, noCriteria);
    *idList = recipes.FindResultList();
    *caption = recipes.FindResultCaption();
    return n;
}

void InstallCategoryWindows()
{
    RegisterMenuCommand(QStringLiteral("Mnu02Kochbuch"), [] {
        categories::ui::ShowCookbookManager(MainWindow(), ShellIcon(QStringLiteral("Buch")));
    });
    RegisterMenuCommand(QStringLiteral("Mnu02Kategorie"), [] {
        categories::ui::ShowCategoryManager(MainWindow(), ShellIcon(QStringLiteral("Kategorie")));
    });

    // The category manager's recipe search runs through the recipe search.
    categories::ui::windowHooks().findRecipes = RunRecipeSearch;
}

} // namespace shell::ui
