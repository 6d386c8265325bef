#include "shell/ui/MenuEditorWiring.h"

#include "export/ui/FrmPrint.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/ui/FrmLexSelect.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "literature/ui/FrmTreeSelect.h"
#include "menus/ui/FrmMenuDetail.h"
#include "menus/ui/FrmMenuManagement.h"
#include "menus/ui/FrmMenuPrint.h"
#include "platform/interaction/Interaction.h"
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
    // The menu card, from the editor's print button and from the print dialog's menu mode.
    menus::ui::menuEditorHooks().printMenu
        = [](QWidget *parent, qint32 menuId) { menus::ui::ShowMenuCardPrint(parent, menuId); };
    exporting::ui::printDialogHooks().printMenuCard
        = [](QWidget *parent, qint32 menuId) { menus::ui::ShowMenuCardPrint(parent, menuId); };
    // A wine of the lexicon for a course's drink.
    menus::ui::menuEditorHooks().chooseWine = [](QWidget *parent) {
        lexicon::ui::FrmLexSelect picker(parent);
        picker.SearchFilter = lexicon::areaWines;
        picker.exec();
        if (!picker.ResultChosen)
            return QString();
        const lexicon::LexNodeKeyParts parts = lexicon::ParseLexNodeKey(picker.ResultKey);
        if (parts.kind != lexicon::LexNodeKind::Entry || parts.area != lexicon::areaWines) {
            interaction::MsgBox(QStringLiteral("Bitte wählen Sie einen Wein aus dem Lexikon "
                                               "(Bereich Weine)."),
                interaction::vbInformation);
            return QString();
        }
        return picker.ResultKey;
    };
    menus::ui::menuEditorHooks().showLexiconEntry = [](const QString &key) {
        const bool wasOpen = lexicon::ui::FrmLexikonEdit::Instance(false) != nullptr;
        lexicon::ui::FrmLexikonEdit *w = lexicon::ui::FrmLexikonEdit::Instance();
        if (!w->LexActivateKey(key, false)) {
            if (!wasOpen)
                w->deleteLater();
            return false;
        }
        lexicon::ui::ShowLexicon(w->logic().ROMode);
        return true;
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
