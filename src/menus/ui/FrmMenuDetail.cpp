#include "menus/ui/FrmMenuDetail.h"

#include "addresses/ClAddress.h"
#include "categories/CategoryDb.h"
#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/RecipeDrag.h"
#include "common/ResText.h"
#include "common/RichText.h"
#include "common/Status.h"
#include "common/WriteOutcome.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/ImageList.h"
#include "common/ui/RichTextHelpers.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "editor/IngredientLines.h"
#include "editor/ui/EditFullText.h"
#include "menus/ClMenu.h"
#include "menus/MenuCard.h"
#include "menus/MenuEditorRules.h"
#include "menus/MenuTreeNodeKey.h"
#include "menus/ui/FrmMenuManagement.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "platform/richtext/Rtf.h"
#include "ui_FrmMenuDetail.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <stdexcept>

using namespace interaction;

namespace menus::ui {

namespace {

constexpr int kKeyRole = Qt::UserRole;

// The open editors and the one activated last.
struct EditorRegistry {
    QList<QPointer<FrmMenuDetail>> open;
    QPointer<FrmMenuDetail> active;
};

EditorRegistry &registry()
{
    static EditorRegistry r;
    return r;
}

void unregister(FrmMenuDetail *window)
{
    EditorRegistry &r = registry();
    r.open.removeIf([window](const QPointer<FrmMenuDetail> &p) { return !p || p == window; });
    if (r.active == window)
        r.active = nullptr;
}

void showRichOrPlain(QTextEdit *box, const QString &text)
{
    if (IsRTF(text))
        richtext::ReadRtf(text, box->document());
    else
        box->setPlainText(text);
}

} // namespace

MenuEditorHooks &menuEditorHooks()
{
    static MenuEditorHooks hooks;
    return hooks;
}

FrmMenuDetail *ActiveMenuEditor()
{
    EditorRegistry &r = registry();
    r.open.removeIf([](const QPointer<FrmMenuDetail> &p) { return !p; });
    if (r.active && r.open.contains(r.active))
        return r.active;
    return r.open.isEmpty() ? nullptr : r.open.last().data();
}

bool MenuEditorOpen()
{
    return ActiveMenuEditor() != nullptr;
}

FrmMenuDetail::FrmMenuDetail(QWidget *parent, dao::Database *database)
    : QWidget(parent)
    , ui(std::make_unique<::Ui::FrmMenuDetail>())
    , m_db(database)
    , m_menu(std::make_unique<ClMenu>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("tag", QStringLiteral("#4000"));
    m_menu->SetDB(db());
    MeTranslate();
    RestoreFormPosition(this, m_placeKey);
    setWindowIcon(ImageListIcon(QStringLiteral("Edit")));

    EditorRegistry &r = registry();
    r.open.append(this);
    r.active = this;

    const MenuEditorHooks &hooks = menuEditorHooks();
    if (!hooks.chooseWine)
        ui->cmdWeinselect->setEnabled(false);
    ui->tbDesc_0->installEventFilter(this);
    ui->tbMenuDesc->installEventFilter(this);
    ui->tbRueckseite->installEventFilter(this);
    if (!hooks.printMenu)
        ui->cmdPrint->setEnabled(false);
    if (!hooks.pickGuest)
        ui->cmdGastBrowse->setEnabled(false);

    QTableWidget *grid = ui->lbrez;
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    for (QWidget *target :
        {static_cast<QWidget *>(grid->viewport()), static_cast<QWidget *>(ui->tbsOptions),
            static_cast<QWidget *>(ui->picOptions_0), static_cast<QWidget *>(ui->picOptions_1),
            static_cast<QWidget *>(ui->picOptions_2), static_cast<QWidget *>(ui->picOptions_3)}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
    ui->tbRezAdd->installEventFilter(this);
    ui->tbRezAdd->lineEdit()->installEventFilter(this);
    ui->lbGast->installEventFilter(this);
    // The window takes these keys before its controls.
    const auto shortcut = [this](const QKeySequence &keys, auto action) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] {
        QTabWidget *tabs = ui->tbsOptions;
        tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
    });
    for (int n = 0; n <= 9; ++n)
        shortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + n)), [n] { InsertFloskel(qint16(n)); });

    // The date box of a window opened without a menu shows the new record's date (today).
    ui->tbDatum->setText(MenuDateText(m_menu->MenuDate()));
    fillOriginList();
    fillGuestChoice(-1);
    // Origins and addresses made in other windows are offered at once; what is typed or chosen
    // stays.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Categories) {
            const QString typed = ui->tbHerkunft->currentText();
            const QSignalBlocker block(ui->tbHerkunft);
            RefillKeepingChoices({ui->tbHerkunft}, [this] { fillOriginList(); });
            ui->tbHerkunft->setEditText(typed);
        } else if (what == ListedData::Addresses) {
            const int chosen = ui->lbGastAuswahl->currentIndex();
            fillGuestChoice(chosen >= 0 ? ui->lbGastAuswahl->itemData(chosen).toInt() : -1);
        }
    });
    connectControls();
    updateCaption();
    rowChanged();
    // On a small or scaled screen the pages scroll, so that the window with its buttons fits the
    // main window's area; where the area has room it keeps its form size and whole pages.
    const QSize whole = minimumSizeHint();
    for (int i = 0; i < ui->tbsOptions->count(); ++i) {
        QWidget *page = ui->tbsOptions->widget(i);
        MakeContentScrollable(page);
        page->findChild<QScrollArea *>(QStringLiteral("contentScroll"), Qt::FindDirectChildrenOnly)
            ->setObjectName(QStringLiteral("pageScroll"));
    }
    ForgetCachedSizes(this);
    SetFittingMinimumSize(this, QSize(TwipsToPixels(8550), TwipsToPixels(7065)).expandedTo(whole));
}

FrmMenuDetail::~FrmMenuDetail()
{
    unregister(this);
    // Hiding the controls while the window goes would still run the focus handlers, after
    // the record is gone.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

dao::Database &FrmMenuDetail::db() const
{
    return categories::DatabaseOrWork(m_db);
}

void FrmMenuDetail::reportError(const std::exception &e, const QString &where)
{
    HandleError(e, false, QStringLiteral("FrmMenuDetail.") + where);
}

void FrmMenuDetail::MeTranslate()
{
    TranslateForm(this);
    ui->lbrez->setHorizontalHeaderLabels({LoadResText(4090), LoadResText(4091), LoadResText(4092)});
    ui->lbGast->setHeaderLabels({LoadResText(2826), LoadResText(2827)});
    updateCaption();
}

void FrmMenuDetail::connectControls()
{
    connect(ui->cmdSpeichern, &QPushButton::clicked, this, [this] { cmdSpeichern_Click(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ui->cmdKopie, &QPushButton::clicked, this, [this] { cmdKopie_Click(); });
    connect(ui->cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(ui->cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(ui->cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(ui->cmdAuf, &QPushButton::clicked, this, [this] { cmdAuf_Click(); });
    connect(ui->cmdAb, &QPushButton::clicked, this, [this] { cmdAb_Click(); });
    connect(ui->cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(ui->cmdGastAdd, &QPushButton::clicked, this, [this] { cmdGastAdd_Click(); });
    connect(ui->cmdEditGast, &QPushButton::clicked, this, [this] { cmdEditGast_Click(); });
    connect(ui->cmdDelGast, &QPushButton::clicked, this, [this] { cmdDelGast_Click(); });
    connect(ui->cmdGastBrowse, &QPushButton::clicked, this, [this] { cmdGastBrowse_Click(); });

    // Course texts, drinks and the menu-card texts.
    connect(ui->chkWeinStruktur, &QCheckBox::toggled, this, [this] { chkWeinStruktur_Click(); });
    connect(ui->tbDesc_0, &QTextEdit::textChanged, this, [this] { tbDesc_Change(0); });
    connect(ui->tbDesc_1, &QTextEdit::textChanged, this, [this] { tbDesc_Change(1); });
    connect(ui->cmdWeinselect, &QPushButton::clicked, this, [this] { cmdWeinselect_Click(); });
    connect(ui->cmdWeinLex, &QPushButton::clicked, this, [this] { cmdWeinLex_Click(); });
    connect(ui->cmdDescEdit, &QPushButton::clicked, this, [this] { cmdDescEdit_Click(); });
    connect(
        ui->cmdEditFrontpage, &QPushButton::clicked, this, [this] { cmdEditFrontpage_Click(); });
    connect(ui->cmdEditBackpage, &QPushButton::clicked, this, [this] { cmdEditBackpage_Click(); });

    // Header fields.
    connect(ui->tbMenuTitel, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_filling)
            return;
        ui->cmdKopie->setEnabled(text != m_loadedTitle && m_menu->id() != 0);
        updateCaption();
        refreshSaveState();
    });
    connect(ui->tbMenuTitel, &QLineEdit::editingFinished, this, [this] { takeTitle(); });
    connect(ui->tbDatum, &QLineEdit::editingFinished, this, [this] { takeDate(); });
    connect(ui->tbMenge, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_filling)
            return;
        m_menu->setYield(LeadingWholeNumber(text));
        refreshSaveState();
    });
    connect(ui->tbQuelle, &QLineEdit::editingFinished, this, [this] {
        m_menu->setMenuSource(ui->tbQuelle->text());
        refreshSaveState();
    });
    connect(ui->tbHerkunft->lineEdit(), &QLineEdit::textEdited, this,
        [this](const QString &text) { originTyped(text); });
    connect(ui->tbHerkunft, &QComboBox::activated, this, [this](int index) {
        m_menu->setMenuOriginID(ui->tbHerkunft->itemData(index).toInt());
        setSaveEnabled(true);
    });
    connect(ui->tbVorbereitung, &QLineEdit::editingFinished, this, [this] { takeTime(false); });
    connect(ui->tbZubereitungsZeit, &QLineEdit::editingFinished, this, [this] { takeTime(true); });

    // Courses.
    connect(ui->lbrez, &QTableWidget::itemChanged, this,
        [this](QTableWidgetItem *item) { courseCellChanged(item); });
    connect(ui->lbrez, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            rowChanged();
    });
    const auto modeChanged = [this] {
        const bool recipes = ui->chkSuchMode_0->isChecked();
        ui->chkKochbuch->setEnabled(recipes);
        ui->tbRezAdd->setEnabled(recipes);
        ui->cmdAdd->setEnabled(!recipes || ui->tbRezAdd->currentIndex() >= 0);
    };
    connect(ui->chkSuchMode_0, &QRadioButton::toggled, this, modeChanged);
    connect(ui->tbRezAdd, &QComboBox::currentIndexChanged, this,
        [this](int index) { ui->cmdAdd->setEnabled(index >= 0); });
    connect(ui->tbRezAdd, &QComboBox::editTextChanged, this, [this](const QString &text) {
        // A typed text that is no longer the chosen recipe's title chooses nothing.
        const int index = ui->tbRezAdd->currentIndex();
        if (index >= 0 && ui->tbRezAdd->itemText(index) != text) {
            const QSignalBlocker block(ui->tbRezAdd);
            ui->tbRezAdd->setCurrentIndex(-1);
            ui->tbRezAdd->setEditText(text);
        }
        if (ui->chkSuchMode_0->isChecked())
            ui->cmdAdd->setEnabled(ui->tbRezAdd->currentIndex() >= 0);
    });

    // Guests.
    connect(ui->lbGastAuswahl, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            ui->cmdGastAdd->setEnabled(true);
    });
    connect(ui->lbGast, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        m_selectedGuest = item->data(0, kKeyRole).toString().mid(1).toInt();
        ui->cmdEditGast->setEnabled(true);
        ui->cmdDelGast->setEnabled(true);
    });
}

// ---- opening ------------------------------------------------------------------------------

void FrmMenuDetail::fillOriginList()
{
    const QSignalBlocker block(ui->tbHerkunft);
    ui->tbHerkunft->clear();
    try {
        ClCategory category;
        category.SetDB(db());
        for (bool found = category.FindFirst(QString(), -1, -1, false, false, false, 0, false, 2);
             found; found = category.FindNext())
            ui->tbHerkunft->addItem(category.Description(), category.id());
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("fillOriginList"));
    }
    ui->tbHerkunft->setCurrentIndex(-1);
}

void FrmMenuDetail::fillGuestChoice(qint32 selectId)
{
    QComboBox *box = ui->lbGastAuswahl;
    try {
        const QSignalBlocker block(box);
        ClAddress addresses;
        addresses.SetDB(db());
        fill::ComboBoxSink sink(box);
        addresses.FillAdresslist(4, sink, selectId, true);
        if (selectId < 0 || box->currentData().toInt() != selectId)
            box->setCurrentIndex(-1);
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("fillGuestChoice"));
    }
    ui->cmdGastAdd->setEnabled(box->currentIndex() >= 0);
}

void FrmMenuDetail::SetMenu(qint32 menuId)
{
    ShowStatus(100, 25, LoadResText(4046));
    m_filling = true;
    try {
        if (menuId < 1) {
            m_menu->Void();
        } else {
            m_menu->Loadr(menuId);
            ui->lblID->setText(QStringLiteral("#%1").arg(m_menu->id()));
        }
        if (m_menu->id() != 0) {
            ShowStatus(100, 75, LoadResText(4048));
            PushRecentMenu(m_menu->id());
            showHeader();
            showGuests();
        } else {
            ui->tbMenuTitel->clear();
            m_loadedTitle.clear();
            ui->tbMenuDesc->clear();
            ui->tbRueckseite->clear();
            ui->lbGast->clear();
            ui->tbDatum->setText(MenuDateText(m_menu->MenuDate()));
        }
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("SetMenu"));
    }
    m_filling = false;
    showCourses(m_menu->id() != 0 ? 1 : 0);
    updateCaption();
    setSaveEnabled(false);
    ShowStatus(-1, -1, QString());
}

void FrmMenuDetail::SetTree(qint32 folder)
{
    m_menu->setTree(folder);
    // Filing a new menu is no edit the user made.
    if (m_menu->id() < 1)
        m_menu->CancelChange();
}

void FrmMenuDetail::showHeader()
{
    const bool filling = m_filling;
    m_filling = true;
    ui->tbMenuTitel->setText(m_menu->Title());
    m_loadedTitle = m_menu->Title();
    ui->tbDatum->setText(MenuDateText(m_menu->MenuDate()));
    ui->tbMenge->setText(QString::number(m_menu->Yield()));
    ui->tbQuelle->setText(m_menu->MenuSource());
    ui->tbVorbereitung->setText(TimeDisplayText(m_menu->TimePreparation()));
    ui->tbZubereitungsZeit->setText(TimeDisplayText(m_menu->TimeCooking()));
    showRichOrPlain(ui->tbMenuDesc, m_menu->Description());
    showRichOrPlain(ui->tbRueckseite, m_menu->Notices());
    ui->tbMenuDesc->document()->setModified(false);
    ui->tbRueckseite->document()->setModified(false);
    {
        const QSignalBlocker block(ui->tbHerkunft);
        const qint32 origin = m_menu->MenuOriginID();
        ui->tbHerkunft->setCurrentIndex(-1);
        if (SelectComboByItemData(ui->tbHerkunft, origin) < 0) {
            ui->tbHerkunft->setCurrentIndex(-1);
            ui->tbHerkunft->setEditText(QString());
            if (origin > 0) {
                if (ClCategory *category = m_menu->MenuOrigin()) {
                    ui->tbHerkunft->addItem(category->Description(), origin);
                    ui->tbHerkunft->setCurrentIndex(ui->tbHerkunft->count() - 1);
                }
            }
        }
    }
    m_filling = filling;
}

void FrmMenuDetail::showGuests()
{
    ui->lbGast->clear();
    for (qint32 g = 1; g <= m_menu->GuestCount(); ++g) {
        const qint32 addressId = m_menu->GuestAddressID(g);
        // A guest whose address is gone stays listed under its own key.
        auto *item = new QTreeWidgetItem(
            ui->lbGast, {GuestName(m_menu->Guest(g), addressId), m_menu->GuestNotice(g)});
        item->setData(0, kKeyRole, GuestKey(addressId));
    }
    AutoSizeListViewColumns(this, ui->lbGast, false, false);
}

void FrmMenuDetail::updateCaption()
{
    const QString title = ui->tbMenuTitel->text();
    setWindowTitle(
        title.isEmpty() ? LoadResText(4000) : LoadResText(4000) + QStringLiteral(" - ") + title);
}

void FrmMenuDetail::Form_Activate()
{
    EditorRegistry &r = registry();
    if (r.open.contains(this))
        r.active = this;
    m_loadedTitle.clear();
    const int index = ui->lbGastAuswahl->currentIndex();
    fillGuestChoice(index >= 0 ? ui->lbGastAuswahl->itemData(index).toInt() : -1);
}

void FrmMenuDetail::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A window of its own; inside the main window the frame's activation calls Form_Activate.
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow())
        Form_Activate();
}

// ---- change tracking ----------------------------------------------------------------------

bool FrmMenuDetail::IsChanged() const
{
    return ui->cmdSpeichern->isEnabled();
}

void FrmMenuDetail::setSaveEnabled(bool on)
{
    ui->cmdSpeichern->setEnabled(on);
}

void FrmMenuDetail::refreshSaveState()
{
    setSaveEnabled(m_menu->IsChanged());
}

// ---- header fields ------------------------------------------------------------------------

void FrmMenuDetail::takeTitle()
{
    QString title = ui->tbMenuTitel->text();
    title.replace(u'"', u'\'');
    m_menu->setTitle(title);
    if (ui->tbMenuTitel->text() != m_menu->Title()) {
        const bool filling = m_filling;
        m_filling = true;
        ui->tbMenuTitel->setText(m_menu->Title());
        m_filling = filling;
        updateCaption();
    }
    refreshSaveState();
}

void FrmMenuDetail::takeDate()
{
    const QString shown = MenuDateText(m_menu->MenuDate());
    const QString text = ui->tbDatum->text();
    // The box shows the day only; the same day kept keeps the stored time of day.
    if (text.trimmed() != shown) {
        if (const std::optional<QDateTime> date = ParseMenuDate(text))
            m_menu->setMenuDate(*date);
    }
    ui->tbDatum->setText(MenuDateText(m_menu->MenuDate()));
    refreshSaveState();
}

void FrmMenuDetail::takeTime(bool cooking)
{
    QLineEdit *box = cooking ? ui->tbZubereitungsZeit : ui->tbVorbereitung;
    const double stored = cooking ? m_menu->TimeCooking() : m_menu->TimePreparation();
    if (box->text().trimmed() == TimeDisplayText(stored))
        return;
    const std::optional<double> value = ParseTimeEntry(box->text());
    if (!value)
        return; // no time: record and box stay as they are
    if (cooking)
        m_menu->setTimeCooking(*value);
    else
        m_menu->setTimePreparation(*value);
    box->setText(TimeDisplayText(cooking ? m_menu->TimeCooking() : m_menu->TimePreparation()));
    refreshSaveState();
}

void FrmMenuDetail::originTyped(const QString &text)
{
    if (text.isEmpty())
        return;
    QComboBox *box = ui->tbHerkunft;
    const QString typed = text.toUpper();
    for (int i = 0; i < box->count(); ++i) {
        if (!box->itemText(i).toUpper().startsWith(typed))
            continue;
        {
            const QSignalBlocker block(box);
            box->setCurrentIndex(i);
        }
        QLineEdit *edit = box->lineEdit();
        edit->setText(box->itemText(i));
        edit->setSelection(int(text.size()), int(box->itemText(i).size() - text.size()));
        m_menu->setMenuOriginID(box->itemData(i).toInt());
        refreshSaveState();
        return;
    }
}

bool FrmMenuDetail::checkOrigin()
{
    QComboBox *box = ui->tbHerkunft;
    const QString text = box->currentText();
    const QString upper = text.toUpper();
    int found = -1;
    for (int i = 0; i < box->count() && found < 0; ++i)
        if (box->itemText(i).toUpper() == upper)
            found = i;
    if (found >= 0) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(found);
        m_menu->setMenuOriginID(box->itemData(found).toInt());
        return true;
    }
    if (text.isEmpty())
        return true;
    ui->tbsOptions->setCurrentIndex(2);
    box->setFocus();
    MsgBox(LoadResText(4040), vbInformation | vbOKOnly);
    return false;
}

bool FrmMenuDetail::checkTextSizes()
{
    // The database refuses a text beyond its column: say where, rather than fail the save.
    const auto tooLong = [](const QString &what, qint32 length, qint32 size, const QString &it) {
        MsgBox(QStringLiteral("%1 ist mit %2 Zeichen zu lang: gespeichert werden höchstens %3 "
                              "Zeichen. Bitte kürzen Sie %4.")
                   .arg(what, QString::number(length), QString::number(size), it),
            vbInformation | vbOKOnly);
    };
    const qint32 titleLength = qint32(m_menu->Title().size());
    if (titleLength > ClMenu::kTitleSize) {
        ui->tbsOptions->setCurrentIndex(0);
        ui->tbMenuTitel->setFocus();
        tooLong(QStringLiteral("Der Menütitel"), titleLength, ClMenu::kTitleSize,
            QStringLiteral("ihn"));
        return false;
    }
    for (qint32 i = 1; i <= m_menu->CoursesCount(); ++i) {
        const qint32 courseTitle = qint32(m_menu->CourseTitle(i).size());
        const qint32 drink = m_menu->CourseDivider(i) ? 0 : qint32(m_menu->CourseDrink(i).size());
        if (courseTitle <= ClMenu::kTitleSize && drink <= ClMenu::kDrinkSize)
            continue;
        ui->tbsOptions->setCurrentIndex(1);
        ui->lbrez->setCurrentCell(i - 1, 2);
        if (courseTitle > ClMenu::kTitleSize) {
            ui->lbrez->setFocus();
            tooLong(QStringLiteral("Der Menükartentext des Gangs %1").arg(i), courseTitle,
                ClMenu::kTitleSize, QStringLiteral("ihn"));
        } else {
            ui->TabTexte->setCurrentIndex(1);
            ui->tbDesc_1->setFocus();
            tooLong(QStringLiteral("Das Getränk zum Gang %1 (%2)")
                        .arg(QString::number(i), m_menu->CourseTitle(i)),
                drink, ClMenu::kDrinkSize, QStringLiteral("den Text"));
        }
        return false;
    }
    return true;
}

// ---- saving and the window buttons --------------------------------------------------------

bool FrmMenuDetail::save()
{
    // Edits still in a box reach the record first, as leaving the box would take them.
    takeCardText(true);
    takeCardText(false);
    takeTitle();
    takeDate();
    takeTime(false);
    takeTime(true);
    m_menu->setMenuSource(ui->tbQuelle->text());
    rowChanged();
    if (ui->tbMenuTitel->text().trimmed().isEmpty()) {
        MsgBox(LoadResText(4039), vbInformation | vbOKOnly);
        ui->tbsOptions->setCurrentIndex(0);
        ui->tbMenuTitel->setFocus();
        return false;
    }
    if (!checkOrigin())
        return false;
    if (!checkTextSizes())
        return false;
    const WaitCursor wait(true);
    // A COMMIT whose answer was lost may have stored the menu: never told as not saved then.
    const bool earlierInDoubt = m_menu->SaveNotKnown();
    const WriteOutcome outcome(m_menu->DB());
    const auto tellNotKnown = [&](const auto &failure) {
        const QString notKnown
            = QStringLiteral("Ob das Menü gespeichert wurde, ist nicht bekannt.");
        MsgBox(outcome.text(failure,
                   m_menu->SaveNotKnown() ? notKnown
                                          : QStringLiteral("Das Menü wurde nicht gespeichert."),
                   notKnown),
            vbExclamation | vbOKOnly);
    };
    try {
        if (!m_menu->CheckDateTitle()) {
            MsgBox(LoadResText(4041), vbInformation | vbOKOnly);
            ui->tbsOptions->setCurrentIndex(0);
            ui->tbMenuTitel->setFocus();
            return false;
        }
    } catch (const std::exception &e) {
        if (earlierInDoubt) {
            WriteErrorLog(ErrorInfoOf(e, QStringLiteral("FrmMenuDetail.CheckDateTitle")));
            tellNotKnown(UserErrorText(e));
        } else {
            reportError(e, QStringLiteral("CheckDateTitle"));
        }
        setSaveEnabled(true);
        return false;
    }
    ShowStatus(100, 50, LoadResText(4042));
    const bool wasNew = m_menu->id() < 1;
    bool saved = false;
    try {
        saved = m_menu->Save(false);
        if (!saved) {
            const ErrorInfo error {
                m_menu->LastError(), m_menu->LastErrorText(), QStringLiteral("FrmMenuDetail.Save")};
            if (earlierInDoubt || m_menu->SaveNotKnown() || outcome.notKnown()) {
                tellNotKnown(error);
            } else {
                HandleError(error, false);
            }
        }
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("Save"));
    }
    ShowStatus(-1, -1, QString());
    if (!saved) {
        setSaveEnabled(true);
        return false;
    }
    setSaveEnabled(false);
    ui->lblID->setText(QStringLiteral("#%1").arg(m_menu->id()));
    notifyManager(wasNew);
    PushRecentMenu(m_menu->id());
    return true;
}

void FrmMenuDetail::notifyManager(bool)
{
    FrmMenuManagement *manager = OpenMenuManagement();
    if (!manager)
        return;
    try {
        // The folder is read again, so a new menu gets its node and a stored one its caption.
        manager->lbMenu_NodeClick(FolderNodeKey(m_menu->Tree()));
        manager->lbMenu_NodeClick(MenuNodeKey(m_menu->id()));
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("notifyManager"));
    }
}

void FrmMenuDetail::cmdSpeichern_Click()
{
    save();
}

void FrmMenuDetail::cmdOK_Click()
{
    if (ui->cmdSpeichern->isEnabled() && !save())
        return;
    UnloadWindow(this);
}

void FrmMenuDetail::cmdCancel_Click()
{
    setSaveEnabled(false);
    UnloadWindow(this);
}

void FrmMenuDetail::cmdKopie_Click()
{
    takeTitle();
    takeDate();
    // The copy would be refused for the title and date of a stored menu: say so before the
    // window turns into an unsaved copy.
    try {
        if (m_menu->TitleDateTaken()) {
            MsgBox(LoadResText(4705), vbInformation | vbOKOnly);
            ui->tbMenuTitel->setFocus();
            return;
        }
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("cmdKopie"));
        return;
    }
    m_menu->Clone();
    ui->lblID->clear();
    setSaveEnabled(true);
    if (save()) {
        m_loadedTitle = m_menu->Title();
        ui->cmdKopie->setEnabled(false);
    }
}

void FrmMenuDetail::cmdPrint_Click()
{
    if (ui->cmdSpeichern->isEnabled() && !save())
        return;
    if (menuEditorHooks().printMenu && m_menu->id() > 0)
        menuEditorHooks().printMenu(this, m_menu->id());
}

void FrmMenuDetail::closeEvent(QCloseEvent *event)
{
    if (ui->cmdSpeichern->isEnabled()) {
        const MsgBoxResult answer = MsgBox(LoadResText(4703), vbYesNo | vbDefaultButton2);
        if (answer != vbYes && !save()) {
            event->ignore();
            return;
        }
    }
    SaveFormPosition(this, m_placeKey);
    unregister(this);
    QWidget::closeEvent(event);
}

void FrmMenuDetail::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, 602))
        return;
    QWidget::keyPressEvent(event);
}

// ---- courses ------------------------------------------------------------------------------

void FrmMenuDetail::showCourses(qint32 selectCourse)
{
    QTableWidget *grid = ui->lbrez;
    m_filling = true;
    {
        const QSignalBlocker block(grid);
        qint32 n = 0;
        try {
            n = m_menu->CoursesCount();
        } catch (const std::exception &e) {
            reportError(e, QStringLiteral("showCourses"));
        }
        grid->setRowCount(n);
        for (qint32 b = 1; b <= n; ++b) {
            const bool separator = m_menu->CourseDivider(b);
            const QBrush background(separator ? QColor(192, 192, 192) : QColor(Qt::white));
            const QString cells[3]
                = {separator ? QString() : QString::number(m_menu->CourseYield(b)),
                    separator ? QString() : m_menu->CourseUnit(b), m_menu->CourseTitle(b)};
            for (int c = 0; c < 3; ++c) {
                auto *item = new QTableWidgetItem(cells[c]);
                item->setBackground(background);
                item->setForeground(QBrush(Qt::black));
                if (c == 1)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                grid->setItem(b - 1, c, item);
            }
        }
        if (selectCourse >= 1 && selectCourse <= n)
            grid->setCurrentCell(selectCourse - 1, 2);
        else
            grid->setCurrentCell(-1, -1);
    }
    m_filling = false;
    rowChanged();
}

void FrmMenuDetail::rowChanged()
{
    ui->lblDebugInfo->clear();
    const int row = ui->lbrez->currentRow();
    const qint32 n = ui->lbrez->rowCount();
    const qint32 b = row + 1;
    if (row < 0 || b > n) {
        for (QPushButton *button : {ui->cmdRemove, ui->cmdAuf, ui->cmdAb, ui->cmdEdit})
            button->setEnabled(false);
        m_currentCourse = 0;
        showCourseTexts(0);
        return;
    }
    ui->cmdRemove->setEnabled(true);
    ui->cmdEdit->setEnabled(true);
    ui->cmdAuf->setEnabled(b > 1);
    ui->cmdAb->setEnabled(b < n);
    m_currentCourse = b;
    if (!m_menu->CourseDivider(b)) {
        QString info = QStringLiteral("#%1").arg(b);
        if (m_menu->CourseRezID(b) > 0)
            info += QStringLiteral("/%1").arg(m_menu->CourseRezID(b));
        ui->lblDebugInfo->setText(info);
    }
    showCourseTexts(b);
    refreshSaveState();
}

void FrmMenuDetail::courseCellChanged(QTableWidgetItem *item)
{
    if (m_filling || !item)
        return;
    const qint32 b = item->row() + 1;
    if (item->column() == 2) {
        m_menu->setCourseTitle(b, item->text());
    } else if (item->column() == 0) {
        m_menu->setCourseYield(b, LeadingWholeNumber(item->text()));
        // The cell shows what the record took.
        const QSignalBlocker block(ui->lbrez);
        item->setText(
            m_menu->CourseDivider(b) ? QString() : QString::number(m_menu->CourseYield(b)));
    } else {
        return;
    }
    refreshSaveState();
}

void FrmMenuDetail::AddRecipe(qint32 recipeId)
{
    qint32 added = 0;
    try {
        if (recipeId == 0) {
            const std::optional<QString> answer
                = AskInput(LoadResText(4044), LoadResText(4045), QStringLiteral("***"));
            const QString text = answer ? answer->trimmed() : QString();
            if (text.isEmpty())
                return; // cancelled or nothing typed: nothing changes
            added = m_menu->CourseAdd(0, true, text);
        } else {
            for (qint32 i = 1; i <= m_menu->CoursesCount(); ++i) {
                if (m_menu->CourseRezID(i) != recipeId)
                    continue;
                if (MsgBox(LoadResText(4043), vbYesNo) != vbYes)
                    return;
                break;
            }
            added = m_menu->CourseAdd(recipeId, false, QString());
            m_currentCourse = -1;
        }
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("AddRecipe"));
    }
    if (added < 1) {
        refreshSaveState();
        return;
    }
    setSaveEnabled(true);
    showCourses(added);
    m_currentCourse = ui->lbrez->currentRow() + 1;
}

void FrmMenuDetail::DropRecipes(const QList<qint32> &ids)
{
    for (const qint32 id : ids)
        AddRecipe(id);
}

void FrmMenuDetail::cmdAdd_Click()
{
    if (ui->chkSuchMode_1->isChecked()) {
        AddRecipe(0);
        return;
    }
    const int index = ui->tbRezAdd->currentIndex();
    if (index < 0)
        return;
    const qint32 id = ui->tbRezAdd->itemData(index).toInt();
    {
        const QSignalBlocker block(ui->tbRezAdd);
        ui->tbRezAdd->clear();
        ui->tbRezAdd->setEditText(QString());
    }
    ui->cmdAdd->setEnabled(false);
    AddRecipe(id);
    ui->tbRezAdd->setFocus();
}

void FrmMenuDetail::LookUpRecipes()
{
    QComboBox *box = ui->tbRezAdd;
    const QString text = box->currentText();
    if (text.trimmed().isEmpty())
        return;
    QList<editor::ChoiceEntry> found;
    try {
        found = editor::SearchRecipes(
            db(), text, ui->chkKochbuch->isChecked() ? ActiveCookbook().id() : qint32(0));
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("LookUpRecipes"));
        return;
    }
    {
        const QSignalBlocker block(box);
        box->clear();
        for (const editor::ChoiceEntry &entry : found)
            box->addItem(entry.text, entry.data);
        box->setCurrentIndex(found.isEmpty() ? -1 : 0);
        if (found.isEmpty())
            box->setEditText(text);
    }
    ui->cmdAdd->setEnabled(!found.isEmpty());
    box->setFocus();
}

void FrmMenuDetail::cmdRemove_Click()
{
    const qint32 b = ui->lbrez->currentRow() + 1;
    if (b < 1)
        return;
    m_currentCourse = 0;
    m_menu->CourseDelete(b);
    setSaveEnabled(true);
    showCourses(1);
}

void FrmMenuDetail::cmdAuf_Click()
{
    const qint32 b = ui->lbrez->currentRow() + 1;
    if (b < 2)
        return;
    m_menu->CourseDown(b);
    showCourses(b - 1);
}

void FrmMenuDetail::cmdAb_Click()
{
    const qint32 b = ui->lbrez->currentRow() + 1;
    if (b < 1 || b >= ui->lbrez->rowCount())
        return;
    m_menu->CourseUp(b);
    showCourses(b + 1);
}

void FrmMenuDetail::cmdEdit_Click()
{
    const qint32 b = ui->lbrez->currentRow() + 1;
    if (b < 1 || !recipeWindowFactories().createRecipeWindow)
        return;
    QWidget *window = recipeWindowFactories().createRecipeWindow();
    auto *editor = dynamic_cast<RecipeEditorWindow *>(window);
    if (!editor) {
        delete window;
        return;
    }
    editor->setOpener(this);
    if (recipeWindowFactories().showWindow)
        recipeWindowFactories().showWindow(window);
    else
        window->show();
    editor->setRezNummer(m_menu->CourseRezID(b));
}

void FrmMenuDetail::SetTitle(const QString &title, const QString &recipeIdText)
{
    bool ok = false;
    const qint32 id = recipeIdText.trimmed().toInt(&ok);
    if (!ok || title.isEmpty())
        return;
    for (qint32 i = 1; i <= m_menu->CoursesCount(); ++i) {
        if (m_menu->CourseRezID(i) != id)
            continue;
        m_menu->setCourseTitle(i, title);
        showCourses(ui->lbrez->currentRow() + 1);
        refreshSaveState();
        return;
    }
}

void FrmMenuDetail::recipeSaved(qint32 recipeID, const QString &title, bool)
{
    QString shown = title.trimmed();
    // Without a menu-card title the course shows the recipe's own title.
    if (shown.isEmpty()) {
        try {
            auto rs = db().OpenRecordset(
                QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID=%1").arg(recipeID),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            if (!rs->EOF())
                shown = rs->Fields(0).Value().toString();
        } catch (const std::exception &e) {
            reportError(e, QStringLiteral("recipeSaved"));
        }
    }
    SetTitle(shown, QString::number(recipeID));
}

// ---- course texts, drinks and wines ------------------------------------------------------

bool FrmMenuDetail::databaseUpdatable() const
{
    try {
        return db().Updatable();
    } catch (const std::exception &) {
        return false;
    }
}

void FrmMenuDetail::showCourseTexts(qint32 course)
{
    m_fillingTexts = true;
    const bool recipe
        = course >= 1 && course <= m_menu->CoursesCount() && !m_menu->CourseDivider(course);
    ui->TabTexte->setEnabled(recipe);
    ui->cmdDescEdit->setEnabled(recipe);
    if (!recipe) {
        ui->tbDesc_0->clear();
        ui->tbDesc_1->clear();
        WineDescription(0);
        ui->tbDesc_1->clear();
    } else {
        showRichOrPlain(ui->tbDesc_0, m_menu->CourseDesc(course));
        if (ui->tbDesc_0->toPlainText().isEmpty())
            ui->tbDesc_0->setPlainText(m_menu->CourseTitle(course));
        const qint32 wine = m_menu->CourseWineID(course);
        {
            const QSignalBlocker block(ui->chkWeinStruktur);
            ui->chkWeinStruktur->setChecked(wine >= 1);
        }
        WineDescription(wine);
        showRichOrPlain(ui->tbDesc_1, m_menu->CourseDrink(course));
    }
    chkWeinStruktur_Click();
    m_fillingTexts = false;
}

void FrmMenuDetail::chkWeinStruktur_Click()
{
    // Only the look changes: the drink text and the course's wine stay as they are.
    const bool structured = ui->chkWeinStruktur->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *> {ui->lblWeinName, ui->tbWeinName,
             ui->lblJahrgang, ui->tbJahrgang, ui->cmdWeinselect, ui->cmdWeinLex})
        w->setVisible(structured);
    // Without the wine row the drink box takes the whole width.
    if (auto *grid = qobject_cast<QGridLayout *>(ui->picTexte_1->layout()))
        grid->addWidget(ui->tbDesc_1, 3, 0, 2, structured ? 2 : 3);
}

void FrmMenuDetail::tbDesc_Change(int index)
{
    if (m_fillingTexts || m_filling)
        return;
    const qint32 b = m_currentCourse;
    if (b < 1 || b > m_menu->CoursesCount() || m_menu->CourseDivider(b))
        return;
    if (index == 0) {
        m_menu->setCourseDesc(b, richtext::WriteRtf(ui->tbDesc_0->document()));
    } else {
        // The drink column holds 255 characters, too few for RTF: the drink is kept as text.
        m_menu->setCourseDrink(b, ui->tbDesc_1->toPlainText());
        if (!ui->chkWeinStruktur->isChecked())
            m_menu->setCourseWineID(b, 0);
    }
    refreshSaveState();
}

void FrmMenuDetail::WineDescription(qint32 wineId)
{
    const bool saveState = ui->cmdSpeichern->isEnabled();
    ui->tbWeinName->clear();
    ui->tbJahrgang->clear();
    ui->tbDesc_1->clear();
    ui->cmdWeinLex->setEnabled(false);
    m_shownWine = 0;
    menus::WineView view;
    try {
        view = menus::WineDescription(
            menus::ReadWineSource(db(), wineId), programGlobals().LanguageNo);
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("WineDescription"));
    }
    if (view.inLexicon) {
        m_shownWine = wineId;
        ui->cmdWeinLex->setEnabled(bool(menuEditorHooks().showLexiconEntry));
        ui->tbWeinName->setText(view.name);
        ui->tbJahrgang->setText(view.year);
        if (ui->tbDesc_1->toPlainText().isEmpty())
            ui->tbDesc_1->setPlainText(view.description);
    }
    setSaveEnabled(saveState);
}

void FrmMenuDetail::cmdWeinselect_Click()
{
    const MenuEditorHooks &hooks = menuEditorHooks();
    if (!hooks.chooseWine)
        return;
    const qint32 b = m_currentCourse;
    if (b < 1 || b > m_menu->CoursesCount() || m_menu->CourseDivider(b))
        return;
    const QString key = hooks.chooseWine(this);
    if (key.isEmpty())
        return;
    const qint32 wine = menus::WineIdFromNodeKey(key);
    if (wine < 1)
        return;
    if (m_shownWine != 0 && MsgBox(LoadResText(4702), vbYesNo | vbQuestion) != vbYes)
        return;
    ui->tbWeinName->setProperty("tag", QString::number(wine));
    // The new description replaces the drink text in the course.
    WineDescription(wine);
    m_menu->setCourseDrink(b, ui->tbDesc_1->toPlainText());
    m_menu->setCourseWineID(b, wine);
    ui->tbDesc_1->setFocus();
    refreshSaveState();
}

void FrmMenuDetail::cmdWeinLex_Click()
{
    const MenuEditorHooks &hooks = menuEditorHooks();
    if (!hooks.showLexiconEntry || m_shownWine < 1)
        return;
    QString key;
    try {
        key = menus::WineLexiconKey(db(), m_shownWine);
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("cmdWeinLex"));
        return;
    }
    if (key.isEmpty())
        return;
    if (!hooks.showLexiconEntry(key))
        MsgBox(LoadResText(2162) + key + LoadResText(2163), vbCritical);
}

void FrmMenuDetail::cmdDescEdit_Click()
{
    const bool drink = ui->TabTexte->currentIndex() == 1;
    QTextEdit *box = drink ? ui->tbDesc_1 : ui->tbDesc_0;
    const bool wasEnabled = ui->cmdSpeichern->isEnabled();
    // The title names what is edited: the course's drink or its menu-card text.
    const QString title = drink ? LoadResText(4008) : LoadResText(4009);
    const bool saved = EditFullText(box, title, databaseUpdatable(), 0);
    if (drink && saved)
        box->setPlainText(box->toPlainText()); // a drink is kept as text
    tbDesc_Change(drink ? 1 : 0);
    setSaveEnabled(wasEnabled || saved || m_menu->IsChanged());
}

void FrmMenuDetail::takeCardText(bool front)
{
    QTextEdit *box = front ? ui->tbMenuDesc : ui->tbRueckseite;
    // Only an edited box is taken: a text merely shown stays as it is stored.
    if (!box->document()->isModified())
        return;
    const QString rtf = richtext::WriteRtf(box->document());
    if (front)
        m_menu->setDescription(rtf);
    else
        m_menu->setNotices(rtf);
    box->document()->setModified(false);
    refreshSaveState();
}

void FrmMenuDetail::cmdEditFrontpage_Click()
{
    if (EditFullText(
            ui->tbMenuDesc, LoadResText(4072) + QStringLiteral("1"), databaseUpdatable(), 0))
        ui->tbMenuDesc->document()->setModified(true);
    takeCardText(true);
}

void FrmMenuDetail::cmdEditBackpage_Click()
{
    if (EditFullText(ui->tbRueckseite, LoadResText(4037), databaseUpdatable(), 0))
        ui->tbRueckseite->document()->setModified(true);
    takeCardText(false);
}

// ---- guests -------------------------------------------------------------------------------

QTreeWidgetItem *FrmMenuDetail::guestItem(qint32 addressId) const
{
    const QString key = GuestKey(addressId);
    for (int i = 0; i < ui->lbGast->topLevelItemCount(); ++i)
        if (ui->lbGast->topLevelItem(i)->data(0, kKeyRole).toString() == key)
            return ui->lbGast->topLevelItem(i);
    return nullptr;
}

void FrmMenuDetail::cmdGastAdd_Click()
{
    if (m_occasion.isEmpty())
        m_occasion = menus::OccasionText(m_menu->Title(), m_menu->MenuDate());
    QComboBox *choice = ui->lbGastAuswahl;
    const int index = choice->currentIndex();
    if (index < 0) {
        ui->cmdGastAdd->setEnabled(false);
        return;
    }
    const qint32 addressId = choice->itemData(index).toInt();
    try {
        ClAddress address;
        address.SetDB(db());
        if (!address.GetID(addressId)) {
            // gone meanwhile: nothing to add
        } else if (guestItem(addressId)) {
            MsgBox(QStringLiteral("Dieser Gast ist bereits in der Liste vorhanden. Ein Gast kann "
                                  "nur einmal hinzugefügt werden."),
                vbInformation);
        } else if (const std::optional<QString> note
            = AskInput(LoadResText(4700), LoadResText(4701), m_occasion)) {
            m_occasion = *note;
            m_menu->GuestAdd(address, *note);
            auto *item = new QTreeWidgetItem(ui->lbGast, {address.NameClassic(), *note});
            item->setData(0, kKeyRole, GuestKey(addressId));
        }
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("cmdGastAdd"));
    }
    {
        const QSignalBlocker block(choice);
        choice->setCurrentIndex(-1);
    }
    AutoSizeListViewColumns(this, ui->lbGast, false, false);
    ui->cmdGastAdd->setEnabled(false);
    refreshSaveState();
}

void FrmMenuDetail::cmdEditGast_Click()
{
    qint32 g = 1;
    for (; g <= m_menu->GuestCount(); ++g)
        if (m_menu->GuestAddressID(g) == m_selectedGuest)
            break;
    if (g <= m_menu->GuestCount()) {
        const QString note = m_menu->GuestNotice(g);
        const std::optional<QString> answer = AskInput(LoadResText(4697), LoadResText(4698), note);
        // A cancelled prompt keeps the note.
        if (answer && *answer != note) {
            m_menu->setGuestNotice(g, *answer);
            if (QTreeWidgetItem *item = guestItem(m_selectedGuest))
                item->setText(1, m_menu->GuestNotice(g));
        }
    }
    AutoSizeListViewColumns(this, ui->lbGast, false, false);
    refreshSaveState();
}

void FrmMenuDetail::cmdDelGast_Click()
{
    qint32 g = 1;
    for (; g <= m_menu->GuestCount(); ++g)
        if (m_menu->GuestAddressID(g) == m_selectedGuest)
            break;
    if (g > m_menu->GuestCount())
        return;
    m_menu->GuestDelete(g);
    delete guestItem(m_selectedGuest);
    AutoSizeListViewColumns(this, ui->lbGast, false, false);
    ui->cmdDelGast->setEnabled(false);
    ui->cmdEditGast->setEnabled(false);
    refreshSaveState();
}

void FrmMenuDetail::cmdGastBrowse_Click()
{
    const MenuEditorHooks &hooks = menuEditorHooks();
    if (!hooks.pickGuest)
        return;
    QComboBox *choice = ui->lbGastAuswahl;
    const int index = choice->currentIndex();
    const qint32 chosen = hooks.pickGuest(this, index >= 0 ? choice->itemData(index).toInt() : -1);
    choice->setFocus();
    if (chosen < 0)
        return;
    if (choice->findData(chosen) < 0)
        fillGuestChoice(chosen); // an address made meanwhile
    else
        choice->setCurrentIndex(choice->findData(chosen));
    ui->cmdGastAdd->setEnabled(choice->currentIndex() >= 0);
}

// ---- keys and drops -----------------------------------------------------------------------

bool FrmMenuDetail::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (drag->mimeData()->hasFormat(kRecipeIdsMimeType)) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (type == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        if (drop->mimeData()->hasFormat(kRecipeIdsMimeType)) {
            const QList<qint32> ids = RecipeIdsFromMimeData(drop->mimeData());
            drop->acceptProposedAction();
            DropRecipes(ids);
            return true;
        }
    } else if (type == QEvent::KeyPress
        && (watched == ui->tbRezAdd || watched == ui->tbRezAdd->lineEdit())) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (ui->tbRezAdd->currentIndex() < 0)
                LookUpRecipes();
            else
                cmdAdd_Click();
            return true;
        }
    } else if (type == QEvent::FocusOut && watched == ui->tbRezAdd->lineEdit()) {
        if (ui->tbRezAdd->currentIndex() < 0 && !ui->tbRezAdd->currentText().isEmpty()
            && ui->chkSuchMode_0->isChecked())
            LookUpRecipes();
    } else if (type == QEvent::FocusIn && watched == ui->tbDesc_0) {
        // An empty course text proposes the course's title.
        if (ui->tbDesc_0->toPlainText().isEmpty() && m_currentCourse > 0
            && m_currentCourse <= m_menu->CoursesCount() && !m_menu->CourseDivider(m_currentCourse))
            ui->tbDesc_0->setPlainText(m_menu->CourseTitle(m_currentCourse));
    } else if (type == QEvent::FocusOut
        && (watched == ui->tbMenuDesc || watched == ui->tbRueckseite)) {
        takeCardText(watched == ui->tbMenuDesc);
    } else if (type == QEvent::KeyPress && watched == ui->lbGast) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier
            && ui->cmdDelGast->isEnabled()) {
            cmdDelGast_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- opening from other windows -----------------------------------------------------------

FrmMenuDetail *OpenMenuEditor(qint32 menuId, qint32 folder, dao::Database *db)
{
    // A stored menu open already is brought to the front, not edited twice.
    if (menuId > 0) {
        for (const QPointer<FrmMenuDetail> &open : registry().open) {
            if (open && open->Menu().id() == menuId) {
                BringToFront(open);
                open->Form_Activate();
                return open;
            }
        }
    }
    auto *window = new FrmMenuDetail(nullptr, db);
    window->SetMenu(menuId);
    if (menuId < 1)
        window->SetTree(folder);
    if (recipeWindowFactories().showWindow)
        recipeWindowFactories().showWindow(window);
    else
        window->show();
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        QObject::connect(
            frame, &QMdiSubWindow::aboutToActivate, window, [window] { window->Form_Activate(); });
    window->Form_Activate();
    return window;
}

void AddRecipesToMenu(const QList<qint32> &recipeIds, dao::Database *db)
{
    if (recipeIds.isEmpty())
        return;
    if (!MenuEditorOpen()) {
        if (MsgBox(LoadResText(327), vbYesNo | vbQuestion) != vbYes) {
            MsgBox(LoadResText(328), vbInformation);
            return;
        }
        DoEvents();
        OpenMenuEditor(0, 0, db);
    }
    FrmMenuDetail *editor = ActiveMenuEditor();
    if (!editor)
        return;
    BringToFront(editor);
    for (const qint32 id : recipeIds)
        editor->AddRecipe(id);
}

} // namespace menus::ui
