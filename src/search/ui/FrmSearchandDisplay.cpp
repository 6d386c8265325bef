#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/FrmCookingView.h"
#include "search/ui/ResultActions.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/AppContext.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/MainStatus.h"
#include "common/OutsidePrograms.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/Umlauts.h"
#include "common/UserRights.h"
#include "common/WriteOutcome.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/FrmTastaturSuche.h"
#include "common/ui/PictureBox.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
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

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

using namespace interaction;

namespace search::ui {

namespace {

const QString kNoRecipes = QStringLiteral("keine Rezepte mit diesem Suchbegriff !");
constexpr int kLiveCountPauseMs = 150;
constexpr int kImportTimeRole = Qt::UserRole + 1;

dao::Database *workDb()
{
    return database::WorkDatabase();
}

qint32 itemId(const QListWidgetItem *item)
{
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

bool hasChecked(const QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

QStringList checkedTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

// The combo box's chosen item data; nullopt when nothing is chosen.
std::optional<qint32> chosenData(const QComboBox *combo)
{
    if (combo->currentIndex() < 0)
        return std::nullopt;
    return combo->currentData(Qt::UserRole).toInt();
}

// A broken stored text shows what can be read: the reader's result, else the text as it is.
void showPreparationText(QTextEdit *box, const QString &text)
{
    try {
        LoadTextFromRecordset(nullptr, QString(), box, false, text);
    } catch (const std::exception &e) {
        WriteErrorLog({0, QString::fromUtf8(e.what()), QStringLiteral("tbAnweisung")});
        box->clear();
    }
    if (box->document()->isEmpty() && !text.trimmed().isEmpty())
        box->setPlainText(text);
}

// Where the main window's area is lower than the result page needs even with its button column
// scrolling (a large scale factor on a small screen), the window scrolls as a whole; the column
// then shows all its buttons in that one scroll, not a few at a time in a scroll inside it.
void fitResultButtons(QWidget *window, QScrollArea *buttons)
{
    if (ContentMinimumSize(window).height() > InnerWindowRoom(window).height())
        buttons->setMinimumHeight(buttons->widget()->minimumSizeHint().height());
}

} // namespace

QPointer<QAbstractItemView> &RecipeActionList()
{
    static QPointer<QAbstractItemView> list;
    return list;
}

FrmSearchandDisplay::FrmSearchandDisplay(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<::Ui::FrmSearchandDisplay>())
    , m_results(std::make_unique<ResultListModel>())
    , m_ingredients(std::make_unique<recipes::IngredientGridModel>(
          recipes::IngredientGridModel::Layout::SearchPane))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // The label shows a recipe title: "<b>" in a title is text, not markup.
    ui->lblZutaten->setTextFormat(Qt::PlainText);
    // The criteria page and the result page's button column scroll, so the window fits a
    // small screen at a large scale factor; the criteria lists take the height there is (a few
    // lines at least) rather than their own wish.
    auto *buttons = new QScrollArea;
    buttons->setObjectName(QStringLiteral("resultButtonsScroll"));
    buttons->setFrameShape(QFrame::NoFrame);
    buttons->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buttons->setWidgetResizable(true);
    ui->layoutResultPage->replaceWidget(ui->resultButtons, buttons);
    buttons->setWidget(ui->resultButtons);
    buttons->viewport()->setAutoFillBackground(false);
    ui->resultButtons->setAutoFillBackground(false);
    // As wide as the column and a scroll bar beside it, so no button is squeezed.
    buttons->setFixedWidth(
        qMin(ui->resultButtons->sizeHint().width(), ui->resultButtons->maximumWidth())
        + buttons->verticalScrollBar()->sizeHint().width());
    // The live count stays in sight beside the search description, however far the criteria
    // are scrolled.
    ui->layoutFrameSearchPreview->removeWidget(ui->lblSearchCount);
    // The count takes the row right of the caption: placed at its own (word-wrapped) size it
    // was narrow, and "keine Rezepte mit diesem Suchbegriff !" broke into cut-off lines.
    ui->layoutBottomEdge->addWidget(ui->lblSearchCount, 0, 0);
    ui->lblSearchCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->lblSearchCount->setContentsMargins(ui->lblSearchDefinition->sizeHint().width()
            + qMax(6, ui->layoutBottomEdge->horizontalSpacing()),
        0, 0, 0);
    ui->layoutBottomEdge->setAlignment(ui->lblSearchDefinition, Qt::AlignLeft | Qt::AlignVCenter);
    // Maximized on a small or scaled screen the whole window scrolls, so no button is cut off.
    // The content's minimum follows the page shown, not both pages as they are now: the old
    // form's, as far as a small or scaled screen has room.
    MakeContentScrollable(this)->setMinimumSize(
        QSize(640, 480).boundedTo(screen()->availableGeometry().size() * 3 / 5));
    // Never smaller than 12150 x 10020 twips, as far as the main window's area has room: at a
    // size left earlier (640 x 490) the result page scrolled its buttons, "nochmal suchen" out
    // of view, although the area had room for them.
    SetFittingMinimumSize(this, QSize(TwipsToPixels(12150), TwipsToPixels(10020)));
    const std::pair<QListWidget *, int> lists[] = {{ui->lbZut, 7}, {ui->lbGeraet, 7},
        {ui->lbSprache, 6}, {ui->lbCategory, 4}, {ui->lbHerkunft, 4}, {ui->lbTemplate, 4}};
    for (const auto &[list, lines] : lists) {
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        list->setMinimumHeight(list->fontMetrics().height() * lines);
    }
    setProperty("tag", QStringLiteral("REZDISPL"));
    OptSuche = {ui->OptSuche_0, ui->OptSuche_1, ui->OptSuche_2};
    chkSort = {ui->chkSort_0, ui->chkSort_1};
    optTextSearch = {ui->optTextSearch_0, ui->optTextSearch_1};
    ui->TabMode->addTab(QStringLiteral("Suchen"));
    ui->TabMode->setTabData(0, QStringLiteral("Search"));
    ui->TabMode->addTab(QStringLiteral("Suchergebnis"));
    ui->TabMode->setTabData(1, QStringLiteral("Result"));
    // A hidden tab bar does not tell its layout about new tabs; the layout kept the height
    // of the empty bar, 0, and the way back to the criteria was gone.
    ui->TabMode->updateGeometry();
    ui->lbrez->setModel(m_results.get());
    ui->lbrez->setDragEnabled(true);
    ui->lbrez->setDragDropMode(QAbstractItemView::DragOnly);
    ui->GdZutat->setModel(m_ingredients.get());
    ui->GdZutat->verticalHeader()->hide();
    ui->lbrez->header()->setStretchLastSection(false);
    ui->lbrez->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The mark columns are as wide as their captions (measured once, not over 100,000 rows).
    for (int c = 1; c < 3; ++c) {
        ui->lbrez->header()->setSectionResizeMode(c, QHeaderView::Fixed);
        ui->lbrez->header()->resizeSection(c,
            ui->lbrez->header()->fontMetrics().horizontalAdvance(
                m_results->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                + 4 * ui->lbrez->header()->fontMetrics().averageCharWidth());
    }
    ui->lblRezept->setBuddy(ui->lbrez);
    ui->GdZutat->verticalHeader()->setDefaultSectionSize(ui->GdZutat->fontMetrics().height() + 6);
    m_countTimer = new QTimer(this);
    m_countTimer->setSingleShot(true);
    m_countTimer->setInterval(kLiveCountPauseMs);
    connect(m_countTimer, &QTimer::timeout, this, [this] { runLiveCount(); });
    for (QListWidget *list : {ui->lbCategory, ui->lbHerkunft, ui->lbGeraet, ui->lbSprache})
        list->setSortingEnabled(true);
    connectControls();
    Form_Load();
}

FrmSearchandDisplay::~FrmSearchandDisplay()
{
    // The detail grid reads the recipe; it goes first.
    m_ingredients->setRecipe(nullptr);
}

void FrmSearchandDisplay::connectControls()
{
    connect(ui->TabMode, &QTabBar::currentChanged, this, [this] { TabMode_Click(); });
    for (int i = 0; i < 3; ++i)
        connect(
            OptSuche[size_t(i)], &QRadioButton::clicked, this, [this, i] { OptSuche_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(chkSort[size_t(i)], &QRadioButton::clicked, this, [this, i] { chkSort_Click(i); });
    connect(ui->chkSearchCheck, &QCheckBox::clicked, this, [this] { chkSearchCheck_Click(); });
    connect(ui->chkDispGross, &QCheckBox::clicked, this, [this] { chkDispGross_Click(); });
    connect(ui->cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(ui->cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(ui->cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(ui->cmdNewFullEdit_0, &QPushButton::clicked, this, [this] { cmdNewFullEdit_Click(0); });
    connect(ui->cmdNewFullEdit_1, &QPushButton::clicked, this, [this] { cmdNewFullEdit_Click(1); });
    connect(ui->cmdPushCookingView, &QPushButton::clicked, this, [this] {
        const QString ids = GetMarkedRecipeIDs();
        if (!ids.isEmpty())
            ShowCookingView(ids);
    });
    connect(ui->cmdRezDelete, &QPushButton::clicked, this, [this] { cmdRezDelete_Click(); });
    connect(ui->cmdMarkedManagement, &QPushButton::clicked, this,
        [this] { cmdMarkedManagement_Click(); });
    connect(ui->cmdAction, &QPushButton::clicked, this, [this] { cmdAction_Click(); });
    connect(ui->cmdPushMenu, &QPushButton::clicked, this, [this] {
        GetMarkedRecipeIDs();
        if (resultActionHooks().addToMenu)
            resultActionHooks().addToMenu();
    });
    connect(ui->cmdPushShoppinglist, &QPushButton::clicked, this, [this] {
        GetMarkedRecipeIDs();
        if (resultActionHooks().addToShoppingList)
            resultActionHooks().addToShoppingList();
    });
    connect(ui->cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(ui->cmdAllPrint, &QPushButton::clicked, this, [this] { cmdAllPrint_Click(); });
    connect(ui->cmdRezExport, &QPushButton::clicked, this, [this] {
        programGlobals().MarkedMenuIDs.clear();
        const QString ids = GetMarkedRecipeIDs();
        if (!ids.isEmpty() && searchWindowHooks().exportRecipes)
            searchWindowHooks().exportRecipes(this, ids, programGlobals().ExportScaleText);
    });
    connect(ui->cmdGalerie, &QPushButton::clicked, this, [this] { cmdGalerie_Click(); });
    connect(ui->cmdAllExport, &QPushButton::clicked, this, [this] {
        programGlobals().MarkedMenuIDs.clear();
        QStringList keys;
        keys.reserve(m_results->rowCount());
        for (int i = 0; i < m_results->rowCount(); ++i)
            keys << u'R' + QString::number(m_results->recipeId(i));
        if (!keys.isEmpty() && searchWindowHooks().exportResultList)
            searchWindowHooks().exportResultList(this, keys);
    });

    // Cookbooks, categories and sources made in other windows are offered at once.
    connect(&DataChanges::instance(), &DataChanges::changed, this,
        [this](ListedData what) { refillLists(what); });

    // The search text: a change counts when the user pauses or leaves the box.
    ui->tbSearchtext->installEventFilter(this);
    ui->lbrez->installEventFilter(this);
    connect(ui->tbSearchtext, &QLineEdit::textEdited, this, [this] {
        if (!ui->tbSearchtext->text().trimmed().isEmpty())
            ui->optNoSpecial->setChecked(true);
        m_searchTextTag = ui->tbSearchtext->text();
        UpdateSearchInfo();
    });
    connect(ui->tbSearchtext, &QLineEdit::returnPressed, this, [this] {
        tbSearchtext_LostFocus();
        if (ui->cmdSearch->isEnabled())
            Start();
    });
    for (QCheckBox *box :
        {ui->chkTitleNOT, ui->chkSearchFreesearch, ui->chkTextBeginningOnly, ui->chkParentsOnly,
            ui->chkPicturesOnly, ui->chkGeraetNicht, ui->chkHerkunftNicht, ui->chkCatAlle})
        connect(box, &QCheckBox::clicked, this, [this] { UpdateSearchInfo(); });
    for (QRadioButton *option : {ui->optTextSearch_0, ui->optTextSearch_1})
        connect(option, &QRadioButton::clicked, this, [this] { UpdateSearchInfo(); });
    for (QRadioButton *option :
        {ui->optNoSpecial, ui->chkEigeneRezepte, ui->chkRezRing, ui->chkSpecialTemplate,
            ui->chkSpecialGeneric, ui->chkLiteratur, ui->chkSpecialPictures})
        connect(option, &QRadioButton::clicked, this, [this] { SearchCriteriaChanged(); });
    connect(ui->chkNummern, &QRadioButton::clicked, this, [this] { chkNummern_Click(); });
    connect(ui->chkImportDate, &QRadioButton::clicked, this, [this] { chkImportDate_Click(); });
    connect(ui->chkImportTyp, &QRadioButton::clicked, this, [this] { chkImportTyp_Click(); });
    connect(ui->tbNummern, &QLineEdit::editingFinished, this, [this] { SearchCriteriaChanged(); });
    for (QComboBox *combo : {ui->lbLiteratur, ui->lbImportDate, ui->lbImportType})
        connect(combo, &QComboBox::activated, this, [this] { SearchCriteriaChanged(); });
    connect(ui->lbCookbook, &QComboBox::activated, this, [this] { UpdateSearchInfo(); });

    // Lists.
    connect(ui->lbCategory, &QListWidget::itemChanged, this,
        [this](QListWidgetItem *item) { lbCategory_Click(item); });
    connect(ui->lbHerkunft, &QListWidget::itemChanged, this, [this] {
        if (m_refreshCatBusy)
            return;
        if (ui->lbHerkunft->isEnabled() && hasChecked(ui->lbHerkunft))
            ui->optNoSpecial->setChecked(true);
        UpdateSearchInfo();
    });
    connect(ui->lbSprache, &QListWidget::itemChanged, this, [this] {
        if (m_refreshCatBusy)
            return;
        if (ui->lbSprache->isEnabled() && hasChecked(ui->lbSprache))
            ui->optNoSpecial->setChecked(true);
        UpdateSearchInfo();
    });
    connect(ui->lbGeraet, &QListWidget::itemChanged, this, [this] {
        if (!m_refreshCatBusy)
            UpdateSearchInfo();
    });
    connect(ui->cmdCatNo, &QPushButton::clicked, this, [this] { cmdCatNo_Click(); });
    connect(ui->cmdLandunsel, &QPushButton::clicked, this, [this] { cmdLandunsel_Click(); });
    connect(ui->cmdToolUnsel, &QPushButton::clicked, this, [this] { cmdToolUnsel_Click(); });
    connect(ui->chkCatOwn, &QCheckBox::clicked, this, [this] { chkCatOwn_Click(); });
    connect(ui->chkCatActivated, &QCheckBox::clicked, this, [this] { chkCatActivated_Click(); });
    connect(ui->chkCatMain, &QCheckBox::clicked, this, [this] { chkCatMain_Click(); });
    connect(ui->cmdZutAdd, &QPushButton::clicked, this, [this] { cmdZutAdd_Click(); });
    connect(ui->cmdZutDel, &QPushButton::clicked, this, [this] { cmdZutDel_Click(); });
    connect(ui->lbZut, &QListWidget::currentRowChanged, this,
        [this](int row) { ui->cmdZutDel->setEnabled(row >= 0); });
    connect(ui->chkBLSOnly, &QCheckBox::clicked, this, [this] { chkBLSOnly_Click(); });
    connect(ui->chkZutAlle, &QCheckBox::clicked, this, [this] { chkZutAlle_Click(); });
    connect(ui->chkZutNicht, &QCheckBox::clicked, this, [this] { chkZutNicht_Click(); });

    // The result list: a click (or a move with the keys) shows the recipe.
    connect(ui->lbrez->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            if (current.isValid())
                lbrez_ItemClick(current.row());
        });
    connect(ui->lbrez, &QTreeView::doubleClicked, this, [this] { lbrez_dblClick(); });
    // Enter or a double click on an ingredient line opens what it refers to.
    connect(ui->GdZutat, &QTableView::activated, this, [this] { GdZutat_ButtonClick(); });
    connectTemplateControls();
}

// ---- set-up ------------------------------------------------------------------------------

void FrmSearchandDisplay::Form_Load()
{
    m_results->clear();
    ui->lbtooltip->hide();
    m_refreshCatBusy = false;
    SuppressLiveCount = false;
    DefaultTemplateMark = QStringLiteral("Standard");
    ui->GdZutat->horizontalHeader()->setStretchLastSection(true);
    ui->chkSearchCheck->setChecked(
        Val(GetSetting(QString(), QStringLiteral("SearchCheck"), QStringLiteral("1"), false)) != 0);
    UpdateSearchInfo();
    const qint32 sort = programGlobals().Settings.EditSortModus == 1 ? 1 : 0;
    chkSort[size_t(sort)]->setChecked(true);
    fillImportTypes();
    fillLiterature();
    fillCookbooks();
    m_cookbooksJustFilled = true;
    QTimer::singleShot(0, this, [this] { m_cookbooksJustFilled = false; });
    const qint32 mode = qBound(0, programGlobals().Settings.RezSearchType, 2);
    OptSuche[size_t(mode)]->setChecked(true);
    OptSuche_Click(mode);
    chooseTab(0);
    m_loaded = true;
}

void FrmSearchandDisplay::fillImportTypes()
{
    static const char *const kinds[] = {"Beispieldaten", "Mit Tellaron Manuell erfasst",
        "Mealmaster Text Import", "Mealmaster Datenbank Import", "Mastercook Import",
        "Calcmenu Import", "CookML Import", "Generischer Rezeptimport", "Tellaron Kochbuchimport"};
    ui->lbImportType->clear();
    for (int i = 0; i < 9; ++i)
        ui->lbImportType->addItem(QString::fromUtf8(kinds[i]), i);
    ui->lbImportType->setCurrentIndex(0);
}

// The literature sources by their title lines, none chosen.
void FrmSearchandDisplay::fillLiterature()
{
    ui->lbLiteratur->clear();
    if (dao::Database *db = workDb()) {
        fill::ComboBoxSink sink(ui->lbLiteratur);
        try {
            clLiteratur sources;
            sources.SetDB(*db);
            qint32 allPublishers = 0;
            sources.FillLiteraturlist(sink, -1, allPublishers);
        } catch (const dao::Error &e) {
            WriteErrorLog({e.number(), e.description(), QStringLiteral("lbLiteratur")});
        }
    }
    ui->lbLiteratur->setCurrentIndex(-1);
}

// The duplicates and the recycle bin are listed when they hold recipes, and counting the
// recycle bin reads every recipe. A window that is not showing its criteria page (one opened on
// a cookbook's recipes) lists them once it does, or once one of them is asked for; until then
// the list is not seen, and neither is its chosen entry nor the active cookbook one of the two.
void FrmSearchandDisplay::fillCookbooks(bool complete)
{
    const auto counted
        = [](qint32 id) { return id == clBook::kDuplicatesBook || id == clBook::kRecycleBin; };
    const std::optional<qint32> chosen = chosenData(ui->lbCookbook);
    const bool withSpecial = complete || ui->picOptions_0->isVisible()
        || counted(ActiveCookbook().id()) || (chosen && counted(*chosen));
    fill::ComboBoxSink sink(ui->lbCookbook);
    try {
        ActiveCookbook().GetBooklist2List(sink, false, withSpecial);
        m_cookbookCountsPending = !withSpecial;
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("lbCookbook"));
    }
}

// Lists filled before are filled again; what was chosen or ticked in them stays so.
void FrmSearchandDisplay::refillLists(ListedData what)
{
    if (m_unloaded)
        return;
    switch (what) {
    case ListedData::Cookbooks:
        if (ui->lbCookbook->count() > 0)
            RefillKeepingChoices({ui->lbCookbook}, [this] { fillCookbooks(); });
        break;
    case ListedData::Categories:
        if (ui->lbCategory->count() > 0)
            RefreshSearchCat();
        break;
    case ListedData::Sources:
        if (ui->lbLiteratur->count() > 0)
            RefillKeepingChoices({ui->lbLiteratur}, [this] { fillLiterature(); });
        break;
    default:
        break;
    }
}

// ---- search run --------------------------------------------------------------------------

qint32 FrmSearchandDisplay::sortMode() const
{
    return chkSort[0]->isChecked() ? 0 : 1;
}

void FrmSearchandDisplay::Start()
{
    // The page switch may ask for a search while one ends on the criteria page.
    if (m_starting)
        return;
    m_starting = true;
    const auto done = qScopeGuard([this] { m_starting = false; });
    // The focus moves only inside this window (it ends edits in progress here): a search asked
    // for by another window, after a recipe was saved there, must not bring this one in front.
    if (isVisible() && isAncestorOf(QApplication::focusWidget()))
        ui->cmdSearch->setFocus();
    WaitCursor wait;
    if (m_searchParam.isEmpty() || !FixedListMode)
        m_searchParam = SaveSearchData();
    ui->cmdRefresh->setEnabled(!FixedListMode && ScopeBookID != -99);
    ShowStatus(100, 10, QStringLiteral("Am Suchen..."));
    dao::Database *db = workDb();
    if (!db)
        return;
    RecipeSearch finder(*db);
    bool noCriteria = false;
    const qint32 found = finder.FindFirst(m_searchParam, ScopeBookID, sortMode(), noCriteria);
    // Only a search that ran counts as a refresh; a failed one is tried again on the next
    // activation.
    m_retryOnActivate = found < 0;
    if (found >= 0)
        LastRefresh = Clock::Now();
    // A run of the page's own criteria is also their count: after recipes were deleted or
    // changed the count shown must agree with the list made again.
    if (found >= 0 && !FixedListMode && ui->chkSearchCheck->isChecked() && !SuppressLiveCount
        && !m_countTimer->isActive())
        showCount(found, QString());
    if (found < 1) {
        if (found == 0) {
            // Nothing found any more: the old rows must not stay listed.
            m_results->clear();
            ui->lblAnzahl->setText(QStringLiteral(" (0)"));
            lbrez_ItemClick(-1);
        }
        // A given list or definition has no criteria page to go back to.
        if (!FixedListMode)
            chooseTab(0);
        ShowStatus(-1, -1, QString());
        return;
    }
    ResultCaption = finder.FindResultCaption();
    ui->cmdSave->setEnabled(!FixedListMode);
    ShowStatus(100, 20, QStringLiteral("Lade Daten für %1 gefundender Rezepte").arg(found));
    if (ResultCaption.isEmpty() && !SearchInfoLine.isEmpty())
        ResultCaption = SearchInfoLine;
    setWindowTitle(shownResultCaption());
    DoEvents();
    ResultRows rows;
    finder.FindFillRows(rows, sortMode() == 0);
    // The recipe shown before stays shown when the new list still holds it.
    const qint32 shownId = DetailRecipe ? DetailRecipe->id() : 0;
    m_results->setRows(std::move(rows));
    ui->lblAnzahl->setText(QStringLiteral(" (%1)").arg(m_results->rowCount()));
    ui->lbtooltip->hide();
    ui->FrameEdit->setVisible(true);
    if (ui->TabMode->currentIndex() != 1 && !ShowResultBeside)
        chooseTab(1);
    EnableFrameControls(this, ui->FrameEdit, true, false);
    EnableFrameControls(this, ui->FrameAll, true, false);
    m_recycleRestricted = ScopeBookID == clBook::kRecycleBin;
    applyRecycleBinRestrictions();
    const QModelIndex current = ui->lbrez->currentIndex();
    const int shownRow
        = shownId != 0 ? m_results->rowOfKey(QStringLiteral("R%1").arg(shownId)) : -1;
    lbrez_ItemClick(shownRow >= 0 ? shownRow
            : current.isValid()   ? current.row()
                                  : (m_results->rowCount() > 0 ? 0 : -1));
    ShowStatus(-1, -1, QString());
}

void FrmSearchandDisplay::cmdRefresh_Click()
{
    if (ScopeBookID != -99)
        Start();
    else if (!FixedIdList.isEmpty())
        SetRezListe(FixedIdList);
}

void FrmSearchandDisplay::FillRezItem(ClRecipe &recipe)
{
    ResultListItem item;
    item.key = ResultKey::ofRecipe(recipe.id());
    item.text = recipe.Title();
    item.subItems = {QString(), QString()};
    m_results->append(item);
}

void FrmSearchandDisplay::FillRezDetail(qint32 recipeID)
{
    ClRecipe recipe;
    if (recipe.LoadByID(recipeID, 1, true))
        FillRezItem(recipe);
}

void FrmSearchandDisplay::RefreshAsCurrent()
{
    if (LastRefresh.isValid() && !m_starting)
        Start();
    else
        LastRefresh = Clock::Now();
}

void FrmSearchandDisplay::Form_Activate()
{
    m_refreshCatBusy = false;
    const QDateTime changed = programGlobals().LastDataChange;
    if (m_retryOnActivate || (LastRefresh.isValid() && changed.isValid() && LastRefresh < changed))
        Start();
}

bool FrmSearchandDisplay::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && isWindow())
        Form_Activate();
    return QWidget::event(event);
}

void FrmSearchandDisplay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_cookbookCountsPending && ui->picOptions_0->isVisible())
        fillCookbooks();
    if (property("placed").toBool())
        return;
    setProperty("placed", true);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] { Form_Activate(); });
    RestoreFormPosition(this, m_placementKey);
    // A stored or old form width may cut off a criteria column.
    WidenToFit(this, ui->criteriaScroll);
    // A window opened on its criteria page counts now; one that was given a list keeps it.
    if (!FixedListMode && m_results->rowCount() == 0 && ui->picOptions_0->isVisible())
        UpdateSearchInfo();
}

void FrmSearchandDisplay::keyReleaseEvent(QKeyEvent *event)
{
    const bool plain
        = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (plain && event->key() == Qt::Key_Escape) {
        if (BusyLoading)
            CancelLoading = true;
        else
            unloadWindow();
        return;
    }
    if (plain && event->key() == Qt::Key_F5) {
        if (ui->TabMode->currentIndex() == 1 && ScopeBookID != -99)
            Start();
        return;
    }
    if (HelpKey(event, m_helpTopic))
        return;
    QWidget::keyReleaseEvent(event);
}

void FrmSearchandDisplay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool saved = SuppressSearchInfo;
    SuppressSearchInfo = true;
    TabMode_Click();
    SuppressSearchInfo = saved;
    // The saved searches come once the criteria lists are there; a window that was given a
    // list keeps it instead of taking the default search.
    if (ui->lbTemplate->count() == 0)
        RefreshTemplateList(!FixedListMode && m_results->rowCount() == 0);
}

void FrmSearchandDisplay::closeEvent(QCloseEvent *event)
{
    m_countTimer->stop();
    SaveFormPosition(this, m_placementKey);
    m_ingredients->setRecipe(nullptr);
    DetailRecipe.reset();
    if (ModalStart && ModalCaller) {
        ModalCaller->setVisible(true);
        ModalCaller->activateWindow();
        ModalCaller->setFocus();
    }
    event->accept();
}

void FrmSearchandDisplay::unloadWindow()
{
    m_unloaded = true;
    setProperty("unloaded", true);
    m_countTimer->stop();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

bool FrmSearchandDisplay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lbrez && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (text.size() == 1 && lbrez_KeyPress(text.at(0)))
            return true;
    }
    if (watched == ui->tbSearchtext) {
        if (event->type() == QEvent::FocusIn)
            m_searchTextTag = ui->tbSearchtext->text();
        else if (event->type() == QEvent::FocusOut)
            tbSearchtext_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- switches ----------------------------------------------------------------------------

void FrmSearchandDisplay::chkSearchCheck_Click()
{
    if (isVisible())
        SaveSetting(QString(), QStringLiteral("SearchCheck"),
            ui->chkSearchCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), false);
    if (ui->chkSearchCheck->isChecked()) {
        if (isVisible())
            UpdateSearchInfo();
    } else {
        m_countTimer->stop();
        ui->lblSearchCount->clear();
    }
}

void FrmSearchandDisplay::chkSort_Click(int index)
{
    if (chkSort[size_t(index)]->isVisible() && ui->picOptions_1->isVisible())
        Start();
    if (index != programGlobals().Settings.EditSortModus) {
        programGlobals().Settings.EditSortModus = index;
        SaveSetting(QString(), QStringLiteral("EditSortModus"), QString::number(index), false);
    }
}

void FrmSearchandDisplay::chkDispGross_Click()
{
    const QModelIndex current = ui->lbrez->currentIndex();
    lbrez_ItemClick(current.isValid() ? current.row() : -1);
}

// ---- pages -------------------------------------------------------------------------------

void FrmSearchandDisplay::chooseTab(int index)
{
    if (ui->TabMode->currentIndex() != index)
        ui->TabMode->setCurrentIndex(index); // runs TabMode_Click
    else
        TabMode_Click();
}

void FrmSearchandDisplay::showResultPage()
{
    chooseTab(1);
    // Opened on its results (a low stored or default size): as tall as the button column
    // needs, where the frame has room.
    if (isVisible() && !m_grownForResults) {
        m_grownForResults = true;
        GrowToFit(
            this, findChild<QScrollArea *>(QStringLiteral("resultButtonsScroll")), Qt::Vertical);
    }
}

void FrmSearchandDisplay::setListCaption(const QString &caption)
{
    ResultCaption = caption;
    setWindowTitle(shownResultCaption());
}

QString FrmSearchandDisplay::shownResultCaption() const
{
    // A list without a caption of its own (the recent recipes) is never an untitled window.
    return ResultCaption.isEmpty() ? QStringLiteral("Suchergebnis") : ResultCaption;
}

void FrmSearchandDisplay::TabMode_Click()
{
    if (FixedListMode && ui->TabMode->currentIndex() != 1) {
        ui->TabMode->setCurrentIndex(1);
        return;
    }
    if (m_tabBusy)
        return;
    m_tabBusy = true;
    const int tab = ui->TabMode->currentIndex();
    const int w = PixelsToTwips(width());
    const int h = PixelsToTwips(height());
    ShowResultBeside = false;
    if (tab == 0 && m_searchMode == 0 && w > 13000 && h > 10000) {
        ShowResultBeside = true;
    } else if (tab == 0 && m_searchMode == 1) {
        const QWidget *category = ui->criteriaColumn2;
        const int right = PixelsToTwips(category->x() + category->width());
        ShowResultBeside = w - right > 10000;
    }
    UseAlternativDisplay = !ShowResultBeside && programGlobals().Settings.EditAlternativDisplay;

    const bool criteria = tab == 0;
    const bool result = tab == 1 || ShowResultBeside;
    // The whole cookbook list is there before the criteria page shows it.
    if (criteria && m_cookbookCountsPending && isVisible())
        fillCookbooks(true);
    ui->picOptions_0->setVisible(criteria);
    ui->bottomEdge->setVisible(criteria);
    ui->picOptions_1->setVisible(result);
    // Beside the criteria the result page takes the room the hidden columns leave. The width
    // is set both ways: a scroll area asks for at most 36 lines of width, less than two
    // criteria columns, and the result page would cut them off.
    const int criteriaWidth = ui->criteriaContents->sizeHint().width()
        + ui->criteriaScroll->verticalScrollBar()->sizeHint().width();
    ui->picOptions_0->setMaximumWidth(criteria && result ? criteriaWidth : QWIDGETSIZE_MAX);
    ui->picOptions_0->setMinimumWidth(criteria && result ? criteriaWidth : 0);
    ui->layoutPages->setStretch(0, criteria && !result ? 1 : 0);
    ui->layoutPages->setStretch(1, result ? 1 : 0);
    ui->picOptions_0->setEnabled(criteria);
    ui->picOptions_1->setEnabled(result);

    if (criteria) {
        setWindowTitle(QStringLiteral("Suchen und Anzeigen von Rezepten"));
        SuppressLiveCount = true;
        SuppressedCounts = 0;
        if (ui->lbCookbook->count() == 0)
            fillCookbooks();
        if (ui->lbCategory->count() == 0) {
            if (!ui->chkCatActivated->isChecked()) {
                ui->chkCatActivated->setChecked(true);
                chkCatActivated_Click();
            } else {
                RefreshSearchCat();
            }
        } else if (!hasChecked(ui->lbCategory)) {
            RefreshSearchCat();
        }
        if (ui->lbSprache->count() == 0 || !hasChecked(ui->lbSprache))
            FillLanguageList();
        SuppressLiveCount = false;
        if (SuppressedCounts > 0)
            UpdateSearchInfo();
    }
    if (result) {
        setWindowTitle(shownResultCaption());
        ArrangeDisplayPane();
        fitResultButtons(this, findChild<QScrollArea *>(QStringLiteral("resultButtonsScroll")));
        if (m_results->rowCount() == 0 && !ShowResultBeside && m_loaded && !m_unloaded) {
            m_tabBusy = false;
            Start();
            return;
        }
    }
    m_tabBusy = false;
}

void FrmSearchandDisplay::OptSuche_Click(int index)
{
    if (index < 0 || index > 2)
        return;
    const bool extended = index >= 1;
    const bool detailed = index == 2;
    ui->FrameIngredients->setVisible(extended);
    ui->FrameCategory->setVisible(extended);
    ui->FrameTools->setVisible(detailed);
    ui->FrameSprache->setVisible(detailed);
    ui->FrameOrigin->setVisible(detailed);
    ui->FrameOptions->setVisible(detailed);
    ui->FrameTemplate->setVisible(detailed);
    ui->criteriaColumn2->setVisible(extended);
    ui->criteriaColumn3->setVisible(detailed);
    ui->criteriaColumn4->setVisible(detailed);
    m_searchMode = index;
    m_helpTopic = index == 0 ? 2028 : (index == 1 ? 2027 : 2026);
    // The column widths settle once the layout ran; the page switch measures them.
    ui->layoutMain->activate();
    const bool saved = SuppressSearchInfo;
    SuppressSearchInfo = true;
    TabMode_Click();
    SuppressSearchInfo = saved;
    // A mode with more columns widens the window as far as there is room.
    if (isVisible() && ui->picOptions_0->isVisible())
        WidenToFit(this, ui->criteriaScroll);
    if (programGlobals().Settings.RezSearchType != index) {
        programGlobals().Settings.RezSearchType = index;
        SaveSetting(QString(), QStringLiteral("RezSearchType"), QString::number(index), false);
    }
}

void FrmSearchandDisplay::ClearSearch()
{
    SuppressSearchInfo = true;
    ui->cmdSave->setEnabled(false);
    ui->optNoSpecial->setChecked(true);
    ui->tbSearchtext->clear();
    ui->optTextSearch_1->setChecked(true);
    for (QCheckBox *box : {ui->chkTitleNOT, ui->chkTextBeginningOnly, ui->chkSearchFreesearch})
        box->setChecked(false);
    if (ui->chkCatActivated->isChecked()) {
        ui->chkCatActivated->setChecked(false);
        chkCatActivated_Click();
    }
    if (ui->chkCatMain->isChecked()) {
        ui->chkCatMain->setChecked(false);
        chkCatMain_Click();
    }
    if (ui->chkCatOwn->isChecked()) {
        ui->chkCatOwn->setChecked(false);
        chkCatOwn_Click();
    }
    cmdCatNo_Click();
    cmdLandunsel_Click();
    ui->chkHerkunftNicht->setChecked(false);
    // Opening a window on a list resets it at once; the list filled moments ago is current.
    if (!std::exchange(m_cookbooksJustFilled, false))
        fillCookbooks();
    ui->chkPicturesOnly->setChecked(false);
    ui->chkParentsOnly->setChecked(false);
    ui->lbZut->clear();
    ui->cmdZutDel->setEnabled(false);
    uncheckAll(ui->lbCategory);
    uncheckAll(ui->lbSprache);
    SuppressSearchInfo = false;
    if (hasChecked(ui->lbGeraet))
        uncheckAll(ui->lbGeraet);
    // The description follows the reset at once rather than at the next change.
    SearchCriteriaChanged();
}

void FrmSearchandDisplay::cmdClear_Click()
{
    if (!isVisible() || ui->tbSearchDefinition->toPlainText().isEmpty())
        return;
    if (MsgBox(QStringLiteral("Sollen alle Sucheinstellungen gelöscht werden und von Vorne "
                              "begonnen werden?"),
            vbYesNo | vbQuestion)
        == vbYes)
        ClearSearch();
}

void FrmSearchandDisplay::tbSearchtext_LostFocus()
{
    const QString text = ui->tbSearchtext->text();
    if (text == m_searchTextTag)
        return;
    m_searchTextTag = text;
    if (!text.isEmpty())
        ui->optNoSpecial->setChecked(true);
    UpdateSearchInfo();
}

void FrmSearchandDisplay::chkNummern_Click()
{
    ui->lbImportType->setEnabled(false);
    ui->lbImportDate->setEnabled(false);
    ui->tbNummern->setEnabled(true);
    if (ui->tbNummern->text().isEmpty()) {
        if (dao::Database *db = workDb()) {
            const qint32 book = ActiveCookbook().id();
            const QString sql = book != 0 && book != clBook::kNoBook
                ? QStringLiteral("SELECT MIN(REZID) AS X1,MAX(REZID) AS X2 FROM T_REZ_KOCHBUCH "
                                 "WHERE BUCHID=%1")
                      .arg(book)
                : QStringLiteral("SELECT MIN(ID) AS X1,MAX(ID) AS X2 FROM T_REZ_KOPF");
            try {
                const auto rs = db->OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
                if (!rs->EOF()) {
                    const QVariant low = rs->Fields(0).Value();
                    const QVariant high = rs->Fields(1).Value();
                    ui->tbNummern->setText((low.isNull() ? QString() : low.toString()) + u'-'
                        + (high.isNull() ? QString() : high.toString()));
                }
            } catch (const dao::Error &e) {
                HandleError(e, false, QStringLiteral("chkNummern"));
            }
        }
    }
    ui->tbNummern->setFocus();
    SearchCriteriaChanged();
}

void FrmSearchandDisplay::chkImportDate_Click()
{
    {
        WaitCursor wait(true);
        if (dao::Database *db = workDb()) {
            RecipeSearch finder(*db);
            fill::ComboBoxSink sink(ui->lbImportDate);
            finder.FillImportdate(sink, &m_importTimes);
            for (int i = 0; i < ui->lbImportDate->count() && i < m_importTimes.size(); ++i)
                ui->lbImportDate->setItemData(i, m_importTimes[i], kImportTimeRole);
        }
        ui->lbImportDate->setCurrentIndex(ui->lbImportDate->count() > 0 ? 0 : -1);
    }
    ui->lbImportDate->setEnabled(true);
    ui->lbImportType->setEnabled(false);
    ui->tbNummern->setEnabled(false);
    SearchCriteriaChanged();
}

void FrmSearchandDisplay::chkImportTyp_Click()
{
    ui->lbImportType->setEnabled(true);
    ui->lbImportDate->setEnabled(false);
    ui->tbNummern->setEnabled(false);
    SearchCriteriaChanged();
}

// ---- criteria lists ----------------------------------------------------------------------

void FrmSearchandDisplay::makeCheckable(QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        if (item->data(Qt::CheckStateRole).isNull())
            item->setCheckState(Qt::Unchecked);
    }
}

QList<qint32> FrmSearchandDisplay::checkedIds(const QListWidget *list)
{
    QList<qint32> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids << itemId(list->item(i));
    return ids;
}

void FrmSearchandDisplay::uncheckAll(QListWidget *list)
{
    if (!hasChecked(list))
        return;
    const bool saved = m_refreshCatBusy;
    m_refreshCatBusy = true; // one notification for the whole list, not one per item
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    m_refreshCatBusy = saved;
    list->setCurrentRow(-1);
}

void FrmSearchandDisplay::RefreshSearchCat()
{
    if (m_refreshCatBusy)
        return;
    m_refreshCatBusy = true;
    const QList<qint32> categories = checkedIds(ui->lbCategory);
    const QList<qint32> origins = checkedIds(ui->lbHerkunft);
    const QList<qint32> devices = checkedIds(ui->lbGeraet);
    try {
        ui->lbCategory->clear();
        ClCategory cat;
        ClCategory::ListFilter filter;
        filter.country = 0;
        filter.type = ui->chkCatOwn->isChecked() ? 1 : -1;
        filter.subLevels = true;
        filter.activatedOnly = ui->chkCatActivated->isChecked();
        fill::ListWidgetSink sink(ui->lbCategory);
        cat.FillListbox(sink, filter);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("RefreshSearchCat"));
    }
    makeCheckable(ui->lbCategory);
    for (const qint32 id : categories) {
        for (int i = 0; i < ui->lbCategory->count(); ++i) {
            if (itemId(ui->lbCategory->item(i)) == id) {
                ui->lbCategory->item(i)->setCheckState(Qt::Checked);
                break;
            }
        }
    }
    ui->lbCategory->setCurrentRow(-1);

    ui->lbHerkunft->clear();
    try {
        ClCategory origin;
        if (origin.FindFirst(QString(), -1, -1, false, false, false, 0, false, 1)) {
            do {
                auto *item = new QListWidgetItem(origin.Description());
                item->setData(Qt::UserRole, origin.id());
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(origins.contains(origin.id()) ? Qt::Checked : Qt::Unchecked);
                ui->lbHerkunft->addItem(item);
            } while (origin.FindNext());
        }
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("RefreshSearchCat"));
    }
    ui->lbHerkunft->setCurrentRow(-1);

    ui->lbGeraet->clear();
    const QString deviceQuery
        = QStringLiteral("SELECT * FROM T_INFO_KEY WHERE KEYTYPE=2 ORDER BY [KEY]");
    if (dao::Database *db = workDb()) {
        try {
            const auto rs = db->OpenRecordset(deviceQuery, dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF(); rs->MoveNext()) {
                const qint32 id = rs->Fields(QStringLiteral("ID")).Value().toInt();
                auto *item
                    = new QListWidgetItem(rs->Fields(QStringLiteral("Key")).Value().toString());
                item->setData(Qt::UserRole, id);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(devices.contains(id) ? Qt::Checked : Qt::Unchecked);
                ui->lbGeraet->addItem(item);
            }
        } catch (const dao::Error &e) {
            MsgBox(e.description() + u'\n' + deviceQuery, vbExclamation);
        }
    }
    m_refreshCatBusy = false;
}

void FrmSearchandDisplay::lbCategory_Click(QListWidgetItem *item)
{
    if (m_categoryClickBusy || m_refreshCatBusy)
        return;
    m_categoryClickBusy = true;
    if (item && item->checkState() == Qt::Checked)
        ui->optNoSpecial->setChecked(true);
    {
        WaitCursor wait;
        ui->lbCategory->setEnabled(false);
        if (item) {
            // Checking a category passes the check to all its descendants.
            ClCategory cat;
            if (cat.LoadByID(itemId(item))) {
                const QSet<QString> family = [&] {
                    QSet<QString> ids;
                    for (const QString &id : cat.GetChilds(false).split(u',', Qt::SkipEmptyParts))
                        ids.insert(id.trimmed());
                    return ids;
                }();
                for (int i = 0; i < ui->lbCategory->count(); ++i) {
                    QListWidgetItem *other = ui->lbCategory->item(i);
                    if (family.contains(QString::number(itemId(other))))
                        other->setCheckState(item->checkState());
                }
            }
        }
        ui->lbCategory->setEnabled(true);
    }
    m_categoryClickBusy = false;
    UpdateSearchInfo();
}

void FrmSearchandDisplay::cmdCatNo_Click()
{
    uncheckAll(ui->lbCategory);
    if (ui->lbCategory->count() > 0)
        ui->lbCategory->setCurrentRow(0);
    UpdateSearchInfo();
}

void FrmSearchandDisplay::cmdLandunsel_Click()
{
    uncheckAll(ui->lbHerkunft);
    if (ui->lbHerkunft->count() > 0)
        ui->lbHerkunft->setCurrentRow(0);
    UpdateSearchInfo();
}

void FrmSearchandDisplay::cmdToolUnsel_Click()
{
    uncheckAll(ui->lbGeraet);
    if (ui->lbGeraet->count() > 0)
        ui->lbGeraet->setCurrentRow(0);
    UpdateSearchInfo();
}

void FrmSearchandDisplay::chkCatOwn_Click()
{
    RefreshSearchCat();
}

void FrmSearchandDisplay::chkCatActivated_Click()
{
    RefreshSearchCat();
    ui->chkCatOwn->setEnabled(!ui->chkCatActivated->isChecked());
}

void FrmSearchandDisplay::chkCatMain_Click()
{
    RefreshSearchCat();
    // The box is a criterion of its own: the description and the count follow it.
    UpdateSearchInfo();
}

void FrmSearchandDisplay::cmdZutAdd_Click()
{
    if (ui->chkBLSOnly->isChecked()) {
        if (!searchWindowHooks().pickFood)
            return;
        const auto [id, name] = searchWindowHooks().pickFood(this);
        if (id > 0) {
            bool listed = false;
            for (int i = 0; i < ui->lbZut->count() && !listed; ++i)
                listed = itemId(ui->lbZut->item(i)) == id;
            if (!listed) {
                auto *item = new QListWidgetItem(name);
                item->setData(Qt::UserRole, id);
                ui->lbZut->addItem(item);
            }
        }
        UpdateSearchInfo();
        return;
    }
    QString answer
        = InputBox(QStringLiteral("Zutat eingeben, z.B. Rosenkohl"), programGlobals().ProgramTitle);
    answer.remove(u'"');
    answer = answer.trimmed();
    if (!answer.isEmpty()) {
        auto *item = new QListWidgetItem(answer);
        item->setData(Qt::UserRole, 0);
        ui->lbZut->addItem(item);
    }
    UpdateSearchInfo();
}

void FrmSearchandDisplay::cmdZutDel_Click()
{
    const int row = ui->lbZut->currentRow();
    if (row < 0)
        return;
    ui->cmdZutDel->setEnabled(false);
    delete ui->lbZut->takeItem(row);
    UpdateSearchInfo();
}

void FrmSearchandDisplay::chkBLSOnly_Click()
{
    if (ui->chkBLSOnly->isChecked()) {
        for (int i = ui->lbZut->count() - 1; i >= 0; --i)
            if (itemId(ui->lbZut->item(i)) <= 0)
                delete ui->lbZut->takeItem(i);
    }
    UpdateSearchInfo();
}

void FrmSearchandDisplay::chkZutAlle_Click()
{
    UpdateSearchInfo();
    if (ui->chkZutAlle->isChecked() && ui->chkZutNicht->isChecked()) {
        ui->chkZutNicht->setChecked(false);
        chkZutNicht_Click();
    }
}

void FrmSearchandDisplay::chkZutNicht_Click()
{
    UpdateSearchInfo();
    if (ui->chkZutNicht->isChecked() && ui->chkZutAlle->isChecked()) {
        ui->chkZutAlle->setChecked(false);
        chkZutAlle_Click();
    }
}

void FrmSearchandDisplay::FillLanguageList()
{
    qint32 keep = programGlobals().Settings.EditSprache;
    if (QListWidgetItem *current = ui->lbSprache->currentItem())
        keep = itemId(current);
    const bool saved = m_refreshCatBusy;
    m_refreshCatBusy = true;
    ui->lbSprache->clear();
    for (qint16 code = 0; code <= 99; ++code) {
        const QString name = GetLanguageDesc(code, 0);
        if (name.isEmpty())
            continue;
        auto *item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, code);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        ui->lbSprache->addItem(item);
        if (code == keep)
            ui->lbSprache->setCurrentItem(item);
    }
    m_refreshCatBusy = saved;
}

// ---- description and live count ---------------------------------------------------------

QRadioButton *FrmSearchandDisplay::chosenSpecial() const
{
    for (QRadioButton *option : {ui->chkImportDate, ui->chkImportTyp, ui->chkNummern,
             ui->chkSpecialGeneric, ui->chkSpecialTemplate, ui->chkRezRing, ui->chkEigeneRezepte,
             ui->chkLiteratur, ui->chkSpecialPictures})
        if (option->isChecked())
            return option;
    return nullptr;
}

void FrmSearchandDisplay::collectPage(SearchPageState &page) const
{
    using Special = SearchPageState::Special;
    page.scopeBookId = ScopeBookID;
    page.special = Special::None;
    if (ui->chkLiteratur->isChecked())
        page.special = Special::Literature;
    else if (ui->chkRezRing->isChecked())
        page.special = Special::RecentRing;
    else if (ui->chkImportTyp->isChecked())
        page.special = Special::ImportType;
    else if (ui->chkSpecialGeneric->isChecked())
        page.special = Special::Generic;
    else if (ui->chkSpecialTemplate->isChecked())
        page.special = Special::Template;
    else if (ui->chkSpecialPictures->isChecked())
        page.special = Special::Pictures;
    else if (ui->chkEigeneRezepte->isChecked())
        page.special = Special::OwnRecipes;
    else if (ui->chkImportDate->isChecked())
        page.special = Special::ImportDate;
    else if (ui->chkNummern->isChecked())
        page.special = Special::Numbers;

    page.picturesOnly = ui->chkPicturesOnly->isChecked();
    page.parentsOnly = ui->chkParentsOnly->isChecked();
    page.searchText = ui->tbSearchtext->text().trimmed();
    page.freeSearch = ui->chkSearchFreesearch->isChecked();
    page.beginningOnly = ui->chkTextBeginningOnly->isChecked();
    page.titleNot = ui->chkTitleNOT->isChecked();
    page.anyWord = ui->optTextSearch_1->isChecked();
    for (int i = 0; i < ui->lbZut->count(); ++i)
        page.ingredients.append({ui->lbZut->item(i)->text(), itemId(ui->lbZut->item(i))});
    page.allIngredients = ui->chkZutAlle->isChecked();
    page.ingredientsNot = ui->chkZutNicht->isChecked();
    page.devices = checkedIds(ui->lbGeraet);
    page.devicesNot = ui->chkGeraetNicht->isChecked();
    page.categories = checkedIds(ui->lbCategory);
    page.allCategories = ui->chkCatAlle->isChecked();
    page.mainCategoryOnly = ui->chkCatMain->isChecked();
    page.origins = checkedIds(ui->lbHerkunft);
    page.originNot = ui->chkHerkunftNicht->isChecked();
    page.languages = checkedIds(ui->lbSprache);
    page.literatureId = chosenData(ui->lbLiteratur);
    page.importType = chosenData(ui->lbImportType);
    const int date = ui->lbImportDate->currentIndex();
    if (date >= 0)
        page.importDate = ui->lbImportDate->itemData(date, kImportTimeRole).toDateTime();
    page.numbers = ui->tbNummern->text();
}

QString FrmSearchandDisplay::SaveSearchData()
{
    SearchPageState page;
    collectPage(page);
    // The literature option without a chosen entry, like the other pickers, has no search.
    if (page.special == SearchPageState::Special::Literature && !page.literatureId)
        return QString();
    if (page.special == SearchPageState::Special::ImportDate
        && (!page.importDate || !page.importDate->isValid()))
        return QString();
    return WriteSearchDefinition(page);
}

void FrmSearchandDisplay::SearchCriteriaChanged()
{
    if (isVisible())
        UpdateSearchInfo();
}

QString FrmSearchandDisplay::categoryNames(qint32 &count)
{
    QStringList ids;
    for (const qint32 id : checkedIds(ui->lbCategory)) {
        ClCategory cat;
        if (cat.LoadByID(id))
            ids << cat.GetChilds(true).split(u',', Qt::SkipEmptyParts);
    }
    QStringList names;
    QSet<qint32> seen;
    for (const QString &text : std::as_const(ids)) {
        const qint32 id = text.trimmed().toInt();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        ClCategory cat;
        if (cat.LoadByID(id) && !names.contains(cat.Description()))
            names << cat.Description();
    }
    count = qint32(names.size());
    return names.join(QStringLiteral(", "));
}

QString FrmSearchandDisplay::describeCriteria()
{
    QStringList lines;
    const QString t = SqlSafeText(ui->tbSearchtext->text().trimmed(), 1);
    if (!t.isEmpty()) {
        QString line = QStringLiteral("Suche nach \"") + t + u'"'
            + (ui->chkSearchFreesearch->isChecked()
                    ? QStringLiteral(" im Titel, Menükartentitel und Zubereitung")
                    : QStringLiteral(" nur im Titel und Menükartentitel"));
        if (ui->chkTextBeginningOnly->isChecked())
            line += QStringLiteral(" und nur am Feldanfang");
        if (ui->chkTitleNOT->isChecked())
            line += QStringLiteral("\r\nDer Text darf nicht enthalten sein");
        QStringList patterns;
        for (const QString &spelling : search::SpellingVariants(t))
            patterns.append(MakeAccentPattern(spelling));
        const QString v = patterns.join(QStringLiteral("\" und \""));
        const QString variation
            = QStringLiteral("Suchvariationen von \"") + t + QStringLiteral("\" = \"") + v + u'"';
        if (variation.contains(u'[') && variation.contains(u']'))
            line += QStringLiteral("\r\n") + variation;
        lines << line;
    }
    if (const int n = ui->lbZut->count(); n > 0) {
        QStringList items;
        for (int i = 0; i < n; ++i)
            items << ui->lbZut->item(i)->text()
                    + (itemId(ui->lbZut->item(i)) > 0 ? QStringLiteral(" [BLS]") : QString());
        QString line = n != 1
            ? QStringLiteral("Suche nach den %1 Zutaten ").arg(n) + items.join(QStringLiteral(", "))
            : QStringLiteral("Suche nach der Zutat ") + items.first();
        if (ui->chkZutAlle->isChecked())
            line += QStringLiteral(" (") + ui->chkZutAlle->text() + u')';
        if (ui->chkZutNicht->isChecked())
            line += QStringLiteral(" (") + ui->chkZutNicht->text() + u')';
        lines << line;
    }
    if (hasChecked(ui->lbGeraet))
        lines << QStringLiteral("Suche nach Rezepten, die die folgenden ")
                + (ui->chkGeraetNicht->isChecked() ? QStringLiteral("nicht ") : QString())
                + QStringLiteral("Geräte benötigen: ")
                + checkedTexts(ui->lbGeraet).join(QStringLiteral(", "));
    if (hasChecked(ui->lbCategory)) {
        qint32 n = 0;
        const QString names = categoryNames(n);
        lines << (n != 1 ? QStringLiteral("Suche nach den %1 Kategorien ").arg(n) + names
                    + (ui->chkCatAlle->isChecked() ? QStringLiteral(" (alle Kategorien)")
                                                   : QString())
                         : QStringLiteral("Suche nach der Kategorie ") + names);
    }
    if (hasChecked(ui->lbSprache)) {
        const QStringList l = checkedTexts(ui->lbSprache);
        lines << (l.size() != 1 ? QStringLiteral("Filtere nach den %1 Rezeptprachen ").arg(l.size())
                    + l.join(QStringLiteral(", "))
                                : QStringLiteral("Filtere nach der Rezeptsprache ") + l.first());
    }
    if (hasChecked(ui->lbHerkunft)) {
        const QStringList l = checkedTexts(ui->lbHerkunft);
        lines
            << (l.size() != 1
                       ? QStringLiteral("Suche nach der Herkunft aus den %1 Ländern ").arg(l.size())
                           + l.join(QStringLiteral(", "))
                       : QStringLiteral("Suche nach Herkunft aus dem Land ") + l.first())
                + (ui->chkHerkunftNicht->isChecked() ? QStringLiteral(" (umgekehrt)") : QString());
    }
    QString description = lines.join(QStringLiteral("\r\nDanach: "));
    if (ui->chkPicturesOnly->isChecked())
        description = ui->chkPicturesOnly->text() + QStringLiteral("\r\n") + description;
    if (ui->chkParentsOnly->isChecked())
        description = ui->chkParentsOnly->text() + QStringLiteral("\r\n") + description;
    return description;
}

void FrmSearchandDisplay::enableSpecialPickers()
{
    QRadioButton *special = chosenSpecial();
    ui->lbImportDate->setEnabled(special == ui->chkImportDate);
    ui->lbImportType->setEnabled(special == ui->chkImportTyp);
    ui->tbNummern->setEnabled(special == ui->chkNummern);
    ui->lbLiteratur->setEnabled(special == ui->chkLiteratur);
}

void FrmSearchandDisplay::UpdateSearchInfo()
{
    if (SuppressSearchInfo)
        return;
    ResultCaption.clear();
    SearchInfoLine.clear();
    ui->cmdSave->setEnabled(false);
    if (!SuppressLiveCount) {
        ui->cmdSearch->setEnabled(true);
        QString description;
        QWidget *frames[] = {ui->FrameSearchtext, ui->FrameIngredients, ui->FrameCategory,
            ui->FrameSprache, ui->FrameOrigin, ui->FrameTools};
        QRadioButton *special = chosenSpecial();
        for (QWidget *frame : frames)
            EnableFrameControls(this, frame, special == nullptr, false);
        // The main-category box starts greyed and sits in the options strip below the list,
        // which the frame helper does not walk; it is usable whenever the frame is.
        if (!special)
            ui->chkCatMain->setEnabled(true);
        enableSpecialPickers();
        if (!special) {
            description = describeCriteria();
        } else {
            QString line;
            if (special == ui->chkImportDate)
                line = special->text() + QStringLiteral(": ") + ui->lbImportDate->currentText();
            else if (special == ui->chkImportTyp)
                line = special->text() + QStringLiteral(": ") + ui->lbImportType->currentText();
            else if (special == ui->chkNummern)
                line = special->text() + QStringLiteral(": ") + ui->tbNummern->text()
                    + (ui->tbNummern->text().isEmpty()
                            ? QStringLiteral(" (Bereich muss noch spezifiziert werden)")
                            : QString());
            else if (special == ui->chkLiteratur)
                line = ui->lbLiteratur->currentIndex() >= 0
                    ? special->text() + u'=' + ui->lbLiteratur->currentText()
                    : QString();
            else
                line = special->text(); // also "Rezepte mit Bildern"
            SearchInfoLine = line;
            description = QStringLiteral("Suche nach : ") + line;
        }
        if (const std::optional<qint32> book = chosenData(ui->lbCookbook))
            ScopeBookID = *book;
        QString bookLine;
        if (ScopeBookID != 0)
            bookLine = (description.isEmpty() ? QStringLiteral("Alle Rezepte im Kochbuch ")
                                              : QStringLiteral("Nur Rezepte im Kochbuch "))
                + ui->lbCookbook->currentText();
        else
            bookLine = description.isEmpty() ? QStringLiteral("Alle Rezepte in allen Kochbüchern")
                                             : QStringLiteral("Rezepte in allen Kochbüchern");
        description
            = description.isEmpty() ? bookLine : bookLine + QStringLiteral("\r\n") + description;
        // The box shows lines; the description keeps CR LF for whoever reads it.
        ui->tbSearchDefinition->setPlainText(
            QString(description).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        ui->tbSearchDefinition->setProperty("description", description);
        clearResultDisplay();
        if (ui->FrameEdit->isVisible())
            EnableFrameControls(this, ui->FrameEdit, false, false);
        if (ui->FrameAll->isVisible())
            EnableFrameControls(this, ui->FrameAll, false, false);
    } else {
        ++SuppressedCounts;
    }
    if (ui->chkSearchCheck->isChecked() && !SuppressLiveCount && isVisible()) {
        ui->lblSearchCount->setText(QStringLiteral("Moment, Anzahl Rezepte wird ermittelt..."));
        m_countTimer->start();
    }
}

bool FrmSearchandDisplay::LiveCountPending() const
{
    return m_countTimer->isActive() || m_countAgain;
}

void FrmSearchandDisplay::FlushLiveCount()
{
    if (m_countTimer->isActive()) {
        m_countTimer->stop();
        runLiveCount();
    }
}

// One count at a time: a change that arrives while a count runs (the search lets events run)
// is counted once more when it ends, with the criteria as they are then.
void FrmSearchandDisplay::runLiveCount()
{
    if (m_counting) {
        m_countAgain = true;
        return;
    }
    if (!ui->chkSearchCheck->isChecked() || SuppressLiveCount)
        return;
    m_counting = true;
    do {
        m_countAgain = false;
        const QString definition = SaveSearchData();
        qint32 count = 0;
        QString error;
        if (!definition.isEmpty()) {
            if (dao::Database *db = workDb()) {
                WaitCursor wait;
                RecipeSearch finder(*db);
                finder.SetQuietErrors(true);
                bool noCriteria = false;
                count = finder.FindFirst(definition, ScopeBookID, sortMode(), noCriteria);
                if (count < 0)
                    error = finder.LastErrorText();
            }
        }
        if (m_countAgain)
            continue;
        showCount(count, error);
    } while (m_countAgain);
    m_counting = false;
}

void FrmSearchandDisplay::showCount(qint32 count, const QString &error)
{
    if (count < 0) {
        // The search itself still runs and reports the fault in words.
        ui->lblSearchCount->setText(QStringLiteral("Anzahl nicht ermittelbar: ") + error.left(200));
        ui->lblSearchCount->setToolTip(error);
        ui->cmdSearch->setEnabled(true);
        return;
    }
    ui->lblSearchCount->setToolTip(QString());
    if (count == 0) {
        ui->lblSearchCount->setText(kNoRecipes);
        ui->cmdSearch->setEnabled(false);
        return;
    }
    ui->lblSearchCount->setText(QStringLiteral("%1 Rezepte").arg(count));
    ui->cmdSearch->setEnabled(true);
    // Criteria that find recipes can be saved.
    ui->cmdSave->setEnabled(true);
}

void FrmSearchandDisplay::clearResultDisplay()
{
    m_results->clear();
    ui->lbtooltip->hide();
    m_ingredients->setRecipe(nullptr);
    DetailRecipe.reset();
    ui->lblZutaten->setText(QStringLiteral("Zutaten:"));
    ui->tbAnweisung->clear();
    ui->lblAnzahl->clear();
    ui->Pict2->setProperty("tag", QString());
    ui->Pict1->clear();
    ui->PictContainer->hide();
}

// ---- result list and detail pane ---------------------------------------------------------

void FrmSearchandDisplay::lbrez_ItemClick(int row)
{
    if (m_displayBusy)
        return;
    // A listed recipe that is gone since the list was made (purged with the recycle bin,
    // deleted elsewhere): the list is made again instead of showing an empty recipe.
    const QDateTime changed = programGlobals().LastDataChange;
    if (!m_starting && row >= 0 && row < m_results->rowCount() && LastRefresh.isValid()
        && changed.isValid() && LastRefresh < changed) {
        dao::Database *db = workDb();
        bool gone = false;
        try {
            gone = db
                && db->OpenRecordset(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ID=%1")
                                         .arg(m_results->recipeId(row)),
                         dao::dbOpenForwardOnly, dao::dbReadOnly)
                       ->EOF();
        } catch (const std::exception &e) {
            HandleError(e, false, QStringLiteral("lbrez_ItemClick"));
        }
        if (gone) {
            Start();
            return;
        }
    }
    if (row < 0 || row >= m_results->rowCount()) {
        m_ingredients->setRecipe(nullptr);
        DetailRecipe = std::make_unique<ClRecipe>();
        ui->tbAnweisung->clear();
        ui->lblZutaten->setText(QStringLiteral("Zutaten:"));
        // Nothing of the recipe shown before stays: it may just have been deleted.
        ui->lbtooltip->clear();
        ui->lbtooltip->hide();
        ui->lblDetail->hide();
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
        m_ingredients->setRecipe(nullptr);
        DetailRecipe = std::make_unique<ClRecipe>();
        DetailRecipe->LoadByID(m_results->recipeId(row), -1, false);
        m_ingredients->setRecipe(DetailRecipe.get());
        showPreparationText(ui->tbAnweisung, DetailRecipe->Zubereitung());
        ui->tbAnweisung->setVisible(true);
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
    ArrangeDisplayPane();
    ui->lbrez->scrollTo(index);
    ui->lblDetail->setVisible(ui->lbtooltip->isVisible() && !UseAlternativDisplay);
    EnableFrameControls(this, ui->FrameEdit, true, false);
    applyRecycleBinRestrictions();
    m_displayBusy = false;
}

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
    for (QPushButton *b : {ui->cmdRezExport, ui->cmdAllExport}) {
        const bool there = b == ui->cmdRezExport ? bool(searchWindowHooks().exportRecipes)
                                                 : bool(searchWindowHooks().exportResultList);
        b->setEnabled(there && !bin && editOn && exportRight);
    }
    const bool print = bool(searchWindowHooks().printRecipes);
    ui->cmdPrint->setEnabled(print && !bin && editOn);
    ui->cmdAllPrint->setEnabled(print && !bin);
    const ResultActionHooks &hooks = resultActionHooks();
    const auto offer = [](QPushButton *button, bool wired, bool allowed) {
        button->setEnabled(wired && allowed);
    };
    const auto available = [&hooks](const char *command) {
        return !hooks.commandAvailable || hooks.commandAvailable(QString::fromLatin1(command));
    };
    offer(ui->cmdRezDelete, bool(hooks.deleteMarked), editOn);
    offer(ui->cmdMarkedManagement, bool(hooks.management), editOn && !bin);
    offer(ui->cmdAction, bool(hooks.management), allOn && !bin);
    offer(ui->cmdPushMenu, hooks.addToMenu && available("HideRecipeActionMenu"), editOn);
    offer(ui->cmdPushShoppinglist, hooks.addToShoppingList && available("HideRecipeActionShoplist"),
        editOn);
    ui->cmdNewFullEdit_0->setToolTip(QString());
}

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
    if (m_unloaded)
        return;
    m_results->markPictures(recipeIds);
    const QModelIndex current = ui->lbrez->currentIndex();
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
        int pos = current.isValid() ? current.row() - 1 : 0;
        ui->lbrez->clearSelection();
        Start();
        const int rows = m_results->rowCount();
        if (rows == 0)
            return;
        pos = std::clamp(pos, 0, rows - 1);
        ui->lbrez->setCurrentIndex(m_results->index(pos, 0));
        lbrez_ItemClick(pos);
        DoEvents();
        return;
    }
    QStringList keys;
    for (const QString &id : deletedIds.split(u',', Qt::SkipEmptyParts))
        keys << u'R' + id.trimmed();
    // The rows leave the selection in one step before they go: told run by run that selected
    // rows went, the view would lay out the whole list again for every run.
    ui->lbrez->selectionModel()->select(
        m_results->selectionOfKeys(keys), QItemSelectionModel::Deselect);
    m_results->removeKeys(keys);
    ui->lblAnzahl->setText(QStringLiteral(" (%1)").arg(m_results->rowCount()));
    const QModelIndex current = ui->lbrez->currentIndex();
    lbrez_ItemClick(current.isValid() ? current.row() : -1);
}

bool FrmSearchandDisplay::lbrez_KeyPress(QChar key)
{
    if (key.unicode() < 32 || !ui->lbrez->currentIndex().isValid())
        return false;
    const QString typed = FrmTastaturSuche::Ask(ui->lbrez, key);
    if (typed.isEmpty())
        return true;
    WaitCursor wait(true);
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
    ClIngredient *line = DetailRecipe->Ingredient(current.row() + 1);
    if (!line || line->IsTrenner())
        return;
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
    cmdNewFullEdit_Click(0);
}

void FrmSearchandDisplay::cmdNewFullEdit_Click(int index)
{
    if (m_results->rowCount() == 0 || !DetailRecipe || DetailRecipe->id() == 0)
        return;
    if (index == 0 && m_recycleRestricted) {
        if (!CheckRight(rights::ChangeRecipes))
            return;
        if (MsgBox(QStringLiteral("Soll das Rezept wirklich aus dem Papierkorb geholt werden ?"),
                vbYesNo | vbDefaultButton2)
            != vbYes)
            return;
        const QString ids = GetMarkedRecipeIDs();
        ClRecipe restore;
        if (dao::Database *db = workDb())
            restore.SetDB(*db);
        restore.SetTempOnly();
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
        programGlobals().LastDataChange = Clock::Now();
        RefreshMainStatus();
        Start();
        return;
    }
    OpenRecipeEditor(DetailRecipe->id(), qint16(index), 0);
}

void FrmSearchandDisplay::ArrangeDisplayPane()
{
    auto *grid = ui->layoutDetailPane;
    const bool picture = !ui->Pict2->property("tag").toString().isEmpty();
    QWidget *pieces[] = {ui->listHeader, ui->lblDetail, ui->lbrez, ui->lbtooltip, ui->lblZutaten,
        ui->GdZutat, ui->tbAnweisung, ui->PictContainer};
    for (QWidget *w : pieces)
        grid->removeWidget(w);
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
        ui->lbrez->setMaximumWidth(QWIDGETSIZE_MAX);
        ui->lbtooltip->setMaximumHeight(QWIDGETSIZE_MAX);
        grid->addWidget(ui->listHeader, 0, 0);
        grid->addWidget(ui->lblDetail, 0, 1);
        grid->addWidget(ui->lbrez, 1, 0);
        grid->addWidget(ui->lbtooltip, 1, 1);
        grid->addWidget(ui->lblZutaten, 2, 0, 1, 2);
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
    QStringList keys, texts;
    keys.reserve(m_results->rowCount());
    texts.reserve(m_results->rowCount());
    for (const ResultListItem &item : m_results->items()) {
        keys << item.key;
        texts << item.text;
    }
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
    std::sort(sorted.begin(), sorted.end());
    for (const int row : std::as_const(sorted))
        ids << QString::number(m_results->recipeId(row));
    // Nothing marked: the recipe in the detail pane, and nothing when none is shown.
    if (ids.isEmpty() && DetailRecipe && DetailRecipe->id() > 0)
        ids << QString::number(DetailRecipe->id());
    const QString result = ids.join(u',');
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

// ---- feeds -------------------------------------------------------------------------------

void FrmSearchandDisplay::SetCookbook(qint32 bookID)
{
    qint32 count = 0;
    SetCookbook(bookID, count);
}

void FrmSearchandDisplay::SetCookbook(qint32 bookID, qint32 &count)
{
    WaitCursor wait;
    ClearSearch();
    if (m_cookbookCountsPending && bookID < clBook::kBaseBook)
        fillCookbooks(true);
    for (int i = 0; i < ui->lbCookbook->count(); ++i) {
        if (ui->lbCookbook->itemData(i).toInt() == bookID) {
            ui->lbCookbook->setCurrentIndex(i);
            UpdateSearchInfo();
            break;
        }
    }
    ScopeBookID = bookID;
    ShowStatus(100, 0, QStringLiteral("Suchen nach den Rezepten"));
    DoEvents();
    QString definition = QStringLiteral("5,%1").arg(bookID);
    if (ui->chkPicturesOnly->isChecked())
        definition += QStringLiteral(",1005");
    dao::Database *db = workDb();
    qint32 n = 0;
    if (db) {
        ResultRows rows;
        {
            RecipeSearch finder(*db);
            bool noCriteria = false;
            n = finder.FindFirst(definition, bookID, sortMode(), noCriteria);
            if (n > 0) {
                ResultCaption = finder.FindResultCaption();
                setWindowTitle(shownResultCaption());
                BusyLoading = true;
                CancelLoading = false;
                ShowStatus(n, 0, QStringLiteral("Laden von %1 Rezepten").arg(n));
                finder.FindFillRows(rows, sortMode() == 0);
                BusyLoading = false;
            }
        }
        if (n > 0) {
            m_results->setRows(std::move(rows));
            m_searchParam = definition;
            LastRefresh = Clock::Now();
        }
    }
    if (n <= 0) {
        m_results->clear();
        ui->lbtooltip->hide();
        ui->lblDetail->hide();
        ShowStatus(-1, -1, QString());
        unloadWindow();
        if (n == 0)
            MsgBox(QStringLiteral("Es gibt in diesem Kochbuch keine darzustellenden Rezepte"),
                vbInformation);
        count = 0;
        return;
    }
    const int m = m_results->rowCount();
    ui->lblAnzahl->setText(QStringLiteral(" (%1)").arg(m));
    m_recycleRestricted = bookID == clBook::kRecycleBin;
    if (m > 0)
        lbrez_ItemClick(0);
    ui->FrameEdit->setVisible(true);
    ShowStatus(-1, -1, QString());
    applyRecycleBinRestrictions();
    count = m;
}

void FrmSearchandDisplay::SetSearch_All()
{
    const qint32 active = ActiveCookbook().id();
    qint32 count = 0;
    SetCookbook(active == clBook::kNoBook ? 0 : active, count);
    if (!m_unloaded)
        chooseTab(1);
}

void FrmSearchandDisplay::SetRezListe(const QString &idList)
{
    WaitCursor wait;
    FixedListMode = true;
    ScopeBookID = -99;
    FixedIdList = idList;
    m_recycleRestricted = false;
    ShowStatus(1, 0, QStringLiteral("Laden der Rezepte ..."));
    m_results->clear();
    ui->lbtooltip->hide();
    dao::Database *db = workDb();
    bool found = false;
    ResultRows rows;
    if (db) {
        RecipeSearch finder(*db);
        found = finder.FindIDList(idList, sortMode());
        if (found)
            finder.FindFillRows(rows, sortMode() == 0);
    }
    if (!found) {
        ShowStatus(-1, -1, QString());
        unloadWindow();
        return;
    }
    ui->cmdRefresh->setEnabled(true);
    m_results->setRows(std::move(rows));
    ui->lblMultiSel->clear();
    ShowStatus(-1, -1, QString());
    ui->FrameEdit->setVisible(true);
    ui->lblAnzahl->setText(QStringLiteral(" (%1)").arg(m_results->rowCount()));
    applyRecycleBinRestrictions();
}

void FrmSearchandDisplay::SetImportDate(const QDateTime &importTime)
{
    WaitCursor wait(true);
    FixedListMode = false;
    ScopeBookID = 0;
    for (int i = 0; i < ui->lbCookbook->count(); ++i)
        if (ui->lbCookbook->itemData(i).toInt() == 0)
            ui->lbCookbook->setCurrentIndex(i);
    ui->chkImportDate->setChecked(true);
    chkImportDate_Click();
    // The times themselves are compared, to the second: the list's texts depend on the locale.
    ui->lbImportDate->setCurrentIndex(-1);
    const qint64 wanted = importTime.toSecsSinceEpoch();
    for (int i = 0; i < ui->lbImportDate->count(); ++i) {
        const QDateTime t = ui->lbImportDate->itemData(i, kImportTimeRole).toDateTime();
        if (t.isValid() && t.toSecsSinceEpoch() == wanted) {
            ui->lbImportDate->setCurrentIndex(i);
            break;
        }
    }
    DoEvents();
    Start();
}

void FrmSearchandDisplay::StartViaModalWindow(QWidget *caller)
{
    ModalCaller = caller;
    ModalStart = true;
}

void FrmSearchandDisplay::setSearchParam(const QString &searchDefinition)
{
    m_searchParam = searchDefinition;
    const qint32 active = ActiveCookbook().id();
    ScopeBookID = active == clBook::kNoBook ? 0 : active;
    if (!LastRefresh.isValid()) {
        LastRefresh = Clock::Now();
        Start();
    }
}

void FrmSearchandDisplay::focusSearchText()
{
    chooseTab(0);
    ui->tbSearchtext->setFocus();
}

void FrmSearchandDisplay::clearMultiSelection()
{
    ui->lblMultiSel->clear();
}

// ---- registration ------------------------------------------------------------------------

void InstallSearchWindow(const std::function<void(QWidget *)> &prepare)
{
    recipeWindowFactories().createSearchWindow = [prepare]() -> QWidget * {
        auto *w = new FrmSearchandDisplay();
        if (prepare)
            prepare(w);
        return w;
    };
}

} // namespace search::ui
