#include "shell/ui/MenuWiring.h"

#include "categories/CategoryAdmin.h"
#include "categories/ui/FrmKategorieHierarchie.h"
#include "common/Currency.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "export/ExportHooks.h"
#include "export/ui/FrmExport.h"
#include "export/ui/FrmPrint.h"
#include "import/ImportSession.h"
#include "lexicon/ui/FrmLexiHierarchie.h"
#include "menus/ClMenu.h"
#include "menus/CookMLMenus.h"
#include "menus/MenuExport.h"
#include "menus/ui/FrmMenuManagement.h"
#include "search/ui/FrmCookingView.h"
#include "shell/MenuCommands.h"
#include "shell/ShellHooks.h"
#include "shopping/ui/FrmEinkaufsliste.h"
#include "weeklyplan/clsWPLevel.h"

#include <QStringList>

namespace shell::ui {

namespace {

void installManagerHooks()
{
    menus::ui::MenuManagerHooks &hooks = menus::ui::menuManagerHooks();
    hooks.printMenu = [](QWidget *parent, qint32 menuId) {
        exporting::ui::ShowMenuPrintDialog(parent, menuId);
    };
    hooks.exportMenus = [](QWidget *parent, const QList<qint32> &menuIds) {
        FrmExport dialog(parent);
        for (const qint32 id : menuIds)
            dialog.AddMenuID(QString::number(id));
        dialog.exec();
    };
    hooks.addToShoppingList = [](const QList<menus::ui::ShoppingCourse> &courses) {
        shopping::ui::FrmEinkaufsliste *window = shopping::ui::ShowShoppingList();
        QList<shopping::ui::FrmEinkaufsliste::RecipeRequest> recipes;
        for (const menus::ui::ShoppingCourse &c : courses)
            recipes.append({c.recipeId, c.title, Currency(c.yield)});
        window->AddRecipes(recipes, true);
    };
    hooks.cookingView = [](const QList<qint32> &recipeIds) {
        QStringList ids;
        for (const qint32 id : recipeIds)
            if (id > 0)
                ids << QString::number(id);
        if (!ids.isEmpty())
            search::ui::ShowCookingView(ids.join(u','));
    };
    hooks.editFolders = [](QWidget *parent) {
        categories::ui::FrmKategorieHierarchie editor(parent);
        QString place = QStringLiteral("MenuHierarchie");
        RestoreFormPosition(&editor, place);
        editor.SetMode(1);
        editor.exec();
        SaveFormPosition(&editor, place);
        return editor.IsChanged;
    };
    hooks.pickFolder = [](QWidget *parent, const QString &key) {
        lexicon::ui::FrmLexiHierarchie picker(parent);
        picker.SetMenuLevel(key);
        if (picker.exec() != QDialog::Accepted)
            return QString();
        return picker.GetKey();
    };
}

} // namespace

void InstallMenuWiring()
{
    exporting::exportHooks().LoadMenu = menus::LoadExportMenu;
    shellHooks().initWeeklyPlanLevels = InitProgramWPLevels;
    database::openingHooks().reloadWeeklyPlanLevels = InitProgramWPLevels;
    categories::adminHooks().weeklyPlanLevels = DefaultWPLevelNames;
    categories::adminHooks().fillMenuLevel = FillMenuTree;
    importMenuHooks().readMenu = menus::ReadCookMLMenu;
    importMenuHooks().storeKeptMenus = menus::StoreKeptCookMLMenus;
    installManagerHooks();
    RegisterMenuCommand(QStringLiteral("Mnu02Menue"), [] { menus::ui::ShowMenuManagement(); });
}

} // namespace shell::ui
