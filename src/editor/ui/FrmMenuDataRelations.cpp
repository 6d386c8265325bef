// The recipe window's copies, parent and child recipes, relations tree and where-used list.
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/FrmMenuDataInternal.h"
#include "editor/ui/ParentRecipeMenu.h"

#include "common/IdLists.h"
#include "common/MainStatus.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/RecipeWindows.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecipeHelpers.h"
#include "search/RecipeSearch.h"
#include "ui_FrmMenuData.h"

#include <QLocale>
#include <QMenu>

using namespace interaction;
using namespace editor::ui::recipewindow;

namespace editor::ui {

void FrmMenuData::SetForceCopyMode()
{
    m_forceCopyMode = true;
    SaveEnabled();
}

void FrmMenuData::cmdKopie_Click()
{
    if (m_readOnly)
        return;
    ClRecipe &recipe = Recipe();
    const int answer
        = MsgBox(QStringLiteral("Soll das Rezept als Kind des aktuellen Rezeptes gespeichert "
                                "werden?\r\n(bitte unbedingt das Handbuch konsultieren, bevor dies "
                                "bestätigt wird!)"),
            vbYesNoCancel | vbQuestion | vbDefaultButton2, QStringLiteral("Speichern als"));
    if (answer == vbCancel)
        return; // the window keeps its edits, also in force-copy mode
    const qint32 idBefore = recipe.id();
    const qint32 parentBefore = recipe.rezparent();
    const bool child = answer == vbYes;
    bool stored = false;
    try {
        stored = child ? recipe.SaveAsChild() : recipe.SaveAs();
    } catch (const std::exception &) {
        stored = false;
    }
    if (!stored) {
        // The window goes on with the recipe it was loaded from.
        if (recipe.id() != idBefore)
            recipe.setId(idBefore);
        if (recipe.rezparent() != parentBefore)
            recipe.setRezparent(parentBefore);
        QString text = child
            ? QStringLiteral("Das Rezept konnte nicht als Kind des aktuellen Rezeptes gespeichert "
                             "werden!")
            : QStringLiteral("Das Rezept konnte nicht als Kopie gespeichert werden!");
        if (!recipe.LastErrorText().isEmpty())
            text += QStringLiteral("\r\n\r\n") + recipe.LastErrorText();
        MsgBox(text + QStringLiteral("\r\n\r\nAlle Eingaben bleiben im Fenster erhalten."),
            vbExclamation);
        SaveEnabled();
        return;
    }
    m_rezNummer = recipe.id();
    ui->lblNummer->setText(QString::number(m_rezNummer));
    ui->cmdApply_0->setEnabled(false);
    if (child)
        UpdateRelations();
    endAfterCopy();
}

void FrmMenuData::endAfterCopy()
{
    RefreshMainStatus();
    hide();
    if (QWidget *opener = m_opener) {
        try {
            const QString tag = opener->property("tag").toString();
            if (auto *recipeOpener = dynamic_cast<RecipeWindowOpener *>(opener)) {
                recipeOpener->recipeSaved(m_rezNummer, ui->tbMenucard->text(), true);
            } else if (tag == u"REZDISPL") {
                opener->setProperty("LastRefresh", Clock::Now());
                opener->setFocus();
            } else if (tag.isEmpty()) {
                DoEvents();
            }
        } catch (const std::exception &) {
        }
    }
    unload();
}

void FrmMenuData::cmdParent_Click()
{
    ClRecipe &recipe = Recipe();
    const bool hasParent = recipe.rezparent() >= 1;
    const QList<QAction *> actions = m_parentMenu->actions();
    actions[0]->setEnabled(hasParent);
    actions[1]->setEnabled(recipe.HasChilds(-1));
    actions[2]->setEnabled(hasParent && !m_readOnly);
    actions[3]->setEnabled(!hasParent && recipe.id() > 0 && !m_readOnly);
    const QPoint at(ui->cmdParent->x() + ui->cmdParent->width() / 2,
        ui->cmdParent->y() - ui->cmdParent->height() / 2);
    // The main window's menu runs the same commands; without the shell, the window's own.
    if (parentRecipeMenu()) {
        parentRecipeMenu()(*this, mapToGlobal(at));
        UpdateRelations();
        return;
    }
    // Not modal: the chosen command runs and the relations follow when the menu closes.
    m_parentMenu->popup(mapToGlobal(at));
}

void FrmMenuData::ShowParentRecipe()
{
    ClRecipe &recipe = Recipe();
    const qint32 parent = recipe.rezparent();
    ClRecipe loaded;
    loaded.SetTempOnly();
    if (parent < 1 || !loaded.LoadByID(parent, 0, true)) {
        MsgBox(QStringLiteral("Das Elternrezept von \"%1\" konnte nicht geladen werden")
                   .arg(recipe.Title()),
            vbCritical);
        return;
    }
    OpenRecipeEditor(parent, 0, 0);
}

void FrmMenuData::ShowChildRecipes()
{
    ClRecipe &recipe = Recipe();
    if (recipe.id() < 1)
        return;
    QList<qint32> ids;
    auto rs = workDb()->OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezParent=%1 AND ID<>%1 ORDER BY RezTitle")
            .arg(recipe.id()),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        ids << rs->Fields(0).Value().toInt();
    if (ids.isEmpty())
        return;
    bool newWindow = true;
    QWidget *window = nullptr;
    ShowRecipeList(JoinIds(ids), 0, QStringLiteral("Kinder von \"%1\"").arg(recipe.Title()),
        QString(), newWindow, window);
}

void FrmMenuData::DeleteRelationship()
{
    if (m_readOnly)
        return;
    if (MsgBox(QStringLiteral("Soll die Beziehung zum Elternrezept wirklich aufgehoben werden?"),
            vbYesNo | vbQuestion | vbDefaultButton2)
        != vbYes)
        return;
    Recipe().setRezparent(0);
    SaveEnabled();
}

void FrmMenuData::CreateRelationship()
{
    ClRecipe &recipe = Recipe();
    if (m_readOnly || recipe.id() < 1)
        return;
    const auto typed = AskInput(QStringLiteral("Bitte die ID des neuen Elternrezeptes angeben:\r\n"
                                               "(diese Funktion sollte nur in sehr seltenen Fällen "
                                               "benötigt werden)"),
        QStringLiteral("Eltern/Kind-Beziehung erzeugen"));
    if (!typed || typed->trimmed().isEmpty())
        return;
    const qint32 id = recipes::ParseParentId(*typed);
    ClRecipe parent;
    parent.SetTempOnly();
    if (id < 1 || !parent.LoadByID(id, 0, true)) {
        MsgBox(QStringLiteral("Ein Rezept mit der ID %1 konnte nicht gefunden werden")
                   .arg(typed->trimmed()),
            vbCritical);
        return;
    }
    // A family is a tree: a recipe cannot descend from itself.
    const QString refusal = recipes::ParentRefusal(*workDb(), recipe.id(), id);
    if (!refusal.isEmpty()) {
        MsgBox(refusal, vbExclamation);
        return;
    }
    if (MsgBox(QStringLiteral("Soll die Beziehung zum Elternrezept \"%1\" wirklich hergestellt "
                              "werden?")
                   .arg(parent.Title()),
            vbYesNo | vbQuestion | vbDefaultButton2)
        != vbYes)
        return;
    recipe.setRezparent(id);
    SaveEnabled();
}

void FrmMenuData::UpdateRelations()
{
    ClRecipe &recipe = Recipe();
    bool related = false;
    try {
        related = recipe.rezparent() >= 1 || recipe.HasChilds(-1);
    } catch (const std::exception &) {
        related = false;
    }
    ui->lblRelations->setEnabled(related);
    ui->TreeRelationship->setEnabled(related);
    fill::TreeWidgetSink tree(ui->TreeRelationship);
    QTreeWidget *view = ui->TreeRelationship;
    if (related) {
        view->resize(
            view->width(), qMax(view->height(), ui->picOptions_0->height() - view->y() - 4));
        QString own;
        search::RecipeSearch family(*workDb());
        family.FindParentTree(tree, 0, recipe.id(), recipe.rezparent(), &own);
        if (QTreeWidgetItem *node = tree.item(own)) {
            view->setCurrentItem(node);
            view->scrollToItem(node);
        }
    } else {
        view->resize(view->width(), 2 * view->fontMetrics().height() + 2 * view->frameWidth());
        tree.clear();
        tree.addNode(QString(), QStringLiteral("X"), QStringLiteral("<keine>"));
    }
}

void FrmMenuData::TreeRelationship_NodeClick(QTreeWidgetItem *node)
{
    qint32 id = fill::TreeWidgetSink::keyOf(node).mid(1).toInt();
    if (id == Recipe().id())
        id = 0;
    m_relationTag = id;
    ui->TreeRelationship->setProperty("tag", QString::number(id));
}

void FrmMenuData::TreeRelationship_DblClick()
{
    if (m_relationTag != 0)
        OpenRecipeEditor(m_relationTag, 0, Recipe().IsTemplate() ? 1 : 0);
}

void FrmMenuData::cmdReference_Click()
{
    if (m_rezNummer == 0) {
        ui->cmdReference->hide();
        return;
    }
    ClRecipe &recipe = Recipe();
    if (!programGlobals().Settings.EditShowAttachement) {
        const qint32 count = recipe.GetAttachementCount();
        if (count < 1) {
            MsgBox(LoadResText(1440), vbInformation);
            ui->cmdReference->setEnabled(false);
            return;
        }
        ui->cmdReference->setToolTip(QString::number(count) + LoadResText(1441));
    }
    const QString recipes = SafeIdList(recipe.GetChainedRecipeList());
    if (!recipes.isEmpty()) {
        bool newWindow = true;
        QWidget *window = nullptr;
        ShowRecipeList(recipes, 0, LoadResText(1442) + ui->tbTitle->text() + LoadResText(1443),
            QString(), newWindow, window);
    }
    const QString menus = SafeIdList(recipe.GetChainedMenuList());
    if (menus.isEmpty())
        return;
    QString text;
    auto rs = workDb()->OpenRecordset(
        QStringLiteral("SELECT DISTINCT MenuTitle,MenuDatum FROM T_MENU_KOPF WHERE MenuID IN (")
            + menus + u')',
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        text += QStringLiteral("\r\n") + rs->Fields(0).Value().toString() + QStringLiteral(" [")
            + ShortDateText(rs->Fields(1).Value().toDate()) + u']';
    MsgBox(LoadResText(1444) + text, vbInformation);
}

} // namespace editor::ui
