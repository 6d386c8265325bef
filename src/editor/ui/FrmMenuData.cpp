#include "editor/ui/FrmMenuData.h"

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
#include "editor/RecipeYield.h"
#include "literature/clLiteratur.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "recipes/ClRecipe.h"
#include "recipes/IngredientGridModel.h"
#include "recipes/clsRecipeUnit.h"
#include "ui_FrmMenuData.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace interaction;

namespace editor::ui {

namespace {

const QString kPlacementKey = QStringLiteral("FrmMenuData");
constexpr std::array<qint32, 10> kHelpTopics {588, 554, 572, 566, 567, 568, 569, 570, 571, 2011};
// Design sizes are in twips; the layout file uses 13 twips to the pixel.
constexpr double kTwips = 13.0;
int tw(int twips)
{
    return int(twips / kTwips + 0.5);
}

constexpr int kButtonGap = 2;
constexpr size_t kLeftButtons = 4; // printing to parents on the left, the rest on the right
// The width of the recipe's source column (RezQuelle).
constexpr qsizetype kSourceTextLength = 255;

// Ctrl+Tab walks the window's tabs. The main window's document area takes the key for itself
// (to change windows) before any widget sees it, so it is caught for the whole program.
class CtrlTabKeeper final : public QObject {
public:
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
        const Qt::KeyboardModifiers mods
            = key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        auto *widget = qobject_cast<QWidget *>(watched);
        if (key->key() != Qt::Key_Tab || mods != Qt::ControlModifier || !widget
            || (widget != m_window && !m_window->isAncestorOf(widget)))
            return false;
        if (e->type() == QEvent::KeyPress)
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % m_tabs->count());
        return true;
    }

private:
    QWidget *m_window;
    QTabWidget *m_tabs;
};

dao::Database *workDb()
{
    return database::WorkDatabase();
}

bool databaseWritable()
{
    try {
        dao::Database *db = workDb();
        return db && db->Updatable();
    } catch (const std::exception &) {
        return false;
    }
}

// The id of the category of exactly that name (letter case ignored), 0 when there is none.
// The name is a quoted literal compared with "=", so no character of it acts as a pattern.
qint32 categoryIdByName(const QString &name)
{
    dao::Database *db = workDb();
    if (!db || name.isEmpty())
        return 0;
    auto rs = db->OpenRecordset(QStringLiteral("SELECT ID FROM T_CAT WHERE CatNameD=")
            + dao::SqlQuote(NormalizeCategoryName(name)),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
}

// Whether a recipe other than ownId carries the title.
bool titleTakenByOther(const QString &title, qint32 ownId)
{
    auto rs = workDb()->OpenRecordset(
        QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE RezTitle=") + dao::SqlQuote(title),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        if (rs->Fields(0).Value().toInt() != ownId)
            return true;
    return false;
}

// Each page scrolls on its own, so the title row and the buttons stay in view in a window
// lower than a page's controls (maximized on a small or scaled screen). A page needs the room
// of its controls at their places; a box that Form_Resize stretches, a few lines of it.
void makePagesScrollable(QTabWidget *tabs, const std::initializer_list<QWidget *> &stretched)
{
    const int lines = 4 * tabs->fontMetrics().height();
    const bool blocked = tabs->blockSignals(true);
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget *page = tabs->widget(i);
        int least = 0;
        const auto children = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget *child : children) {
            if (child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                continue;
            const bool stretches
                = std::find(stretched.begin(), stretched.end(), child) != stretched.end();
            least = qMax(least, stretches ? child->y() + lines : child->geometry().bottom() + 1);
        }
        const QString title = tabs->tabText(i);
        const QString tip = tabs->tabToolTip(i);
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

QString rtfOf(QTextEdit *box)
{
    if (box->toPlainText().isEmpty())
        return QString();
    return richtext::WriteRtf(box->document());
}

} // namespace

RecipeWindowHooks &recipeWindowHooks()
{
    static RecipeWindowHooks hooks;
    return hooks;
}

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

FrmMenuData::~FrmMenuData()
{
    delete findChild<QObject *>(QStringLiteral("assignmentEvents"), Qt::FindDirectChildrenOnly);
    Form_Unload();
    // The line editor filters events of boxes that die after the grid it also watches: it
    // goes before the window's widgets do.
    delete std::exchange(m_ingredients, nullptr);
}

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
    ui->chkMetrisch->setChecked((flags & 2) == 0);
    ui->chkFeinSuche->setChecked((flags & 1) != 0);
    ui->chkEditGegliedert->setChecked((flags & 8) != 0);
    m_rezNummer = 0;
    applyRights();
    m_ingredients->initialState();
    ui->cmdApply_0->setEnabled(false);
    ui->cmdApply_1->setEnabled(!m_readOnly);
    m_loading = false;
    m_ingredientsChanged = false;
    SaveEnabled();
    ui->TabRez->setCurrentIndex(0);
    TabRez_Click();
    ui->tbTitle->setFocus();
}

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
    if (m_unloaded && !m_recipe)
        return;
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

void FrmMenuData::unload()
{
    m_closing = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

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
    if (recipeID != 0) {
        ShowRecipe();
        return;
    }
    Recipe().Clone();
}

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
    ui->chkGeneric->setEnabled(false);
}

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
        unload();
        MsgBox(LoadResText(1454), vbCritical);
        return;
    }
    if (m_readOnly)
        recipe.SetTempOnly();
    m_loading = true;
    PushRecentRecipe(recipe.id());
    try {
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
    m_ingredientsChanged = false;
    SaveEnabled();
}

void FrmMenuData::fillIngredientRows()
{
    m_ingredients->showLines();
}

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
        if (const qint32 address = recipe.GetGuestadr(i); address > 0) {
            auto rs = workDb()->OpenRecordset(
                QStringLiteral("SELECT Name FROM T_ADRESSE WHERE ID=%1").arg(address),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF())
                name = rs->Fields(0).Value().toString();
        }
        auto *item = new QTreeWidgetItem(ui->lbGast);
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
    filter.country = -1;
    categories.FillListbox(countries, filter);
    ui->tbHerkunft->setCurrentIndex(-1);
    if (!origin.isEmpty()) {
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
    const qint32 language = ui->lbSprache->currentIndex() >= 0
        ? ui->lbSprache->currentData().toInt()
        : programGlobals().Settings.EditSprache;
    ui->lbSprache->clear();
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
    ClRecipe &recipe = Recipe();
    bool enabled = false;
    if (!m_shoppingMode) {
        const auto mark = [this](int tab, bool missing) {
            const QString tag = m_tabTags.value(tab);
            ui->TabRez->setTabText(tab, missing ? tag + QStringLiteral(" *") : tag);
        };
        mark(0, recipe.Title().isEmpty() || recipe.YieldUnitIndex() < 1 || recipe.Yield() == 0);
        mark(8, recipe.BookCount() == 0);
        mark(3, recipe.CatCount() == 0);
        mark(1, recipe.IngredCount() == 0);
        mark(2, recipe.Zubereitung().isEmpty());
    }
    if (m_forceCopyMode) {
        if (!m_shoppingMode)
            ui->cmdOK->setEnabled(false);
        else
            enabled = m_ingredientsChanged;
    } else if (!m_shoppingMode) {
        const bool generic = recipe.IsGeneric();
        if (generic != ui->chkGeneric->isChecked() && ui->chkGeneric->isEnabled()) {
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
    const bool copyPossible
        = (ui->tbTitle->text().toUpper() != m_loadedTitle.toUpper() || m_changedElsewhere)
        && (enabled || m_forceCopyMode) && recipe.id() > 0;
    ui->cmdKopie->setEnabled(copyPossible && !m_readOnly);
}

void FrmMenuData::chkGeneric_Click()
{
    SaveEnabled();
}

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
    ui->lbWochenplan->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

// ---- header fields ----

void FrmMenuData::connectHeaderFields()
{
    for (QWidget *w : std::initializer_list<QWidget *> {ui->tbTitle, ui->tbMenucard,
             ui->tbVorbereitung, ui->tbZubereitungsZeit, ui->tbQuelleSeite, ui->tbMenge})
        w->installEventFilter(this);
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // Double quotes typed into the titles become apostrophes.
    for (QLineEdit *box : {ui->tbTitle, ui->tbMenucard}) {
        connect(box, &QLineEdit::textEdited, this, [box](const QString &text) {
            if (!text.contains(u'"'))
                return;
            const int pos = box->cursorPosition();
            QString fixed = text;
            box->setText(fixed.replace(u'"', u'\''));
            box->setCursorPosition(pos);
        });
    }
    connect(ui->tbTitle, &QLineEdit::textChanged, this, [this] { tbTitle_Change(); });
    connect(ui->tbMenucard, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_loading)
            return;
        Recipe().setTitleMenuCard(text);
        SaveEnabled();
    });
    connect(ui->tbMenge, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_loading)
            return;
        // A refused yield (negative, too large) is explained when the box is left.
        if (const YieldReading reading = ReadYield(text); reading.problem == YieldProblem::None)
            Recipe().setYield(reading.value);
        SaveEnabled();
    });
    connect(ui->chkUnitCompatibility, &QCheckBox::toggled, this, [this] { fillYieldUnits(); });
    const std::array<QLineEdit *, 3> keeping {ui->tbungekuehlt, ui->tbgekuehlt, ui->tbtiefgekuehlt};
    for (int i = 0; i < 3; ++i) {
        connect(keeping[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString &text) {
            if (m_loading)
                return;
            Recipe().setStorageTime(i + 1, LeadingWholeNumber(text));
            SaveEnabled();
        });
    }
    for (QTextEdit *box : {ui->tbNotiz, ui->tbZubereitung, ui->WeinDegustation})
        connect(box, &QTextEdit::textChanged, this, [this, box] { richTextChanged(box); });
    connect(ui->tbQuelle, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        Recipe().setSourceText(ui->tbQuelle->toPlainText());
        SaveEnabled();
    });
    connect(ui->tbQuelleSeite, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_loading)
            return;
        Recipe().setSourcePage(LeadingWholeNumber(text));
        SaveEnabled();
    });
    connect(
        ui->optQuellenMode_0, &QRadioButton::clicked, this, [this] { optQuellenMode_Click(0); });
    connect(
        ui->optQuellenMode_1, &QRadioButton::clicked, this, [this] { optQuellenMode_Click(1); });
    connect(ui->lbQuelle, &QComboBox::activated, this, [this] { lbQuelle_Click(); });
    connect(ui->cmdQuelleSelect, &QPushButton::clicked, this, [this] { cmdQuelleSelect_Click(); });
    connect(ui->tbHerkunft, &QComboBox::activated, this, [this] { tbHerkunft_Click(); });
    connect(ui->tbHerkunft->lineEdit(), &QLineEdit::textEdited, this,
        [this](const QString &text) { tbHerkunft_Edited(text); });
    connect(ui->lbSprache, &QComboBox::activated, this, [this] { lbSprache_Click(); });
    connect(ui->chkGeneric, &QCheckBox::clicked, this, [this] { chkGeneric_Click(); });
    connect(ui->TabRez, &QTabWidget::currentChanged, this, [this] { TabRez_Click(); });
    connect(
        ui->cmdNotizEditor, &QPushButton::clicked, this, [this] { editText(ui->tbNotiz, 1439); });
    connect(ui->cmdZubereitungEditor, &QPushButton::clicked, this,
        [this] { editText(ui->tbZubereitung, 1446); });
    connect(ui->cmdApply_0, &QPushButton::clicked, this, [this] { cmdApply_Click(0); });
    connect(ui->cmdApply_1, &QPushButton::clicked, this, [this] { cmdApply_Click(1); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ui->cmdDrucken, &QPushButton::clicked, this, [this] { cmdDrucken_Click(); });
    connect(ui->cmdExportRecipe, &QPushButton::clicked, this, [this] { cmdExportRecipe_Click(); });
    connect(ui->cmdCalc, &QPushButton::clicked, this, [this] { cmdCalc_Click(); });
}

void FrmMenuData::tbTitle_Change()
{
    if (m_loading)
        return;
    Recipe().setTitle(ui->tbTitle->text().trimmed());
    SaveEnabled();
}

void FrmMenuData::tbMenucard_GotFocus()
{
    if (!ui->tbTitle->text().isEmpty() && ui->tbMenucard->text().isEmpty()) {
        ui->tbMenucard->setText(ui->tbTitle->text());
        Recipe().setTitleMenuCard(ui->tbMenucard->text());
        SaveEnabled();
    }
}

void FrmMenuData::titlesLostFocus()
{
    if (ui->tbTitle->text().isEmpty() && !ui->tbMenucard->text().isEmpty()) {
        ui->tbTitle->setText(ui->tbMenucard->text());
        Recipe().setTitle(ui->tbTitle->text().trimmed());
    }
    if (ui->tbMenucard->text().isEmpty() && !ui->tbTitle->text().isEmpty()) {
        ui->tbMenucard->setText(ui->tbTitle->text());
        Recipe().setTitleMenuCard(ui->tbMenucard->text());
    }
    SaveEnabled();
}

void FrmMenuData::timeLostFocus(bool preparation)
{
    bool &busy = m_timeBusy[preparation ? 0 : 1];
    if (busy)
        return;
    busy = true;
    QLineEdit *box = preparation ? ui->tbVorbereitung : ui->tbZubereitungsZeit;
    ClRecipe &recipe = Recipe();
    // A box showing the stored time is left alone: the shown minutes would drop its seconds.
    const double stored = DaysOfTime(preparation ? recipe.PreparationTime() : recipe.CookingTime());
    const QString shown = box->text().trimmed();
    if (m_readOnly || shown == FormatStoredTime(stored) || shown == FormatTypedTime(stored)) {
        busy = false;
        return;
    }
    const std::optional<double> typed = ParseRecipeTime(box->text());
    if (typed) {
        if (preparation)
            recipe.setPreparationTime(TimeOfDays(*typed));
        else
            recipe.setCookingTime(TimeOfDays(*typed));
    }
    const double days = DaysOfTime(preparation ? recipe.PreparationTime() : recipe.CookingTime());
    box->setText(FormatTypedTime(days));
    if (!typed)
        QTimer::singleShot(0, box, [box] { box->setFocus(); });
    SaveEnabled();
    busy = false;
}

void FrmMenuData::richTextChanged(QTextEdit *box)
{
    if (m_loading)
        return;
    ClRecipe &recipe = Recipe();
    if (box == ui->WeinDegustation) {
        recipe.setWineDegustation(box->toPlainText());
    } else if (box == ui->tbNotiz) {
        recipe.setNotizen(rtfOf(box));
    } else {
        recipe.setZubereitung(rtfOf(box));
        box->setProperty("tag", QStringLiteral("True"));
    }
    SaveEnabled();
}

void FrmMenuData::editText(QTextEdit *box, qint32 titleText)
{
    if (recipeWindowHooks().editFullText)
        recipeWindowHooks().editFullText(box, LoadResText(titleText), !m_readOnly, 0);
}

void FrmMenuData::optQuellenMode_Click(int index)
{
    // Switching the mode is a change the user may want to store.
    if (!m_readOnly && !m_loading)
        ui->cmdApply_0->setEnabled(!Recipe().Title().isEmpty());
    const bool structured = index == 1;
    for (QWidget *w : std::initializer_list<QWidget *> {ui->lbQuelle, ui->cmdQuelleSelect,
             ui->tbQuelleSeite, ui->lblQuelleSeite, ui->lblQuelleNotiz})
        w->setVisible(structured);
    QRect r = ui->tbQuelle->geometry();
    if (structured) {
        if (ui->lbQuelle->currentIndex() < 0 && !ui->tbQuelle->toPlainText().isEmpty())
            recogniseMagazine();
        r.moveTop(ui->tbQuelleSeite->geometry().bottom() + 1 + tw(90));
    } else {
        r.moveTop(ui->optQuellenMode_1->geometry().top());
    }
    r.setBottom(ui->FrameQuelle->height() - tw(90));
    ui->tbQuelle->setGeometry(r);
}

void FrmMenuData::recogniseMagazine()
{
    const QString text = ui->tbQuelle->toPlainText();
    QString title = text;
    QString issueYear;
    const qsizetype slash = text.indexOf(u'/');
    if (slash >= 0) {
        const qsizetype blank = text.left(slash).lastIndexOf(u' ');
        if (blank >= 0) {
            title = text.left(blank);
            issueYear = text.mid(blank + 1);
        }
    }
    const qint32 a = LeadingWholeNumber(issueYear);
    const qsizetype rest = issueYear.indexOf(u'/');
    const qint32 b = rest >= 0 ? LeadingWholeNumber(issueYear.mid(rest + 1)) : 0;
    const qint32 year = a > 12 ? a : b;
    const qint32 issue = a > 12 ? b : a;
    auto rs
        = workDb()->OpenRecordset(QStringLiteral("SELECT QuelleID FROM T_LITERATUR WHERE Title=")
                + dao::SqlQuote(title) + QStringLiteral(" AND AusgabeNr=")
                + dao::SqlQuote(issue > 0 ? QString::number(issue) : QString())
                + QStringLiteral(" AND Jahrgang=%1").arg(year),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (!rs->EOF()) {
        SelectComboByItemData(ui->lbQuelle, rs->Fields(0).Value().toInt());
        lbQuelle_Click();
    }
}

void FrmMenuData::cmdQuelleSelect_Click()
{
    const auto &select = recipeWindowHooks().selectSource;
    if (!select || m_readOnly)
        return;
    const qint32 current
        = ui->lbQuelle->currentIndex() >= 0 ? ui->lbQuelle->currentData().toInt() : -1;
    const qint32 chosen = select(this, current);
    if (chosen < 0)
        return;
    // A source entered meanwhile is not in the list yet.
    if (SelectComboByItemData(ui->lbQuelle, chosen) < 0
        || ui->lbQuelle->currentData().toInt() != chosen) {
        FillLists();
        SelectComboByItemData(ui->lbQuelle, chosen);
    }
    if (ui->lbQuelle->currentIndex() >= 0 && ui->lbQuelle->currentData().toInt() == chosen)
        lbQuelle_Click();
}

void FrmMenuData::lbQuelle_Click()
{
    if (ui->lbQuelle->currentIndex() < 0 || m_readOnly)
        return;
    Recipe().SourcebookSetID(ui->lbQuelle->currentData().toInt());
    SaveEnabled();
}

void FrmMenuData::tbHerkunft_Edited(const QString &text)
{
    if (m_loading || m_originBusy)
        return;
    m_originBusy = true;
    const QString typed = text.toUpper();
    int match = -1;
    if (!typed.isEmpty()) {
        for (int i = 0; i < ui->tbHerkunft->count(); ++i) {
            if (ui->tbHerkunft->itemText(i).left(typed.size()).toUpper() == typed) {
                match = i;
                break;
            }
        }
    }
    QLineEdit *edit = ui->tbHerkunft->lineEdit();
    if (match >= 0) {
        ui->tbHerkunft->setCurrentIndex(match);
        edit->setSelection(int(typed.size()), 65535);
        tbHerkunft_Click();
    } else {
        // A text that names no country leaves the recipe's origin as it is.
        ui->tbHerkunft->setCurrentIndex(-1);
        edit->setText(text);
    }
    m_originBusy = false;
}

void FrmMenuData::tbHerkunft_Click()
{
    if (ui->tbHerkunft->currentIndex() < 0 || m_readOnly)
        return;
    Recipe().SetOriginID(ui->tbHerkunft->currentData().toInt());
    SaveEnabled();
}

void FrmMenuData::lbSprache_Click()
{
    if (ui->lbSprache->currentIndex() < 0 || m_readOnly)
        return;
    Recipe().setLanguageID(ui->lbSprache->currentData().toInt());
    SaveEnabled();
}

// ---- saving ----

void FrmMenuData::selectOriginByText()
{
    const QString typed = ui->tbHerkunft->currentText();
    const QString text = typed.trimmed();
    // A text typed over a chosen entry no longer names that entry.
    if (const int at = ui->tbHerkunft->currentIndex();
        at >= 0 && ui->tbHerkunft->itemText(at) != typed) {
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
            ui->tbHerkunft->setCurrentIndex(i);
            tbHerkunft_Click();
            return;
        }
    }
    // A country the list does not offer (not enabled for data entry, say).
    if (const qint32 id = categoryIdByName(text); id != 0) {
        ClCategory cat;
        if (cat.LoadByID(id) && cat.IsCountry()) {
            ui->tbHerkunft->addItem(upper, id);
            ui->tbHerkunft->setCurrentIndex(ui->tbHerkunft->count() - 1);
            tbHerkunft_Click();
        }
        cat.CancelChange();
    }
}

void FrmMenuData::cmdApply_Click(int index)
{
    if (m_saving)
        return;
    m_saving = true;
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
    if (m_readOnly || !maySave()) {
        m_saveOk = false;
        MsgBox(QStringLiteral("Das Rezept kann nicht gespeichert werden: Die Datenbank ist "
                              "schreibgeschützt oder Ihnen fehlt das Recht \"Rezepte "
                              "verändern\"."),
            vbInformation);
        return;
    }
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
            if (answer == vbCancel)
                return;
            recipe.setIsTemplate(true);
        }
        const bool wasNew = m_rezNummer == 0;
        const bool templateSave = recipe.IsTemplate();
        if (templateSave && ui->chkGeneric->isEnabled()) {
            ui->chkGeneric->setChecked(true);
            SaveEnabled();
        }
        // The save would cut a longer source note to its column without a word.
        if (const qsizetype size = recipe.SourceText().size(); size > kSourceTextLength) {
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
        const PlausibilityResult check = CheckPlausibility(in, [&](PlausibilityQuestion q) {
            const int style = q == PlausibilityQuestion::NewOrigin ? vbYesNo | vbQuestion : vbYesNo;
            return MsgBox(PlausibilityQuestionText(q, in.originText.trimmed()), style) == vbYes;
        });
        if (!check.ok()) {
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
        if (ui->tbHerkunft->currentIndex() < 0
            && !ui->tbHerkunft->currentText().trimmed().isEmpty()) {
            newOrigin = ui->tbHerkunft->currentText().trimmed();
            newOrigin.replace(u'"', u'\'');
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
        if (ui->optQuellenMode_0->isChecked())
            recipe.ClearSourcebook();
        WaitCursor wait;
        ShowStatus(100, 10, LoadResText(1369));
        // The new origin goes into the recipe's own transaction: a failed save leaves neither,
        // and the recipe takes its saved state (its id, what the next save compares with) only
        // when that commit stored it, so a save that was not stored can be repeated.
        qint32 originId = 0;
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
        if (originId != 0) {
            ui->tbHerkunft->addItem(newOrigin, originId);
            ui->tbHerkunft->setCurrentIndex(ui->tbHerkunft->count() - 1);
        }
        PushRecentRecipe(recipe.id());
        m_rezNummer = recipe.id();
        m_loadedTitle = recipe.Title();
        m_changedElsewhere = false;
        ui->lblNummer->setText(QString::number(m_rezNummer));
        ui->lblFingerprint->setText(recipe.Fingerprint().FingerprintInfoText());
        ShowStatus(100, 100, LoadResText(1430));
        m_saveOk = true;
        m_ingredientsChanged = false;
        ui->cmdApply_0->setEnabled(false);
        ShowStatus(-1, -1, QString());
        programGlobals().LastDataChange = Clock::Now();
        try {
            notifyOpener(wasNew);
        } catch (const std::exception &) {
        }
        RefreshMainStatus();
        SaveEnabled();
    } catch (const std::exception &e) {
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
        m_opener->setProperty("LastRefresh", Clock::Now());
    }
}

void FrmMenuData::cmdOK_Click()
{
    m_saveOk = true;
    if (ui->cmdApply_0->isEnabled())
        cmdApply_Click(0);
    if (m_saveOk)
        unload();
}

void FrmMenuData::cmdCancel_Click()
{
    if (ui->cmdApply_0->isEnabled()) {
        if (MsgBox(LoadResText(1432), vbYesNo | vbDefaultButton2) == vbNo)
            return;
        Recipe().CancelChange();
    }
    unload();
}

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
    const auto &calc = recipeWindowHooks().calculateNutrients;
    if (!calc || !EnsureSaved())
        return;
    calc(m_rezNummer, Recipe().Yield());
}

// ---- tabs and layout ----

void FrmMenuData::TabRez_Click()
{
    if (m_tabBusy)
        return;
    m_tabBusy = true;
    // In shopping-list mode only the ingredients are there to edit.
    if (m_shoppingMode && ui->TabRez->currentIndex() != 1)
        ui->TabRez->setCurrentIndex(1);
    const int tab = ui->TabRez->currentIndex();
    m_helpTopic = kHelpTopics[size_t(qBound(0, tab, 9))];
    QWidget *focus = nullptr;
    switch (tab) {
    case 0:
        if (isVisible())
            focus = ui->tbMenucard;
        break;
    case 1:
        focus = ui->tbEMenge->isEnabled() ? static_cast<QWidget *>(ui->tbEMenge) : ui->tbEEinheit;
        break;
    case 2:
        focus = ui->tbZubereitung;
        if (!m_loading && !m_readOnly)
            GenGliedertext();
        break;
    case 3:
        focus = ui->TreeCat;
        break;
    case 4:
        focus = ui->tbNotiz;
        break;
    case 5:
        focus = ui->lbGeraet1;
        ui->tbGeraetDescription->setVisible(ui->tbGeraetDescription->toPlainText().size() > 1);
        break;
    case 6:
        focus = ui->tbungekuehlt;
        break;
    case 8:
        focus = ui->lbBuch1;
        break;
    default:
        break;
    }
    Form_Resize();
    if (focus && focus->isEnabled() && isVisible())
        focus->setFocus();
    m_tabBusy = false;
}

QWidget *FrmMenuData::page(int index) const
{
    QWidget *tab = index < 0 ? ui->TabRez->currentWidget() : ui->TabRez->widget(index);
    auto *scroll = qobject_cast<QScrollArea *>(tab);
    return scroll ? scroll->widget() : tab;
}

std::array<QPushButton *, 9> FrmMenuData::buttonRow() const
{
    return {ui->cmdDrucken, ui->cmdExportRecipe, ui->cmdReference, ui->cmdParent, ui->cmdOK,
        ui->cmdCancel, ui->cmdApply_0, ui->cmdKopie, ui->cmdApply_1};
}

int FrmMenuData::buttonRowMinimumWidth() const
{
    int need = 2 * ui->TabRez->x() + kButtonGap * int(m_buttonWidths.size() - 1);
    for (const QPushButton *b : buttonRow())
        need += b->sizeHint().width();
    return need;
}

// The buttons keep the widths of the form while there is room; in a narrower window they
// narrow alike, down to what their texts need.
void FrmMenuData::placeButtons(int top, int width)
{
    const auto row = buttonRow();
    const int margin = ui->TabRez->x();
    int design = 0;
    int slack = 0;
    for (size_t i = 0; i < row.size(); ++i) {
        design += m_buttonWidths[i];
        slack += qMax(0, m_buttonWidths[i] - row[i]->sizeHint().width());
    }
    const int room = width - 2 * margin - kButtonGap * int(row.size() - 1);
    const int cut = qBound(0, design - room, slack);
    std::array<int, 9> widths {};
    for (size_t i = 0; i < row.size(); ++i) {
        const int spare = qMax(0, m_buttonWidths[i] - row[i]->sizeHint().width());
        widths[i] = m_buttonWidths[i] - (slack > 0 ? cut * spare / slack : 0);
    }
    int left = margin;
    for (size_t i = 0; i < kLeftButtons; ++i) {
        row[i]->setGeometry(left, top, widths[i], row[i]->height());
        left += widths[i] + kButtonGap;
    }
    int right = width - margin;
    for (size_t i = row.size(); i-- > kLeftButtons;) {
        right -= widths[i];
        row[i]->setGeometry(right, top, widths[i], row[i]->height());
        right -= kButtonGap;
    }
}

void FrmMenuData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// A window narrower than its controls scrolls across, and a page's own scroll bar at the page's
// right edge is then out of sight: the window's content grows to the tallest page, so the
// window's scroll bar, always in sight, reaches a page's end.
void FrmMenuData::fitPagesWhenScrolledAcross()
{
    const auto *outer
        = findChild<QScrollArea *>(QStringLiteral("contentScroll"), Qt::FindDirectChildrenOnly);
    QWidget *content = ScrolledContent(this);
    if (!outer || content == this || !ui->TabRez->currentWidget())
        return;
    if (m_contentLeastHeight == 0)
        m_contentLeastHeight = content->minimumHeight();
    int least = m_contentLeastHeight;
    if (outer->viewport()->width() < content->minimumWidth()) {
        int pages = 0;
        for (int i = 0; i < ui->TabRez->count(); ++i)
            pages = qMax(pages, page(i)->minimumHeight());
        const int tabFrame = ui->TabRez->height() - ui->TabRez->currentWidget()->height();
        int need
            = ui->TabRez->y() + tabFrame + pages + 2 * ui->tbTitle->y() + ui->cmdApply_1->height();
        if (ui->lblReadOnly->isVisible())
            need += ui->lblReadOnly->height() + 2;
        least = qMax(least, need);
    }
    if (content->minimumHeight() != least)
        content->setMinimumHeight(least);
}

void FrmMenuData::Form_Resize()
{
    fitPagesWhenScrolledAcross();
    const QWidget *content = ScrolledContent(this);
    const int sw = content->width();
    const int sh = content->height();
    const int margin = ui->tbTitle->y();
    const int buttonTop = sh - ui->cmdApply_1->height() - margin;
    placeButtons(buttonTop, sw);
    int tabBottom = buttonTop - margin;
    if (ui->lblReadOnly->isVisible()) {
        ui->lblReadOnly->setGeometry(ui->TabRez->x(), tabBottom - ui->lblReadOnly->height(),
            sw - 2 * ui->TabRez->x(), ui->lblReadOnly->height());
        tabBottom -= ui->lblReadOnly->height() + 2;
    }
    ui->TabRez->resize(sw - 2 * ui->TabRez->x(), qMax(100, tabBottom - ui->TabRez->y()));
    ui->lblNummer->move(
        ui->TabRez->x() + ui->TabRez->width() - ui->lblNummer->width(), ui->lblNummer->y());
    ui->chkGeneric->move(ui->lblNummer->x() - ui->chkGeneric->width() - 4, ui->chkGeneric->y());
    ui->tbTitle->resize(
        qMax(tw(2000), ui->chkGeneric->x() - ui->tbTitle->x() - 8), ui->tbTitle->height());

    // The pages follow the size of the tab strip.
    const QWidget *shown = page();
    if (!shown)
        return;
    const int w = shown->width();
    const int h = shown->height();
    const int m = tw(30);
    // Ingredients.
    ui->FrameZutEdit->move(w - m - ui->FrameZutEdit->width(), ui->FrameZutEdit->y());
    ui->cmdCalc->move(ui->FrameZutEdit->x() + ui->chkBLSaktiv->x(), ui->cmdCalc->y());
    ui->GridMenu->setGeometry(ui->GridMenu->x(), ui->GridMenu->y(),
        ui->FrameZutEdit->x() - 2 * ui->GridMenu->x(),
        qMax(40, h - ui->GridMenu->y() - ui->lblBLSInfo->height() - 2 * m));
    ui->lblBLSInfo->move(ui->lblBLSInfo->x(), h - ui->lblBLSInfo->height() - m);
    ui->cmdCalc->move(ui->cmdCalc->x(), ui->lblBLSInfo->y() - ui->cmdCalc->height() - m);
    // Preparation text, notes and wine.
    ui->cmdZubereitungEditor->move(w - ui->cmdZubereitungEditor->width() - m, 0);
    ui->tbZubereitung->resize(ui->cmdZubereitungEditor->x() - m, h);
    ui->cmdNotizEditor->move(w - ui->cmdNotizEditor->width() - m, ui->cmdNotizEditor->y());
    ui->tbNotiz->resize(ui->cmdNotizEditor->x() - m, qMax(40, h - ui->tbNotiz->y() - 4));
    ui->lbGast->resize(ui->tbNotiz->width(), ui->lbGast->height());
    ui->Line1->resize(ui->cmdNotizEditor->x() + ui->cmdNotizEditor->width() - ui->Line1->x(),
        ui->Line1->height());
    ui->WeinDegustation->resize(w - 2 * ui->WeinDegustation->x(),
        qMax(40, h - ui->WeinDegustation->y() - 2 * ui->lblDegustation->y()));
    // Lists.
    ui->TreeCat->resize(ui->TreeCat->width(), qMax(40, h - ui->TreeCat->y() - margin));
    ui->lbBuch1->resize(ui->lbBuch1->width(), qMax(40, h - ui->lbBuch1->y() - margin));
    ui->lbGeraet1->resize(ui->lbGeraet1->width(), qMax(40, h - ui->lbGeraet1->y() - margin));
    // Picture.
    ui->chkImgScale->move(w - ui->chkImgScale->width(), ui->chkImgScale->y());
    ui->cmdLoadPicture->move(ui->chkImgScale->x(), ui->cmdLoadPicture->y());
    ui->cmdSavePicture->move(ui->chkImgScale->x(), ui->cmdSavePicture->y());
    ui->ImgContainer->resize(ui->cmdLoadPicture->x() - ui->ImgContainer->x() - m,
        qMax(40, h - ui->ImgContainer->y() - margin));
    if (shown == ui->picOptions_7)
        chkImgScale_Click();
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
    ui->TabRez->raise();
    ui->TabRez->setCurrentIndex(1);
    DoEvents();
    for (QWidget *w : std::initializer_list<QWidget *> {ui->cmdDrucken, ui->cmdExportRecipe,
             ui->cmdReference, ui->cmdApply_1, ui->cmdKopie, ui->chkRezSearch})
        w->setEnabled(false);
    m_ingredients->setShoppingMode(shoppingWindow, std::move(handOver));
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
    recipeWindowFactories().createRecipeWindow = [] { return new FrmMenuData; };
    // A copy is stored as a new recipe.
    recipeWindowFactories().createCopyWindow
        = [] { return new FrmMenuData(nullptr, FrmMenuData::Use::NewRecipe); };
}

FrmMenuData *OpenBlankRecipe()
{
    WaitCursor wait;
    auto *window = new FrmMenuData(nullptr, FrmMenuData::Use::NewRecipe);
    // The undefined cookbook is no place for a new recipe.
    const auto books = window->findChild<QListWidget *>(QStringLiteral("lbBuch1"));
    for (int i = 0; books && i < books->count(); ++i) {
        if (books->item(i)->data(Qt::UserRole).toInt() == -1) {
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
