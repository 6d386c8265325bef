/*
 * Runs the recipe window: it loads a recipe into the tab pages, keeps the Save button in step with
 * the changes, and asks before unsaved work is lost. The constructor prepares the pages and
 * Form_Load sets rights and lists; setRezNummer then brings in a stored recipe through ShowRecipe.
 * The recipe object is made on first use by Recipe() and released in Form_Unload. m_loading marks
 * the filling of the window, m_readOnly a window that may only show, and m_closing a close that is
 * already decided. SaveEnabled draws the state of the buttons from the recipe and these flags.
 */
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/FrmMenuDataInternal.h"

#include "categories/CategoryAdmin.h"
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/OutsidePrograms.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/UserRights.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/PictureBox.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/ClFingerprint.h"
#include "database/WorkDatabase.h"
#include "editor/RecipeEditing.h"
#include "literature/clLiteratur.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/IngredientGridModel.h"
#include "recipes/clsRecipeUnit.h"
#include "ui_FrmMenuData.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace interaction;
using namespace editor::ui::recipewindow;

namespace editor::ui {

namespace {

const QString kPlacementKey = QStringLiteral("FrmMenuData");

// Ctrl+Tab walks the window's tabs. The main window's document area takes the key for itself
// (to change windows) before any widget sees it, so it is caught for the whole program.
class CtrlTabKeeper final : public QObject {
public:
    // The window is also the parent object, so the filter is deleted with it and both raw pointers
    // stay valid for the filter's life.
    CtrlTabKeeper(QWidget *window, QTabWidget *tabs)
        : QObject(window)
        , m_window(window)
        , m_tabs(tabs)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(e);
        // Keypad and group-switch flags say nothing about the shortcut and would spoil the exact
        // comparison with Ctrl.
        const Qt::KeyboardModifiers mods
            = key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        auto *widget = qobject_cast<QWidget *>(watched);
        // The filter sees the events of the whole program, so keys for other windows, and for
        // objects that are no widgets, are let through.
        if (key->key() != Qt::Key_Tab || mods != Qt::ControlModifier || !widget
            || (widget != m_window && !m_window->isAncestorOf(widget)))
            return false;
        // The remainder leads from the last page to the first: with nine pages, index 8 gives 9 %
        // 9 = 0. The release is swallowed as well but moves nothing, so one keystroke is one step.
        if (e->type() == QEvent::KeyPress)
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % m_tabs->count());
        return true;
    }

private:
    QWidget *m_window;
    QTabWidget *m_tabs;
};

// No database, or an error while asking, counts as not writable.
bool databaseWritable()
{
    try {
        dao::Database *db = workDb();
        return db && db->Updatable();
    } catch (const std::exception &) {
        return false;
    }
}

// Each page scrolls on its own, so the title row and the buttons stay in view in a window
// lower than a page's controls (maximized on a small or scaled screen). A page needs the room
// of its controls at their places; a box that Form_Resize stretches, a few lines of it.
void makePagesScrollable(QTabWidget *tabs, const std::initializer_list<QWidget *> &stretched)
{
    const int lines = 4 * tabs->fontMetrics().height();
    // Taking tabs out and putting them back changes the current page again and again; the tab
    // widget's signals are held back until all pages are in place.
    const bool blocked = tabs->blockSignals(true);
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        int least = 0;
        const auto children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget *child : children) {
            // Before the window is first shown isHidden() is true for ordinary children too. The
            // attribute picks out those that were hidden on purpose, and only these need no room.
            if (child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                continue;
            const bool stretches
                = std::find(stretched.begin(), stretched.end(), child) != stretched.end();
            // With a line height of 16, a stretched box at y 100 asks for 100 + 64 = 164. A label
            // at y 200 with height 25 has its bottom() at 224, so the added 1 gives 225, and the
            // page needs the larger of the two.
            least = qMax(least, stretches ? child->y() + lines : child->geometry().bottom() + 1);
        }
        const QString title = tabs->tabText(i);
        const QString tip = tabs->tabToolTip(i);
        // removeTab does not delete the page; the scroll area takes it over below. Title and tip
        // must be read before, since they go with the tab.
        tabs->removeTab(i);
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(page);
        // The page looks as it did straight on the tab pane.
        scroll->viewport()->setAutoFillBackground(false);
        page->setAutoFillBackground(false);
        page->setMinimumHeight(least + tw(130));
        tabs->insertTab(i, scroll, title);
        tabs->setTabToolTip(i, tip);
    }
    tabs->setCurrentIndex(0);
    tabs->blockSignals(blocked);
}

} // namespace

// The hooks are empty until the program sets them. applyRights checks them while a window is being
// built, so a hook set later does not unlock the button of a window already open.
RecipeWindowHooks &recipeWindowHooks()
{
    static RecipeWindowHooks hooks;
    return hooks;
}

// The order of the steps counts. The pages are wrapped in scroll areas before their event filters
// are set, and the tab titles are stored before Form_Load, whose SaveEnabled builds the marked
// titles from them. The line editor must exist by then as well, because Form_Load sets its first
// state.
FrmMenuData::FrmMenuData(QWidget *parent, Use use)
    : QWidget(parent)
    , ui(std::make_unique<Ui::FrmMenuData>())
    , m_use(use)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    const auto row = buttonRow();
    for (size_t i = 0; i < row.size(); ++i)
        m_buttonWidths[i] = row[i]->width();
    makePagesScrollable(ui->TabRez,
        {ui->GridMenu, ui->tbZubereitung, ui->tbNotiz, ui->WeinDegustation, ui->TreeCat,
            ui->lbBuch1, ui->lbGeraet1, ui->ImgContainer});
    for (int i = 0; i < ui->TabRez->count(); ++i)
        page(i)->installEventFilter(this);
    // The old form's height as far as a small or scaled screen has room, at least the title
    // row, a few lines of the pages and the buttons.
    setMinimumSize(tw(11265),
        qMax(ui->TabRez->y() + tw(2600) + 2 * ui->tbTitle->y() + ui->cmdApply_0->height(),
            qMin(tw(7740), screen()->availableGeometry().height() * 3 / 5)));
    // Smaller still (a small screen at a large scale factor) the whole window scrolls instead
    // of being cut off, and is laid out in the content's size.
    MakeContentScrollable(this)->installEventFilter(this);
    ui->Label23->setBuddy(ui->tbEMenge);
    ui->Label24->setBuddy(ui->tbEEinheit);
    ui->Label25->setBuddy(ui->tbEZutat);
    ui->tbHerkunft->setCompleter(nullptr);
    ui->tbHerkunft->setInsertPolicy(QComboBox::NoInsert);
    for (int i = 0; i < ui->TabRez->count(); ++i)
        m_tabTags << ui->TabRez->tabText(i);
    connectHeaderFields();
    m_ctrlTab = new CtrlTabKeeper(this, ui->TabRez);
    m_ingredients = new IngredientLineEditor(*this, *ui);
    connectAssignments();
    Form_Load();
    // A cookbook, category, unit or source made in another window is offered here at once.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        // Form_Unload may have run while the window object still lives; its lists are of no use
        // then.
        if (m_unloaded)
            return;
        refillLists({what});
        if (what == ListedData::Units)
            m_ingredients->refillUnits();
    });
    // The buttons' texts are there now: the window is no narrower than their row needs.
    QWidget *content = ScrolledContent(this);
    content->setMinimumWidth(buttonRowMinimumWidth());
}

// Form_Unload runs here too, for a window destroyed without being closed. It still uses the line
// editor, so that is deleted after it; the exchange sets the member to null before the deletion
// starts.
FrmMenuData::~FrmMenuData()
{
    delete findChild<QObject *>(QStringLiteral("assignmentEvents"), Qt::FindDirectChildrenOnly);
    Form_Unload();
    // The line editor filters events of boxes that die after the grid it also watches: it
    // goes before the window's widgets do.
    delete std::exchange(m_ingredients, nullptr);
}

// Makes the recipe on first use, so callers never get null. A call after Form_Unload would make a
// new one, which Form_Unload allows for. In a read-only window it is marked as temporary from the
// start.
ClRecipe &FrmMenuData::Recipe()
{
    if (!m_recipe) {
        m_recipe = std::make_unique<ClRecipe>();
        if (m_readOnly)
            m_recipe->SetTempOnly();
    }
    return *m_recipe;
}

// ---- loading and closing ----

void FrmMenuData::Form_Load()
{
    WaitCursor wait;
    m_loading = true;
    m_forceCopyMode = false;
    // Must be known before the lists are filled: fillCookbookChoice already asks for the recipe,
    // and Recipe() looks at this flag when making it.
    m_readOnly = !maySave();
    MeTranslate();
    ui->optQuellenMode_0->setChecked(true);
    optQuellenMode_Click(0);
    ui->cmdCalc->setVisible(true);
    m_shoppingMode = false;
    ui->chkEditGegliedert->setChecked(false);
    QString key = kPlacementKey;
    RestoreFormPosition(this, key);
    const ProgramGlobals &g = programGlobals();
    if (g.ShowIcons) {
        ApplyIcon(ui->cmdApply_0, QStringLiteral("Save"), true);
        ApplyIcon(ui->cmdDrucken, QStringLiteral("Drucker"), true);
        ApplyIcon(ui->cmdCancel, QStringLiteral("Cancel"), true);
        ApplyIcon(ui->cmdOK, QStringLiteral("OK"), true);
        ApplyIcon(ui->cmdExportRecipe, QStringLiteral("Export"), true);
        ui->cmdApply_1->setFixedHeight(ui->cmdApply_0->height());
    }
    // The line editor's boxes (their behaviour belongs to the ingredient editor).
    ui->chkBLSaktiv->setChecked(!g.Settings.EditNoBLS);
    ui->chkRezSearch->setChecked(false);
    const qint32 flags = g.Settings.EditFlags;
    // Bit 2 is stored the other way round: set means the box is off. A value of 10 (8 + 2) thus
    // gives chkMetrisch off, chkFeinSuche off and chkEditGegliedert on.
    ui->chkMetrisch->setChecked((flags & 2) == 0);
    ui->chkFeinSuche->setChecked((flags & 1) != 0);
    ui->chkEditGegliedert->setChecked((flags & 8) != 0);
    m_rezNummer = 0;
    applyRights();
    m_ingredients->initialState();
    ui->cmdApply_0->setEnabled(false);
    ui->cmdApply_1->setEnabled(!m_readOnly);
    m_loading = false;
    // Filling the window can leave the flag set, so it is cleared before SaveEnabled works out the
    // buttons.
    m_ingredientsChanged = false;
    SaveEnabled();
    ui->TabRez->setCurrentIndex(0);
    TabRez_Click();
    ui->tbTitle->setFocus();
}

// The right depends on what the window is for: entering recipes for a new one, changing them for a
// stored one. Shopping lines need no recipe right, only a database that can be written.
bool FrmMenuData::maySave() const
{
    switch (m_use) {
    case Use::NewRecipe:
        return canEnterRecipes();
    case Use::ShoppingLines:
        return databaseWritable();
    case Use::StoredRecipe:
        break;
    }
    return canChangeRecipes();
}

// Unlocks a button only if its hook is set and the user has the right. In a read-only window it
// goes on to lock the inputs: text boxes become read-only, so their text can still be selected and
// copied, while the other controls are disabled.
void FrmMenuData::applyRights()
{
    const auto offer = [](QPushButton *button, bool hookThere, bool allowed) {
        button->setEnabled(hookThere && allowed);
    };
    const RecipeWindowHooks &hooks = recipeWindowHooks();
    offer(ui->cmdDrucken, bool(hooks.printRecipes), hasRight(rights::PrintRecipes));
    offer(ui->cmdExportRecipe, bool(hooks.exportRecipes), hasRight(rights::ExportRecipes));
    offer(ui->cmdCalc, bool(hooks.calculateNutrients), true);
    offer(ui->cmdNotizEditor, bool(hooks.editFullText), true);
    offer(ui->cmdZubereitungEditor, bool(hooks.editFullText), true);
    // The ingredient buttons follow the line editor (initialState).
    offer(ui->cmdQuelleSelect, bool(hooks.selectSource), !m_readOnly);
    enableAssignments();
    if (!m_readOnly) {
        ui->lblReadOnly->setVisible(false);
        return;
    }
    // Nothing can be changed: every input shows the recipe only.
    ui->lblReadOnly->setText(databaseWritable()
            ? QStringLiteral("Nur Anzeige: Ihnen fehlt das Recht \"Rezepte verändern\".")
            : QStringLiteral("Nur Anzeige: Die Datenbank ist schreibgeschützt."));
    ui->lblReadOnly->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
    ui->lblReadOnly->setVisible(true);
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->setReadOnly(true);
    for (QTextEdit *e : findChildren<QTextEdit *>())
        e->setReadOnly(true);
    for (QPlainTextEdit *e : findChildren<QPlainTextEdit *>())
        e->setReadOnly(true);
    for (QWidget *w : std::initializer_list<QWidget *> {ui->lbEinheit, ui->tbHerkunft,
             ui->lbSprache, ui->lbQuelle, ui->optQuellenMode_0, ui->optQuellenMode_1,
             ui->chkUnitCompatibility, ui->chkGeneric, ui->tbEEinheit, ui->tbEZutat,
             ui->FrameZutEdit, ui->cmdApply_1, ui->cmdOK})
        w->setEnabled(false);
}

void FrmMenuData::MeTranslate()
{
    TranslateForm(this);
    FillLists();
}

void FrmMenuData::Form_Unload()
{
    // Both conditions are needed: after an unload, a late call of Recipe() may have made a new
    // recipe, and that one must be released as well.
    if (m_unloaded && !m_recipe)
        return;
    // The placement is saved once, even if the function runs again from the destructor.
    if (!m_unloaded) {
        m_unloaded = true;
        QString key = kPlacementKey;
        SaveFormPosition(this, key);
    }
    if (m_recipe) {
        // The grid may still paint while the window closes (the opener's activation lets
        // events run): it must not reach the released recipe.
        if (m_ingredients)
            m_ingredients->model().setRecipe(nullptr);
        // Pending edits are dropped: the recipe must not save itself when it is released.
        m_recipe->CancelChange();
        m_recipe->SetTempOnly();
        m_recipe.reset();
    }
    if (m_ingredients)
        m_ingredients->releaseShoppingWindow();
    if (m_opener)
        m_opener->setFocus();
}

// Closes without asking, since m_closing makes queryClose agree at once. Inside the main window
// the frame is closed, and this window goes with it.
void FrmMenuData::unload()
{
    m_closing = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// Tells whether the window may close. The Save button serves as the mark for unsaved changes: if
// it is off, nothing is asked. Cancel keeps the window open, No lets the changes go, and Yes saves
// first.
bool FrmMenuData::queryClose()
{
    // A time typed into a box that still has the focus counts as typed.
    if (!m_closing && !m_unloaded && !QCoreApplication::closingDown()) {
        timeLostFocus(true);
        timeLostFocus(false);
    }
    if (m_closing || m_unloaded || !ui->cmdApply_0->isEnabled() || QCoreApplication::closingDown())
        return true;
    const int answer = MsgBox(QStringLiteral("Das Rezept \"%1\" wurde geändert. Sollen die "
                                             "Änderungen gespeichert werden?")
                                  .arg(ui->tbTitle->text()),
        vbYesNoCancel | vbQuestion);
    if (answer == vbCancel)
        return false;
    if (answer == vbYes) {
        // cmdApply_Click returns nothing, so the outcome is read from m_saveOk; it is set to true
        // beforehand so that an earlier result does not count.
        m_saveOk = true;
        cmdApply_Click(0);
        return m_saveOk;
    }
    return true;
}

void FrmMenuData::closeEvent(QCloseEvent *event)
{
    if (!queryClose()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

bool FrmMenuData::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::ParentChange:
        // Inside the main window the close box belongs to the frame around this window.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->installEventFilter(this);
        [[fallthrough]];
    case QEvent::Show:
        // Installed last, so it sees Ctrl+Tab before the document area does.
        if (m_ctrlTab)
            QCoreApplication::instance()->installEventFilter(m_ctrlTab);
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

bool FrmMenuData::eventFilter(QObject *watched, QEvent *e)
{
    // A page grows and shrinks with its scroll area (and a scroll bar it gets).
    if (e->type() == QEvent::Resize && (watched == ScrolledContent(this) || watched == page()))
        Form_Resize();
    if (watched == parentWidget() && e->type() == QEvent::Close) {
        // Asked at the frame, because refusing only in closeEvent would come after the frame took
        // the request. Once agreed, m_closing stops closeEvent from asking a second time.
        if (!queryClose()) {
            e->ignore();
            return true;
        }
        m_closing = true;
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(e);
        const Qt::KeyboardModifiers mods
            = key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        // Alt with a digit of the main row inserts that phrase, Alt+3 number 3. Keypad digits are
        // left out, as Alt with them enters character codes on Windows.
        if (mods == Qt::AltModifier && key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9
            && !(key->modifiers() & Qt::KeypadModifier)) {
            InsertFloskel(qint16(key->key() - Qt::Key_0));
            return true;
        }
        if (HelpKey(key, m_helpTopic))
            return true;
        if (watched == ui->tbZubereitung && !ui->tbZubereitung->isReadOnly()) {
            if (const qint16 code = StyleKeyCode(key)) {
                RTFToggleStyle(ui->tbZubereitung, code);
                return true;
            }
        }
    }
    // While the window is being filled or only shows a recipe, focus changes must not be taken for
    // input.
    if (!m_loading && !m_readOnly) {
        if (e->type() == QEvent::FocusIn && watched == ui->tbMenucard)
            tbMenucard_GotFocus();
        if (e->type() == QEvent::FocusOut) {
            if (watched == ui->tbTitle || watched == ui->tbMenucard)
                titlesLostFocus();
            else if (watched == ui->tbVorbereitung)
                timeLostFocus(true);
            else if (watched == ui->tbZubereitungsZeit)
                timeLostFocus(false);
        }
    }
    if (e->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return QWidget::eventFilter(watched, e);
}

// ---- opening a recipe ----

void FrmMenuData::setRezNummer(qint32 recipeID)
{
    m_rezNummer = recipeID;
    ui->lblNummer->setText(recipeID == 0 ? QString() : QString::number(recipeID));
    // Number 0 means that no stored recipe is loaded: the label stays empty and Clone() runs on
    // the recipe at hand. makeCopy relies on this branch.
    if (recipeID != 0) {
        ShowRecipe();
        return;
    }
    Recipe().Clone();
}

// Works on the recipe the window already holds. The number goes to 0 first, then both titles are
// emptied, so the copy needs a title of its own.
void FrmMenuData::makeCopy()
{
    setRezNummer(0);
    ui->tbTitle->clear();
    ui->tbMenucard->clear();
    ui->lblNummer->clear();
    ui->chkGeneric->setChecked(false);
    SaveEnabled();
}

void FrmMenuData::markAsTemplate()
{
    setWindowTitle(QStringLiteral("Bearbeitung eines Templates"));
    ui->chkGeneric->setChecked(true);
    // Locked, the box is also left alone by SaveEnabled, which otherwise sets it to the recipe's
    // own state.
    ui->chkGeneric->setEnabled(false);
}

// Fills every page from the stored recipe. A recipe that cannot be loaded closes the window; an
// error in the first fields is reported and ends the filling; from the source fields on, each
// group is a step of its own whose failure is passed over.
void FrmMenuData::ShowRecipe()
{
    WaitCursor wait(true);
    ClRecipe &recipe = Recipe();
    bool loaded = false;
    try {
        loaded = recipe.LoadByID(m_rezNummer, 1, false);
    } catch (const std::exception &) {
        loaded = false;
    }
    if (!loaded) {
        ShowStatus(-1, -1, QString());
        // The window deletes itself on closing and may be gone once the message has been answered,
        // so no member is used after this.
        unload();
        MsgBox(LoadResText(1454), vbCritical);
        return;
    }
    if (m_readOnly)
        recipe.SetTempOnly();
    m_loading = true;
    PushRecentRecipe(recipe.id());
    try {
        // SaveEnabled compares the title box with this title to decide whether a copy may be made.
        m_loadedTitle = recipe.Title();
        m_changedElsewhere = false;
        ClFingerprint &fp = recipe.Fingerprint();
        ui->lblFingerprint->setText(
            fp.InfotextAndSource(recipe.ImportSource(), recipe.Importdate()));
        ui->tbTitle->setText(recipe.Title());
        ui->tbMenucard->setText(recipe.TitleMenuCard());
        ui->tbMenge->setText(QString::number(recipe.Yield()));
    } catch (const std::exception &e) {
        m_loading = false;
        HandleError(e, true, QStringLiteral("ShowRecipe"));
        return;
    }
    // From the source fields on a failing step leaves the rest to be filled.
    const auto step = [](const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &) {
        }
    };
    step([&] {
        const qint32 book = recipe.SourcebookID();
        if (book != 0) {
            ui->optQuellenMode_1->setChecked(true);
            optQuellenMode_Click(1);
            SelectComboByItemData(ui->lbQuelle, book);
            ui->tbQuelleSeite->setText(QString::number(recipe.SourcePage()));
        } else {
            ui->optQuellenMode_0->setChecked(true);
            optQuellenMode_Click(0);
            ui->tbQuelleSeite->clear();
            ui->lbQuelle->setCurrentIndex(-1);
        }
    });
    step([&] { ui->tbQuelle->setPlainText(recipe.SourceText()); });
    step([&] {
        const qint32 origin = recipe.OriginID();
        ui->tbHerkunft->setCurrentIndex(-1);
        ui->tbHerkunft->setEditText(QString());
        // The box lists activated categories only, so the recipe's origin can be missing from it.
        // It is then loaded by its number and added at the end, so that the window shows the
        // origin the recipe has.
        if (origin != 0 && SelectComboByItemData(ui->tbHerkunft, origin) < 0) {
            ClCategory cat;
            if (cat.LoadByID(origin)) {
                ui->tbHerkunft->addItem(cat.Description(), origin);
                ui->tbHerkunft->setCurrentIndex(ui->tbHerkunft->count() - 1);
            }
            cat.CancelChange();
        }
    });
    step([&] {
        if (SelectComboByItemData(ui->lbSprache, recipe.LanguageID()) < 0)
            ui->lbSprache->setCurrentIndex(-1);
    });
    step([&] {
        if (SelectComboByItemData(ui->lbEinheit, recipe.YieldUnitIndex()) < 0)
            ui->lbEinheit->setCurrentIndex(-1);
    });
    step([&] {
        ui->ImgBild->setProperty("tag", QString());
        const QByteArray picture = recipe.Picture(1);
        LoadPictureFromField(ui->ImgBild, picture.isEmpty() ? QVariant() : QVariant(picture));
        QString tag = ui->ImgBild->property("tag").toString();
        // A tag of one character or none stays as it is; a longer one gets the mark in front, "ab"
        // becoming "!ab".
        if (tag.size() > 1)
            ui->ImgBild->setProperty("tag", QStringLiteral("!") + tag);
        ui->ImgBild->adjustSize();
        ui->chkImgScale->setChecked(false);
    });
    step([&] { showPictureOfRecipe(); });
    step([&] { UpdateRelations(); });
    step([&] {
        ui->tbVorbereitung->setText(FormatStoredTime(DaysOfTime(recipe.PreparationTime())));
        ui->tbZubereitungsZeit->setText(FormatStoredTime(DaysOfTime(recipe.CookingTime())));
    });
    step([&] {
        QLineEdit *boxes[] = {ui->tbungekuehlt, ui->tbgekuehlt, ui->tbtiefgekuehlt};
        for (int i = 0; i < 3; ++i) {
            // The three storage times are numbered from 1 in the recipe and from 0 here. A time of
            // 0 is shown as an empty field.
            boxes[i]->clear();
            if (const qint32 v = recipe.StorageTime(i + 1); v != 0)
                boxes[i]->setText(QString::number(v));
        }
    });
    step([&] { LoadTextFromRecordset(nullptr, QString(), ui->tbNotiz, false, recipe.Notizen()); });
    step([&] {
        LoadTextFromRecordset(
            nullptr, QString(), ui->WeinDegustation, false, recipe.WineDegustation());
    });
    step([&] { fillIngredientRows(); });
    step([&] { ui->chkEditGegliedert->setChecked(recipe.IsStructuredIngred()); });
    step([&] {
        LoadTextFromRecordset(nullptr, QString(), ui->tbZubereitung, false, recipe.Zubereitung());
    });
    step([&] { fillCategoryLists(); });
    step([&] { RefreshWochenplan(); });
    step([&] {
        ui->lbGeraet2->clear();
        for (qint32 i = 1; i <= recipe.ToolCount(); ++i) {
            // A utensil deleted from the lexicon keeps its link: shown so it can be removed.
            QString name = recipe.ToolName(i);
            if (name.isEmpty())
                name = QStringLiteral("(Gerät %1 nicht mehr vorhanden)").arg(recipe.ToolID(i));
            auto *item = new QListWidgetItem(name, ui->lbGeraet2);
            item->setData(Qt::UserRole, recipe.ToolID(i));
        }
        ui->cmdGeraetRemove->setEnabled(false);
    });
    step([&] { fillGuests(); });
    step([&] {
        ui->lbBuch2->clear();
        for (qint32 i = 1; i <= recipe.BookCount(); ++i) {
            auto *item = new QListWidgetItem(recipe.BookName(i), ui->lbBuch2);
            item->setData(Qt::UserRole, recipe.BookID(i));
        }
        ui->cmdRemoveBuch->setEnabled(false);
    });
    ShowStatus(-1, -1, QString());
    // The reference count is made only when the user asks for it (the button comes later).
    ui->cmdReference->setToolTip(LoadResText(1459));
    UpdateSummaries();
    m_loading = false;
    // The filling itself may have set the flag. Only after this can SaveEnabled tell the user's
    // changes from the loading.
    m_ingredientsChanged = false;
    SaveEnabled();
}

void FrmMenuData::fillIngredientRows()
{
    m_ingredients->showLines();
}

// Both lists get the same categories in the same order, and the recipe's first category is shown
// as the primary one.
void FrmMenuData::fillCategoryLists()
{
    ClRecipe &recipe = Recipe();
    ui->lbCat2->clear();
    ui->lbCatPrimary->clear();
    for (qint32 i = 1; i <= recipe.CatCount(); ++i) {
        const QString name = recipe.CatName(i);
        const qint32 id = recipe.CatID(i);
        auto *item = new QListWidgetItem(name, ui->lbCat2);
        item->setData(Qt::UserRole, id);
        ui->lbCatPrimary->addItem(name, id);
    }
    ui->lbCatPrimary->setCurrentIndex(ui->lbCatPrimary->count() > 0 ? 0 : -1);
}

void FrmMenuData::fillGuests()
{
    ClRecipe &recipe = Recipe();
    ui->lbGast->clear();
    const qint32 count = recipe.GetGuestCount();
    for (qint32 i = 1; i <= count; ++i) {
        QString name;
        // A guest without an address, or whose address no longer exists, still gets a row, with
        // the name left empty.
        if (const qint32 address = recipe.GetGuestadr(i); address > 0) {
            auto rs = workDb()->OpenRecordset(
                QStringLiteral("SELECT Name FROM T_ADRESSE WHERE ID=%1").arg(address),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF())
                name = rs->Fields(0).Value().toString();
        }
        auto *item = new QTreeWidgetItem(ui->lbGast);
        // The key carries the entry's number in the recipe, counted from 1: the first row gets
        // "I1".
        item->setData(0, Qt::UserRole, QStringLiteral("I%1").arg(i));
        item->setText(0,
            QLocale(QLocale::German).toString(recipe.GetGuestDate(i).date(), QLocale::ShortFormat));
        item->setText(1, recipe.GetGuestEvent(i));
        item->setText(2, name);
        item->setText(3, recipe.GetGuestRemark(i));
    }
    AutoSizeListViewColumns(this, ui->lbGast, false, false);
}

// ---- selection lists ----

void FrmMenuData::FillLists()
{
    refillLists(
        {ListedData::Categories, ListedData::Cookbooks, ListedData::Units, ListedData::Sources});
}

void FrmMenuData::refillLists(std::initializer_list<ListedData> stocks)
{
    // Refilling clears and selects entries, which can set off change handlers. The Save button and
    // the loading flag are therefore noted here and put back at the end, also after an error, so a
    // refill does not pass for a change by the user.
    const bool saveEnabled = ui->cmdApply_0->isEnabled();
    const bool wasLoading = m_loading;
    try {
        for (const ListedData stock : stocks) {
            switch (stock) {
            case ListedData::Categories:
                fillCategoryChoice();
                fillPlanLevels();
                break;
            case ListedData::Cookbooks:
                fillCookbookChoice();
                break;
            case ListedData::Units:
                fillYieldUnits();
                break;
            case ListedData::Sources:
                fillSourceChoice();
                break;
            default:
                break;
            }
        }
        // The languages do not depend on any of the stocks, so they are filled the first time
        // only.
        if (!m_listsFilled)
            fillLanguages();
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FillLists"));
    }
    m_listsFilled = true;
    m_loading = wasLoading;
    ui->cmdApply_0->setEnabled(saveEnabled);
}

void FrmMenuData::fillCategoryChoice()
{
    // Clearing the box loses its text, so the origin is noted first and put back at the end.
    const QString origin = ui->tbHerkunft->currentText();
    ui->TreeCat->clear();
    ui->tbHerkunft->clear();
    if (!workDb())
        return;
    ClCategory categories;
    fill::TreeWidgetSink tree(ui->TreeCat, true);
    ClCategory::ListFilter filter;
    filter.country = 0;
    // Own categories: the level "Eigene" and the levels filed below it.
    filter.type = 1;
    filter.subLevels = true;
    filter.activatedOnly = true;
    categories.FillListbox(tree, filter);
    fill::ComboBoxSink countries(ui->tbHerkunft);
    // The same filter is used again with only the country value changed: 0 filled the tree, -1
    // fills the origin box.
    filter.country = -1;
    categories.FillListbox(countries, filter);
    ui->tbHerkunft->setCurrentIndex(-1);
    if (!origin.isEmpty()) {
        // Without a match the index is -1, which empties the edit field. The text is therefore set
        // afterwards, and an origin no longer in the list stays visible.
        const int at = ui->tbHerkunft->findText(origin, Qt::MatchFixedString);
        ui->tbHerkunft->setCurrentIndex(at);
        ui->tbHerkunft->setEditText(origin);
    }
}

void FrmMenuData::fillCookbookChoice()
{
    // Cookbooks offered; a new recipe starts in the one the settings name (at the first fill
    // only: a cookbook the user took away again stays away).
    ui->lbBuch1->clear();
    if (!workDb())
        return;
    clBook books;
    const qint32 preselect = m_listsFilled ? 0 : programGlobals().Settings.EditKochBuch;
    for (qint32 i = 1; i <= books.Count(); ++i) {
        clBook &book = books.Index(i);
        auto *item = new QListWidgetItem(book.Title(), ui->lbBuch1);
        item->setData(Qt::UserRole, book.id());
        // The preset cookbook is added only to a recipe that is new, has no cookbook yet and may
        // be changed. The list on the right is extended only if the recipe took the book.
        if (preselect != 0 && book.id() == preselect && Recipe().id() == 0
            && Recipe().BookCount() == 0 && !m_readOnly) {
            if (Recipe().BookAdd(book.id())) {
                auto *own = new QListWidgetItem(book.Title(), ui->lbBuch2);
                own->setData(Qt::UserRole, book.id());
            }
        }
    }
    // The duplicates of an import are no cookbook a user puts a recipe into.
}

void FrmMenuData::fillSourceChoice()
{
    // Literature entries by their title lines (publisher, year and issue), so that two books of
    // one title and year are told apart.
    const qint32 source
        = ui->lbQuelle->currentIndex() >= 0 ? ui->lbQuelle->currentData().toInt() : -1;
    ui->lbQuelle->clear();
    if (!workDb())
        return;
    fill::ComboBoxSink sink(ui->lbQuelle);
    clLiteratur sources;
    sources.SetDB(*workDb());
    qint32 allPublishers = 0;
    sources.FillLiteraturlist(sink, -1, allPublishers);
    // The selection is cleared first, so a source that has been deleted meanwhile leaves the box
    // empty instead of showing the first entry.
    ui->lbQuelle->setCurrentIndex(-1);
    if (source >= 0)
        SelectComboByItemData(ui->lbQuelle, source);
}

void FrmMenuData::fillPlanLevels()
{
    // Weekly-plan levels (a display of what the categories qualify for), each entry with its
    // level number: bit number - 1 of a category's level set.
    const qint32 mask = selectedWPLevels();
    ui->lbWochenplan->clear();
    if (!workDb())
        return;
    for (const categories::WeeklyPlanLevel &level : categories::WeeklyPlanLevels(*workDb())) {
        auto *item = new QListWidgetItem(level.name, ui->lbWochenplan);
        item->setData(Qt::UserRole, level.number);
        item->setSelected((mask & levelBit(item)) != 0);
    }
}

void FrmMenuData::fillLanguages()
{
    // A language already chosen is kept; an empty box starts with the one from the settings.
    const qint32 language = ui->lbSprache->currentIndex() >= 0
        ? ui->lbSprache->currentData().toInt()
        : programGlobals().Settings.EditSprache;
    ui->lbSprache->clear();
    // Language numbers may have gaps: those without a name are skipped, and the number goes with
    // the entry as its data, as it can differ from the row.
    for (qint16 n = 0; n < 100; ++n) {
        const QString name = GetLanguageDesc(n, 0);
        if (!name.isEmpty())
            ui->lbSprache->addItem(name, n);
    }
    SelectComboByItemData(ui->lbSprache, language);
    // The names differ in the country in brackets: the box widens to show the longest whole,
    // as far as the row above it reaches.
    ui->lbSprache->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int room = ui->chkUnitCompatibility->geometry().right() + 1 - ui->lbSprache->x();
    const int wanted = std::min(ui->lbSprache->sizeHint().width(), room);
    // The box is only ever widened, never made narrower than the form gives it.
    if (wanted > ui->lbSprache->width())
        ui->lbSprache->resize(wanted, ui->lbSprache->height());
}

void FrmMenuData::fillYieldUnits()
{
    const qint32 selected
        = ui->lbEinheit->currentIndex() >= 0 ? ui->lbEinheit->currentData().toInt() : 0;
    ui->lbEinheit->clear();
    clsRecipeUnit *units = GlobalRecipeUnits();
    if (!units)
        return;
    const bool compatibleOnly = ui->chkUnitCompatibility->isChecked();
    for (qint32 i = 1; i <= units->Count(); ++i) {
        // With the box for compatible units ticked, a selected unit can be filtered out here. The
        // selection below then finds nothing and the field stays empty.
        if (compatibleOnly && units->UnitCompatible(i) < 1)
            continue;
        ui->lbEinheit->addItem(units->UnitNameD(i), units->id(i));
    }
    ui->lbEinheit->setCurrentIndex(-1);
    if (selected != 0)
        SelectComboByItemData(ui->lbEinheit, selected);
}

// ---- change state ----

void FrmMenuData::SaveEnabled()
{
    // Works out which buttons are usable, and in normal mode also marks the tabs and the generic
    // box. Outside the special modes, saving needs a change, the right to save and a title. It
    // only reads the recipe, so it can be called after any change.
    ClRecipe &recipe = Recipe();
    bool enabled = false;
    if (!m_shoppingMode) {
        const auto mark = [this](int tab, bool missing) {
            const QString tag = m_tabTags.value(tab);
            // Built from the stored title each time, so stars do not pile up and a mark goes away
            // once the entry is there.
            ui->TabRez->setTabText(tab, missing ? tag + QStringLiteral(" *") : tag);
        };
        mark(0, recipe.Title().isEmpty() || recipe.YieldUnitIndex() < 1 || recipe.Yield() == 0);
        mark(8, recipe.BookCount() == 0);
        mark(3, recipe.CatCount() == 0);
        mark(1, recipe.IngredCount() == 0);
        mark(2, recipe.Zubereitung().isEmpty());
    }
    // When only a copy may be stored, saving stays off in normal mode and cmdKopie is the way
    // left. In shopping mode a changed line is enough.
    if (m_forceCopyMode) {
        if (!m_shoppingMode)
            ui->cmdOK->setEnabled(false);
        else
            enabled = m_ingredientsChanged;
    } else if (!m_shoppingMode) {
        const bool generic = recipe.IsGeneric();
        if (generic != ui->chkGeneric->isChecked() && ui->chkGeneric->isEnabled()) {
            // Setting the tick from here must not look like a click or change by the user, so the
            // box's signals are held back.
            const QSignalBlocker block(ui->chkGeneric);
            ui->chkGeneric->setChecked(generic);
        }
        const QString missing = recipe.WhyGeneric();
        ui->chkGeneric->setToolTip(missing.isEmpty()
                ? QStringLiteral(
                    "Das Rezept ist kein generisches Rezept. Alle notwendigen Angaben sind "
                    "vorhanden.")
                : QStringLiteral("Es fehlt: ") + missing
                    + QStringLiteral(
                        " - Die Plausibilitätstests beim speichern sind abgeschaltet!"));
        enabled = m_ingredientsChanged || recipe.IsChanged();
        if (!maySave() || m_readOnly)
            enabled = false;
        if (recipe.Title().isEmpty())
            enabled = false;
    } else {
        enabled = m_ingredientsChanged;
    }
    ui->cmdApply_0->setEnabled(enabled);
    // A copy needs a stored recipe and a new title. Case does not count: "Suppe" against "SUPPE"
    // is the same title. If the recipe was changed elsewhere, the old title will do.
    const bool copyPossible
        = (ui->tbTitle->text().toUpper() != m_loadedTitle.toUpper() || m_changedElsewhere)
        && (enabled || m_forceCopyMode) && recipe.id() > 0;
    ui->cmdKopie->setEnabled(copyPossible && !m_readOnly);
}

void FrmMenuData::chkGeneric_Click()
{
    SaveEnabled();
}

// Writes the cookbooks and categories as one line each. The primary category comes first and is
// skipped in the loop: with "Eis" as primary and the list "Eis", "Dessert" the text is
// "Eis,Dessert".
void FrmMenuData::UpdateSummaries()
{
    QStringList books;
    for (int i = 0; i < ui->lbBuch2->count(); ++i)
        books << ui->lbBuch2->item(i)->text();
    ui->lblBookSummary->setText(books.join(QStringLiteral(", ")));
    QString text;
    qint32 primary = -1;
    if (ui->lbCatPrimary->currentIndex() >= 0) {
        text = ui->lbCatPrimary->currentText();
        primary = ui->lbCatPrimary->currentData().toInt();
    }
    for (int i = 0; i < ui->lbCat2->count(); ++i) {
        const QListWidgetItem *item = ui->lbCat2->item(i);
        if (item->data(Qt::UserRole).toInt() == primary)
            continue;
        if (!text.isEmpty())
            text += u',';
        text += item->text();
    }
    ui->lblCatSummary->setText(text);
}

// Turns a level number into its bit: level 1 gives 1, level 3 gives 1 << 2 = 4. Numbers outside 1
// to 10 give 0, so they select nothing and add nothing to a mask.
qint32 FrmMenuData::levelBit(const QListWidgetItem *item)
{
    const qint32 number = item->data(Qt::UserRole).toInt();
    return number >= 1 && number <= 10 ? 1 << (number - 1) : 0;
}

qint32 FrmMenuData::selectedWPLevels() const
{
    qint32 mask = 0;
    for (int i = 0; i < ui->lbWochenplan->count(); ++i)
        if (ui->lbWochenplan->item(i)->isSelected())
            mask |= levelBit(ui->lbWochenplan->item(i));
    return mask;
}

// Collects the plan levels of all assigned categories into one mask and selects the matching
// entries. One category with level 1 and another with level 3 give 1 | 4 = 5, so both levels are
// selected.
void FrmMenuData::RefreshWochenplan()
{
    const qint32 old = selectedWPLevels();
    qint32 levels = 0;
    for (int i = 0; i < ui->lbCat2->count(); ++i) {
        ClCategory cat;
        if (cat.LoadByID(ui->lbCat2->item(i)->data(Qt::UserRole).toInt()))
            levels |= cat.wplevel();
        cat.CancelChange();
    }
    if (levels == old)
        return;
    for (int i = 0; i < ui->lbWochenplan->count(); ++i)
        ui->lbWochenplan->item(i)->setSelected((levels & levelBit(ui->lbWochenplan->item(i))) != 0);
    // Selecting entries must not leave a current row marked; NoUpdate takes it away without
    // touching the selection.
    ui->lbWochenplan->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

// ---- shopping-list mode ----

void FrmMenuData::SetShoppingMode(QWidget *shoppingWindow, ShoppingLinesHandOver handOver)
{
    WaitCursor wait;
    ShowStatus(100, 0, LoadResText(1465));
    setWindowTitle(LoadResText(1466));
    m_shoppingMode = true;
    // The tab strip covers the title row.
    ui->TabRez->setGeometry(ui->TabRez->x(), ui->tbTitle->y(), ui->TabRez->width(),
        ui->cmdOK->y() - 2 * ui->tbTitle->y());
    // The strip now lies over the title row and must be in front, or the title's controls would
    // show through.
    ui->TabRez->raise();
    ui->TabRez->setCurrentIndex(1);
    DoEvents();
    for (QWidget *w : std::initializer_list<QWidget *> {ui->cmdDrucken, ui->cmdExportRecipe,
             ui->cmdReference, ui->cmdApply_1, ui->cmdKopie, ui->chkRezSearch})
        w->setEnabled(false);
    m_ingredients->setShoppingMode(shoppingWindow, std::move(handOver));
    // Cleared after the line editor has changed over, so that saving is off until the user changes
    // a line.
    m_ingredientsChanged = false;
    SaveEnabled();
    ShowStatus(-1, -1, QString());
    if (recipeWindowFactories().showWindow)
        recipeWindowFactories().showWindow(this);
    else
        show();
}

// ---- installation ----

void InstallRecipeWindow()
{
    // Without a use given, the window takes the default of its constructor; the copy window names
    // NewRecipe, so maySave asks for the right to enter recipes instead of the right to change
    // them.
    recipeWindowFactories().createRecipeWindow = [] { return new FrmMenuData; };
    // A copy is stored as a new recipe.
    recipeWindowFactories().createCopyWindow
        = [] { return new FrmMenuData(nullptr, FrmMenuData::Use::NewRecipe); };
}

// Opens an empty window for a new recipe and returns it. The window deletes itself when closed, so
// the caller must neither delete it nor keep the pointer beyond that.
FrmMenuData *OpenBlankRecipe()
{
    WaitCursor wait;
    auto *window = new FrmMenuData(nullptr, FrmMenuData::Use::NewRecipe);
    // The undefined cookbook is no place for a new recipe.
    const auto books = window->findChild<QListWidget *>(QStringLiteral("lbBuch1"));
    for (int i = 0; books && i < books->count(); ++i) {
        if (books->item(i)->data(Qt::UserRole).toInt() == -1) {
            // takeItem hands the entry over to the caller, who has to delete it. The loop ends
            // here, so the shifted rows do not matter.
            delete books->takeItem(i);
            break;
        }
    }
    if (recipeWindowFactories().showWindow)
        recipeWindowFactories().showWindow(window);
    else
        window->show();
    return window;
}

} // namespace editor::ui
