#include "search/ui/FrmSearchandDisplay.h"
#include "search/ui/FrmCookingView.h"
#include "search/ui/FrmSearchandDisplayInternal.h"
#include "search/ui/ResultActions.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/FrmTastaturSuche.h"
#include "common/ui/ScrollableContent.h"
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

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

using namespace interaction;
using namespace search::ui::searchwindow;

namespace search::ui {

namespace {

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
    // A run of the page's own criteria shows their count itself: a count waiting for the
    // typing pause (or asked for as the focus left the text box) would run the same search
    // once more, inside this one's event breaks or right after it.
    const bool countWaited = !FixedListMode && m_countTimer->isActive();
    if (!FixedListMode)
        m_countTimer->stop();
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
    if (found < 0 && countWaited && !m_countTimer->isActive())
        m_countTimer->start(); // the quiet count words the fault beside the criteria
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
        auto *buttons = findChild<QScrollArea *>(QStringLiteral("resultButtonsScroll"));
        // Results shown the first time (a list handed over, or a search from the criteria
        // page): as tall as the button column needs, where the frame or the screen has room.
        if (isVisible() && !m_grownForResults) {
            m_grownForResults = true;
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            GrowToFit(this, buttons, Qt::Vertical);
        }
        fitResultButtons(this, buttons);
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
