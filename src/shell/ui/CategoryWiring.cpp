#include "shell/ui/CategoryWiring.h"

#include "categories/clBook.h"
#include "categories/ui/CategoryWindows.h"
#include "shell/MenuCommands.h"
#include "shell/ShellHooks.h"
#include "shell/ui/Mainform.h"

namespace shell::ui {

void InstallCategoryWindows()
{
    RegisterMenuCommand(QStringLiteral("Mnu02Kochbuch"),
        [] { categories::ui::ShowCookbookManager(MainWindow()); });
    RegisterMenuCommand(QStringLiteral("Mnu02Kategorie"),
        [] { categories::ui::ShowCategoryManager(MainWindow()); });

    ShellHooks &hooks = shellHooks();
    hooks.loadActiveCookbook = [](qint32 id) {
        clBook &active = ActiveCookbook();
        active.UseWorkDatabase();
        active.Void(); // a new database: load even when the id is the same
        active.LoadByID(id);
    };
    hooks.activeCookbookId = [] { return ActiveCookbook().id(); };
    hooks.activeCookbookTitle = [] { return ActiveCookbook().Title(); };
    hooks.recipeCount = [](qint32 bookId) { return ActiveCookbook().RezCount(bookId); };
}

} // namespace shell::ui
