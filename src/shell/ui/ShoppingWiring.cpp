#include "shell/ui/ShoppingWiring.h"

#include "shell/MenuCommands.h"
#include "shell/ui/RecipeActionMenu.h"
#include "shopping/ui/FrmEinkaufsliste.h"

namespace shell::ui {

void InstallShoppingWiring()
{
    RegisterMenuCommand(
        QStringLiteral("Mnu02EinkaufenListe"), [] { shopping::ui::ShowShoppingList(); });
    // Each marked recipe is added on its own, with the amount dialog.
    recipeActionHooks().addRecipesToShoppingList = [](const QString &ids) {
        shopping::ui::FrmEinkaufsliste *window = shopping::ui::ShowShoppingList();
        QList<shopping::ui::FrmEinkaufsliste::RecipeRequest> recipes;
        for (const QString &token : ids.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint32 id = token.trimmed().toInt(&ok);
            if (ok && id > 0)
                recipes.append({id, QString(), Currency(-1)});
        }
        window->AddRecipes(recipes, false);
    };
}

} // namespace shell::ui
