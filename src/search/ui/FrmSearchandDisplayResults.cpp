// The search window's result list and detail pane, and the actions on the marked recipes
// (delete, print, marked lists).
#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/FrmSearchandDisplayInternal.h"
#include "search/ui/ResultActions.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/ProgramGlobals.h"
#include "common/Status.h"
#include "common/UserRights.h"
#include "common/WriteOutcome.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/FrmTastaturSuche.h"
#include "common/ui/PictureBox.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/WindowHelpers.h"
#include "literature/clLiteratur.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"
#include "platform/dao/Recordset.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "recipes/IngredientGridModel.h"
#include "search/CriteriaSteps.h"
#include "search/RecipeSearch.h"
#include "search/SearchDefinition.h"
#include "search/ui/ResultModels.h"
#include "search/ui/SearchWindowHooks.h"

#include "ui_FrmSearchandDisplay.h"

#include <QCursor>
#include <QItemSelectionModel>
#include <algorithm>

using namespace interaction;
using namespace search::ui::searchwindow;

namespace search::ui {

namespace {

// A broken stored text shows what can be read: the reader's result, else the text as it is.
void showPreparationText(QTextEdit *box, const QString &text)
{
    // A throwing reader may leave the box half filled, so the failure is logged and the box
    // emptied; the emptiness test below then falls back to the raw text.
    try {
        LoadTextFromRecordset(nullptr, QString(), box, false, text);
    } catch (const std::exception &e) {
        WriteErrorLog({0, QString::fromUtf8(e.what()), QStringLiteral("tbAnweisung")});
        box->clear();
    }
    // Serves both a reader that threw and one that quietly produced nothing. Text made only of
    // whitespace leaves the box empty.
    if (box->document()->isEmpty() && !text.trimmed().isEmpty())
        box->setPlainText(text);
}

} // namespace

// ---- result list and detail pane ---------------------------------------------------------

void FrmSearchandDisplay::lbrez_ItemClick(int row)
{
    // Calls that arrive while a recipe is being shown are dropped. The flag is set before the
    // current index is changed further down and released on the last line, so a return added in
    // between would leave the list unresponsive.
    if (m_displayBusy)
        return;
    // A listed recipe that is gone since the list was made (purged with the recycle bin,
    // deleted elsewhere): the list is made again instead of showing an empty recipe.
    const QDateTime changed = programGlobals().LastDataChange;
    // The database is asked only when the list is older than the last data change: a list
    // refreshed at 10:00 with a change at 10:05 is checked, one refreshed at 10:06 is not. While
    // m_starting is set the check is skipped, so Start() is not called from here then.
    if (!m_starting && row >= 0 && row < m_results->rowCount() && LastRefresh.isValid()
        && changed.isValid() && LastRefresh < changed) {
        dao::Database *db = workDb();
        bool gone = false;
        try {
            // Without a database, or when the query throws, gone stays false and the click goes on
            // as usual; only a query that finds no row causes a new search.
            gone = db
                && db->OpenRecordset(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ID=%1")
                                         .arg(m_results->recipeId(row)),
                         dao::dbOpenForwardOnly, dao::dbReadOnly)
                       ->EOF();
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("lbrez_ItemClick"));
        }
        // The row number belongs to the old list, so nothing after Start() may use it. This return
        // comes before m_displayBusy is set and so has nothing to release.
        if (gone) {
            Start();
            return;
        }
    }
    // A row outside the list empties the detail pane. AfterRecipesDeleted passes -1 for this when
    // no current row is left.
    if (row < 0 || row >= m_results->rowCount()) {
        // The grid model holds a plain pointer to the recipe owned by DetailRecipe. It has to let
        // go before the assignment destroys that recipe, or it would point to freed memory.
        m_ingredients->setRecipe(nullptr);
        DetailRecipe = std::make_unique<ClRecipe>();
        ui->tbAnweisung->clear();
        ui->lblZutaten->setText(QStringLiteral("Zutaten:"));
        // Nothing of the recipe shown before stays: it may just have been deleted.
        ui->lbtooltip->clear();
        ui->lbtooltip->hide();
        ui->lblDetail->hide();
        // The tag of Pict2 is what the pane reads to decide whether there is a picture, so it is
        // reset along with the image.
        ui->Pict2->setProperty("tag", QString());
        ui->Pict2->clear();
        ui->Pict1->clear();
        ui->PictContainer->hide();
        EnableFrameControls(this, ui->FrameEdit, false, false);
        return;
    }
    m_displayBusy = true;
    const QModelIndex index = m_results->index(row, 0);
    if (ui->lbrez->currentIndex().row() != row)
        ui->lbrez->setCurrentIndex(index);
    ui->lbrez->scrollTo(index);
    WaitCursor wait;
    if (ui->FrameAll->isVisible())
        EnableFrameControls(this, ui->FrameAll, true, false);
    try {
        // Same order as when emptying the pane: detach the model, replace the recipe, and attach
        // it again only after LoadByID has finished. If loading throws, the grid stays without a
        // recipe.
        m_ingredients->setRecipe(nullptr);
        DetailRecipe = std::make_unique<ClRecipe>();
        DetailRecipe->LoadByID(m_results->recipeId(row), -1, false);
        m_ingredients->setRecipe(DetailRecipe.get());
        showPreparationText(ui->tbAnweisung, DetailRecipe->Zubereitung());
        ui->tbAnweisung->setVisible(true);
        // Emptied before loading, so that the visibility test below cannot see the tag of the
        // recipe shown before.
        ui->Pict2->setProperty("tag", QString());
        ui->lblZutaten->setText(QStringLiteral("Zutaten: ") + DetailRecipe->Title());
        QByteArray picture;
        if (DetailRecipe->PictureCount() > 0)
            picture = DetailRecipe->Picture(1);
        LoadPictureFromField(ui->Pict2, picture.isEmpty() ? QVariant() : QVariant(picture));
        ui->PictContainer->setVisible(!ui->Pict2->property("tag").toString().isEmpty());
        const QString summary = DetailRecipe->RecipeCellTip(DetailRecipe->id());
        ui->lbtooltip->setPlainText(summary);
        ui->lbtooltip->setVisible(!summary.isEmpty());
    } catch (const std::exception &e) {
        // A recipe that cannot be shown leaves the list usable.
        HandleError(e, false, QStringLiteral("lbrez_ItemClick"));
    }
    // Has to follow the picture loading, because the arrangement depends on the tag of Pict2. The
    // rearranged grid can give the list another size, which is why the row is scrolled into view a
    // second time.
    ArrangeDisplayPane();
    ui->lbrez->scrollTo(index);
    ui->lblDetail->setVisible(ui->lbtooltip->isVisible() && !UseAlternativDisplay);
    // The frame is switched on as a whole first, then single buttons are switched off again. In
    // the opposite order the restrictions of the bin, the rights and the unset hooks would be
    // overwritten.
    EnableFrameControls(this, ui->FrameEdit, true, false);
    applyRecycleBinRestrictions();
    m_displayBusy = false;
}

// Works out the button states afresh from the bin flag, the two frames' own settings, the user's
// rights and the hooks that are set. cmdNewFullEdit_0 is the exception: it is only ever switched
// off here, so it relies on the frame having been enabled beforehand.
void FrmSearchandDisplay::applyRecycleBinRestrictions()
{
    // The recycle bin keeps its restrictions for as long as it is shown.
    const bool bin = m_recycleRestricted;
    // The frame's own setting: the page around it may be switched off while it is hidden.
    const bool editOn = !ui->FrameEdit->testAttribute(Qt::WA_ForceDisabled);
    const bool allOn = !ui->FrameAll->testAttribute(Qt::WA_ForceDisabled);
    ui->cmdNewFullEdit_0->setText(bin ? QStringLiteral("&Un-Löschen") : QStringLiteral("Detail"));
    // Taking a recipe back out of the bin undoes a deletion: it needs the right to change recipes.
    if (bin && !hasRight(rights::ChangeRecipes))
        ui->cmdNewFullEdit_0->setEnabled(false);
    ui->cmdNewFullEdit_1->setEnabled(!bin && editOn);
    ui->cmdPushCookingView->setEnabled(!bin && editOn);
    const bool gallery = bool(searchWindowHooks().showGallery);
    ui->cmdGalerie->setEnabled(gallery && !bin);
    // Export: the recycle bin keeps it disabled, and so does a user without the right.
    const bool exportRight = hasRight(rights::ExportRecipes);
    // Each export button depends on its own hook, so one can be offered while the other stays
    // disabled; the bin, frame and right conditions are common to both.
    for (QPushButton *b : {ui->cmdRezExport, ui->cmdAllExport}) {
        const bool there = b == ui->cmdRezExport ? bool(searchWindowHooks().exportRecipes)
                                                 : bool(searchWindowHooks().exportResultList);
        b->setEnabled(there && !bin && editOn && exportRight);
    }
    const bool print = bool(searchWindowHooks().printRecipes);
    ui->cmdPrint->setEnabled(print && !bin && editOn);
    // Printing the whole list needs no chosen recipe, so unlike cmdPrint it does not depend on
    // FrameEdit.
    ui->cmdAllPrint->setEnabled(print && !bin);
    const ResultActionHooks &hooks = resultActionHooks();
    const auto offer = [](QPushButton *button, bool wired, bool allowed) {
        button->setEnabled(wired && allowed);
    };
    // When no commandAvailable hook is set, a command counts as available; the hook can only take
    // commands away.
    const auto available = [&hooks](const char *command) {
        return !hooks.commandAvailable || hooks.commandAvailable(QString::fromLatin1(command));
    };
    // Deleting has no bin condition and stays offered there, whereas the two management buttons
    // below are disabled in the bin.
    offer(ui->cmdRezDelete, bool(hooks.deleteMarked), editOn);
    offer(ui->cmdMarkedManagement, bool(hooks.management), editOn && !bin);
    offer(ui->cmdAction, bool(hooks.management), allOn && !bin);
    offer(ui->cmdPushMenu, hooks.addToMenu && available("HideRecipeActionMenu"), editOn);
    offer(ui->cmdPushShoppinglist, hooks.addToShoppingList && available("HideRecipeActionShoplist"),
        editOn);
    ui->cmdNewFullEdit_0->setToolTip(QString());
}

// The hook is given only the window; the chosen ids are left in appContext().MarkedRecipes by
// GetMarkedRecipeIDs, which therefore has to run first. MarkedMenuIDs is cleared here because that
// method does not touch it.
void FrmSearchandDisplay::cmdRezDelete_Click()
{
    programGlobals().MarkedMenuIDs.clear();
    appContext().MarkedRecipes.clear();
    GetMarkedRecipeIDs();
    if (resultActionHooks().deleteMarked)
        resultActionHooks().deleteMarked(this);
}

void FrmSearchandDisplay::cmdMarkedManagement_Click()
{
    // Called for its side effect: it stores the marked ids and sets RecipeActionList() to null.
    // The false passed to the hook goes with marked recipes, the true in cmdAction_Click with the
    // whole list.
    GetMarkedRecipeIDs();
    if (resultActionHooks().management)
        resultActionHooks().management(this, false, QCursor::pos());
}

void FrmSearchandDisplay::cmdAction_Click()
{
    GetAllRecipeIDs();
    if (resultActionHooks().management)
        resultActionHooks().management(this, true, QCursor::pos());
}

void FrmSearchandDisplay::AfterPicturesImported(const QList<qint32> &recipeIds)
{
    // The call can still arrive once the window is unloaded, so this test has to stay ahead of
    // every use of the list and the widgets.
    if (m_unloaded)
        return;
    m_results->markPictures(recipeIds);
    const QModelIndex current = ui->lbrez->currentIndex();
    // The detail pane is loaded again only if the recipe it shows is among those that received
    // pictures; otherwise updating the list rows is enough.
    if (DetailRecipe && recipeIds.contains(DetailRecipe->id()) && current.isValid())
        lbrez_ItemClick(current.row());
}

void FrmSearchandDisplay::AfterRecipesDeleted(const QString &deletedIds)
{
    // A list handed in by id (a source's recipes, a cookbook list) has no search behind it:
    // searching again would run the empty criteria page and clear the whole list.
    if (ui->cmdSearch->isEnabled() && ScopeBookID != -99) {
        // Search again and select the item before the one that was selected.
        const QModelIndex current = ui->lbrez->currentIndex();
        // Taken before Start() rebuilds the list. With row 5 selected, pos is 4; with row 0 it is
        // -1, which the clamp below raises to 0.
        int pos = current.isValid() ? current.row() - 1 : 0;
        ui->lbrez->clearSelection();
        Start();
        const int rows = m_results->rowCount();
        if (rows == 0)
            return;
        // std::clamp requires the upper bound not to be below the lower one, which the return for
        // an empty list guarantees. A pos of 9 in a list that shrank to 6 rows becomes 5.
        pos = std::clamp(pos, 0, rows - 1);
        ui->lbrez->setCurrentIndex(m_results->index(pos, 0));
        lbrez_ItemClick(pos);
        DoEvents();
        return;
    }
    // Recipe rows are keyed by the letter R and the id, so "12, 15" becomes R12 and R15; blanks
    // around an id are trimmed and empty parts skipped.
    QStringList keys;
    for (const QString &id : deletedIds.split(u',', Qt::SkipEmptyParts))
        keys << u'R' + id.trimmed();
    // The rows leave the selection in one step before they go: told run by run that selected
    // rows went, the view would lay out the whole list again for every run.
    ui->lbrez->selectionModel()->select(
        m_results->selectionOfKeys(keys), QItemSelectionModel::Deselect);
    m_results->removeKeys(keys);
    ui->lblAnzahl->setText(QStringLiteral(" (%1)").arg(m_results->rowCount()));
    // Read only after the removal, since the current row may have moved or vanished with the
    // deleted ones. The call then reloads the pane for whichever recipe is current now.
    const QModelIndex current = ui->lbrez->currentIndex();
    lbrez_ItemClick(current.isValid() ? current.row() : -1);
}

// Returns true when the key has been dealt with, even if the input came back empty or matched
// nothing. Control characters below 32 and a list without a current row give false.
bool FrmSearchandDisplay::lbrez_KeyPress(QChar key)
{
    if (key.unicode() < 32 || !ui->lbrez->currentIndex().isValid())
        return false;
    const QString typed = FrmTastaturSuche::Ask(ui->lbrez, key);
    if (typed.isEmpty())
        return true;
    WaitCursor wait(true);
    // Titles are collected in row order, so the index NextMatch returns can be used directly as a
    // row. The search is given the current row as its starting point.
    QStringList titles;
    titles.reserve(m_results->rowCount());
    for (const ResultListItem &item : m_results->items())
        titles << item.text;
    const int match = FrmTastaturSuche::NextMatch(titles, ui->lbrez->currentIndex().row(), typed);
    if (match >= 0)
        lbrez_ItemClick(match);
    return true;
}

void FrmSearchandDisplay::GdZutat_ButtonClick()
{
    const QModelIndex current = ui->GdZutat->currentIndex();
    if (!DetailRecipe || !current.isValid())
        return;
    // Grid rows count from 0 and ingredients from 1: the first grid row asks for Ingredient(1).
    ClIngredient *line = DetailRecipe->Ingredient(current.row() + 1);
    if (!line || line->IsTrenner())
        return;
    // For a line that is itself a recipe, BLSid() holds a recipe id and opens the editor. This has
    // to be decided before the food checks below, which read the same field as a food id.
    if (line->IsRecipe()) {
        OpenRecipeEditor(line->BLSid().toInt(), 0, 0);
        return;
    }
    if (line->BLSCode().trimmed().isEmpty() || line->BLSid().toInt() <= 0) {
        MsgBox(QStringLiteral("Zu dieser Position gibt es keine weiteren Informationen !"),
            vbInformation);
        return;
    }
    if (searchWindowHooks().showFoodInfo)
        searchWindowHooks().showFoodInfo(line->BLSid().toInt(), line->BLSCode());
}

void FrmSearchandDisplay::lbrez_dblClick()
{
    // Takes the same path as the first button, so in the recycle bin a double click offers to
    // restore the recipe instead of opening it.
    cmdNewFullEdit_Click(0);
}

void FrmSearchandDisplay::cmdNewFullEdit_Click(int index)
{
    if (m_results->rowCount() == 0 || !DetailRecipe || DetailRecipe->id() == 0)
        return;
    if (index == 0 && m_recycleRestricted) {
        // Checked here as well as on the button, because a double click reaches this point without
        // going through the button's enabled state.
        if (!CheckRight(rights::ChangeRecipes))
            return;
        if (MsgBox(QStringLiteral("Soll das Rezept wirklich aus dem Papierkorb geholt werden ?"),
                vbYesNo | vbDefaultButton2)
            != vbYes)
            return;
        // Restoring covers all marked recipes, not just the one in the detail pane; that one is
        // used only when nothing is marked.
        const QString ids = GetMarkedRecipeIDs();
        ClRecipe restore;
        if (dao::Database *db = workDb())
            restore.SetDB(*db);
        restore.SetTempOnly();
        // Created before Undelete so that it spans the write. Afterwards it supplies the message
        // and tells whether a failed call may still have changed data.
        const WriteOutcome outcome(workDb());
        if (!restore.Undelete(ids)) {
            MsgBox(
                outcome.text(restore.LastErrorText(),
                    QStringLiteral("Die Rezepte konnten nicht aus dem Papierkorb geholt werden."),
                    QStringLiteral("Ob die Rezepte aus dem Papierkorb geholt wurden, ist nicht "
                                   "bekannt.")),
                vbExclamation);
            // The list searches again when it is next activated: the server may hold it.
            if (outcome.mayHaveChanged())
                programGlobals().LastDataChange = Clock::Now();
            return;
        }
        // This stamp is what lbrez_ItemClick compares LastRefresh with to notice that a list is
        // older than the data.
        programGlobals().LastDataChange = Clock::Now();
        RefreshMainStatus();
        Start();
        return;
    }
    OpenRecipeEditor(DetailRecipe->id(), qint16(index), 0);
}

// Takes all pieces out of the grid and places them again for the chosen display mode. removeWidget
// neither deletes nor hides a widget, so each piece has to be added again in both branches.
void FrmSearchandDisplay::ArrangeDisplayPane()
{
    auto *grid = ui->layoutDetailPane;
    const bool picture = !ui->Pict2->property("tag").toString().isEmpty();
    QWidget *pieces[] = {ui->listHeader, ui->lblDetail, ui->lbrez, ui->lbtooltip, ui->lblZutaten,
        ui->GdZutat, ui->tbAnweisung, ui->PictContainer};
    for (QWidget *w : pieces)
        grid->removeWidget(w);
    // A QGridLayout keeps its rows and their stretch after the widgets are gone. Without this
    // reset, the stretch of rows 3 and 4 from the standard arrangement would carry over into the
    // alternative one.
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowStretch(r, 0);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnStretch(c, 0);
    const int side = TwipsToPixels(6000);
    if (UseAlternativDisplay) {
        // List on the left with the picture and the summary below it, grid and text right.
        ui->lblDetail->hide();
        ui->chkDispGross->setEnabled(false);
        grid->addWidget(ui->listHeader, 0, 0);
        grid->addWidget(ui->lblZutaten, 0, 1);
        grid->addWidget(ui->lbrez, 1, 0, 2, 1);
        grid->addWidget(ui->GdZutat, 1, 1);
        grid->addWidget(ui->PictContainer, 3, 0);
        grid->addWidget(ui->lbtooltip, 4, 0);
        // Starts in row 2 and spans three rows, so the text stands beside the lower half of the
        // list, the picture and the summary.
        grid->addWidget(ui->tbAnweisung, 2, 1, 3, 1);
        grid->addWidget(ui->lblDetail, 5, 0);
        grid->setRowStretch(1, 1);
        grid->setRowStretch(2, 1);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        ui->lbrez->setMaximumWidth(TwipsToPixels(6500));
        ui->lbtooltip->setMaximumHeight(ui->lbtooltip->fontMetrics().height() * 10);
        if (picture)
            ShowPictureScaled(ui->Pict1, ui->Pict2, side / 2, side / 2);
    } else {
        // List on top with the summary beside it, then the grid and the text.
        ui->chkDispGross->setEnabled(true);
        // Lifts the limits that the alternative arrangement sets on these two widgets; they would
        // otherwise persist after switching back.
        ui->lbrez->setMaximumWidth(QWIDGETSIZE_MAX);
        ui->lbtooltip->setMaximumHeight(QWIDGETSIZE_MAX);
        grid->addWidget(ui->listHeader, 0, 0);
        grid->addWidget(ui->lblDetail, 0, 1);
        grid->addWidget(ui->lbrez, 1, 0);
        grid->addWidget(ui->lbtooltip, 1, 1);
        grid->addWidget(ui->lblZutaten, 2, 0, 1, 2);
        // A large picture takes the right column beside both grid and text, a normal one only
        // beside the text. Without a picture the text spans both columns and the hidden container
        // is parked in row 5.
        const bool large = picture && ui->chkDispGross->isChecked();
        if (large) {
            grid->addWidget(ui->GdZutat, 3, 0);
            grid->addWidget(ui->tbAnweisung, 4, 0);
            grid->addWidget(ui->PictContainer, 3, 1, 2, 1);
        } else if (picture) {
            grid->addWidget(ui->GdZutat, 3, 0, 1, 2);
            grid->addWidget(ui->tbAnweisung, 4, 0);
            grid->addWidget(ui->PictContainer, 4, 1);
        } else {
            grid->addWidget(ui->GdZutat, 3, 0, 1, 2);
            grid->addWidget(ui->tbAnweisung, 4, 0, 1, 2);
            grid->addWidget(ui->PictContainer, 5, 0);
        }
        grid->setRowStretch(1, 1);
        grid->setRowStretch(3, 1);
        grid->setRowStretch(4, 1);
        grid->setColumnStretch(0, 2);
        grid->setColumnStretch(1, 1);
        if (picture) {
            // The picture may be as high as what it stands beside, less 10 pixels, but at least
            // 60: grid 300 and text 200 give 490 when large and 190 when not, while a text height
            // of 50 gives 60.
            const int h = large ? ui->GdZutat->height() + ui->tbAnweisung->height()
                                : ui->tbAnweisung->height();
            ShowPictureScaled(ui->Pict1, ui->Pict2, side / 2, qMax(60, h - 10));
        }
    }
    ui->PictContainer->setVisible(picture);
}

void FrmSearchandDisplay::cmdGalerie_Click()
{
    if (!searchWindowHooks().showGallery || m_results->rowCount() == 0)
        return;
    // The two lists run in parallel: the same position in each belongs to the same recipe.
    QStringList keys, texts;
    keys.reserve(m_results->rowCount());
    texts.reserve(m_results->rowCount());
    for (const ResultListItem &item : m_results->items()) {
        keys << item.key;
        texts << item.text;
    }
    // Built like the list's own keys, so recipe 42 is handed over as R42; with no recipe shown,
    // the start key is empty.
    const QString start = DetailRecipe && DetailRecipe->id() != 0
        ? u'R' + QString::number(DetailRecipe->id())
        : QString();
    const QString chosen = searchWindowHooks().showGallery(this, keys, texts, start);
    const int row = chosen.isEmpty() ? -1 : m_results->rowOfKey(chosen);
    // A key no longer listed changes nothing; the shown recipe is selected and revealed.
    if (row >= 0)
        lbrez_ItemClick(row);
}

SearchWindowHooks &searchWindowHooks()
{
    // Created on the first call and shared from then on; callers get a reference, so a hook
    // assigned through it is seen everywhere. A hook that was not set tests false, which is why
    // callers check before calling.
    static SearchWindowHooks hooks;
    return hooks;
}

void FrmSearchandDisplay::cmdPrint_Click()
{
    if (!searchWindowHooks().printRecipes)
        return;
    programGlobals().MarkedMenuIDs.clear();
    const QString ids = GetMarkedRecipeIDs();
    if (!ids.isEmpty())
        searchWindowHooks().printRecipes(this, ids);
}

void FrmSearchandDisplay::cmdAllPrint_Click()
{
    if (!searchWindowHooks().printRecipes)
        return;
    // Disabled while the ids are gathered and the hook runs, so that a second click cannot start
    // the same print job again.
    ui->cmdAllPrint->setEnabled(false);
    programGlobals().MarkedMenuIDs.clear();
    const QString ids = GetAllRecipeIDs();
    if (!ids.isEmpty())
        searchWindowHooks().printRecipes(this, ids);
    ui->cmdAllPrint->setEnabled(true);
}

QString FrmSearchandDisplay::GetMarkedRecipeIDs()
{
    WaitCursor wait(true);
    QStringList ids;
    const QModelIndexList rows = ui->lbrez->selectionModel()->selectedRows();
    QList<int> sorted;
    for (const QModelIndex &index : rows)
        sorted << index.row();
    // The selection model does not promise rows in list order. Sorting does: rows marked as 7, 2,
    // 4 yield their ids in the order 2, 4, 7.
    std::sort(sorted.begin(), sorted.end());
    for (const int row : std::as_const(sorted))
        ids << QString::number(m_results->recipeId(row));
    // Nothing marked: the recipe in the detail pane, and nothing when none is shown.
    if (ids.isEmpty() && DetailRecipe && DetailRecipe->id() > 0)
        ids << QString::number(DetailRecipe->id());
    const QString result = ids.join(u',');
    // The result is also published for the actions, replacing the previous one even when it is
    // empty. The null action list sets this case apart from GetAllRecipeIDs, which stores the list
    // widget there.
    appContext().MarkedRecipes = result;
    RecipeActionList() = nullptr;
    return result;
}

QString FrmSearchandDisplay::GetAllRecipeIDs()
{
    WaitCursor wait;
    programGlobals().MarkedMenuIDs.clear();
    const int n = m_results->rowCount();
    ShowStatus(n, 0, QStringLiteral("Rezepte-Set wird präpariert"));
    // Every listed recipe: the id lists of the actions have no length limit.
    QString text;
    // Only a size estimate to avoid repeated reallocation, enough for six digits and a comma per
    // recipe; longer ids simply make the string grow.
    text.reserve(qsizetype(n) * 7);
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += u',';
        text += QString::number(m_results->recipeId(i));
    }
    ShowStatus(-1, -1, QString());
    appContext().MarkedRecipes = text;
    RecipeActionList() = ui->lbrez;
    return text;
}

} // namespace search::ui
