#include "menus/ui/FrmMenuManagement.h"

#include "categories/CategoryDb.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/RichText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/UserRights.h"
#include "common/WriteOutcome.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ImageList.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/ScrollableContent.h"

#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "menus/ClMenu.h"
#include "menus/MenuCollection.h"
#include "menus/MenuEditorRules.h"
#include "menus/MenuTreeNodeKey.h"
#include "menus/PlanPreview.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "ui_FrmMenuManagement.h"
#include <QStyle>

#include <QCloseEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>

using namespace interaction;

namespace menus::ui {

namespace {
// The tree's least width, and the width it keeps on a narrow screen while the panes beside it
// can do without.
constexpr int kLeastTreeTwips = 1500;
constexpr int kUsableTreeTwips = 3000;
} // namespace

namespace {

const QString kLastNodeKey = QStringLiteral("LastMenuNode");
constexpr int kKeyRole = Qt::UserRole;

} // namespace

MenuManagerHooks &menuManagerHooks()
{
    static MenuManagerHooks hooks;
    return hooks;
}

FrmMenuManagement::FrmMenuManagement(QWidget *parent, dao::Database *database)
    : QWidget(parent)
    , ui(std::make_unique<::Ui::FrmMenuManagement>())
    , m_db(database)
    , m_shown(std::make_unique<ClMenu>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    cmdNeuMenu = {ui->cmdNeuMenu_0, ui->cmdNeuMenu_1};
    cmdEdit = {ui->cmdEdit_0, ui->cmdEdit_1};
    cmdDel = {ui->cmdDel_0, ui->cmdDel_1};
    cmdLevel = {ui->cmdLevel_0, ui->cmdLevel_1};
    cmdTree = {ui->cmdTree_0, ui->cmdTree_1};
    cmdPrint = {ui->cmdPrint_0, ui->cmdPrint_1};
    cmdExport = {ui->cmdExport_0, ui->cmdExport_1, ui->cmdExport_2, ui->cmdExport_3};
    cmdShopping = {ui->cmdShopping_0, ui->cmdShopping_1};
    cmdPrintList = {ui->cmdPrintList_0, ui->cmdPrintList_1};
    cmdImport = ui->cmdImport_0;
    cmdPushView = ui->cmdPushView_0;
    m_tree = std::make_unique<fill::TreeWidgetSink>(ui->lbMenu);
    // No caption is cut (the tree is narrow on the plan side, and a plan's date and its "!"
    // come last): a long one widens the column and the tree scrolls sideways.
    ui->lbMenu->header()->setStretchLastSection(false);
    ui->lbMenu->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->images = [](const QString &key) { return ImageListIcon(key); };
    m_shown->SetDB(db());
    MeTranslate();
    // The buttons' design width is a least width, never less than their caption needs.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setMinimumWidth(std::max(button->minimumWidth(), button->sizeHint().width()));
    RestoreFormPosition(this, m_placeKey);
    setWindowIcon(ImageListIcon(QStringLiteral("Edit")));
    // On a short screen (a large scale factor) the command groups stand side by side, so that
    // the window fits the main window's area; where that makes it wider than the area (200 % on
    // a 1280 pixel screen: its close box was cut and "Menü-Details" squeezed), they stay one
    // below the other and the window scrolls down.
    // On a short screen (a large scale factor) the command groups stand side by side, so that
    // the window fits the main window's area; where that leaves the menu's details too narrow
    // (200 % on a 1280 pixel screen: "Menü-Details" was squeezed to a strip and the window
    // reached past the area), they stay one below the other and the window scrolls down. The
    // details then take the width there is, up to a usable one.
    const int usable = ui->FrameMenu->fontMetrics().averageCharWidth() * 34;
    const auto spareWidth
        = [this] { return InnerWindowContentWidth(this) - layout()->totalMinimumSize().width(); };
    if (layout()->totalMinimumSize().height() > InnerWindowRoom(this).height()) {
        const auto arrange = [this](QBoxLayout::Direction direction) {
            for (QBoxLayout *column : {ui->layoutMenuCommands, ui->layoutWPCommands}) {
                column->setDirection(direction);
                for (int i = 0; i < column->count(); ++i)
                    if (QWidget *box = column->itemAt(i)->widget())
                        column->setAlignment(box,
                            direction == QBoxLayout::LeftToRight ? Qt::AlignTop : Qt::Alignment());
            }
            ForgetCachedSizes(this);
        };
        arrange(QBoxLayout::LeftToRight);
        const int treeWants = TwipsToPixels(kUsableTreeTwips) - TwipsToPixels(kLeastTreeTwips);
        if (ui->FrameMenu->minimumSizeHint().width() + spareWidth() - treeWants < usable)
            arrange(QBoxLayout::TopToBottom);
    }
    ForgetCachedSizes(this);
    SetFittingMinimumSize(this, QSize(TwipsToPixels(8750), TwipsToPixels(5175)));
    ui->layoutFrameMenu->setStretch(0, 2);
    ui->layoutFrameMenu->setStretch(1, 3);
    ui->layoutFrameMenu->setStretch(2, 7);
    ui->lbWPPreview->header()->setStretchLastSection(false);

    connect(ui->lbMenu, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            lbMenu_NodeClick(fill::TreeWidgetSink::keyOf(item));
    });
    // A click on the node that is current already opens it again (a refresh).
    connect(ui->lbMenu, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        const QString key = fill::TreeWidgetSink::keyOf(item);
        if (key == m_pressedKey)
            lbMenu_NodeClick(key);
    });
    connect(ui->lbMenu, &QTreeWidget::itemDoubleClicked, this, [this] {
        const int i = m_planView ? 1 : 0;
        if (cmdEdit[size_t(i)]->isEnabled())
            cmdEdit_Click(i);
    });
    ui->lbMenu->installEventFilter(this);
    ui->lbWPPreview->installEventFilter(this);
    ui->lbMenu->viewport()->installEventFilter(this);
    connect(ui->lbRez, &QListWidget::itemDoubleClicked, this, [this] { lbrez_dblClick(); });

    const auto wire = [this](auto &buttons, void (FrmMenuManagement::*handler)(int)) {
        for (size_t i = 0; i < buttons.size(); ++i)
            connect(buttons[i], &QPushButton::clicked, this,
                [this, handler, i] { (this->*handler)(int(i)); });
    };
    wire(cmdNeuMenu, &FrmMenuManagement::cmdNeuMenu_Click);
    wire(cmdEdit, &FrmMenuManagement::cmdEdit_Click);
    wire(cmdDel, &FrmMenuManagement::cmdDel_Click);
    wire(cmdLevel, &FrmMenuManagement::cmdLevel_Click);
    wire(cmdTree, &FrmMenuManagement::cmdTree_Click);
    wire(cmdPrint, &FrmMenuManagement::cmdPrint_Click);
    wire(cmdExport, &FrmMenuManagement::cmdExport_Click);
    wire(cmdShopping, &FrmMenuManagement::cmdShopping_Click);
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(0); });
    connect(cmdPushView, &QPushButton::clicked, this, [this] { cmdPushView_Click(0); });
    applyCommandStates();
}

FrmMenuManagement::~FrmMenuManagement() = default;

dao::Database &FrmMenuManagement::db() const
{
    return categories::DatabaseOrWork(m_db);
}

QWidget *FrmMenuManagement::dialogParent()
{
    return this;
}

void FrmMenuManagement::reportError(const std::exception &e, const QString &where)
{
    HandleError(e, false, QStringLiteral("FrmMenuManagement.") + where);
}

void FrmMenuManagement::MeTranslate()
{
    TranslateForm(this);
    ui->lbGast->setHeaderLabels({LoadResText(2826), LoadResText(2827)});
}

int FrmMenuManagement::usableDetailsWidth() const
{
    return ui->FrameMenu->fontMetrics().averageCharWidth() * 34;
}

void FrmMenuManagement::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Filled, the lists and boxes need their own widths: the menu's details take what the
    // area leaves, up to a usable width.
    if (m_detailsWidened)
        return;
    m_detailsWidened = true;
    // (The tree gives up its width down to its least, layoutPanes; it keeps a usable one
    // while the details can do without.)
    const int others = rowsWidth() - ui->lbMenu->minimumWidth();
    const int spare = roomWidth() - others - TwipsToPixels(kLeastTreeTwips);
    const int treeWants = TwipsToPixels(kUsableTreeTwips) - TwipsToPixels(kLeastTreeTwips);
    const int details = ui->FrameMenu->minimumSizeHint().width()
        + (spare - treeWants >= usableDetailsWidth() / 2 ? spare - treeWants : spare);
    if (spare > 0) {
        ui->FrameMenu->setMinimumWidth(std::min(usableDetailsWidth(), details));
        // The tree at its least until the window is laid out anew, so the window does not grow
        // by the tree's old width.
        ui->lbMenu->setFixedWidth(TwipsToPixels(kLeastTreeTwips));
        ForgetCachedSizes(this);
        layoutPanes();
    }
}

int FrmMenuManagement::rowsWidth() const
{
    return ScrolledContent(const_cast<FrmMenuManagement *>(this))
        ->layout()
        ->totalMinimumSize()
        .width();
}

int FrmMenuManagement::roomWidth() const
{
    // The width the rows have: the window's, less a scroll bar where its content scrolls down.
    auto *self = const_cast<FrmMenuManagement *>(this);
    const QWidget *content = ScrolledContent(self);
    int width = std::min(this->width(), InnerWindowRoom(this).width());
    if (content != this && content->minimumHeight() > InnerWindowRoom(this).height())
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return width;
}

void FrmMenuManagement::Form_Load()
{
    RefreshTree(false);
    const QString last = GetSetting(QString(), kLastNodeKey, QString(), false);
    if (!last.isEmpty()) {
        if (m_tree->hasNode(last))
            lbMenu_NodeClick(last);
        else
            lbMenu_NodeClick(
                m_tree->hasNode(kUnclassifiedRootKey) ? kUnclassifiedRootKey : kMenuRootKey);
    }
    m_loaded = true;
    ShowStatus(-1, -1, QString());
}

void FrmMenuManagement::RefreshTree(bool expand)
{
    {
        const WaitCursor wait;
        ShowStatus(100, 10, QStringLiteral("Menü- und Wochenpläne werden aktualisiert."));
        const QSignalBlocker block(ui->lbMenu);
        try {
            ClMenu fresh;
            fresh.SetDB(db());
            fresh.FillMenuLevel(*m_tree, expand);
        } catch (const std::exception &e) {
            reportError(e, QStringLiteral("RefreshTree"));
        }
        ShowStatus(-1, -1, QString());
    }
    // The last selection is found again by its key in the new tree.
    if (m_aktNode.isEmpty())
        return;
    const QString akt = m_aktNode;
    if (m_tree->hasNode(m_folderNode)) {
        const QSignalBlocker block(ui->lbMenu);
        try {
            if (m_planView)
                m_shown->RefreshWPList(*m_tree, m_folderNode, true, false);
            else
                m_shown->RefreshMenuList(*m_tree, m_folderNode);
        } catch (const std::exception &e) {
            reportError(e, QStringLiteral("RefreshTree"));
        }
    }
    if (m_tree->hasNode(akt)) {
        const QSignalBlocker block(ui->lbMenu);
        m_tree->setExpanded(m_folderNode, true);
        m_tree->reveal(akt, true);
    } else if (m_tree->hasNode(m_folderNode)) {
        lbMenu_NodeClick(m_folderNode);
    } else {
        m_aktNode.clear();
        m_folderNode.clear();
        ui->FrameEdit->setEnabled(false);
        ui->FrameMenu->setEnabled(false);
        ui->FrameWPEdit->setEnabled(false);
        ui->FrameWP->setEnabled(false);
        clearMenuPane();
        ui->lbWPPreview->clear();
        applyCommandStates();
    }
}

void FrmMenuManagement::clearMenuPane()
{
    ui->tbMenuDesc->clear();
    ui->lbRez->clear();
    ui->lbGast->clear();
}

void FrmMenuManagement::lbMenu_NodeClick(const QString &key)
{
    if (m_busy || !m_tree->hasNode(key))
        return;
    m_busy = true;
    const WaitCursor wait;
    ui->lbMenu->setEnabled(false);
    m_aktNode = key;
    {
        const QSignalBlocker block(ui->lbMenu);
        m_tree->reveal(key, true);
    }
    QString root = key;
    for (QString up = m_tree->parentKey(root); !up.isEmpty(); up = m_tree->parentKey(root))
        root = up;
    const bool planView = root == kPlanRootKey;
    if (planView != m_planView) {
        m_planView = planView;
        layoutPanes();
    }
    try {
        const QSignalBlocker block(ui->lbMenu);
        if (!planView) {
            m_helpId = 601;
            const bool menu = NodeKind(key) == MenuNodeKind::Menu;
            ui->FrameEdit->setEnabled(menu);
            ui->FrameMenu->setEnabled(menu);
            if (menu) {
                ShowMenu(key);
            } else {
                m_folderNode = key;
                if (isVisible())
                    SaveSetting(QString(), kLastNodeKey, key, false);
                clearMenuPane();
                m_shown = std::make_unique<ClMenu>();
                m_shown->SetDB(db());
                const QString selected = m_shown->RefreshMenuList(*m_tree, key);
                if (!selected.isEmpty())
                    m_aktNode = selected;
                m_tree->setExpanded(key, true);
            }
        } else {
            m_helpId = 2030;
            const bool plan = NodeKind(key) == MenuNodeKind::Plan;
            ui->FrameWPEdit->setEnabled(plan);
            ui->FrameWP->setEnabled(plan);
            if (plan) {
                ShowWPPreview(key);
            } else {
                m_folderNode = key;
                m_tree->setExpanded(key, true);
                clearMenuPane();
                ui->lbWPPreview->clear();
                m_previewLevels = 0;
                m_shown = std::make_unique<ClMenu>();
                m_shown->SetDB(db());
                m_shown->RefreshWPList(*m_tree, key, true, false);
                m_aktNode = key;
            }
        }
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("lbMenu_NodeClick"));
    }
    applyCommandStates();
    ui->lbMenu->setEnabled(true);
    m_busy = false;
}

void FrmMenuManagement::ShowMenu(const QString &key)
{
    m_folderNode = m_tree->parentKey(m_aktNode);
    clearMenuPane();
    m_shown = std::make_unique<ClMenu>();
    m_shown->SetDB(db());
    try {
        if (!m_shown->Loadr(NodeRecordId(key)))
            return;
        m_shown->setROMode(true);
        for (qint32 i = 1; i <= m_shown->CoursesCount(); ++i) {
            QString title = m_shown->CourseTitle(i).trimmed();
            if (title.isEmpty())
                title = QStringLiteral("***");
            auto *item = new QListWidgetItem(title, ui->lbRez);
            item->setData(kKeyRole, m_shown->CourseRezID(i));
        }
        const QString description = m_shown->Description();
        if (IsRTF(description))
            richtext::ReadRtf(description, ui->tbMenuDesc->document());
        else
            ui->tbMenuDesc->setPlainText(description);
        for (qint32 g = 1; g <= m_shown->GuestCount(); ++g) {
            auto *row = new QTreeWidgetItem(ui->lbGast,
                {GuestName(m_shown->Guest(g), m_shown->GuestAddressID(g)),
                    m_shown->GuestNotice(g)});
            row->setData(0, kKeyRole, QStringLiteral("I%1").arg(g));
        }
        AutoSizeListViewColumns(this, ui->lbGast, false, false);
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("ShowMenu"));
    }
}

void FrmMenuManagement::ShowWPPreview(const QString &key)
{
    ui->lbWPPreview->clear();
    m_shown = std::make_unique<ClMenu>();
    m_shown->SetDB(db());
    if (!m_shown->Loadr(NodeRecordId(key)))
        return;
    m_shown->setROMode(true);
    const PlanPreview preview = BuildPlanPreview(*m_shown, PlanWeekdayName);
    QTreeWidget *grid = ui->lbWPPreview;
    grid->setColumnCount(int(preview.headers.size()));
    grid->setHeaderLabels(preview.headers);
    m_previewLevels = preview.levelCount();
    // The date column keeps its width; the plan's own levels share the rest evenly, also
    // when the window is resized (fitPreviewColumns).
    QHeaderView *header = grid->header();
    header->setSectionResizeMode(0, QHeaderView::Interactive);
    grid->setColumnWidth(0, TwipsToPixels(1150));
    QFont bold = grid->font();
    bold.setBold(true);
    for (const PlanPreviewRow &row : preview.rows) {
        auto *item = new QTreeWidgetItem(grid, row.cells);
        item->setData(0, kKeyRole, row.key);
        if (row.bold)
            for (int c = 0; c < row.cells.size(); ++c)
                item->setFont(c, bold);
    }
    // A longer weekday name than its design width allows ("Donnerstag" in bold, a larger
    // font, 200 %) widens the date column instead of being cut.
    grid->resizeColumnToContents(0);
    grid->setColumnWidth(0, std::max(TwipsToPixels(1150), grid->columnWidth(0)));
    fitPreviewColumns();
}

void FrmMenuManagement::fitPreviewColumns()
{
    QTreeWidget *grid = ui->lbWPPreview;
    QHeaderView *header = grid->header();
    if (m_previewLevels < 1 || grid->columnCount() <= m_previewLevels)
        return;
    // The levels share the room evenly while every header and title fits; in a narrow window
    // (200 %) they keep the width the widest of them needs and the grid scrolls sideways.
    const QAbstractItemView *view = grid;
    int needed = 0;
    for (int k = 1; k <= m_previewLevels; ++k)
        needed = std::max({needed, view->sizeHintForColumn(k), header->sectionSizeHint(k)});
    const bool fits = grid->columnWidth(0) + needed * m_previewLevels <= grid->viewport()->width();
    for (int k = 1; k <= m_previewLevels; ++k) {
        header->setSectionResizeMode(k, fits ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (!fits)
            grid->setColumnWidth(k, needed);
    }
}

void FrmMenuManagement::layoutPanes()
{
    ui->PicWP->setVisible(m_planView);
    ui->PicMenu->setVisible(!m_planView);
    const int width = PixelsToTwips(this->width());
    int tree = TwipsToPixels(m_planView ? std::clamp(width / 5, 2000, 4000)
                                        : std::clamp(width / 3, kUsableTreeTwips, 6000));
    // In a narrow window (200 % on a small screen) the tree gives up room before the panes
    // beside it are squeezed below their least width and cut the buttons' captions.
    const int others = rowsWidth() - ui->lbMenu->minimumWidth();
    tree = std::max(std::min(tree, roomWidth() - others), TwipsToPixels(kLeastTreeTwips));
    ui->lbMenu->setFixedWidth(tree);
}

void FrmMenuManagement::applyCommandStates()
{
    const MenuManagerHooks &hooks = menuManagerHooks();
    bool writable = false;
    try {
        writable = db().Updatable();
    } catch (const std::exception &) {
        writable = false;
    }
    const bool current = !m_aktNode.isEmpty();
    const bool menuShown = NodeKind(m_aktNode) == MenuNodeKind::Menu;
    const auto set
        = [](QPushButton *button, bool on, bool available) { button->setEnabled(on && available); };
    // Without a current node there is nothing the commands could act on.
    ui->FrameMenuOptions->setEnabled(current);
    ui->FrameWPOptions->setEnabled(current);
    set(cmdPrint[0], current, bool(hooks.printMenu));
    set(cmdShopping[0], current, bool(hooks.addToShoppingList));
    set(cmdEdit[0], current, bool(hooks.editMenu));
    set(cmdDel[0], current && writable, true);
    set(cmdLevel[0], current && writable, bool(hooks.pickFolder));
    // Menus carry their recipes: exporting them is exporting recipes.
    const bool exportRight = hasRight(rights::ExportRecipes);
    set(cmdExport[1], current && exportRight, bool(hooks.exportMenus));
    set(cmdPushView, current, bool(hooks.cookingView));
    set(cmdTree[0], current && writable, bool(hooks.editFolders));
    set(cmdNeuMenu[0], current && writable, bool(hooks.newMenu));
    set(cmdPrintList[0], false, true);
    set(cmdExport[0], current && exportRight, bool(hooks.exportMenus));
    set(cmdImport, current && writable && !menuShown && hasRight(rights::NewRecipes),
        bool(hooks.importDatabase));

    // A plan may be deleted by whoever may save plans.
    const bool planRight = hasRight(rights::Supervisor | rights::EditWeeklyPlans);
    set(cmdPrint[1], current, bool(hooks.printMenu));
    set(cmdShopping[1], current, bool(hooks.addToShoppingList));
    set(cmdEdit[1], current, bool(hooks.editPlan));
    set(cmdDel[1], current && writable && planRight, true);
    set(cmdLevel[1], false, true);
    set(cmdExport[2], current && exportRight, bool(hooks.exportMenus));
    set(cmdTree[1], false, true);
    set(cmdNeuMenu[1], current && writable, bool(hooks.newPlan));
    set(cmdPrintList[1], false, true);
    set(cmdExport[3], current && exportRight, bool(hooks.exportMenus));
}

void FrmMenuManagement::Form_Activate()
{
    if (!m_loaded || m_aktNode.isEmpty() || m_busy)
        return;
    const MenuNodeKind kind = NodeKind(m_aktNode);
    if (kind == MenuNodeKind::PlanPeriod) {
        lbMenu_NodeClick(m_aktNode);
        return;
    }
    if (kind != MenuNodeKind::Menu && kind != MenuNodeKind::Plan)
        return;
    const QString key = m_aktNode;
    const QString parent = m_tree->parentKey(key);
    if (parent.isEmpty())
        return;
    lbMenu_NodeClick(parent);
    if (!m_tree->hasNode(key))
        return; // deleted or moved meanwhile: its folder or period stays current
    lbMenu_NodeClick(key);
    try {
        ClMenu record;
        record.SetDB(db());
        if (record.Loadr(NodeRecordId(key))) {
            qint32 mode = 0;
            bool approved = false;
            m_tree->setText(key, ClMenu::GenMenuEntryTitle(&record, QString(), 0, mode, approved));
        }
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("Form_Activate"));
    }
}

bool FrmMenuManagement::collect(
    const QString &key, QList<qint32> &menuIds, QList<qint32> *recipeIds)
{
    MenuSelection selection;
    try {
        CollectRecipes(db(), key, selection);
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("CollectRecipes"));
    }
    menuIds = selection.menuIds;
    if (recipeIds)
        *recipeIds = selection.recipeIds;
    if (menuIds.isEmpty()) {
        MsgBox(LoadResText(2820), vbCritical | vbOKOnly);
        return false;
    }
    return true;
}

void FrmMenuManagement::cmdNeuMenu_Click(int index)
{
    const MenuManagerHooks &hooks = menuManagerHooks();
    if (index == 0 && hooks.newMenu)
        hooks.newMenu(dialogParent(), NodeRecordId(m_folderNode));
    else if (index == 1 && hooks.newPlan)
        hooks.newPlan(dialogParent());
}

void FrmMenuManagement::cmdEdit_Click(int index)
{
    const MenuManagerHooks &hooks = menuManagerHooks();
    const MenuNodeKind kind = NodeKind(m_aktNode);
    if (index == 0 && kind == MenuNodeKind::Menu && hooks.editMenu)
        hooks.editMenu(dialogParent(), NodeRecordId(m_aktNode));
    else if (index == 1 && kind == MenuNodeKind::Plan && hooks.editPlan)
        hooks.editPlan(dialogParent(), NodeRecordId(m_aktNode));
}

void FrmMenuManagement::cmdDel_Click(int index)
{
    const QString key = m_aktNode;
    const MenuNodeKind wanted = index == 0 ? MenuNodeKind::Menu : MenuNodeKind::Plan;
    if (NodeKind(key) != wanted || !cmdDel[size_t(index)]->isEnabled())
        return;
    const QString caption = m_tree->text(key);
    const QString question = index == 0 ? LoadResText(2818) + caption + LoadResText(2819)
                                        : QStringLiteral("Soll der Wochenplan \"") + caption
            + QStringLiteral("\" wirklich gelöscht werden?");
    if (MsgBox(question, vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    ClMenu record;
    record.SetDB(db());
    try {
        if (!record.Loadr(NodeRecordId(key))) {
            // Deleted meanwhile: by another user, or by a delete whose answer was lost with
            // the connection. Said, and the node goes, so the click is not taken for nothing.
            MsgBox((index == 0 ? QStringLiteral("Das Menü \"%1\" ist bereits gelöscht worden.")
                               : QStringLiteral("Der Wochenplan \"%1\" ist bereits gelöscht "
                                                "worden."))
                       .arg(caption),
                vbInformation | vbOKOnly);
            RefreshTree(false);
            return;
        }
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("cmdDel_Click"));
        return;
    }
    // A COMMIT whose answer was lost may have deleted it: never told as not deleted then.
    const WriteOutcome outcome(db());
    if (!record.Delete()) {
        // The error number goes to the log, not to the user.
        const bool plan = index != 0;
        MsgBox(outcome.text(ErrorInfo {record.LastError(), record.LastErrorText(),
                                QStringLiteral("FrmMenuManagement.cmdDel_Click")},
                   (plan ? QStringLiteral("Der Wochenplan \"%1\" wurde nicht gelöscht.")
                         : QStringLiteral("Das Menü \"%1\" wurde nicht gelöscht."))
                       .arg(caption),
                   (plan ? QStringLiteral("Ob der Wochenplan \"%1\" gelöscht wurde, ist nicht "
                                          "bekannt.")
                         : QStringLiteral("Ob das Menü \"%1\" gelöscht wurde, ist nicht bekannt."))
                       .arg(caption)),
            vbCritical | vbOKOnly);
        return;
    }
    const QString parent = m_tree->parentKey(key);
    const QStringList siblings = m_tree->childKeys(parent);
    const qsizetype at = siblings.indexOf(key);
    const QString previous = at > 0 ? siblings.at(at - 1) : QString();
    {
        const QSignalBlocker block(ui->lbMenu);
        m_tree->removeNode(key);
    }
    if (index == 0) {
        ui->FrameEdit->setEnabled(false);
        ui->FrameMenu->setEnabled(false);
        clearMenuPane();
    }
    m_aktNode.clear();
    lbMenu_NodeClick(previous.isEmpty() ? m_folderNode : previous);
    if (m_aktNode.isEmpty())
        applyCommandStates();
}

void FrmMenuManagement::cmdLevel_Click(int index)
{
    const MenuManagerHooks &hooks = menuManagerHooks();
    const QString key = m_aktNode;
    if (index != 0 || NodeKind(key) != MenuNodeKind::Menu || !hooks.pickFolder)
        return;
    QString target = hooks.pickFolder(dialogParent(), m_tree->parentKey(key));
    // A year or month stands for the plans as a whole, never for folder 0.
    if (NodeKind(target) == MenuNodeKind::PlanPeriod)
        target = kPlanRootKey;
    else if (NodeKind(target) != MenuNodeKind::Folder)
        return;
    const qint32 id = NodeRecordId(key);
    ClMenu record;
    record.SetDB(db());
    try {
        if (!record.Loadr(id)) {
            lbMenu_NodeClick(key);
            return;
        }
        const bool plan = record.Title() == u"WP";
        if (target == kPlanRootKey) {
            if (plan
                || MsgBox(QStringLiteral("Damit wird ein reguläres Menü in einen Wochenplan "
                                         "umgewandelt. Dies kann sehr ungewöhnliche Effekte "
                                         "ergeben und ist nicht empfohlen. Wirklich fortfahren?"),
                       vbYesNo | vbQuestion | vbDefaultButton2)
                    == vbYes)
                record.setTree(ClMenu::kWeeklyPlanFolder);
        } else if (!plan
            || MsgBox(QStringLiteral("Damit wird ein Wochenplan in ein Menü umgewandelt. Dies "
                                     "kann sinnvoll sein, aber auch ungewöhnliche Effekte "
                                     "ergeben. Wirklich fortfahren?"),
                   vbYesNo | vbQuestion | vbDefaultButton2)
                == vbYes) {
            record.setTree(NodeRecordId(target));
        }
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("cmdLevel_Click"));
        return;
    }
    if (!record.IsChanged()) {
        lbMenu_NodeClick(key);
        return;
    }
    if (!record.Save()) {
        MsgBox(record.LastErrorText(), vbCritical | vbOKOnly);
        return;
    }
    {
        const QSignalBlocker block(ui->lbMenu);
        m_tree->removeNode(key);
    }
    m_aktNode.clear();
    if (target == kPlanRootKey) {
        lbMenu_NodeClick(kPlanRootKey);
        return;
    }
    // The target folder lists its menus afresh, the moved one selected.
    lbMenu_NodeClick(target);
    lbMenu_NodeClick(key);
}

void FrmMenuManagement::cmdTree_Click(int index)
{
    const MenuManagerHooks &hooks = menuManagerHooks();
    if (index != 0 || !hooks.editFolders)
        return;
    if (hooks.editFolders(dialogParent())) {
        RefreshTree(false);
        Form_Activate();
    }
}

void FrmMenuManagement::cmdPrint_Click(int)
{
    QList<qint32> ids;
    if (m_aktNode.isEmpty() || !menuManagerHooks().printMenu || !collect(m_aktNode, ids))
        return;
    menuManagerHooks().printMenu(dialogParent(), ids.first());
}

void FrmMenuManagement::cmdExport_Click(int)
{
    QList<qint32> ids;
    if (m_aktNode.isEmpty() || !menuManagerHooks().exportMenus || !collect(m_aktNode, ids))
        return;
    menuManagerHooks().exportMenus(dialogParent(), ids);
}

void FrmMenuManagement::cmdImport_Click(int)
{
    if (menuManagerHooks().importDatabase)
        menuManagerHooks().importDatabase(dialogParent());
}

void FrmMenuManagement::cmdShopping_Click(int index)
{
    const MenuNodeKind wanted = index == 0 ? MenuNodeKind::Menu : MenuNodeKind::Plan;
    if (NodeKind(m_aktNode) != wanted || !menuManagerHooks().addToShoppingList)
        return;
    QList<ShoppingCourse> courses;
    {
        const WaitCursor wait;
        try {
            ClMenu record;
            record.SetDB(db());
            if (!record.Loadr(NodeRecordId(m_aktNode)))
                return;
            record.setROMode(true);
            // The shopping list holds each recipe once, so a recipe served on several days
            // (or in several courses) comes once with the yields of all its courses.
            QHash<qint32, qsizetype> listed;
            for (qint32 i = 1; i <= record.CoursesCount(); ++i) {
                const qint32 id = record.CourseRezID(i);
                if (id < 1)
                    continue;
                if (const auto it = listed.constFind(id); it != listed.cend()) {
                    ShoppingCourse &first = courses[*it];
                    const qint64 sum = qint64(first.yield) + record.CourseYield(i);
                    first.yield
                        = qint32(std::clamp<qint64>(sum, 0, std::numeric_limits<qint32>::max()));
                    continue;
                }
                listed.insert(id, courses.size());
                courses.append({id, record.CourseTitle(i), record.CourseYield(i)});
            }
        } catch (const std::exception &e) {
            reportError(e, QStringLiteral("cmdShopping_Click"));
            return;
        }
    }
    menuManagerHooks().addToShoppingList(courses);
}

void FrmMenuManagement::cmdPushView_Click(int)
{
    if (!menuManagerHooks().cookingView)
        return;
    QList<qint32> ids;
    for (int i = 0; i < ui->lbRez->count(); ++i)
        ids << ui->lbRez->item(i)->data(kKeyRole).toInt();
    menuManagerHooks().cookingView(ids);
}

void FrmMenuManagement::lbrez_dblClick()
{
    QListWidgetItem *item = ui->lbRez->currentItem();
    const qint32 id = item ? item->data(kKeyRole).toInt() : 0;
    if (id >= 1)
        OpenRecipeEditor(id, 0, 0);
}

bool FrmMenuManagement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->lbWPPreview && event->type() == QEvent::Resize)
        fitPreviewColumns();
    if (watched == ui->lbMenu->viewport() && event->type() == QEvent::MouseButtonPress)
        m_pressedKey = fill::TreeWidgetSink::keyOf(ui->lbMenu->currentItem());
    if (watched == ui->lbMenu
        && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        // F5 in the tree rebuilds it, before any shortcut of the main window takes the key.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F5 && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
            key->accept();
            if (event->type() == QEvent::KeyPress)
                RefreshTree(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmMenuManagement::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, m_helpId))
        return;
    QWidget::keyPressEvent(event);
}

void FrmMenuManagement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPanes();
}

void FrmMenuManagement::closeEvent(QCloseEvent *event)
{
    SaveFormPosition(this, m_placeKey);
    QWidget::closeEvent(event);
}

namespace {

QPointer<FrmMenuManagement> &theWindow()
{
    static QPointer<FrmMenuManagement> window;
    return window;
}

} // namespace

FrmMenuManagement *OpenMenuManagement()
{
    return theWindow().data();
}

FrmMenuManagement *ShowMenuManagement()
{
    QPointer<FrmMenuManagement> &window = theWindow();
    if (!window) {
        window = new FrmMenuManagement;
        window->Form_Load();
        if (recipeWindowFactories().showWindow)
            recipeWindowFactories().showWindow(window);
        else
            window->show();
        if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
            QObject::connect(frame, &QMdiSubWindow::aboutToActivate, window,
                [w = window.data()] { w->Form_Activate(); });
    }
    window->show();
    // Inside the main window the frame is what comes to the front.
    BringToFront(window);
    return window;
}

} // namespace menus::ui
