#include "shell/ui/CategoryWiring.h"

#include "categories/clBook.h"
#include "categories/ui/CategoryWindows.h"
#include "database/WorkDatabase.h"
#include "recipes/GlobalData.h"
#include "search/RecipeSearch.h"
#include "shell/MenuCommands.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/ShellIcons.h"

#include <QIcon>

namespace shell::ui {

void InstallCategoryWindows()
{
    RegisterMenuCommand(QStringLiteral("Mnu02Kochbuch"),
        [] { categories::ui::ShowCookbookManager(MainWindow(), ShellIcon(QStringLiteral("Buch"))); });
    RegisterMenuCommand(QStringLiteral("Mnu02Kategorie"),
        [] { categories::ui::ShowCategoryManager(MainWindow(), ShellIcon(QStringLiteral("Kategorie"))); });

    // The category manager's recipe search runs through the recipe search.
    categories::ui::windowHooks().findRecipes = [](const QString &definition, QString *idList,
                                                    QString *caption) -> qint32 {
        dao::Database *db = database::WorkDatabase();
        if (!db)
            return 0;
        search::RecipeSearch recipes(*db);
        bool noCriteria = false;
        const qint32 n = recipes.FindFirst(definition, 0, 0, noCriteria);
        *idList = recipes.FindResultList();
        *caption = recipes.FindResultCaption();
        return n;
    };

    ShellHooks &hooks = shellHooks();
    hooks.loadActiveCookbook = [](qint32 id) {
        clBook &active = ActiveCookbook();
        active.UseWorkDatabase();
        active.Void(); // a new database: load even when the id is the same
        active.LoadByID(id);
    };
    // Every opened work database: the active cookbook follows it and is read again there.
    recipes::globalDataHooks().attachActiveBook = [](dao::Database &) {
        clBook &active = ActiveCookbook();
        const qint32 id = active.id();
        active.UseWorkDatabase();
        if (id == clBook::kNoBook)
            return;
        active.Void();
        active.LoadByID(id);
    };
    hooks.activeCookbookId = [] { return ActiveCookbook().id(); };
    hooks.activeCookbookTitle = [] { return ActiveCookbook().Title(); };
    hooks.recipeCount = [](qint32 bookId) { return ActiveCookbook().RezCount(bookId); };
}

} // namespace shell::ui
