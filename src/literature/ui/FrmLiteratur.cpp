// The literature manager: loading, the tree, showing a source, the fields, saving, new,
// cancel, delete and closing.
#include "literature/ui/FrmLiteratur.h"

#include "addresses/ClAddress.h"
#include "categories/ClCategory.h"
#include "common/DataChanges.h"
#include "common/OutsidePrograms.h"
#include "common/ResText.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "literature/GalleryStrip.h"
#include "literature/clLiteratur.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmLiteratur.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace interaction;

namespace literature::ui {

namespace {

// The single open literature window, shared by LiteratureWindow, ShowLiteratureWindow and the
// destructor. The QPointer turns null by itself when the window is deleted, so a stale pointer is
// never handed out.
QPointer<FrmLiteratur> &theWindow()
{
    static QPointer<FrmLiteratur> window;
    return window;
}

const QString kPlacementKey = QStringLiteral("FrmLiteratur");
constexpr int kMinimumWidthTwips = 13500;

// The data of the chosen row as a number. No chosen row gives 0, the same value the "<kein
// Filter>" row carries, so FillTree treats both as no category filter.
qint32 comboData(const QComboBox *box)
{
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

// The leading number of a text; 0 when it has none.
qint32 leadingNumber(const QString &text)
{
    // Digits are taken while n is below 100000000, so the largest result is 999999999, which still
    // fits a qint32. "1998/99" gives 1998, "abc" gives 0, and "2012345678901" stops after nine
    // digits at 201234567.
    qint64 n = 0;
    const QString t = text.trimmed();
    for (qsizetype i = 0; i < t.size() && t[i].isDigit() && n < 100000000; ++i)
        n = n * 10 + t[i].digitValue();
    return qint32(n);
}

// Scrolls the record frame: wide enough for the frame, tall enough for the record's buttons,
// and as large as the whole frame when there is room.
class RecordFrameScroll : public QScrollArea {
public:
    // The button layout is only read for its minimum height and is not owned, so it must outlive
    // this scroll area. The horizontal bar is switched off, which is why the size hints below have
    // to reserve enough width themselves.
    RecordFrameScroll(const QLayout *buttons, QWidget *parent)
        : QScrollArea(parent)
        , m_buttons(buttons)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The bar's width is added on top of the frame's, so that the vertical bar does not take room
    // from the fields when it appears.
    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint() + QSize(barWidth(), 0) : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        if (!widget() || !widget()->layout())
            return QScrollArea::minimumSizeHint();
        const QSize frame = widget()->minimumSizeHint();
        // What the frame needs around its layout. With a least frame height of 300, a layout
        // minimum of 280 and buttons needing 120, the scroll area may shrink to 20 + 120 = 140 and
        // the rest scrolls.
        const int chrome = frame.height() - widget()->layout()->minimumSize().height();
        return {frame.width() + barWidth(), chrome + m_buttons->minimumSize().height()};
    }

private:
    int barWidth() const { return verticalScrollBar()->sizeHint().width(); }
    const QLayout *m_buttons;
};

} // namespace

// One shared set of callbacks for the life of the program. showLiteratureList is looked at once,
// in Form_Load, so it must be set before the window is created; showContents is looked at again on
// each SetButtonState.
LiteratureWindowHooks &literatureWindowHooks()
{
    static LiteratureWindowHooks hooks;
    return hooks;
}

// The order matters. The frame goes into its scroll area before anything is measured, the handlers
// are connected before Form_Load because ticking categories fills the primary list through them,
// and fitRoom comes last. Both records exist before the first handler can run.
FrmLiteratur::FrmLiteratur(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::FrmLiteratur>())
    , m_current(std::make_unique<clLiteratur>())
    , m_previous(std::make_unique<clLiteratur>())
{
    ui->setupUi(this);
    ui->PictScaler->hide();
    ui->lbRent->lineEdit()->setMaxLength(32);
    scrollRecordFrame();
    // The rating's ten stars keep their room from the start (they come with the first source).
    ui->lblRating->setMinimumWidth(ui->lblRating->fontMetrics().horizontalAdvance(RatingStars(10)));
    connectHandlers();
    Form_Load();
    fitRoom();
}

// Measured once the texts are translated and the lists filled.
void FrmLiteratur::fitRoom()
{
    // A main window's area narrower than the window's least width (a large scale factor): the
    // hints beside the ISBN and EAN boxes wrap, the tree gives up a quarter of its least width,
    // and what the record still needs beyond the area (its lists fill when it shows) scrolls, so
    // the window's buttons stay in view. Where even that is too wide (200 % on a 1280 pixel
    // screen), the tree and the window's buttons go above the record, and the window
    // scrolls down, never sideways, the record with it (not inside it as well).
    SetFittingMinimumSize(this, QSize(TwipsToPixels(kMinimumWidthTwips), 0));
    // Compares both the fixed least width and what the layout really needs with the room inside
    // the main window. A long translation can therefore trigger the narrow form even where the
    // 13500 twips would fit.
    const auto tooWide = [this] {
        const int room = InnerWindowContentWidth(this);
        return TwipsToPixels(kMinimumWidthTwips) > room
            || layout()->totalMinimumSize().width() > room;
    };
    if (tooWide()) {
        for (QLabel *hint : {ui->Label4, ui->Label9})
            hint->setWordWrap(true);
        // Integer arithmetic: a least width of 400 pixels becomes 300.
        ui->lbLiteratur->setMinimumWidth(ui->lbLiteratur->minimumWidth() * 3 / 4);
        ForgetCachedSizes(this);
        // Measured a second time, after the hints wrap and the tree has shrunk. The rearrangement
        // follows only if the layout is still wider than the area; otherwise the window just
        // becomes scrollable.
        if (layout()->totalMinimumSize().width() > InnerWindowContentWidth(this)) {
            // The tree with the window's own buttons beside it, the record below.
            ui->layoutBody->removeWidget(ui->lbLiteratur);
            // A layout can have only one parent, so the button column must leave the body before
            // it is added to the new row below.
            ui->layoutBody->removeItem(ui->layoutRight);
            // Index 0 counts what is left in the body after both removals, so the stretch has to
            // be set after them.
            ui->layoutBody->setStretch(0, 1);
            auto *list = new QHBoxLayout();
            list->addWidget(ui->lbLiteratur, 1);
            list->addLayout(ui->layoutRight);
            ui->layoutMain->insertLayout(1, list);
            // The tree now shares its row with the buttons only and may get as narrow as needed;
            // its least height drops to three quarters, for example from 200 to 150.
            ui->lbLiteratur->setMinimumSize(0, ui->lbLiteratur->minimumHeight() * 3 / 4);
            ForgetCachedSizes(this);
            SetFittingMinimumSize(this, QSize(TwipsToPixels(kMinimumWidthTwips), 0));
        }
        MakeContentScrollable(this);
        ScrollInnerAreasWithTheWindow(this);
    }
}

// On a small or scaled screen the record's fields scroll below its buttons instead of making
// the window taller than the main window's area; the frame never scrolls sideways.
void FrmLiteratur::scrollRecordFrame()
{
    auto *scroll = new RecordFrameScroll(ui->layoutRecordButtons, this);
    scroll->setObjectName(QStringLiteral("scrollRecord"));
    // replaceWidget hands back the old layout item, which the caller owns; deleting it leaves the
    // frame itself alive. setWidget then makes the scroll area the frame's parent, and
    // ui->FrameLiteratur stays valid.
    delete ui->layoutBody->replaceWidget(ui->FrameLiteratur, scroll);
    scroll->setWidget(ui->FrameLiteratur);
}

// Clears the shared pointer at the start of destruction, before the members go. The comparison
// keeps a window that is not the registered one from clearing another's entry.
FrmLiteratur::~FrmLiteratur()
{
    if (theWindow() == this)
        theWindow() = nullptr;
}

// Sets up the window once. m_readOnly must be known before the lists are filled, because
// fillAddressLists may create a publisher and applyReadOnly depends on it. The category list must
// be filled before the first source is shown, since its rows are what DisplayRecord ticks.
void FrmLiteratur::Form_Load()
{
    TranslateForm(this);
    if (QWidget *main = MainForm())
        setWindowIcon(main->windowIcon());
    try {
        // No work database, or an error while asking for it, counts as read-only, so editing is
        // offered only after a database has reported itself updatable.
        dao::Database *db = database::WorkDatabase();
        m_readOnly = !db || !db->Updatable();
    } catch (const dao::Error &) {
        m_readOnly = true;
    }
    setFrameEnabled(false, true);
    Form_Activate();
    fillCategoryLists();
    FillTree();
    if (ui->lbLiteratur->topLevelItemCount() > 0) {
        QTreeWidgetItem *first = ui->lbLiteratur->topLevelItem(0);
        // selectNode only marks the node and suppresses the queued click; the direct call then
        // loads the source at once, so the buttons below are set for a loaded record.
        selectNode(fill::TreeWidgetSink::keyOf(first));
        lbLiteratur_NodeClick(first);
    }
    const bool list = bool(literatureWindowHooks().showLiteratureList);
    ui->cmdLiteraturListe->setEnabled(list);
    applyReadOnly();
    SetButtonState();
    // Keys and focus reach the window before its controls.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Addresses, categories and sources made or changed elsewhere are offered at once; what
    // the user chose or ticked stays.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Addresses) {
            fillAddressLists();
            // The nodes name the publishers: a renamed or deleted one shows as it now is.
            const QString current = fill::TreeWidgetSink::keyOf(ui->lbLiteratur->currentItem());
            FillTree();
            selectNode(current);
        } else if (what == ListedData::Categories) {
            fillCategoryLists();
        } else if (what == ListedData::Sources) {
            // The window's own saves and deletions have shown themselves in the tree.
            if (std::exchange(m_ownSourceWrite, false))
                return;
            // The node the tree shows chosen: a click still waiting has moved it on.
            const QString current = fill::TreeWidgetSink::keyOf(ui->lbLiteratur->currentItem());
            FillTree();
            selectNode(current);
        }
    });
}

// Refills the category list and the filter box while keeping the user's ticks and filter. Both are
// remembered by category id, not by row, since rows can shift when categories are added or
// deleted.
void FrmLiteratur::fillCategoryLists()
{
    QSet<qint32> ticked;
    for (int i = 0; i < ui->lbCat->count(); ++i)
        if (ui->lbCat->item(i)->checkState() == Qt::Checked)
            ticked << ui->lbCat->item(i)->data(Qt::UserRole).toInt();
    const qint32 filterChosen = comboData(ui->lbCatFilter);
    // Refilling is no tick of the user's: the entry's categories stay as they are.
    const QSignalBlocker block(ui->lbCat);
    ClCategory lister;
    ClCategory::ListFilter filter;
    filter.country = 99;
    filter.type = 1;
    // The own level with the levels filed below it: the template files every category there.
    filter.subLevels = true;
    fill::ListWidgetSink cats(ui->lbCat);
    fill::ComboBoxSink catFilter(ui->lbCatFilter);
    try {
        lister.FillListbox(cats, filter);
        lister.FillListbox(catFilter, filter);
    } catch (const dao::Error &e) {
        MsgBox(QStringLiteral("Die Kategorien konnten nicht gelesen werden:\n") + e.description(),
            vbExclamation);
    }
    for (int i = 0; i < ui->lbCat->count(); ++i) {
        QListWidgetItem *item = ui->lbCat->item(i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(
            ticked.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
    ui->lbCat->setCurrentRow(-1);
    ui->lbCatFilter->insertItem(0, QStringLiteral("<kein Filter>"), 0);
    // findData gives -1 for a filter category that no longer exists, and qMax turns that into row
    // 0, no filter. Setting the index in code does not emit activated, so the tree is not rebuilt
    // here.
    ui->lbCatFilter->setCurrentIndex(qMax(0, ui->lbCatFilter->findData(filterChosen)));
    // The loop above has just made the rows tickable again, so a read-only database needs its
    // restriction renewed after it.
    applyReadOnly();
}

// The choice of signal decides who needs the Updating test. textChanged, currentTextChanged,
// valueChanged and itemChanged also fire when DisplayRecord fills the controls, and without the
// test that would write the shown values back as edits. activated, clicked and textEdited come
// from the user only.
void FrmLiteratur::connectHandlers()
{
    connect(ui->lbLiteratur, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *current) { treeCurrentChanged(current); });
    connect(ui->lbCatFilter, &QComboBox::activated, this, [this] { FillTree(); });
    connect(ui->chkCatPrimary, &QCheckBox::clicked, this, [this] { FillTree(); });
    connect(ui->chkPeriodika, &QCheckBox::clicked, this, [this] { FillTree(); });
    connect(ui->cmdNew, &QPushButton::clicked, this, [this] { cmdNew_Click(); });
    connect(ui->cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ui->cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(ui->cmdLoadPicture, &QPushButton::clicked, this, [this] { cmdLoadPicture_Click(); });
    connect(ui->cmdSavePicture, &QPushButton::clicked, this, [this] { cmdsavePicture_Click(); });
    connect(ui->cmdGallery, &QPushButton::clicked, this, [this] { cmdGallery_Click(); });
    connect(ui->cmdVerzeichnis, &QPushButton::clicked, this, [this] { cmdVerzeichnis_Click(); });
    connect(
        ui->cmdLiteraturListe, &QPushButton::clicked, this, [this] { cmdLiteraturListe_Click(); });
    connect(ui->cmdSearchBook, &QPushButton::clicked, this, [this] { cmdSearchBook_Click(); });

    connect(ui->tbTitle, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!Updating)
            m_current->setTitle(text);
        SetButtonState();
    });
    connect(ui->tbAusgabeNr, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!Updating)
            m_current->setAusgabe(text);
        SetButtonState();
    });
    connect(ui->tbStorage, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!Updating)
            m_current->setStorage(text);
        SetButtonState();
    });
    // setBorrowed takes the text and not a row's data, so a borrower who is not in the address
    // list can be typed in as well.
    connect(ui->lbRent, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (Updating)
            return;
        m_current->setBorrowed(text);
        SetButtonState();
    });
    connect(ui->tbTitle, &QLineEdit::textEdited, this,
        [this](const QString &text) { noDoubleQuotes(text, ui->tbTitle); });
    connect(ui->tbStorage, &QLineEdit::textEdited, this,
        [this](const QString &text) { noDoubleQuotes(text, ui->tbStorage); });
    connect(ui->lbRent->lineEdit(), &QLineEdit::textEdited, this,
        [this](const QString &text) { noDoubleQuotes(text, ui->lbRent); });
    connect(ui->lbVerlag, &QComboBox::activated, this, [this] {
        if (!Updating)
            m_current->setVerlagID(comboData(ui->lbVerlag));
        SetButtonState();
    });
    connect(ui->lbAutor, &QComboBox::activated, this, [this] {
        if (Updating || ui->lbAutor->currentIndex() < 0)
            return;
        m_current->setAutorID(comboData(ui->lbAutor));
        SetButtonState();
    });
    connect(ui->SliderRating, &QSlider::valueChanged, this, [this](int value) {
        // The stars follow the slider also while a record is being shown; only storing the value
        // is left to the user's own changes.
        ui->lblRating->setText(RatingStars(value));
        if (Updating)
            return;
        m_current->setRating(qint16(value));
        SetButtonState();
    });
    connect(ui->tbJahrgang, &QLineEdit::editingFinished, this, [this] { tbJahrgang_Lostfocus(); });
    connect(ui->tbISBN, &QLineEdit::editingFinished, this, [this] { tbISBN_Lostfocus(); });
    connect(ui->tbEAN, &QLineEdit::editingFinished, this, [this] { tbEAN_Lostfocus(); });
    // itemChanged also arrives for ticks set in code. DisplayRecord relies on that: its ticks run
    // through lbCat_ItemCheck, which builds the primary list.
    connect(ui->lbCat, &QListWidget::itemChanged, this,
        [this](QListWidgetItem *item) { lbCat_ItemCheck(ui->lbCat->row(item)); });
    connect(ui->lbCatPrimaer, &QComboBox::activated, this, [this] { lbCatPrimaer_Click(); });
}

// Turns typed double quotes into single ones. It hangs on textEdited, which setText does not emit,
// so it does not call itself. One character replaces one, so the old cursor position still fits;
// it has to be put back because setText moves the cursor to the end.
void FrmLiteratur::noDoubleQuotes(const QString &text, QWidget *box)
{
    if (!text.contains(u'"'))
        return;
    QString fixed = text;
    fixed.replace(u'"', u'\'');
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        const int pos = edit->cursorPosition();
        edit->setText(fixed);
        edit->setCursorPosition(pos);
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        const int pos = combo->lineEdit()->cursorPosition();
        combo->setEditText(fixed);
        combo->lineEdit()->setCursorPosition(pos);
    }
}

void FrmLiteratur::Form_Activate()
{
    fillAddressLists();
}

void FrmLiteratur::fillAddressLists()
{
    // The former value is put back at the end instead of false, so a caller that had already set
    // Updating keeps its protection. While it is set, putting the typed text back into the
    // borrower box is not taken for an edit.
    const bool updating = Updating;
    Updating = true;
    try {
        ClAddress lister;
        const auto fillBox = [&lister](QComboBox *box, qint32 mask) {
            const QString typed = box->isEditable() ? box->currentText() : QString();
            fill::ComboBoxSink sink(box);
            lister.FillAdresslist(mask, sink, -1, true, true, true, false);
            if (box->isEditable())
                box->setEditText(typed);
        };
        fillBox(ui->lbAutor, ClAddress::Authors);
        fillBox(ui->lbVerlag, ClAddress::Publishers);
        fillBox(ui->lbRent, ClAddress::Guests);
        // The publisher list is never empty: a writable database gets the catch-all publisher.
        if (ui->lbVerlag->count() <= 1 && !m_readOnly) {
            ClAddress diverse;
            diverse.setStatus(ClAddress::Publishers);
            diverse.setNameClassic(LoadResText(4527));
            diverse.setAddress(QString());
            if (diverse.Save())
                fillBox(ui->lbVerlag, ClAddress::Publishers);
            else
                MsgBox(QStringLiteral("Der Verlag \"%1\" konnte nicht angelegt werden.")
                           .arg(LoadResText(4527)),
                    vbExclamation);
        }
    } catch (const dao::Error &e) {
        MsgBox(QStringLiteral("Die Adressen konnten nicht gelesen werden:\n") + e.description(),
            vbExclamation);
    }
    Updating = updating;
}

// Rebuilds the tree from the database with the filter box and both check boxes applied. The fill
// routine does not empty the control, hence the clear, and m_selecting keeps the changing current
// item from loading sources meanwhile. A separate lister does the reading, so the record being
// edited is not touched.
void FrmLiteratur::FillTree()
{
    WaitCursor wait(true);
    m_selecting = true;
    ui->lbLiteratur->clear();
    fill::TreeWidgetSink sink(ui->lbLiteratur);
    // A local copy, because the fill routine takes the id by reference and may change it; the
    // record's own id must not follow.
    qint32 id = m_current->id();
    try {
        clLiteratur lister;
        lister.FillLiteraturTree(sink, id, comboData(ui->lbCatFilter),
            ui->chkCatPrimary->isChecked(), ui->chkPeriodika->isChecked());
    } catch (const dao::Error &e) {
        MsgBox(
            QStringLiteral("Die Literaturliste konnte nicht gelesen werden:\n") + e.description(),
            vbExclamation);
    }
    m_selecting = false;
}

// Moves the tree's mark without loading anything: m_selecting makes treeCurrentChanged ignore the
// change. An empty or unknown key leaves no node current. It ends with m_selecting false, so a
// caller needing the flag afterwards must set it again.
void FrmLiteratur::selectNode(const QString &key)
{
    m_selecting = true;
    QTreeWidgetItem *item
        = key.isEmpty() ? nullptr : fill::TreeWidgetSink::findKey(ui->lbLiteratur, key);
    ui->lbLiteratur->setCurrentItem(item);
    if (item)
        ui->lbLiteratur->scrollToItem(item);
    m_selecting = false;
}

// The user's move in the tree becomes a queued call to lbLiteratur_NodeClick. The key is captured,
// not the item, because the tree may be rebuilt before the call runs; it is then looked up afresh,
// and a node that has vanished is ignored.
void FrmLiteratur::treeCurrentChanged(QTreeWidgetItem *current)
{
    if (m_selecting || !current)
        return;
    // A save rebuilds the tree, which must not happen inside the tree's own change signal.
    const QString key = fill::TreeWidgetSink::keyOf(current);
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            if (QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbLiteratur, key))
                lbLiteratur_NodeClick(node);
        },
        Qt::QueuedConnection);
}

// Asks whether the frame itself was disabled. isEnabled() would also give false when only a parent
// is disabled, and the edit handlers would then drop input for the wrong reason.
bool FrmLiteratur::frameEnabled() const
{
    return !ui->FrameLiteratur->testAttribute(Qt::WA_ForceDisabled);
}

void FrmLiteratur::setFrameEnabled(bool enabled, bool locked)
{
    EnableFrameControls(this, ui->FrameLiteratur, enabled, locked);
    // Enabling the frame enables every control in it; the export needs a stored cover.
    ui->cmdSavePicture->setEnabled(
        enabled && ui->PictScaler->property("tag").toString().startsWith(u'!'));
    applyReadOnly();
}

// Only takes rights away and never gives them back, so it must run after each step that enables
// controls or refills the category list. Line edits become read-only instead of disabled, so their
// text can still be selected and copied. Saving and deleting are blocked in SetButtonState and in
// their handlers.
void FrmLiteratur::applyReadOnly()
{
    if (!m_readOnly)
        return;
    // A read-only database is shown, never changed.
    for (QLineEdit *edit : ui->FrameLiteratur->findChildren<QLineEdit *>())
        edit->setReadOnly(true);
    for (QWidget *w : {static_cast<QWidget *>(ui->lbVerlag), static_cast<QWidget *>(ui->lbAutor),
             static_cast<QWidget *>(ui->lbRent), static_cast<QWidget *>(ui->SliderRating),
             static_cast<QWidget *>(ui->lbCatPrimaer), static_cast<QWidget *>(ui->cmdLoadPicture),
             static_cast<QWidget *>(ui->cmdNew)})
        w->setEnabled(false);
    for (int i = 0; i < ui->lbCat->count(); ++i) {
        QListWidgetItem *item = ui->lbCat->item(i);
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    }
}

// Reads the stored state into a second object, since a clLiteratur cannot be copied. cmdSave_Click
// compares title and issue with it to see whether the tree must be rebuilt. An unsaved source, id
// 0, leaves an empty record here.
void FrmLiteratur::keepPrevious()
{
    m_previous = std::make_unique<clLiteratur>();
    if (m_current->id() != 0)
        m_previous->Loadr(m_current->id());
}

// Shows the source of a node after saving pending edits. A node with children leaves the editor
// blank and disabled, while a node without children opens its source for editing.
void FrmLiteratur::lbLiteratur_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString key = fill::TreeWidgetSink::keyOf(node);
    if (m_current->IsChanged()) {
        // A refused or failed save keeps the edited entry on screen with its edits.
        if (!cmdSave_Click()) {
            selectNode(m_currentKey);
            return;
        }
        // The save may have rebuilt the tree and deleted the item passed in, so the node is looked
        // up again by the key taken before. If it no longer exists, the entry just saved stays on
        // screen.
        node = fill::TreeWidgetSink::findKey(ui->lbLiteratur, key);
        if (!node)
            return;
        selectNode(key);
    }
    if (Updating)
        return;
    // The key is one character followed by the source's id, so a key such as "x123" gives 123.
    const qint32 id = leadingNumber(key.mid(1));
    try {
        // Here the empty record is displayed first and the source is loaded afterwards. The fields
        // therefore stay blank, yet m_current has an id, so deleting, the contents button and
        // taking over the title for a new entry work on the node's source.
        if (node->childCount() > 0) {
            m_current = std::make_unique<clLiteratur>();
            if (frameEnabled() || ui->tbTitle->isEnabled())
                setFrameEnabled(false, false);
            DisplayRecord();
            m_current->Loadr(id);
            keepPrevious();
            m_currentKey = key;
        } else {
            // Loaded into a separate object first: if reading throws, m_current is still the entry
            // that was on screen. The frame is enabled before DisplayRecord, which restores the
            // frame state it finds.
            auto loaded = std::make_unique<clLiteratur>();
            loaded->Loadr(id);
            m_current = std::move(loaded);
            if (!frameEnabled() || !ui->tbTitle->isEnabled())
                setFrameEnabled(true, false);
            DisplayRecord();
            keepPrevious();
            m_currentKey = key;
        }
    } catch (const dao::Error &e) {
        MsgBox(
            QStringLiteral("Der Literatureintrag konnte nicht gelesen werden:\n") + e.description(),
            vbExclamation);
    }
    SetButtonState();
    NewEntry = false;
}

// Copies m_current into the controls. Updating and the disabled frame together keep the change
// handlers from treating this as input, and the frame's former state is restored at the end. Call
// it whenever m_current is replaced or reset.
void FrmLiteratur::DisplayRecord()
{
    Updating = true;
    ui->cmdSavePicture->setEnabled(false);
    const bool wasEnabled = frameEnabled();
    ui->FrameLiteratur->setEnabled(false);
    clLiteratur &s = *m_current;
    ui->tbTitle->setText(s.Title());
    DisplayedVerlagID = s.VerlagID();
    // A publisher deleted in the address book shows as none, never as the entry shown before.
    ui->lbVerlag->setCurrentIndex(
        DisplayedVerlagID == 0 ? -1 : ui->lbVerlag->findData(DisplayedVerlagID));
    ui->tbJahrgang->setText(s.Jahrgang() == 0 ? QString() : QString::number(s.Jahrgang()));
    ui->tbAusgabeNr->setText(s.Ausgabe());
    ui->tbISBN->setText(s.ISBN());
    ui->tbEAN->setText(s.EAN());
    ui->tbStorage->setText(s.Storage());
    ui->SliderRating->setValue(s.Rating());
    // Set directly as well, because the slider emits valueChanged only when its value differs from
    // the one shown before.
    ui->lblRating->setText(RatingStars(s.Rating()));
    ui->lbRent->setEditText(s.Borrowed());
    ui->lbAutor->setCurrentIndex(s.AutorID() == 0 ? -1 : ui->lbAutor->findData(s.AutorID()));
    showCover();
    for (int i = 0; i < ui->lbCat->count(); ++i)
        ui->lbCat->item(i)->setCheckState(Qt::Unchecked);
    // Unticking while Updating is set leaves the primary list alone, so it has to be emptied here
    // or the last source's categories would remain.
    ui->lbCatPrimaer->clear();
    // The slots have no gaps, so the first 0 ends the list. Ticking in slot order makes
    // lbCat_ItemCheck append to the primary list in the same order: with slots 7, 3, 0, 0 it gets
    // 7, then 3, and row 0 is the primary category 7.
    for (qint32 n = 1; n <= clLiteratur::kMaxCategories; ++n) {
        const qint32 cat = s.Cat(n);
        if (cat == 0)
            break;
        for (int i = 0; i < ui->lbCat->count(); ++i) {
            if (ui->lbCat->item(i)->data(Qt::UserRole).toInt() == cat) {
                ui->lbCat->item(i)->setCheckState(Qt::Checked);
                break;
            }
        }
        if (ui->lbCatPrimaer->currentIndex() < 0 && ui->lbCatPrimaer->count() > 0)
            ui->lbCatPrimaer->setCurrentIndex(0);
    }
    ui->lbCat->setCurrentRow(-1);
    ui->FrameLiteratur->setEnabled(wasEnabled);
    SetButtonState();
    Updating = false;
}

// Keeps the ticks, the primary list and the record's four slots in step. While DisplayRecord runs,
// only the primary list is filled and the slots stay as loaded. m_checking stops the call that the
// unticking of a refused category would cause.
void FrmLiteratur::lbCat_ItemCheck(int index)
{
    QListWidgetItem *item = ui->lbCat->item(index);
    if (!item || m_checking)
        return;
    const qint32 id = item->data(Qt::UserRole).toInt();
    const bool ticked = item->checkState() == Qt::Checked;
    const bool frameOn = frameEnabled();
    if (ticked) {
        // A fifth category would be shown but not kept: it is refused at once.
        if (frameOn && !Updating && m_current->Cat(clLiteratur::kMaxCategories) != 0) {
            bool held = false;
            for (qint32 n = 1; n <= clLiteratur::kMaxCategories; ++n)
                held = held || m_current->Cat(n) == id;
            if (!held) {
                m_checking = true;
                item->setCheckState(Qt::Unchecked);
                m_checking = false;
                MsgBox(QStringLiteral("Ein Literatureintrag hat höchstens %1 Kategorien.")
                           .arg(clLiteratur::kMaxCategories),
                    vbInformation);
                return;
            }
        }
        if (ui->lbCatPrimaer->findData(id) < 0)
            ui->lbCatPrimaer->addItem(item->text(), id);
        if (ui->lbCatPrimaer->currentIndex() < 0)
            ui->lbCatPrimaer->setCurrentIndex(0);
        if (frameOn && !Updating) {
            // The category goes into the first free slot unless an earlier one already holds it,
            // so none is stored twice: 7, 3, 0, 0 with 9 ticked becomes 7, 3, 9, 0.
            for (qint32 n = 1; n <= clLiteratur::kMaxCategories; ++n) {
                if (m_current->Cat(n) == id)
                    break;
                if (m_current->Cat(n) == 0) {
                    m_current->setCat(n, id);
                    break;
                }
            }
        }
    } else {
        if (!Updating) {
            if (const int i = ui->lbCatPrimaer->findData(id); i >= 0)
                ui->lbCatPrimaer->removeItem(i);
        }
        if (frameOn && !Updating) {
            // Clearing a slot moves the later ones up. Unticking 7 in 7, 3, 9, 0 leaves 3, 9, 0,
            // 0, so 3 becomes the primary category and is selected in the primary list further
            // down.
            for (qint32 n = 1; n <= clLiteratur::kMaxCategories; ++n) {
                if (m_current->Cat(n) == id) {
                    m_current->setCat(n, 0);
                    break;
                }
            }
        }
        if (ui->lbCatPrimaer->count() > 0 && ui->lbCatPrimaer->currentIndex() < 0)
            ui->lbCatPrimaer->setCurrentIndex(0);
    }
    // The primary list shows the source's primary category after every change.
    if (!Updating && m_current->Cat(1) != 0) {
        if (const int i = ui->lbCatPrimaer->findData(m_current->Cat(1)); i >= 0)
            ui->lbCatPrimaer->setCurrentIndex(i);
    }
    ui->lbCatPrimaer->setEnabled(ui->lbCatPrimaer->count() > 0 && !m_readOnly);
    if (frameOn)
        SetButtonState();
}

// Makes the chosen category the primary one by a swap of slots: with 7, 3, 9 and 9 chosen, the
// record holds 9, 3, 7. The order of the rows in the box stays as it is.
void FrmLiteratur::lbCatPrimaer_Click()
{
    if (!frameEnabled() || ui->lbCatPrimaer->currentIndex() < 0)
        return;
    m_current->CatPrimary(comboData(ui->lbCatPrimaer));
    SetButtonState();
}

// Stores the year when the box is left, and is called by cmdSave_Click too. Only the leading
// number counts: "1998/99" is stored and shown as 1998, and text without a leading digit gives 0
// and empties the box.
void FrmLiteratur::tbJahrgang_Lostfocus()
{
    // A disabled editor (a title node) holds no typed year.
    if (Updating || !frameEnabled() || m_readOnly)
        return;
    Updating = true;
    const qint32 year = leadingNumber(ui->tbJahrgang->text());
    m_current->setJahrgang(year);
    ui->tbJahrgang->setText(year == 0 ? QString() : QString::number(year));
    Updating = false;
    SetButtonState();
}

void FrmLiteratur::tbISBN_Lostfocus()
{
    if (Updating || !frameEnabled() || m_readOnly)
        return;
    const QString text = ui->tbISBN->text().trimmed();
    // An unchanged box must not be stored again: editingFinished also comes when the user merely
    // passes through, and the record would otherwise take a number nobody typed.
    if (text == m_current->ISBN())
        return;
    const QString ean = m_current->EAN();
    bool ok = true;
    if (text.isEmpty())
        m_current->setEAN(QString()); // the article number held the ISBN
    else
        ok = m_current->setISBN(text);
    Updating = true;
    // A refused ISBN stays in the box as typed, so it can be corrected. The EAN box is rewritten
    // only if the article number really changed, and the message waits until Updating is off and
    // the buttons are set.
    if (ok)
        ui->tbISBN->setText(m_current->ISBN());
    if (m_current->EAN() != ean)
        ui->tbEAN->setText(m_current->EAN());
    Updating = false;
    SetButtonState();
    if (!ok)
        MsgBox(m_current->LastError(), vbExclamation);
}

void FrmLiteratur::tbEAN_Lostfocus()
{
    if (!Updating && frameEnabled() && !m_readOnly) {
        const QString text = ui->tbEAN->text().trimmed();
        // Compared with the hyphenated form, because that is what the box shows; leaving it
        // untouched then changes nothing.
        if (text != m_current->EAN()) {
            const bool ok = m_current->setEAN(text);
            Updating = true;
            if (ok)
                ui->tbEAN->setText(m_current->EAN());
            // The ISBN is derived from the article number, so its box is refreshed from the
            // record; it goes empty for a number that does not begin with 978.
            ui->tbISBN->setText(m_current->ISBN());
            Updating = false;
            if (!ok)
                MsgBox(m_current->LastError(), vbExclamation);
        }
    }
    SetButtonState();
}

// Works the buttons out from m_current alone, so it has to run after each change to the record or
// its replacement. An unsaved source has id 0 and can be neither deleted nor asked for its
// contents.
void FrmLiteratur::SetButtonState()
{
    const bool changed = m_current->IsChanged();
    ui->cmdSave->setEnabled(changed && !m_readOnly);
    ui->cmdCancel->setEnabled(changed);
    ui->cmdDelete->setEnabled(m_current->id() != 0 && !m_readOnly);
    const bool contents = bool(literatureWindowHooks().showContents);
    ui->cmdVerzeichnis->setEnabled(m_current->id() != 0 && contents);
    ui->cmdVerzeichnis->setToolTip(LoadResText(4508));
}

// Returns true when nothing is left unsaved, so the caller may replace the record or close the
// window. False means the edits are still in m_current and the caller must stop. A read-only
// database therefore gives true only for an unchanged record.
bool FrmLiteratur::cmdSave_Click()
{
    if (m_readOnly)
        return !m_current->IsChanged();
    // Leaving a field stores it, also when the save button is pressed from the keyboard.
    tbJahrgang_Lostfocus();
    if (m_current->IsChanged()) {
        if (m_current->CheckForDupe()) {
            MsgBox(LoadResText(4525), vbCritical);
            return false;
        }
        if (!m_current->Save()) {
            MsgBox(QStringLiteral("Der Literatureintrag wurde nicht gespeichert:\n")
                    + m_current->LastError(),
                vbExclamation);
            return false;
        }
        m_ownSourceWrite = true;
    }
    Updating = true;
    clLiteratur &s = *m_current;
    const QString full = s.GetTitleText();
    // With publisher, title and issue unchanged, the source keeps its place and only its node's
    // text is renewed. Any other case, a new entry included, rebuilds the tree. The comparison
    // needs the state from before the save, so keepPrevious must not run earlier.
    if (s.VerlagID() == DisplayedVerlagID && !NewEntry && s.Title() == m_previous->Title()
        && s.Ausgabe() == m_previous->Ausgabe() && !m_currentKey.isEmpty()) {
        if (QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbLiteratur, m_currentKey)) {
            // Below a parent node, an issue shows just year and issue, for example "2004/3".
            // Without either of them, or at the top level, the node shows the whole title line.
            if (node->parent() && !s.Ausgabe().isEmpty() && s.Jahrgang() != 0)
                node->setText(0, QString::number(s.Jahrgang()) + u'/' + s.Ausgabe());
            else
                node->setText(0, full);
        }
    } else {
        ui->lbLiteratur->hide();
        m_selecting = true;
        ui->lbLiteratur->clear();
        fill::TreeWidgetSink sink(ui->lbLiteratur);
        qint32 id = s.id();
        try {
            clLiteratur lister;
            // Filled with category 0 and with issues, whatever the filter controls say, so the
            // source just saved is not left out by a category filter.
            lister.FillLiteraturTree(sink, id, 0, false, true);
        } catch (const dao::Error &e) {
            MsgBox(QStringLiteral("Die Literaturliste konnte nicht gelesen werden:\n")
                    + e.description(),
                vbExclamation);
        }
        m_selecting = false;
        ui->lbLiteratur->show();
    }
    DisplayedVerlagID = s.VerlagID();
    keepPrevious();
    Updating = false;
    NewEntry = false;
    SetButtonState();
    // A new source had no key until now, so the key is taken from the node that is current after
    // the rebuild. Later saves and deletions find their node by it.
    if (QTreeWidgetItem *selected = ui->lbLiteratur->currentItem())
        m_currentKey = fill::TreeWidgetSink::keyOf(selected);
    return true;
}

// Starts an unsaved source, after saving the current one if needed. If an entry was chosen, the
// user is asked whether to reuse it; yes carries over title, year, publisher and author, while
// issue, article number, categories and covers start empty. No is the default button.
void FrmLiteratur::cmdNew_Click()
{
    if (m_readOnly)
        return;
    if (m_current->IsChanged() && !cmdSave_Click())
        return;
    if (!m_currentKey.isEmpty()
        && MsgBox(LoadResText(4524), vbYesNo | vbQuestion | vbDefaultButton2) == vbYes) {
        auto fresh = std::make_unique<clLiteratur>();
        fresh->setTitle(m_current->Title());
        fresh->setJahrgang(m_current->Jahrgang());
        fresh->setVerlagID(m_current->VerlagID());
        if (m_current->AutorID() != 0)
            fresh->setAutorID(m_current->AutorID());
        // The values were copied beforehand because this move leaves m_current null until the next
        // line fills it; nothing that reads the record may come between the two.
        m_previous = std::move(m_current);
        m_current = std::move(fresh);
        selectNode(QString());
    } else {
        m_current = std::make_unique<clLiteratur>();
    }
    DisplayRecord();
    // Enabled after DisplayRecord, which puts back the state it found and would leave the frame
    // disabled after a title node. NewEntry below makes the next save rebuild the tree, as the
    // source has no node yet.
    setFrameEnabled(true, false);
    ui->tbTitle->setFocus();
    NewEntry = true;
    SetButtonState();
}

void FrmLiteratur::cmdCancel_Click()
{
    if (!m_current->IsChanged())
        return;
    m_current->CancelChange();
    DisplayRecord();
}

// Deletes the stored source after a question whose default is No. When Delete refuses, for
// instance because recipes cite the source, record and tree stay as they are and the reason is
// shown.
void FrmLiteratur::cmdDelete_Click()
{
    if (m_readOnly || m_current->id() == 0)
        return;
    if (MsgBox(LoadResText(4522), vbYesNo | vbExclamation | vbDefaultButton2) != vbYes)
        return;
    if (!m_current->Delete()) {
        const QString why = m_current->LastError();
        MsgBox(why.isEmpty() ? LoadResText(4523) : why, vbInformation);
        return;
    }
    m_ownSourceWrite = true;
    if (QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbLiteratur, m_currentKey)) {
        // Deleting the current item makes the tree choose another one. Without the flag that would
        // queue a click and load a neighbour over the blank record set below.
        m_selecting = true;
        delete node;
        m_selecting = false;
    }
    m_currentKey.clear();
    selectNode(QString());
    m_current = std::make_unique<clLiteratur>();
    DisplayRecord();
    setFrameEnabled(false, false);
    SetButtonState();
}

// Sees the events of the window and of the child widgets that existed when Form_Load ended. Only a
// handled help key is swallowed; focus and resize events go on to their widget.
bool FrmLiteratur::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        // Only line edits directly in the frame; the edit inside a combo box has the box as its
        // parent. Selecting waits for the event loop, since a mouse click that gives the focus
        // would set the cursor afterwards and undo the selection. The edit is the timer's context,
        // so the call lapses if it is destroyed.
        if (edit && edit->parentWidget() == ui->FrameLiteratur)
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    } else if (event->type() == QEvent::Resize && watched == ui->PictContainer) {
        ScaleCoverPicture();
    } else if (event->type() == QEvent::KeyPress) {
        if (HelpKey(static_cast<QKeyEvent *>(event), 2002))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmLiteratur::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes again whenever the window is hidden and shown. The flag keeps the user's
    // later size and position, and keeps the connection below from being made twice, which would
    // refill the lists several times per activation.
    if (m_placed)
        return;
    m_placed = true;
    QString key = kPlacementKey;
    RestoreFormPosition(this, key);
    // A placement lower than the whole record grows as far as the main window's area has
    // room: the record scrolls only where the screen is small.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
        sub && sub->mdiArea() && !sub->isMaximized() && !sub->isMinimized()) {
        // For example, 150 pixels lacking with 80 left in the area makes the window 80 taller and
        // leaves the remainder to scrolling. If nothing is lacking or there is no room, the
        // restored size stays.
        const int lacking = sizeHint().height() - height();
        const int room = sub->mdiArea()->viewport()->height() - sub->height();
        if (lacking > 0 && room > 0)
            sub->resize(sub->width(), sub->height() + std::min(lacking, room));
    }
    // Every activation refills the address lists (addresses made meanwhile elsewhere).
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                // Only the change from inactive to active counts; other state changes of an active
                // window, such as maximizing, do not refill the lists.
                if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                    Form_Activate();
            });
    }
}

void FrmLiteratur::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Serves the window when it stands alone. Inside a main window it is not a top-level window,
    // and the sub-window's state signal connected in showEvent does this instead.
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        Form_Activate();
}

void FrmLiteratur::closeEvent(QCloseEvent *event)
{
    // Unsaved edits are never dropped without a question.
    if (m_current->IsChanged() && !m_readOnly) {
        const MsgBoxResult answer
            = MsgBox(QStringLiteral("Die Änderungen am angezeigten Literatureintrag sind nicht "
                                    "gespeichert. Sollen sie gespeichert werden?"),
                vbYesNoCancel | vbQuestion);
        // Cancel, or a save that was refused or failed, keeps the window open with the edits in
        // place.
        if (answer == vbCancel || (answer == vbYes && !cmdSave_Click())) {
            event->ignore();
            return;
        }
        // Resets the record after a No, so a later close does not ask about the same edits again.
        if (answer == vbNo)
            m_current->CancelChange();
    }
    QString key = kPlacementKey;
    SaveFormPosition(this, key);
    event->accept();
}

// The open window, or null when there is none.
FrmLiteratur *LiteratureWindow()
{
    return theWindow().data();
}

// Opens the window or brings the one already open to the front, so there is at most one. A new
// window has no parent; show may embed it, for example in the main window's area, and without show
// it appears on its own.
FrmLiteratur *ShowLiteratureWindow(const std::function<void(QWidget *)> &show)
{
    if (FrmLiteratur *open = theWindow().data()) {
        BringToFront(open);
        return open;
    }
    auto *window = new FrmLiteratur;
    // Registered before it is shown, so code that runs during show already finds it through
    // LiteratureWindow and does not create a second one.
    theWindow() = window;
    if (show)
        show(window);
    else
        window->show();
    window->setFocus();
    return window;
}

} // namespace literature::ui
