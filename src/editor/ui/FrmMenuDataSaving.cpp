// The recipe window's saving: the checks before a save, writing the recipe and the buttons
// that need the recipe saved first (print, export, calculation).
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/FrmMenuDataInternal.h"

#include "categories/CategoryAdmin.h"
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/WindowHelpers.h"
#include "database/ClFingerprint.h"
#include "editor/RecipeEditing.h"
#include "literature/clLiteratur.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/IngredientGridModel.h"
#include "recipes/clsRecipeUnit.h"
#include "ui_FrmMenuData.h"

using namespace interaction;
using namespace editor::ui::recipewindow;

namespace editor::ui {

namespace {

// The width of the recipe's source column (RezQuelle).
constexpr qsizetype kSourceTextLength = 255;

// The id of the category of exactly that name (letter case ignored), 0 when there is none.
// The name is a quoted literal compared with "=", so no character of it acts as a pattern.
qint32 categoryIdByName(const QString &name)
{
    // With no work database or an empty name the answer is 0, the same as for a name that is not
    // found.
    dao::Database *db = workDb();
    if (!db || name.isEmpty())
        return 0;
    // The typed name is normalized before it is quoted, so the comparison is made with the
    // normalized spelling.
    auto rs = db->OpenRecordset(QStringLiteral("SELECT ID FROM T_CAT WHERE CatNameD=")
            + dao::SqlQuote(NormalizeCategoryName(name)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    // The first row decides; a second category of the same name would not be noticed here.
    return rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
}

// Whether a recipe other than ownId carries the title.
bool titleTakenByOther(const QString &title, qint32 ownId)
{
    auto rs = workDb()->OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle=") + dao::SqlQuote(title),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    // The recipe's own row may come first, so the loop goes on until another id turns up. With
    // ownId 7 and the rows 7 and 9 the answer is true at 9; with row 7 alone it is false. An ownId
    // of 0 stands for a recipe not stored yet, so a stored recipe of that title counts.
    for (; !rs->EOF(); rs->MoveNext())
        if (rs->Fields(0).Value().toInt() != ownId)
            return true;
    return false;
}

} // namespace

// ---- saving ----

void FrmMenuData::selectOriginByText()
{
    // Looks for the typed text first among the entries of the box and then among the countries of
    // the database. If neither has it, the box keeps the text with no entry chosen, which is how
    // cmdApply_Click recognizes a new origin.
    const QString typed = ui->tbHerkunft->currentText();
    const QString text = typed.trimmed();
    // A text typed over a chosen entry no longer names that entry.
    if (const int at = ui->tbHerkunft->currentIndex();
        at >= 0 && ui->tbHerkunft->itemText(at) != typed) {
        // Setting the index to -1 empties the edit field, so the typed text is put back
        // afterwards. The blocker keeps both steps from looking like a choice by the user.
        const QSignalBlocker block(ui->tbHerkunft);
        ui->tbHerkunft->setCurrentIndex(-1);
        ui->tbHerkunft->setEditText(typed);
    }
    const QString upper = text.toUpper();
    // An emptied box means no origin (the save asks whether that is right).
    if (upper.isEmpty()) {
        Recipe().SetOriginID(0);
        return;
    }
    for (int i = 0; i < ui->tbHerkunft->count(); ++i) {
        if (ui->tbHerkunft->itemText(i).toUpper() == upper) {
            // Both sides are compared in capitals, so letter case does not matter. Setting the
            // index in code emits no activated signal, hence the direct call of the handler.
            ui->tbHerkunft->setCurrentIndex(i);
            tbHerkunft_Click();
            return;
        }
    }
    // A country the list does not offer (not enabled for data entry, say).
    if (const qint32 id = categoryIdByName(text); id != 0) {
        // A category that is not a country is left unchosen; cmdApply_Click finds it again under
        // its name and refuses the save with a message.
        ClCategory cat;
        if (cat.LoadByID(id) && cat.IsCountry()) {
            ui->tbHerkunft->addItem(upper, id);
            ui->tbHerkunft->setCurrentIndex(ui->tbHerkunft->count() - 1);
            tbHerkunft_Click();
        }
        cat.CancelChange();
    }
}

// Index 1 saves as a new template, another index is the ordinary save. The outcome is left in
// m_saveOk, which cmdOK_Click and EnsureSaved read after the call. The checks and questions come
// first, then the write, and the window takes its stored state only when the write succeeded.
void FrmMenuData::cmdApply_Click(int index)
{
    // The save shows messages and questions on its way; a second call that arrives while the first
    // is still running returns at once.
    if (m_saving)
        return;
    m_saving = true;
    // The destructor clears m_saving on every way out, the early returns and exceptions included.
    // Without it one refused save would block the later ones.
    struct Release {
        bool &flag;
        ~Release() { flag = false; }
    } release {m_saving};
    if (m_shoppingMode) {
        // The lines go back into the shopping list; no recipe is written.
        m_saveOk = m_ingredients->writeBackShoppingLines();
        if (!m_saveOk) {
            MsgBox(QStringLiteral("Die Zutaten konnten nicht in die Einkaufsliste übernommen "
                                  "werden. Alle Eingaben bleiben im Fenster erhalten."),
                vbExclamation);
            return;
        }
        m_ingredientsChanged = false;
        ui->cmdApply_0->setEnabled(false);
        return;
    }
    ClRecipe &recipe = Recipe();
    // Refused before a field of the recipe is touched, so nothing has to be undone here.
    if (m_readOnly || !maySave()) {
        m_saveOk = false;
        MsgBox(QStringLiteral("Das Rezept kann nicht gespeichert werden: Die Datenbank ist "
                              "schreibgeschützt oder Ihnen fehlt das Recht \"Rezepte "
                              "verändern\"."),
            vbInformation);
        return;
    }
    // Kept for undoing: the template mark is set before the later checks have passed, so each
    // later refusal has to put the old mark back.
    const bool wasTemplate = recipe.IsTemplate();
    const qint32 idBefore = recipe.id();
    try {
        if (ui->chkGeneric->isEnabled())
            ui->chkGeneric->setChecked(recipe.IsGeneric());
        // A new recipe shows the preselected language without the box being chosen: what is
        // shown is what is stored.
        if (ui->lbSprache->currentIndex() >= 0)
            recipe.setLanguageID(ui->lbSprache->currentData().toInt());
        SaveEnabled();
        // Template titles name one recipe only, however the recipe became a template.
        const bool templateButton = index == 1;
        if (templateButton || recipe.IsTemplate()) {
            // The template button writes a new record, so even the recipe's own title counts as
            // taken and own is 0. Template 12 saved under its own title passes, because its own
            // row is left out. An ordinary recipe is not checked for its title.
            const qint32 own = templateButton ? 0 : recipe.id();
            if (titleTakenByOther(recipe.Title(), own)) {
                MsgBox(QStringLiteral("Die Daten können nicht (erneut) gespeichert werden, da "
                                      "der Titel bereits vergeben ist"),
                    vbInformation | vbOKOnly);
                m_saveOk = false;
                return;
            }
        }
        if (templateButton) {
            const int answer = MsgBox(
                QStringLiteral("Die vorliegenden Eingabedaten werden als sogenanntes Template "
                               "gespeichert.\r\nEin Template ist eine schon mit bestimmten Daten "
                               "ausgefüllte Vorlage für das Erstellen neuer Rezepte.\r\nWenn die "
                               "Daten bereits auf einem Template basieren, wird jetzt ein "
                               "weiterer Set an Daten abgespeichert !\r\n"),
                vbOKCancel | vbQuestion, QStringLiteral("Speichern als Template"));
            // The template mark is set after this question, so a cancel leaves the recipe as it
            // was.
            if (answer == vbCancel)
                return;
            recipe.setIsTemplate(true);
        }
        // Read before the write, because m_rezNummer gets the new id further down. Both the
        // fingerprint question and notifyOpener need to know how it was before.
        const bool wasNew = m_rezNummer == 0;
        const bool templateSave = recipe.IsTemplate();
        if (templateSave && ui->chkGeneric->isEnabled()) {
            ui->chkGeneric->setChecked(true);
            SaveEnabled();
        }
        // The save would cut a longer source note to its column without a word.
        if (const qsizetype size = recipe.SourceText().size(); size > kSourceTextLength) {
            // The tab is turned first, so that the box which gets the focus is on view when the
            // message appears.
            ui->TabRez->setCurrentIndex(0);
            ui->tbQuelle->setFocus();
            MsgBox(QStringLiteral("Die Quellenangabe ist mit %1 Zeichen zu lang: gespeichert "
                                  "werden höchstens %2 Zeichen. Bitte kürzen.")
                       .arg(size)
                       .arg(kSourceTextLength),
                vbExclamation, LoadResText(1412));
            if (templateButton)
                recipe.setIsTemplate(wasTemplate);
            m_saveOk = false;
            return;
        }
        // Has to run before the input is collected: originText and originSelected describe the box
        // as this call leaves it.
        selectOriginByText();
        PlausibilityInput in;
        in.templateSave = templateSave;
        in.generic = ui->chkGeneric->isChecked();
        in.categoryCount = ui->lbCat2->count();
        in.cookbookCount = ui->lbBuch2->count();
        in.originText = ui->tbHerkunft->currentText();
        in.originSelected = ui->tbHerkunft->currentIndex() >= 0;
        in.yieldText = ui->tbMenge->text();
        in.yieldUnitChosen = ui->lbEinheit->currentIndex() >= 0;
        // The check gets plain values and asks back through this function, where true means that
        // the user answered Yes.
        const PlausibilityResult check = CheckPlausibility(in, [&](PlausibilityQuestion q) {
            const int style = q == PlausibilityQuestion::NewOrigin ? vbYesNo | vbQuestion : vbYesNo;
            return MsgBox(PlausibilityQuestionText(q, in.originText.trimmed()), style) == vbYes;
        });
        if (!check.ok()) {
            // The check counts tabs from 1 and the tab widget from 0, so tab 2 becomes index 1.
            ui->TabRez->setCurrentIndex(check.tab - 1);
            QWidget *focus = nullptr;
            switch (check.focus) {
            case PlausibilityFocus::CategoryTree:
                focus = ui->TreeCat;
                break;
            case PlausibilityFocus::CookbookList:
                focus = ui->lbBuch1;
                break;
            case PlausibilityFocus::Origin:
                focus = ui->tbHerkunft;
                break;
            case PlausibilityFocus::Yield:
                focus = ui->tbMenge;
                break;
            case PlausibilityFocus::YieldUnit:
                focus = ui->lbEinheit;
                break;
            case PlausibilityFocus::None:
                break;
            }
            if (focus)
                focus->setFocus();
            QString list = check.problems;
            list.chop(2);
            MsgBox(LoadResText(1411) + QStringLiteral("\r\n\r\n") + list, vbExclamation,
                LoadResText(1412));
            if (templateButton)
                recipe.setIsTemplate(wasTemplate);
            m_saveOk = false;
            return;
        }
        // Asked only with the setting on and for a recipe that is already stored. A No counts as a
        // failed save, so cmdOK_Click leaves the window open.
        if (programGlobals().Settings.EditFPWarnung && !wasNew
            && MsgBox(QStringLiteral("Achtung: Fingerprint wird verändert. Fortfahren ?"), vbYesNo,
                   QStringLiteral("Rezept Speichern"))
                == vbNo) {
            if (templateButton)
                recipe.setIsTemplate(wasTemplate);
            m_saveOk = false;
            return;
        }
        // A new origin: found by its exact name, else created with the recipe below.
        QString newOrigin;
        // A text without a chosen entry has passed the questions above and is therefore a new
        // origin. Its double quotes become single ones before the lookup, so the name looked up is
        // the name that would be created.
        if (ui->tbHerkunft->currentIndex() < 0
            && !ui->tbHerkunft->currentText().trimmed().isEmpty()) {
            newOrigin = ui->tbHerkunft->currentText().trimmed();
            newOrigin.replace(u'"', u'\'');
            // The name may belong to a category of another kind. Without this stop the save step
            // would load that category by its name and turn it into an origin.
            if (const qint32 id = categoryIdByName(newOrigin); id != 0) {
                ClCategory existing;
                const bool country = existing.LoadByID(id) && existing.IsCountry();
                existing.CancelChange();
                if (!country) {
                    MsgBox(LoadResText(1420) + newOrigin + LoadResText(1421) + LoadResText(1422)
                            + QStringLiteral("\r\n\r\n") + LoadResText(1423),
                        vbInformation);
                    ui->TabRez->setCurrentIndex(0);
                    ui->tbHerkunft->setFocus();
                    if (templateButton)
                        recipe.setIsTemplate(wasTemplate);
                    m_saveOk = false;
                    ShowStatus(-1, -1, QString());
                    return;
                }
            }
        }
        // Done after the last check, so a refused save does not cost the recipe its source book.
        if (ui->optQuellenMode_0->isChecked())
            recipe.ClearSourcebook();
        WaitCursor wait;
        // From here on each way out has to reset the status display with ShowStatus(-1, -1,
        // QString()), the catch block included.
        ShowStatus(100, 10, LoadResText(1369));
        // The new origin goes into the recipe's own transaction: a failed save leaves neither,
        // and the recipe takes its saved state (its id, what the next save compares with) only
        // when that commit stored it, so a save that was not stored can be repeated.
        qint32 originId = 0;
        // The step holds newOrigin and originId by reference, so it can run only while this call
        // lasts, within the Save or SaveAs below. A nonzero originId tells the code after the save
        // that an origin was stored.
        if (!newOrigin.isEmpty())
            recipe.SetSaveStep([&] {
                ClCategory origin;
                origin.LoadbyNameorCreate(newOrigin, true);
                origin.setTypeID(1);
                origin.setIsEdit(true);
                origin.Save();
                originId = origin.id();
                recipe.SetOriginID(originId);
            });
        // A template loaded for editing is updated; the template button writes a new one.
        const bool written = templateButton || (templateSave && recipe.id() == 0) ? recipe.SaveAs()
                                                                                  : recipe.Save();
        if (!written) {
            // A failed SaveAs must not leave the recipe with the id of a copy that was not stored:
            // the next ordinary save would then miss the record it was loaded from.
            if (templateButton) {
                recipe.setIsTemplate(wasTemplate);
                if (idBefore != 0)
                    recipe.setId(idBefore);
            }
            m_saveOk = false;
            ShowStatus(-1, -1, QString());
            showSaveFailure(templateButton);
            return;
        }
        // The box gets its entry after the commit. From now on the origin is a chosen entry, so
        // the next save does not treat it as new.
        if (originId != 0) {
            ui->tbHerkunft->addItem(newOrigin, originId);
            ui->tbHerkunft->setCurrentIndex(ui->tbHerkunft->count() - 1);
        }
        PushRecentRecipe(recipe.id());
        // The window now stands for the stored record: number, title and fingerprint are read from
        // the recipe after the save, since the save may have given it a new id.
        m_rezNummer = recipe.id();
        m_loadedTitle = recipe.Title();
        m_changedElsewhere = false;
        ui->lblNummer->setText(QString::number(m_rezNummer));
        ui->lblFingerprint->setText(recipe.Fingerprint().FingerprintInfoText());
        ShowStatus(100, 100, LoadResText(1430));
        m_saveOk = true;
        m_ingredientsChanged = false;
        // The disabled button is the sign that nothing is left to save; cmdOK_Click,
        // cmdCancel_Click and EnsureSaved go by it.
        ui->cmdApply_0->setEnabled(false);
        ShowStatus(-1, -1, QString());
        programGlobals().LastDataChange = Clock::Now();
        // The recipe is stored by now. An error in the opener must not reach the outer catch,
        // which would report the save as failed.
        try {
            notifyOpener(wasNew);
        } catch (const std::exception &) {
        }
        RefreshMainStatus();
        SaveEnabled();
    } catch (const std::exception &e) {
        // Transactions can be nested, so the rollback is repeated down to level 0; one left open
        // would take in later writes. An error of the rollback itself is dropped, so that the
        // first error is the one reported.
        if (dao::Database *db = workDb()) {
            try {
                while (db->TransactionLevel() > 0)
                    db->Rollback();
            } catch (const std::exception &) {
            }
        }
        m_saveOk = false;
        ShowStatus(-1, -1, QString());
        HandleError(
            ErrorInfo {1,
                LoadResText(1431) + QStringLiteral(" (") + QString::fromLocal8Bit(e.what()) + u')',
                QStringLiteral("FrmMenuData")},
            true);
    }
}

// Chooses the text by the recipe's last error. m_changedElsewhere is set either way, so a failure
// of another kind clears the mark of an earlier conflict.
void FrmMenuData::showSaveFailure(bool templateSave)
{
    ClRecipe &recipe = Recipe();
    QString text = templateSave
        ? QStringLiteral("Das Rezept konnte nicht als neues Template gespeichert werden!")
        : QStringLiteral("Das Rezept konnte nicht gespeichert werden.");
    m_changedElsewhere = recipe.LastError() == 3197;
    if (m_changedElsewhere)
        text += QStringLiteral(
            "\r\n\r\nDas Rezept wurde inzwischen in einem anderen Fenster oder Programm "
            "geändert. Ihre Eingaben bleiben in diesem Fenster erhalten: Sie können sie "
            "\"als Kopie\" sichern oder das Fenster schliessen und das Rezept neu öffnen.");
    else if (!recipe.LastErrorText().isEmpty())
        text += QStringLiteral("\r\n\r\n") + recipe.LastErrorText();
    text += QStringLiteral("\r\n\r\nAlle Eingaben bleiben im Fenster erhalten.");
    SaveEnabled();
    MsgBox(text, vbExclamation, LoadResText(1412));
}

// An opener that implements RecipeWindowOpener is told of each save directly. Another one is known
// by its tag property and hears only of templates and of recipes that were stored before, not of a
// new ordinary recipe.
void FrmMenuData::notifyOpener(bool wasNew)
{
    if (!m_opener)
        return;
    if (auto *opener = dynamic_cast<RecipeWindowOpener *>(m_opener.data())) {
        opener->recipeSaved(m_rezNummer, ui->tbMenucard->text(), wasNew);
        return;
    }
    const QString tag = m_opener->property("tag").toString();
    const bool isTemplate = Recipe().IsTemplate();
    if (tag == u"REZDISPL" && (isTemplate || !wasNew)
        && m_opener->metaObject()->indexOfMethod("RefreshAsCurrent()") >= 0) {
        // The result window shows the saved recipe as it is now, not its old lines.
        QMetaObject::invokeMethod(m_opener, "RefreshAsCurrent");
    } else if (tag == u"REZDISPL" && (isTemplate || !wasNew)) {
        // A result window without the RefreshAsCurrent() method just gets the time of the save.
        m_opener->setProperty("LastRefresh", Clock::Now());
    }
}

void FrmMenuData::cmdOK_Click()
{
    // Preset to true, so the window also closes when there was nothing to save. A failed save sets
    // it to false and the window stays open with its entries.
    m_saveOk = true;
    if (ui->cmdApply_0->isEnabled())
        cmdApply_Click(0);
    if (m_saveOk)
        unload();
}

void FrmMenuData::cmdCancel_Click()
{
    if (ui->cmdApply_0->isEnabled()) {
        // Asked only while changes are unsaved, with the second button, No, as the default. On Yes
        // the changes are dropped before the window is unloaded.
        if (MsgBox(LoadResText(1432), vbYesNo | vbDefaultButton2) == vbNo)
            return;
        Recipe().CancelChange();
    }
    unload();
}

// True means that a stored recipe can be worked on, not that the latest entries are in it. With
// recipe 12 changed, a No to the question still gives true and the stored state is used; a recipe
// not stored yet gives false.
bool FrmMenuData::EnsureSaved()
{
    if (!ui->cmdApply_0->isEnabled() && m_rezNummer == 0) {
        MsgBox(LoadResText(1460), vbInformation);
        return false;
    }
    m_saveOk = true;
    if (ui->cmdApply_0->isEnabled()) {
        if (MsgBox(LoadResText(1461) + QStringLiteral("\r\n") + LoadResText(1462), vbYesNo)
            == vbYes)
            cmdApply_Click(0);
        // A recipe never stored has nothing to print, export or compute.
        else if (m_rezNummer == 0)
            return false;
    }
    return m_saveOk && m_rezNummer != 0;
}

bool FrmMenuData::runHook(const std::function<void(const QString &)> &hook)
{
    // The hook is tested first, so the user is not asked to save for an action that is not there.
    if (!hook || !EnsureSaved())
        return false;
    hook(QString::number(m_rezNummer));
    return true;
}

void FrmMenuData::cmdDrucken_Click()
{
    runHook(recipeWindowHooks().printRecipes);
}

void FrmMenuData::cmdExportRecipe_Click()
{
    runHook(recipeWindowHooks().exportRecipes);
}

void FrmMenuData::cmdCalc_Click()
{
    // The same guard as in runHook, written out because this hook takes the number itself and the
    // yield.
    const auto &calc = recipeWindowHooks().calculateNutrients;
    if (!calc || !EnsureSaved())
        return;
    calc(m_rezNummer, Recipe().Yield());
}

} // namespace editor::ui
