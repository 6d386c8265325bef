#include "shell/ui/MenuEditorWiring.h"

#include "literature/ui/FrmTreeSelect.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "shell/ui/RecipeActionMenu.h"
#include "shell/ui/frmTip.h"

#include <QStringList>

namespace shell::ui {

void InstallMenuEditorWiring()
{
    menus::ui::MenuManagerHooks &manager = menus::ui::menuManagerHooks();
    manager.newMenu = [](QWidget *, qint32 folder) { menus::ui::OpenMenuEditor(0, folder); };
    manager.editMenu = [](QWidget *, qint32 menuId) { menus::ui::OpenMenuEditor(menuId); };
    // The guest button picks an address in the tree picker's guest mode.
    menus::ui::menuEditorHooks().pickGuest = [](QWidget *parent, qint32 preselect) {
        return literature::ui::FrmTreeSelect::pickGuest(parent, preselect);
    };
    startPageHooks().openMenu = [](qint32 menuId) { menus::ui::OpenMenuEditor(menuId); };
    recipeActionHooks().addRecipesToMenu = [](const QString &ids) {
        QList<qint32> recipeIds;
        for (const QString &token : ids.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint32 id = token.trimmed().toInt(&ok);
            if (ok && id > 0)
                recipeIds << id;
        }
        menus::ui::AddRecipesToMenu(recipeIds);
    };
}

} // namespace shell::ui
