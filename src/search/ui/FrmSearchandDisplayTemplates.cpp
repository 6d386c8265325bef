// The search window's saved searches ("Such-Vorlagen"): the list, saving the current search
// under a name, the default search and applying a saved search to the criteria page.
#include "search/ui/FrmSearchandDisplay.h"

#include "categories/clBook.h"
#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/TextHelpers.h"
#include "common/ui/FillSinkWidgets.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClIngredient.h"
#include "recipes/ClRecipe.h"
#include "search/RecipeSearch.h"
#include "search/SearchDefinition.h"
#include "search/ui/ResultModels.h"

#include "ui_FrmSearchandDisplay.h"

#include <QKeyEvent>
#include <QScopeGuard>

using namespace interaction;

namespace search::ui {

namespace {

// Reads the id that the list keeps under Qt::UserRole. No item gives -1, which the callers treat
// as no saved search, while 0 is the id of the default search.
qint32 entryId(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// Walks the list from the top and returns the first row carrying this id, or null when none does.
// It serves the saved searches as well as the checkable criteria lists, since both keep their id
// under Qt::UserRole.
QListWidgetItem *itemWithId(QListWidget *list, qint32 id)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == id)
            return list->item(i);
    return nullptr;
}

// The combo box counterpart of itemWithId. The result -1 means the id is not listed; passed on to
// setCurrentIndex, it would clear the selection, so callers that want to keep the selection test
// for it first.
int comboIndexOf(const QComboBox *combo, qint32 id)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, Qt::UserRole).toInt() == id)
            return i;
    return -1;
}

// The Delete key on the list of saved searches.
class TemplateKeys : public QObject {
public:
    // The window is both parent and target: Qt deletes the filter together with it, so m_window
    // stays valid as long as the filter receives events.
    TemplateKeys(FrmSearchandDisplay *window)
        : QObject(window)
        , m_window(window)
    {
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts when the key is released, so holding Delete down does not ask again and again the
        // way repeated key presses would. The event is then passed on, and the list still handles
        // it.
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            m_window->lbTemplate_KeyUp(key->key(), key->modifiers());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FrmSearchandDisplay *m_window;
};

} // namespace

// Needs to run once per window, after the controls exist: a second call would connect each handler
// again, and one click on Save would then ask for a name twice.
void FrmSearchandDisplay::connectTemplateControls()
{
    // A click on another row reaches lbTemplate_Click through both signals. That does no harm, as
    // the handler only derives two button states from the current row; itemClicked adds the click
    // on a row that is already current, currentRowChanged the arrow keys.
    connect(ui->lbTemplate, &QListWidget::itemClicked, this, [this] { lbTemplate_Click(); });
    connect(ui->lbTemplate, &QListWidget::currentRowChanged, this, [this] { lbTemplate_Click(); });
    connect(
        ui->lbTemplate, &QListWidget::itemDoubleClicked, this, [this] { lbTemplate_dblClick(); });
    ui->lbTemplate->installEventFilter(new TemplateKeys(this));
    // The signal is clicked rather than toggled, so setting the box from code does not reload the
    // list.
    connect(ui->chkTempOwner, &QCheckBox::clicked, this, [this] { RefreshTemplateList(false); });
    connect(ui->cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(ui->cmdSearchTemplateOK, &QPushButton::clicked, this,
        [this] { cmdSearchTemplateOK_Click(); });
    connect(ui->cmdSearchTemplateDefault, &QPushButton::clicked, this,
        [this] { cmdSearchTemplateDefault_Click(); });
    connect(ui->cmdSearchNoDefault, &QPushButton::clicked, this,
        [this] { cmdSearchNoDefault_Click(); });
}

// Reloads the list and leaves it without a current row. The steps after the try block also run
// when the database call fails, so neither button stays enabled for a row that is no longer
// selected.
void FrmSearchandDisplay::fillTemplateList()
{
    fill::ListWidgetSink sink(ui->lbTemplate);
    try {
        ClRecipe recipe;
        // The mark handed over here is the one cmdSave_Click expects in the text of the default
        // entry; the two uses have to stay the same.
        recipe.FillSearchTemplateList(sink, ui->chkTempOwner->isChecked(), DefaultTemplateMark);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FillSearchTemplateList"));
    }
    // Clearing the current row makes lbTemplate_Click return early because there is no item, so
    // the buttons have to be switched off here by hand.
    ui->lbTemplate->setCurrentRow(-1);
    ui->cmdSearchTemplateOK->setEnabled(false);
    ui->cmdSearchTemplateDefault->setEnabled(false);
}

// Does nothing while the category list is empty: a search applied at that point would find no
// category rows to tick. With loadDefault the default search is also selected and applied, which
// replaces the criteria on the page.
void FrmSearchandDisplay::RefreshTemplateList(bool loadDefault)
{
    if (ui->lbCategory->count() == 0)
        return;
    fillTemplateList();
    if (!loadDefault)
        return;
    // The default search is listed under id 0, whatever its name. Without such a row the list is
    // merely refilled and the criteria stay as they are.
    if (QListWidgetItem *standard = itemWithId(ui->lbTemplate, 0)) {
        ui->lbTemplate->setCurrentItem(standard);
        lbTemplate_Click();
        LoadSearchTemplate(0);
        ui->cmdSearchNoDefault->setEnabled(true);
    }
}

// Sets the buttons for the current row. Id 0 is the default already, so it can only be applied; a
// row with id 5 can be applied or made the default.
void FrmSearchandDisplay::lbTemplate_Click()
{
    QListWidgetItem *item = ui->lbTemplate->currentItem();
    if (!item)
        return;
    const qint32 id = entryId(item);
    ui->cmdSearchTemplateDefault->setEnabled(id != 0);
    ui->cmdSearchTemplateOK->setEnabled(id >= 0);
}

void FrmSearchandDisplay::lbTemplate_dblClick()
{
    cmdSearchTemplateOK_Click();
}

// Applies the current row, also for a double click. Without a current row nothing happens.
void FrmSearchandDisplay::cmdSearchTemplateOK_Click()
{
    if (QListWidgetItem *item = ui->lbTemplate->currentItem())
        LoadSearchTemplate(entryId(item));
}

// Deletes the current saved search after a question. Only Shift, Ctrl and Alt are tested, so the
// Delete key of the numeric keypad, which Qt reports with its own modifier, works too.
void FrmSearchandDisplay::lbTemplate_KeyUp(int keyCode, Qt::KeyboardModifiers shift)
{
    if (keyCode != Qt::Key_Delete
        || (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0)
        return;
    QListWidgetItem *item = ui->lbTemplate->currentItem();
    if (!item)
        return;
    // No is the preselected answer, so pressing Enter by reflex keeps the saved search.
    if (MsgBox(QStringLiteral("Soll die Suchvorlage wirklich gelöscht werden?"),
            vbYesNo | vbQuestion | vbDefaultButton2)
        != vbYes)
        return;
    try {
        ClRecipe recipe;
        recipe.DelSearchTemplatedata(entryId(item));
    } catch (const std::exception &e) {
        // After a failed delete the row stays listed, because the entry is removed from the list
        // only once the call has returned normally.
        HandleError(e, false, QStringLiteral("DelSearchTemplatedata"));
        return;
    }
    // takeItem hands the item over to the caller, hence the delete. Qt then makes a neighbouring
    // row current; clearing that keeps a second press of Delete from aiming at a search the user
    // did not pick.
    delete ui->lbTemplate->takeItem(ui->lbTemplate->row(item));
    ui->lbTemplate->setCurrentRow(-1);
    ui->cmdSearchTemplateOK->setEnabled(false);
    ui->cmdSearchTemplateDefault->setEnabled(false);
}

// Makes the current row the default. The list is filled anew instead of patched, because ids and
// marks come from the database call; the refill also drops the selection.
void FrmSearchandDisplay::cmdSearchTemplateDefault_Click()
{
    QListWidgetItem *item = ui->lbTemplate->currentItem();
    if (!item)
        return;
    try {
        ClRecipe recipe;
        recipe.SetSearchTemplateDefault(entryId(item));
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("SetSearchTemplateDefault"));
    }
    fillTemplateList();
}

void FrmSearchandDisplay::cmdSearchNoDefault_Click()
{
    try {
        ClRecipe recipe;
        // The id -1 names no saved search, so this leaves no default behind.
        recipe.SetSearchTemplateDefault(-1);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("SetSearchTemplateDefault"));
    }
    fillTemplateList();
    ui->cmdSearchNoDefault->setEnabled(false);
}

// Stores the criteria of the page under a name. An id of -1 stands for a new entry; it is replaced
// when the same definition is already stored or when the user agrees to overwrite a search of the
// same name. Nothing is written before the loop has settled both name and id.
void FrmSearchandDisplay::cmdSave_Click()
{
    const QString definition = SaveSearchData();
    if (definition.isEmpty())
        return;
    QString name;
    qint32 id = -1;
    try {
        ClRecipe recipe;
        // The call can fill name as well as return an id, and whatever name then holds is the
        // first suggestion in the input box.
        id = recipe.CompareSearchTemplateData(definition, name);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("CompareSearchTemplateData"));
        return;
    }
    // The default entry is listed as its name, a blank and the mark in brackets. With a mark "X",
    // the typed name "Pasta" has to be compared with "Pasta [X]" for that row and with plain
    // "Pasta" for the others.
    const QString markSuffix = QStringLiteral(" [") + DefaultTemplateMark + u']';
    for (;;) {
        // The name is trimmed and passed through SqlSafeText before it is compared, so the
        // comparison sees the text that will be stored. Declining to replace a search comes back
        // here with that name as the suggestion.
        name = SqlSafeText(InputBox(QStringLiteral("Name für den zu speichernden Suchlauf wählen"),
                               QStringLiteral("Suchlauf speichern"), name)
                               .trimmed(),
            1);
        if (name.isEmpty()) {
            MsgBox(QStringLiteral("Nicht gespeichert ..."), vbInformation);
            return;
        }
        if (id >= 0)
            break; // the same definition is stored already: that row is refreshed
        // Stops at the first row whose text matches regardless of case: "pasta" meets a listed
        // "Pasta". A result of -1 means the name is free.
        qint32 byName = -1;
        for (int i = 0; i < ui->lbTemplate->count() && byName < 0; ++i) {
            const qint32 entry = entryId(ui->lbTemplate->item(i));
            const QString wanted = entry == 0 ? name + markSuffix : name;
            if (ui->lbTemplate->item(i)->text().compare(wanted, Qt::CaseInsensitive) == 0)
                byName = entry;
        }
        if (byName < 0)
            break;
        // Another search under this name would be lost: the user decides.
        if (MsgBox(QStringLiteral("Ein Suchlauf unter diesem Namen existiert bereits. Soll dieser "
                                  "vorhandene Suchlauf durch die neuen Angaben ersetzt werden ?"),
                vbYesNo | vbQuestion | vbDefaultButton2)
            == vbYes) {
            id = byName;
            break;
        }
    }
    try {
        ClRecipe recipe;
        recipe.SaveSearchTemplateData(definition, name, id);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("SaveSearchTemplateData"));
        return;
    }
    // The list is reloaded without applying the default search, which would overwrite the criteria
    // just saved.
    RefreshTemplateList(false);
}

// Reads a stored definition, parses it and replays it on the page as a series of codes, some
// followed by a value. Whatever can reject the definition as a whole comes before ClearSearch, so
// a failed read, an empty text or a parse error leaves the current criteria untouched.
void FrmSearchandDisplay::LoadSearchTemplate(qint32 id)
{
    QString text;
    try {
        ClRecipe recipe;
        text = recipe.GetSearchTemplateData(id);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("GetSearchTemplateData"));
        return;
    }
    if (text.isEmpty())
        return;
    QString error;
    const std::optional<SearchDefinition> definition = SearchDefinition::Parse(text, &error);
    if (!definition) {
        MsgBox(error, vbInformation);
        return;
    }
    SuppressLiveCount = true;
    SuppressedCounts = 0;
    // The count runs once at the end, however the definition ends.
    const auto done = qScopeGuard([this] {
        SuppressLiveCount = false;
        UpdateSearchInfo();
    });
    // Has to come before the replay, since many cases only switch something on or add to a list:
    // ingredients left over from the previous search would otherwise be joined by the saved ones.
    ClearSearch();
    // A saved search is restored as it was saved: switches it does not set are off.
    for (QCheckBox *box : {ui->chkZutAlle, ui->chkZutNicht, ui->chkGeraetNicht, ui->chkCatAlle})
        box->setChecked(false);

    const QList<DefinitionToken> &tokens = definition->tokens();
    qsizetype at = 0;
    // Hands out the tokens in order and returns false at the end, leaving token unchanged. The
    // position is shared with applySpecial through this function, so a value read there is not
    // taken for the next code here.
    auto next = [&](DefinitionToken &token) {
        if (at >= tokens.size())
            return false;
        token = tokens.at(at++);
        return true;
    };
    // An id that is no longer listed is passed over without a message.
    auto checkItem = [](QListWidget *list, qint32 itemId) {
        if (QListWidgetItem *item = itemWithId(list, itemId))
            item->setCheckState(Qt::Checked);
    };
    // Switches to the third search mode unless it is on already, so a second detailed criterion
    // does not run OptSuche_Click again. The handler is called directly because setChecked does
    // not emit clicked.
    auto detailedMode = [this] {
        if (!OptSuche[2]->isChecked()) {
            OptSuche[2]->setChecked(true);
            OptSuche_Click(2);
        }
        SuppressLiveCount = false;
    };
    DefinitionToken code;
    DefinitionToken value;
    // Each case has to read exactly the values stored with its code, or the next value is taken
    // for a code. The tokens 1, "Suppe", 1001, 2, 17 set the search text to Suppe, tick the match
    // at the beginning, which has no value, and tick category 17. A code at the very end whose
    // value is absent changes nothing.
    while (next(code)) {
        try {
            switch (code.number()) {
            case 1:
                if (next(value)) {
                    ui->tbSearchtext->setText(value.text);
                    m_searchTextTag = value.text;
                    optTextSearch[0]->setChecked(true);
                }
                break;
            case 1001:
                ui->chkTextBeginningOnly->setChecked(true);
                break;
            case 1002:
                ui->chkTitleNOT->setChecked(true);
                break;
            case 1003:
                optTextSearch[1]->setChecked(true);
                break;
            case 1004:
                ui->chkSearchFreesearch->setChecked(true);
                break;
            case 1005:
                ui->chkPicturesOnly->setChecked(true);
                break;
            case 1006:
                ui->chkParentsOnly->setChecked(true);
                break;
            case 2:
                if (next(value))
                    checkItem(ui->lbCategory, qint32(value.number()));
                break;
            case 2001:
                if (next(value))
                    ui->chkCatAlle->setChecked(value.number() != 0);
                break;
            case 2002:
                if (next(value) && value.number() != 0 && !ui->chkCatMain->isChecked()) {
                    ui->chkCatMain->setChecked(true);
                    chkCatMain_Click();
                }
                break;
            case 3:
                if (next(value)) {
                    // A plain number is a food of the food table; quoted text is what the
                    // user typed, even when it begins with a number ("2 Eier").
                    const qint32 food
                        = !value.quoted && value.isNumber() ? qint32(value.number()) : 0;
                    // Typed text is kept as it is with food number 0. A food number is turned into
                    // the name from the food table; if that is empty, the number itself is shown
                    // so the row is not blank.
                    QString entry = value.text;
                    if (food != 0) {
                        ClIngredient line;
                        line.setBLSid(QString::number(food));
                        entry = line.BLSText();
                        if (entry.isEmpty())
                            entry = value.text;
                    }
                    auto *item = new QListWidgetItem(entry);
                    // The number stored here tells a food of the table from free text, which
                    // carries 0.
                    item->setData(Qt::UserRole, food);
                    ui->lbZut->addItem(item);
                }
                break;
            case 3002:
                ui->chkZutAlle->setChecked(true);
                break;
            case 3003:
                ui->chkZutNicht->setChecked(true);
                break;
            case 4:
                if (next(value))
                    checkItem(ui->lbHerkunft, qint32(value.number()));
                break;
            case 4001:
                if (next(value))
                    ui->chkHerkunftNicht->setChecked(value.number() != 0);
                break;
            case 4002:
                if (next(value))
                    checkItem(ui->lbSprache, qint32(value.number()));
                break;
            case 5:
                if (next(value)) {
                    // The lookup below finds only what the combo box holds, so with counts still
                    // pending the list is filled before an id below kBaseBook is looked for.
                    if (m_cookbookCountsPending && value.number() < clBook::kBaseBook)
                        fillCookbooks(true);
                    const int index = comboIndexOf(ui->lbCookbook, qint32(value.number()));
                    // A book that is not listed leaves the present choice in place and is
                    // reported; the remaining criteria are still applied.
                    if (index >= 0)
                        ui->lbCookbook->setCurrentIndex(index);
                    else
                        MsgBox(QStringLiteral("Warnung: Gespeicherte Kochbuch-Identität \"")
                                + value.text + QStringLiteral("\"konnte nicht aktiviert werden."),
                            vbInformation);
                }
                break;
            case 7:
                if (next(value))
                    checkItem(ui->lbGeraet, qint32(value.number()));
                break;
            case 7001:
                if (next(value))
                    ui->chkGeraetNicht->setChecked(value.number() != 0);
                break;
            case 8:
                if (next(value)) {
                    detailedMode();
                    ui->chkLiteratur->setChecked(true);
                    // Unlike a cookbook, an entry that is not listed yields -1 here and leaves the
                    // combo box without a selection, with no message.
                    const int index = comboIndexOf(ui->lbLiteratur, qint32(value.number()));
                    ui->lbLiteratur->setCurrentIndex(index);
                    SearchCriteriaChanged();
                }
                break;
            case 6:
                if (next(value))
                    applySpecial(qint32(value.number()), next);
                break;
            default:
                next(value); // an unknown code and its value are passed over
                break;
            }
        } catch (const std::exception &e) {
            // A broken criterion is passed over; the rest still applies.
            HandleError(e, false, QStringLiteral("LoadSearchTemplate"));
        }
    }
}

// Applies one criterion of the detailed search. Kinds 2, 7 and 8 take one value through next,
// which moves the caller's position on: in the tokens 6, 2, 5 the caller reads 6 and 2, and 5 is
// read here as the import type. Exceptions go up to the loop in LoadSearchTemplate, which goes on
// with the next code.
void FrmSearchandDisplay::applySpecial(
    qint32 kind, const std::function<bool(DefinitionToken &)> &next)
{
    if (!OptSuche[2]->isChecked()) {
        OptSuche[2]->setChecked(true);
        OptSuche_Click(2);
    }
    SuppressLiveCount = false;
    DefinitionToken value;
    switch (kind) {
    case 1:
        ui->chkRezRing->setChecked(true);
        SearchCriteriaChanged();
        break;
    case 2:
        ui->chkImportTyp->setChecked(true);
        chkImportTyp_Click();
        if (next(value)) {
            // An import type that is not listed leaves the combo box as it is.
            const int index = comboIndexOf(ui->lbImportType, qint32(value.number()));
            if (index >= 0)
                ui->lbImportType->setCurrentIndex(index);
            SearchCriteriaChanged();
        }
        break;
    case 3:
        ui->chkSpecialGeneric->setChecked(true);
        SearchCriteriaChanged();
        break;
    case 4:
        ui->chkSpecialTemplate->setChecked(true);
        SearchCriteriaChanged();
        break;
    case 5:
        ui->chkSpecialPictures->setChecked(true);
        SearchCriteriaChanged();
        break;
    case 6:
        ui->chkEigeneRezepte->setChecked(true);
        SearchCriteriaChanged();
        break;
    case 7: {
        ui->chkImportDate->setChecked(true);
        chkImportDate_Click();
        // Lets the events queued by the click handler run first, so that the list is looked at in
        // its present state.
        DoEvents();
        if (!next(value))
            break;
        const std::optional<QDateTime> when = ParseImportDateLiteral(value.text);
        if (!when) {
            MsgBox(QStringLiteral("Das enthaltene Datum ist hat ein falsches Format: \"")
                    + value.text + QStringLiteral("\". Es wird empfohlen, den Eintrag zu löschen."),
                vbInformation);
            break;
        }
        // Looked for as the list shows it, so seconds the list leaves out do not matter.
        const QString shown = ImportTimeText(*when);
        const int found = ui->lbImportDate->findText(shown);
        if (found >= 0) {
            ui->lbImportDate->setCurrentIndex(found);
            SearchCriteriaChanged();
        } else {
            MsgBox(QStringLiteral("Das ausgewählte Import-Datum ") + shown
                    + QStringLiteral(" existiert nicht (mehr)."),
                vbInformation);
        }
        break;
    }
    case 8:
        // Recipe numbers: the range comes back into its box.
        if (next(value)) {
            // The text goes in before the handler runs, so chkNummern_Click already finds the
            // range in the box.
            ui->tbNummern->setText(value.text);
            ui->chkNummern->setChecked(true);
            chkNummern_Click();
        }
        break;
    default:
        // An unknown kind is taken to have one value, which is skipped so that it is not read as a
        // code.
        next(value);
        break;
    }
}

} // namespace search::ui
