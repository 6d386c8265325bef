// The address window: loading, the address tree, choosing an entry, the keys and closing.
#include "addresses/ui/FrmShops.h"

#include "addresses/ClAddress.h"
#include "common/DataChanges.h"
#include "common/OutsidePrograms.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmShops.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

using namespace interaction;

namespace addresses::ui {

namespace {

// The grid's widgets in the given number of columns, in reading order (row by row).
void arrangeInColumns(QGridLayout *grid, int columns)
{
    std::vector<std::tuple<int, int, QWidget *>> cells;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, spans = 0;
        grid->getItemPosition(i, &row, &column, &rows, &spans);
        if (QWidget *w = grid->itemAt(i)->widget())
            cells.emplace_back(row, column, w);
    }
    std::sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto &cell : cells)
        grid->removeWidget(std::get<2>(cell));
    int at = 0;
    for (const auto &cell : cells) {
        grid->addWidget(std::get<2>(cell), at / columns, at % columns);
        ++at;
    }
}

QPointer<FrmShops> &theWindow()
{
    static QPointer<FrmShops> window;
    return window;
}

const QString kPlacementKey = QStringLiteral("Shops");
const QString kFilterSetting = QStringLiteral("ADRESSFILTER");

QString groupKey(int bit)
{
    return QStringLiteral("T%1").arg(bit, 2, 10, QLatin1Char('0'));
}

} // namespace

AddressWindowHooks &addressWindowHooks()
{
    static AddressWindowHooks hooks;
    return hooks;
}

FrmShops::FrmShops(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::FrmShops>())
    , m_address(std::make_unique<ClAddress>())
{
    ui->setupUi(this);
    // Nothing is stored as the default address, so the button would do nothing.
    ui->cmdDefault->hide();
    for (int bit = 0; bit <= kLastBit; ++bit) {
        if (!HasTypeBox(bit))
            continue;
        chkFilter[size_t(bit)] = findChild<QCheckBox *>(QStringLiteral("chkFilter_%1").arg(bit));
        chkFilterAdr[size_t(bit)]
            = findChild<QCheckBox *>(QStringLiteral("chkFilterAdr_%1").arg(bit));
    }
    connectHandlers();
    connectExtraCommands();
    connectFields();
    Form_Load();
    // Addresses made, changed or removed elsewhere (a shop made in another window, a vCard
    // or reference import) are shown at once.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Addresses)
            refreshKeepingView();
    });
    // Narrower than the window needs with its pages whole (a large scale factor): the address's
    // buttons go in a row below its pages; still wider, the display filter's kinds, then the
    // address's kinds, one below the other; still wider (200 % on a 1280 pixel screen), the
    // tree with its filter goes above the address and the window's own buttons below it, the
    // kinds and the buttons in as many columns as fit, up to three.
    const QSize whole = minimumSizeHint();
    const auto tooWide = [this] {
        ForgetCachedSizes(this);
        return layout()->totalMinimumSize().width() > InnerWindowContentWidth(this);
    };
    if (tooWide()) {
        ui->layoutAddress->setDirection(QBoxLayout::TopToBottom);
        ui->layoutAddressButtons->setDirection(QBoxLayout::LeftToRight);
        for (QGridLayout *grid : {ui->layoutFilter, ui->layoutKinds})
            if (tooWide())
                arrangeInColumns(grid, 1);
        if (tooWide()) {
            ui->layoutMain->setDirection(QBoxLayout::TopToBottom);
            auto *commands = new QGridLayout;
            while (QLayoutItem *item = ui->layoutCommands->takeAt(0)) {
                if (QWidget *button = item->widget())
                    commands->addWidget(button, 0, commands->count());
                delete item;
            }
            ui->layoutCommands->addLayout(commands);
            for (QGridLayout *grid : {commands, ui->layoutKinds, ui->layoutFilter})
                for (const int columns : {3, 2, 1}) {
                    arrangeInColumns(grid, columns);
                    if (!tooWide())
                        break;
                }
        }
    }
    // The pages scroll instead of squeezing their rows where that lets the window with its
    // buttons fit the main window's area. Where the window is higher than the area even so,
    // it scrolls as a whole and its pages show every row: a page scrolling inside the scrolled
    // window showed a few rows at a time. After loading, so the pages hold the rows the address
    // shows.
    QList<QScrollArea *> pageScrolls;
    for (int i = 0; i < ui->TabStrip->count(); ++i) {
        QWidget *page = ui->TabStrip->widget(i);
        MakeContentScrollable(page);
        auto *scroll = page->findChild<QScrollArea *>(
            QStringLiteral("contentScroll"), Qt::FindDirectChildrenOnly);
        // The address page's scroll area is the window's content scroll; the others differ.
        if (page != ui->picOptions_0)
            scroll->setObjectName(QStringLiteral("pageScroll"));
        pageScrolls << scroll;
    }
    ForgetCachedSizes(this);
    if (layout()->totalMinimumSize().height() > InnerWindowRoom(this).height()) {
        for (QScrollArea *scroll : pageScrolls)
            scroll->setMinimumHeight(scroll->widget()->minimumHeight());
        ForgetCachedSizes(this);
    }
    SetFittingMinimumSize(this, QSize(473, 515).expandedTo(whole));
}

FrmShops::~FrmShops()
{
    if (theWindow() == this)
        theWindow() = nullptr;
}

ClAddress &FrmShops::CurrentAddress()
{
    return *m_address;
}

bool FrmShops::writableDatabase() const
{
    try {
        dao::Database *db = database::WorkDatabase();
        return db && db->Updatable();
    } catch (const dao::Error &) {
        return false;
    }
}

void FrmShops::Form_Load()
{
    MeTranslate();
    ui->cmdProductAdd->setVisible(true);
    const qint32 stored = qint32(
        std::lround(GetSetting(QString(), kFilterSetting, QStringLiteral("7"), false).toDouble()));
    FilterMask = stored;
    CurrentTypeIndex = -1;
    Loading = true;
    if (FilterMask < 0) {
        FilterMask = -FilterMask;
        ui->chkNamensdarstellung->setChecked(true);
    }
    for (int bit = 0; bit <= kLastBit; ++bit) {
        if (!HasTypeBox(bit))
            continue;
        chkFilterAdr[size_t(bit)]->setText(chkFilter[size_t(bit)]->text());
        chkFilter[size_t(bit)]->setChecked((FilterMask & (qint32(1) << bit)) != 0);
    }
    Loading = false;
    setAddressFrameEnabled(false);
    // Keys reach the window before its controls.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    RefreshAddressTree();
}

void FrmShops::MeTranslate()
{
    TranslateForm(this);
    TranslateTabStrip(ui->TabStrip);
}

void FrmShops::RefreshAddressTree()
{
    m_selecting = true;
    ui->lbShops->clear();
    fill::TreeWidgetSink sink(ui->lbShops);
    FilterMask = 0;
    for (int bit = 0; bit <= kLastBit; ++bit) {
        QCheckBox *box = chkFilter[size_t(bit)];
        if (!box || box->text().isEmpty() || !box->isChecked())
            continue;
        FilterMask |= qint32(1) << bit;
        sink.addNode(QString(), groupKey(bit), box->text());
        sink.setSorted(groupKey(bit));
    }
    Loading = true;
    try {
        ClAddress fresh;
        fresh.FillAdressTree(FilterMask, sink, !ui->chkNamensdarstellung->isChecked(), false);
        fillParentList(-1);
    } catch (const dao::Error &e) {
        MsgBox(QStringLiteral("Die Adressen konnten nicht gelesen werden:\n") + e.description(),
            vbExclamation);
    }
    Loading = false;
    m_selecting = false;
    ShowStatus(-1, -1, QString());
    ui->cmdNeu->setEnabled(writableDatabase());
    ui->cmdSave->setEnabled(false);
}

void FrmShops::refreshKeepingView()
{
    // The shown address, its unsaved edits and chosen parent, and the opened groups stay.
    QSet<QString> opened;
    for (QTreeWidgetItemIterator it(ui->lbShops); *it; ++it)
        if ((*it)->isExpanded())
            opened << fill::TreeWidgetSink::keyOf(*it);
    // The node the tree shows chosen: a click still waiting to be handled has moved it on.
    const QString current = fill::TreeWidgetSink::keyOf(ui->lbShops->currentItem());
    const bool saveEnabled = ui->cmdSave->isEnabled();
    const bool loading = Loading;
    RefreshAddressTree();
    Loading = loading;
    for (QTreeWidgetItemIterator it(ui->lbShops); *it; ++it)
        (*it)->setExpanded(opened.contains(fill::TreeWidgetSink::keyOf(*it)));
    selectNodeByKey(current);
    ui->cmdSave->setEnabled(saveEnabled);
    m_aliasTreeStale = true;
    if (ui->TabStrip->currentIndex() == 5)
        TabStrip_Click();
}

void FrmShops::fillParentList(qint32 selectId)
{
    const bool loading = Loading;
    Loading = true;
    fill::ComboBoxSink sink(ui->lbParentlist);
    ClAddress lister;
    lister.FillAdresslist(ClAddress::kAllKinds, sink, selectId,
        !ui->chkNamensdarstellung->isChecked(), true, false, true);
    Loading = loading;
}

void FrmShops::selectNodeByKey(const QString &key)
{
    m_selecting = true;
    QTreeWidgetItem *item
        = key.isEmpty() ? nullptr : fill::TreeWidgetSink::findKey(ui->lbShops, key);
    if (item)
        ui->lbShops->setCurrentItem(item);
    else
        ui->lbShops->setCurrentItem(nullptr);
    m_selecting = false;
}

void FrmShops::treeCurrentChanged(QTreeWidgetItem *current)
{
    if (m_selecting || !current)
        return;
    // A save rebuilds tree items, which must not be deleted inside the tree's own change
    // signal: the choice is handled once the change is complete.
    const QString key = fill::TreeWidgetSink::keyOf(current);
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            if (QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbShops, key))
                lbShops_NodeClick(node);
        },
        Qt::QueuedConnection);
}

bool FrmShops::mayDiscardChanges()
{
    if (!m_address->IsChanged())
        return true;
    return MsgBox(QStringLiteral("Die Änderungen an der angezeigten Adresse sind nicht "
                                 "gespeichert. Sollen sie verworfen werden?"),
               vbYesNo | vbQuestion | vbDefaultButton2)
        == vbYes;
}

void FrmShops::lbShops_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString key = fill::TreeWidgetSink::keyOf(node);
    const bool isAddress = node->parent() != nullptr;
    if (isAddress) {
        if (CanSave()) {
            // A refused or failed save keeps the address with its edits on screen.
            if (!ShopSave()) {
                MsgBox(m_saveProblem, vbExclamation);
                selectNodeByKey(m_currentNodeKey);
                return;
            }
            // The save rebuilt the address's part of the tree: the node is found anew.
            node = fill::TreeWidgetSink::findKey(ui->lbShops, key);
            selectNodeByKey(key);
            if (!node)
                return;
        }
    } else if (!mayDiscardChanges()) {
        selectNodeByKey(m_currentNodeKey);
        return;
    }
    m_currentNodeKey = key;
    CurrentTypeIndex = key.mid(1, 2).toInt();
    if (isAddress) {
        Loading = true;
        ui->cmdDel->setEnabled(writableDatabase());
        {
            WaitCursor wait(false);
            ui->lbShops->setEnabled(true);
            const qint32 id = key.mid(4).toInt();
            try {
                auto loaded = std::make_unique<ClAddress>();
                if (loaded->GetID(id)) {
                    m_address = std::move(loaded);
                    setTypeBoxes(m_address->Status());
                    setAddressFrameEnabled(true);
                    ShowAddress();
                }
            } catch (const dao::Error &e) {
                MsgBox(
                    QStringLiteral("Die Adresse konnte nicht gelesen werden:\n") + e.description(),
                    vbExclamation);
            }
            RefreshProductList();
            fillOrderList();
        }
        Loading = false;
    } else {
        setAddressFrameEnabled(false);
        Loading = true;
        const int b = CurrentTypeIndex;
        for (int bit = 0; bit <= kLastBit; ++bit)
            if (QCheckBox *box = chkFilterAdr[size_t(bit)])
                box->setChecked(bit == b);
        m_address->CancelChange();
        m_address = std::make_unique<ClAddress>();
        m_parentBits = 0;
        ui->cmdDel->setEnabled(false);
        ShowAddress();
        RefreshProductList();
        ui->lb2Order->clear();
        updateKindControls();
        Loading = false;
    }
    ui->lbShops->setEnabled(true);
}

bool FrmShops::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (Form_KeyDown(key->key(), key->modifiers()))
            return true;
    } else if (event->type() == QEvent::KeyRelease && watched == ui->lbParentlist) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            ui->lbParentlist->setCurrentIndex(-1);
            lbParentlist_Click();
        }
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        fieldFocus(watched, event->type() == QEvent::FocusIn);
    }
    return QWidget::eventFilter(watched, event);
}

bool FrmShops::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_F1 && mods == Qt::NoModifier)
        return HelpKeyTopic();
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9 && mods == Qt::AltModifier
        && !(modifiers & Qt::KeypadModifier);
    const bool refresh = key == Qt::Key_F5 && mods == Qt::NoModifier;
    if (!digit && !refresh)
        return false;
    // A phrase being typed or a tree being rebuilt takes no further key.
    if (m_keyGuard)
        return true;
    m_keyGuard = true;
    if (digit)
        InsertFloskelInto(QApplication::focusWidget(), qint16(key - Qt::Key_0));
    else if (ui->lbShops->isEnabled())
        RefreshAddressTree();
    m_keyGuard = false;
    return true;
}

bool FrmShops::HelpKeyTopic()
{
    ShowHelpTopic(2001);
    return true;
}

void FrmShops::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    QString key = kPlacementKey;
    RestoreFormPosition(this, key);
}

void FrmShops::closeEvent(QCloseEvent *event)
{
    if (CanSave() && !ShopSave()) {
        if (MsgBox(m_saveProblem
                    + QStringLiteral("\n\nSollen die Änderungen verworfen und das Fenster "
                                     "geschlossen werden?"),
                vbYesNo | vbQuestion | vbDefaultButton2)
            != vbYes) {
            event->ignore();
            return;
        }
        m_address->CancelChange();
    }
    QString key = kPlacementKey;
    SaveFormPosition(this, key);
    const qint32 mask = std::abs(FilterMask);
    SaveSetting(QString(), kFilterSetting,
        QString::number(ui->chkNamensdarstellung->isChecked() ? -mask : mask), false);
    event->accept();
}

FrmShops *AddressWindow()
{
    return theWindow().data();
}

FrmShops *ShowAddressWindow(const std::function<void(QWidget *)> &show)
{
    if (FrmShops *open = theWindow().data()) {
        BringToFront(open);
        return open;
    }
    auto *window = new FrmShops;
    theWindow() = window;
    if (show)
        show(window);
    else
        window->show();
    return window;
}

} // namespace addresses::ui
