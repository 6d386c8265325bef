#include "shell/ui/LexiconWiring.h"

#include "addresses/ui/FrmShops.h"
#include "categories/ui/CategoryWindows.h"
#include "common/ResText.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "editor/EditorHooks.h"
#include "editor/ui/EditFullText.h"
#include "editor/ui/FrmMenuData.h"
#include "export/ui/FrmPrint.h"
#include "lexicon/LexNodeKey.h"
#include "lexicon/LexTextHelpers.h"
#include "lexicon/ui/FrmLexSelect.h"
#include "lexicon/ui/FrmLexiHierarchie.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "lexicon/ui/LexiconAreaDelete.h"
#include "nutrition/ui/FrmSynonym.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "shell/MenuCommands.h"
#include "shell/ui/Mainform.h"
#include "shell/ui/frmTip.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <optional>

namespace shell::ui {

using namespace interaction;

namespace {

using lexicon::ui::FrmLexikonEdit;

// Opens the lexicon at key; a window loaded only for this look-up is closed again when the
// key is not found.
bool openAt(const QString &key, std::optional<bool> readOnly)
{
    const bool wasOpen = FrmLexikonEdit::Instance(false) != nullptr;
    FrmLexikonEdit *w = FrmLexikonEdit::Instance();
    if (readOnly)
        w->SetROMode(*readOnly);
    if (!w->LexActivateKey(key, false)) {
        if (!wasOpen)
            w->deleteLater();
        return false;
    }
    lexicon::ui::ShowLexicon(w->logic().ROMode);
    return true;
}

// The key of a kitchen utensil: its level and id (the name is found among the level's entries).
QString utensilKey(qint32 id)
{
    QString tree;
    if (dao::Database *db = database::WorkDatabase()) {
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT TREE FROM T_INFO_KEY WHERE ID=%1 AND KEYTYPE=2").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            tree = rs->Fields(QStringLiteral("TREE")).Value().toString().trimmed();
    }
    return lexicon::LexNodeKey::Pad(lexicon::LexNodeKey::Level(lexicon::areaUtensils, tree), 10)
        + lexicon::LexNodeKey::Pad(QString::number(id), 10);
}

} // namespace

void InstallLexiconWiring()
{
    // The category manager picks a category type level in the level picker.
    categories::ui::windowHooks().pickTypeLevel = [](QWidget *parent, const QString &currentKey) {
        lexicon::ui::FrmLexiHierarchie picker(parent);
        picker.SetCatKey(currentKey);
        picker.exec();
        return picker.GetKey();
    };
    // The word at the caret becomes the main window's look-up word, shown in the caption of
    // its look-up entry.
    editor::editorHooks().setLexiconWord = [](const QString &text, qsizetype caret) {
        const QString word = lexicon::GetWordAtCaret(text, caret);
        if (Mainform *main = MainWindow()) {
            main->LexiconWord = word;
            if (QAction *item = main->entry(QStringLiteral("HideRTFLexikon")))
                item->setText(lexicon::LexiconWordCaption(item->text(), word));
        }
        return word;
    };

    // The two menu entries: the editor (the window falls back to the viewer without the
    // lexicon right or on a read-only database) and the viewer.
    RegisterMenuCommand(QStringLiteral("LexikonAnsehen"), [] { lexicon::ui::ShowLexicon(false); });
    RegisterMenuCommand(QStringLiteral("LexikonView"), [] { lexicon::ui::ShowLexicon(true); });
    lexicon::ui::lexiconWindowHooks().showWindow = [](QWidget *w) {
        if (Mainform *main = MainWindow())
            main->showChild(w);
        else
            w->show();
    };
    lexicon::ui::lexiconWindowHooks().editFullText = &editor::ui::EditFullText;
    // The names editor is the synonym editor of the food browser, on the entry's node.
    lexicon::ui::lexiconWindowHooks().namesEditorReady
        = [](qint32 area) { return area != lexicon::areaRecipes; };
    lexicon::ui::lexiconWindowHooks().editNames = [](const QString &key, qint32, QWidget *owner) {
        nutrition::ui::EditEntryNames(key, owner);
    };
    // "Lexikoneinträge nach Typ löschen", in the menu shown with /SPECIAL.
    RegisterMenuCommand(QStringLiteral("SpecialsLexDel"), [] {
        lexicon::ui::FrmSpecialLexDel dialog(MainWindow());
        dialog.exec();
    });
    lexicon::ui::lexiconWindowHooks().openRecipe
        = [](qint32 recipeID) { OpenRecipeEditor(recipeID, 0, 0); };

    // The wine's address buttons show the address in the address window.
    lexicon::ui::lexiconWindowHooks().showAddress = [](qint32 addressId) {
        addresses::ui::FrmShops *shops = addresses::ui::ShowAddressWindow([](QWidget *w) {
            if (Mainform *main = MainWindow())
                main->showChild(w);
            else
                w->show();
        });
        if (shops)
            shops->ActivateAddress(addressId);
    };
    // Printing: the main window's lexicon print menu pops up at the print button; its five
    // entries are the lexicon window's commands.
    // The main window leaves its hidden entries unconnected: the chosen one runs here.
    lexicon::ui::lexiconWindowHooks().popupPrintMenu = [](QWidget *button) {
        if (Mainform *main = MainWindow())
            if (QMenu *menu = main->menu(QStringLiteral("HideLexikonPrint")))
                if (QAction *chosen = menu->exec(button->mapToGlobal(button->rect().center())))
                    RunMenuCommand(chosen->objectName());
    };
    lexicon::ui::lexiconWindowHooks().printMenuState = [](bool collectionOpen) {
        Mainform *main = MainWindow();
        if (!main)
            return;
        for (const char *name : {"HideLexikonPrintEinzeln", "HideLexikonExportEinzeln"})
            if (QAction *a = main->entry(QString::fromLatin1(name)))
                a->setEnabled(!collectionOpen);
        for (const char *name : {"HideLexikonPrintEnd", "HideLexikonPrintClipboard"})
            if (QAction *a = main->entry(QString::fromLatin1(name)))
                a->setVisible(collectionOpen);
    };
    lexicon::ui::lexiconWindowHooks().printRecipe = [](qint32 recipeID, QWidget *owner) {
        exporting::ui::FrmPrint dialog(owner);
        dialog.AddRecipeID(QString::number(recipeID));
        dialog.exec();
    };
    const std::pair<const char *, int> printEntries[] = {{"HideLexikonPrintEinzeln", 0},
        {"HideLexikonExportEinzeln", 4}, {"HideLexikonPrintFollowing", 2},
        {"HideLexikonPrintEnd", 0}, {"HideLexikonPrintClipboard", 4}};
    for (const auto &[name, mode] : printEntries)
        RegisterMenuCommand(QString::fromLatin1(name),
            [mode = mode] { FrmLexikonEdit::Instance()->Lex_Print(mode); });

    // The start page's term of the day, in the viewer.
    startPageHooks().openLexiconEntry
        = [](const QString &treeKey) { return openAt(treeKey, true); };

    // The recipe window's utensil button; the recipe window hears when the lexicon closes.
    editor::ui::recipeWindowHooks().showUtensilInfo
        = [](qint32 utensilID, editor::ui::FrmMenuData *opener) {
              if (!openAt(utensilKey(utensilID), std::nullopt)) {
                  MsgBox(LoadResText(1745), vbInformation);
                  if (opener)
                      opener->UnloadMel();
                  return;
              }
              QPointer<editor::ui::FrmMenuData> guard(opener);
              FrmLexikonEdit::Instance()->UnloadMel(opener, [guard] {
                  if (guard)
                      guard->UnloadMel();
              });
          };

    // A word of a text: the term picker searches it, the lexicon shows the chosen entry.
    editor::editorHooks().selectLexiconKey = [](const QString &text, QObject *owner) {
        QWidget *parent = qobject_cast<QWidget *>(owner);
        if (!parent)
            parent = QApplication::activeWindow();
        QString key;
        {
            lexicon::ui::FrmLexSelect picker(parent);
            {
                WaitCursor wait(true);
                picker.SearchItem(text);
            }
            picker.exec();
            if (!picker.ResultChosen)
                return;
            key = picker.ResultKey;
        }
        if (!openAt(key, std::nullopt))
            MsgBox(QStringLiteral("Das Ergebnis (Lexikon-Schlüssel '") + key
                    + QStringLiteral("') kann aufgrund eines internen Fehlers nicht angezeigt "
                                     "werden ! Starten Sie das Lexikon neu."),
                vbInformation);
    };
}

} // namespace shell::ui
