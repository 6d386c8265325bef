#include "weeklyplan/ui/FrmWPEdit.h"

#include "categories/ClCategory.h"
#include "categories/clBook.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/WriteOutcome.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "menus/ClMenu.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "search/RecipeFinder.h"
#include "ui_FrmWPEdit.h"
#include "weeklyplan/PlanCandidates.h"
#include "weeklyplan/clWPLanguage.h"
#include "weeklyplan/clsWPLevel.h"
#include "weeklyplan/ui/FrmWPApprove.h"
#include "weeklyplan/ui/FrmWPEditDay.h"
#include "weeklyplan/ui/FrmWPEditGeneric.h"
#include "weeklyplan/ui/FrmWPEditRezSearch.h"
#include "weeklyplan/ui/frmWPNewWizard.h"
#include "weeklyplan/ui/frmWPOptions.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <cmath>

using namespace interaction;

namespace weeklyplan::ui {

namespace {

constexpr int kHelpTopic = 1310;
constexpr qint64 kReminderMs = 300 * 1000;

// Design geometry in twips.
constexpr int kCellWidth = 1935;
constexpr int kCellHeight = 1355;
constexpr int kCellPitch = 2035;
constexpr int kCellLeft = 120;
constexpr int kFrameHeight = 1815;
constexpr int kDayButtonWidth = 255;

QList<QPointer<FrmWPEdit>> &openEditors()
{
    static QList<QPointer<FrmWPEdit>> editors;
    return editors;
}

} // namespace

std::function<qint64()> &FrmWPEdit::monotonicClock()
{
    static std::function<qint64()> clock = [] {
        static QElapsedTimer timer;
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    };
    return clock;
}

std::function<void(qint32)> &FrmWPEdit::planSavedHook()
{
    static std::function<void(qint32)> hook;
    return hook;
}

FrmWPEdit *FrmWPEdit::FindOpen(qint32 planId)
{
    if (planId < 1)
        return nullptr;
    for (const QPointer<FrmWPEdit> &editor : std::as_const(openEditors()))
        if (editor && editor->m_plan && editor->m_plan->id() == planId)
            return editor;
    return nullptr;
}

FrmWPEdit::FrmWPEdit(QWidget *parent, dao::Database *db)
    : QWidget(parent)
    , ui(std::make_unique<Ui::FrmWPEdit>())
    , m_db(db)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("tag", QStringLiteral("WP"));
    openEditors() << this;
    createGrid();
    m_timerSave = new QTimer(this);
    m_timerSave->setInterval(1000);
    connect(m_timerSave, &QTimer::timeout, this, &FrmWPEdit::TimerSave_Timer);
    connect(ui->cmdSave, &QPushButton::clicked, this, &FrmWPEdit::cmdSave_Click);
    connect(ui->cmdok, &QPushButton::clicked, this, &FrmWPEdit::cmdok_Click);
    connect(ui->cmdAbbruch, &QPushButton::clicked, this, &FrmWPEdit::cmdAbbruch_Click);
    connect(ui->cmdStamm, &QPushButton::clicked, this, &FrmWPEdit::cmdStamm_Click);
    connect(ui->VScroll1, &QScrollBar::valueChanged, this, &FrmWPEdit::VScroll1_Change);
    ui->ScrollContainer->installEventFilter(this);
    connect(ui->cmdApprove, &QPushButton::clicked, this, &FrmWPEdit::cmdApprove_Click);
    connect(ui->lbLevel, &QListWidget::itemClicked, this, [this] { lbLevel_Click(); });
    connect(ui->lbCat, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *node) { lbCat_NodeClick(node); });
    connect(ui->chkNoDateFilter, &QCheckBox::clicked, this, &FrmWPEdit::chkNoDateFilter_Click);
    connect(ui->lbBook, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { lbBook_Click(ui->lbBook->row(item)); });
    connect(ui->lbrez, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbrez_ItemClick(item); });
    connect(ui->lbrezDetail, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbrezDetail_ItemClick(item); });
    connect(ui->lbrezDetail, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        lbrezDetail_ItemClick(item);
        if (ui->cmdAddRecipe->isEnabled())
            cmdAddRecipe_Click();
    });
    connect(ui->tbRezSearch, &QLineEdit::textChanged, this, &FrmWPEdit::tbRezSearch_Change);
    connect(ui->cmdAddRecipe, &QPushButton::clicked, this, &FrmWPEdit::cmdAddRecipe_Click);
    connect(
        ui->cmdAddRecipeEmpty, &QPushButton::clicked, this, &FrmWPEdit::cmdAddRecipeEmpty_Click);
    connect(ui->cmdrezsearch, &QPushButton::clicked, this, &FrmWPEdit::cmdrezsearch_Click);
    connect(ui->cmdVariation, &QPushButton::clicked, this, &FrmWPEdit::cmdVariation_Click);
    ui->tbRezSearch->installEventFilter(this);
    ui->lbrez->installEventFilter(this);
    for (QWidget *w :
        {static_cast<QWidget *>(ui->cmdAddRecipe), static_cast<QWidget *>(ui->cmdAddRecipeEmpty),
            static_cast<QWidget *>(ui->cmdVariation), static_cast<QWidget *>(ui->cmdrezsearch)})
        w->setEnabled(false);
    ui->cmdSave->setEnabled(false);
    ui->lblSave->setVisible(false);
    // The description (heading, menu-card title, base recipe, last use) keeps the room of
    // its four lines while it is shorter or empty, so the lists above it do not move with
    // every click.
    ui->lblMenuCard->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->lblMenuCard->setMinimumHeight(4 * ui->lblMenuCard->fontMetrics().lineSpacing());
    Form_Load();
    // Cookbooks and plan categories made or changed elsewhere are offered at once; the chosen
    // cookbooks and category stay chosen.
    connect(&DataChanges::instance(), &DataChanges::changed, this, [this](ListedData what) {
        if (what == ListedData::Cookbooks)
            fillBooks();
        else if (what == ListedData::Categories)
            refillCategories();
    });
}

FrmWPEdit::~FrmWPEdit()
{
    openEditors().removeAll(QPointer<FrmWPEdit>(this));
    openEditors().removeAll(QPointer<FrmWPEdit>());
}

void FrmWPEdit::createGrid()
{
    const int cellW = TwipsToPixels(kCellWidth);
    const int cellH = TwipsToPixels(kCellHeight);
    const int pitch = TwipsToPixels(kCellPitch);
    const int left = TwipsToPixels(kCellLeft);
    const int buttonW = TwipsToPixels(kDayButtonWidth) + 4;
    for (int r = 0; r < kDays; ++r) {
        auto *button = new QRadioButton(ui->ScrollContainer);
        button->setObjectName(QStringLiteral("chkDay_%1").arg(r));
        button->setGeometry(0, 0, buttonW, TwipsToPixels(255));
        connect(button, &QRadioButton::clicked, this, [this, r] { chkDay_Click(r); });
        m_dayButtons[size_t(r)] = button;
        auto *frame = new QGroupBox(ui->ScrollContainer);
        frame->setObjectName(QStringLiteral("FrameDay_%1").arg(r));
        frame->setGeometry(buttonW, 0, left + pitch * kLevels, TwipsToPixels(kFrameHeight));
        m_frames[size_t(r)] = frame;
        for (int l = 0; l < kLevels; ++l) {
            auto *cell = new QLabel(frame);
            cell->setObjectName(QStringLiteral("lbContent_%1").arg(r * kLevels + l));
            cell->setGeometry(left + pitch * l, TwipsToPixels(300), cellW, cellH);
            cell->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            cell->setWordWrap(true);
            cell->setFrameShape(QFrame::StyledPanel);
            cell->setAutoFillBackground(true);
            cell->setBackgroundRole(QPalette::Base);
            // The current day's bold caption is not for the cells.
            QFont plain = font();
            plain.setBold(false);
            cell->setFont(plain);
            cell->installEventFilter(this);
            m_cells[size_t(r * kLevels + l)] = cell;
        }
    }
    for (int l = 0; l < kLevels; ++l) {
        auto *header = new QLabel(ui->HeaderRow);
        header->setObjectName(QStringLiteral("lbHeader_%1").arg(l));
        header->setGeometry(buttonW + left + pitch * l, 0, cellW, TwipsToPixels(255));
        header->setStyleSheet(QStringLiteral("font-weight: bold;"));
        header->hide();
        m_headers[size_t(l)] = header;
    }
    ui->HeaderRow->setMinimumHeight(TwipsToPixels(255) + 2);
    ui->ScrollContainer->setMinimumWidth(buttonW + left + pitch * 2);
    // A short window (a large scale factor) still shows one whole day; the days scroll with
    // VScroll1, the levels sideways with the grid's own bar.
    ui->ScrollContainer->setMinimumHeight(TwipsToPixels(kFrameHeight + 30));
    ui->GridScroll->setMinimumHeight(ui->GridContent->minimumSizeHint().height()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
}

void FrmWPEdit::Form_Load()
{
    QString place = QStringLiteral("FrmWPEdit");
    RestoreFormPosition(this, place);
    fillBooks();
    ui->lbCat->clear();
    ClearSelection();
    m_unsavedSince = -1;
}

void FrmWPEdit::fillBooks()
{
    QSet<qint32> chosen;
    for (int i = 0; i < ui->lbBook->count(); ++i)
        if (ui->lbBook->item(i)->isSelected())
            chosen << ui->lbBook->item(i)->data(Qt::UserRole).toInt();
    try {
        clBook books;
        if (m_db)
            books.SetDB(*m_db);
        fill::ListWidgetSink sink(ui->lbBook);
        books.GetBooklist2List(sink, false);
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEdit.Form_Load"));
    }
    ui->lbBook->clearSelection();
    bool any = false;
    for (int i = 0; i < ui->lbBook->count(); ++i)
        if (chosen.contains(ui->lbBook->item(i)->data(Qt::UserRole).toInt())) {
            ui->lbBook->item(i)->setSelected(true);
            any = true;
        }
    // Nothing chosen (yet, or every chosen cookbook is gone): the base cookbook.
    for (int i = 0; i < ui->lbBook->count() && !any; ++i)
        if (ui->lbBook->item(i)->data(Qt::UserRole).toInt() == 0) {
            ui->lbBook->item(i)->setSelected(true);
            any = true;
        }
    ui->lbBook->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

bool FrmWPEdit::SetMenu(qint32 id)
{
    ShowStatus(100, 25, LoadResText(4046));
    auto plan = std::make_unique<ClMenu>();
    if (m_db)
        plan->SetDB(*m_db);
    bool found = false;
    try {
        found = plan->Loadr(id) && plan->IsWP();
    } catch (const dao::Error &e) {
        ShowStatus(-1, -1, QString());
        MsgBox(
            QStringLiteral("Der Wochenplan konnte nicht geladen werden.\r\n\r\n") + e.description(),
            vbExclamation);
        return false;
    }
    if (!found) {
        ShowStatus(-1, -1, QString());
        MsgBox(QStringLiteral("Diesen Wochenplan gibt es nicht (mehr)."), vbInformation);
        return false;
    }
    m_plan = std::move(plan);
    m_plan->WPLevelClass().SetMax(kLevels);
    QString books = m_plan->Notices();
    bool first = true;
    while (!books.isEmpty()) {
        const qint32 bookId = GetToken(books, QStringLiteral(","), true).toString().toInt();
        for (int i = 0; i < ui->lbBook->count(); ++i) {
            QListWidgetItem *item = ui->lbBook->item(i);
            if (item->data(Qt::UserRole).toInt() == bookId && bookId != 0) {
                // Choosing a stored cookbook replaces the base cookbook chosen at loading.
                if (first)
                    ui->lbBook->clearSelection();
                first = false;
                item->setSelected(true);
                break;
            }
        }
    }
    ui->lbBook->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    afterOpen();
    return true;
}

void FrmWPEdit::SetNewMenu(const QDate &start, qint32 dayCount)
{
    ShowStatus(100, 25, LoadResText(4046));
    m_plan = std::make_unique<ClMenu>();
    if (m_db)
        m_plan->SetDB(*m_db);
    m_plan->CreateNewWP(QDateTime(start, QTime(0, 0)));
    m_plan->setWPDayCount(dayCount);
    m_plan->WPLevelClass().Transfer(DefaultWPLevels());
    m_plan->WPLevelClass().setWPMode(true);
    m_plan->WPLevelClass().SetMax(kLevels);
    afterOpen();
}

void FrmWPEdit::afterOpen()
{
    m_loaded = true;
    AdjustApprovalData();
    setCaption();
    ui->VScroll1->setMinimum(1);
    ui->VScroll1->setMaximum(std::max(1, int(m_plan->WPDayCount())));
    BuildGrid();
    ShowStatus(-1, -1, QString());
    RefreshDays();
    m_dayButtons[0]->setChecked(true);
    chkDay_Click(0);
}

void FrmWPEdit::setCaption()
{
    const QDate start = m_plan->MenuDate().date();
    setWindowTitle(QStringLiteral("Wochenplan für Woche %1 - %2, %3 Tage")
                       .arg(WeekOfYear(start), 2, 10, QLatin1Char('0'))
                       .arg(ShortDateText(start))
                       .arg(m_plan->WPDayCount()));
}

clWPLanguage &FrmWPEdit::languages()
{
    if (!m_languages) {
        m_languages = std::make_unique<clWPLanguage>();
        m_languages->StoreBuiltInLanguages();
    }
    return *m_languages;
}

void FrmWPEdit::AdjustApprovalData()
{
    if (!m_plan)
        return;
    const bool approved
        = m_plan->WPApproveDate().isValid() && ClMenu::DayNumber(m_plan->WPApproveDate()) != 0;
    // The rights decide once here; a later change never enables a save that writes nothing.
    const bool entitled = hasRight(rights::EditWeeklyPlans);
    m_canEdit = !approved && entitled;
    // A plan that only shows says why.
    ui->lblReadOnly->setText(
        QStringLiteral("Nur Anzeige: Ihnen fehlt das Recht \"Wochenplan bearbeiten\"."));
    ui->lblReadOnly->setVisible(!entitled);
    ui->cmdSave->setEnabled(m_canEdit);
    ui->cmdStamm->setEnabled(m_canEdit && hasRight(rights::ApproveWeeklyPlans));
    ui->lbLevel->setEnabled(m_canEdit);
    m_plan->setROMode(!m_canEdit);
}

void FrmWPEdit::SetChanged()
{
    if (!m_plan)
        return;
    const bool pending = m_canEdit && m_plan->IsChanged();
    ui->cmdSave->setEnabled(pending);
    if (pending) {
        if (m_unsavedSince < 0)
            m_unsavedSince = monotonicClock()();
        if (!m_timerSave->isActive())
            m_timerSave->start();
    } else {
        m_unsavedSince = -1;
        m_timerSave->stop();
        ui->lblSave->setVisible(false);
    }
}

void FrmWPEdit::TimerSave_Timer()
{
    m_blink = !m_blink;
    ui->lblSave->setVisible(
        m_unsavedSince >= 0 && monotonicClock()() - m_unsavedSince > kReminderMs && m_blink);
}

bool FrmWPEdit::ReminderShown() const
{
    return !ui->lblSave->isHidden();
}

void FrmWPEdit::BuildGrid()
{
    ui->lbLevel->clear();
    int n = 0;
    for (int i = 1; i <= kLevels; ++i) {
        const QString name = m_plan->WPLevelText(i);
        if (name.isEmpty())
            break;
        const QString shown = m_plan->WPLevelPrice(i) < Currency()
            ? QStringLiteral("[") + name + QStringLiteral("]")
            : name;
        auto *item = new QListWidgetItem(shown, ui->lbLevel);
        item->setData(Qt::UserRole, i - 1);
        m_headers[size_t(i - 1)]->setText(
            shown + (m_plan->WPLevelRepeat(i) ? QStringLiteral(" (w)") : QString()));
        m_headers[size_t(i - 1)]->show();
        n = i;
    }
    m_levelCount = n;
    for (int r = 0; r < kDays; ++r)
        for (int l = 0; l < kLevels; ++l)
            m_cells[size_t(r * kLevels + l)]->setVisible(l < n);
    for (int l = n; l < kLevels; ++l)
        m_headers[size_t(l)]->hide();
    if (n >= 1) {
        const int width = TwipsToPixels(kCellLeft + kCellPitch * (n - 1) + kCellWidth + 30 + 300);
        for (QGroupBox *frame : m_frames)
            frame->resize(width, frame->height());
        ui->ScrollContainer->setMinimumWidth(m_frames[0]->x() + width);
    }
    SetChanged();
}

QString FrmWPEdit::CellText(int day, int level) const
{
    QStringList lines;
    const qint32 count = m_plan->CoursesCount();
    for (qint32 c = 1; c <= count; ++c) {
        if (m_plan->WPDay(c) != day || m_plan->wplevel(c) != level)
            continue;
        lines << (m_plan->CourseDivider(c)
                ? QStringLiteral("[ ") + m_plan->CourseTitle(c) + QStringLiteral(" ]")
                : m_plan->CourseTitle(c));
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString FrmWPEdit::DayCaption(int day) const
{
    const QDate start = m_plan->MenuDate().date();
    auto *self = const_cast<FrmWPEdit *>(this);
    return QStringLiteral("%1 %2 - %3")
        .arg(day)
        .arg(self->languages().WPDays(1, clWPLanguage::WeekdayIndex(start, day)))
        .arg(ShortDateText(start.addDays(day - 1)));
}

void FrmWPEdit::ShowDay(qint16 day, qint16 level)
{
    if (!m_plan || day < 1 || day > kDays)
        return;
    const int levelSlots = std::min<int>(m_plan->WPLevelClass().Max(), kLevels);
    const int r = day - 1;
    QGroupBox *frame = m_frames[size_t(r)];
    if (day > m_plan->WPDayCount()) {
        frame->setTitle(QString());
        frame->hide();
        m_dayButtons[size_t(r)]->hide();
        return;
    }
    frame->show();
    frame->setEnabled(true);
    m_dayButtons[size_t(r)]->show();
    frame->setTitle(DayCaption(day));
    QFont font = frame->font();
    font.setBold(m_dayButtons[size_t(r)]->isChecked());
    frame->setFont(font);
    const QDate date = m_plan->MenuDate().date().addDays(r);
    if (m_dayButtons[size_t(r)]->isChecked())
        ui->cmdAddRecipe->setText(
            QStringLiteral(">> ") + QLocale().toString(date, QStringLiteral("dddd")));
    const int from = level >= 1 ? std::min<int>(level, levelSlots) : 1;
    const int to = level >= 1 ? from : levelSlots;
    for (int l = from; l <= to; ++l)
        m_cells[size_t(r * kLevels + l - 1)]->setText(CellText(day, l));
    SetChanged();
}

void FrmWPEdit::RefreshDays()
{
    layoutRows();
    for (qint16 d = 1; d <= kDays; ++d)
        ShowDay(d, -1);
}

void FrmWPEdit::chkDay_Click(int index)
{
    QListWidgetItem *level = ui->lbLevel->currentItem();
    if (level && level->isSelected() && index != 0
        && m_plan->WPLevelRepeat(level->data(Qt::UserRole).toInt() + 1)) {
        m_dayButtons[0]->setChecked(true);
        chkDay_Click(0);
        return;
    }
    m_dayButtons[size_t(index)]->setChecked(true);
    m_currentDay = qint16(index + 1);
    RefreshDays();
}

int FrmWPEdit::VisibleRows() const
{
    const int rowHeight = TwipsToPixels(kFrameHeight + 30);
    return int(std::nearbyint(double(ui->ScrollContainer->height()) / rowHeight));
}

void FrmWPEdit::layoutRows()
{
    if (!m_loaded)
        return;
    const int days = m_plan->WPDayCount();
    const int rows = VisibleRows();
    if (days > 0 && rows < days) {
        ui->VScroll1->setMaximum(days - rows + 1);
        ui->VScroll1->show();
    } else {
        ui->VScroll1->setMaximum(1);
        ui->VScroll1->hide();
    }
    VScroll1_Change();
}

void FrmWPEdit::VScroll1_Change()
{
    const int rowHeight = TwipsToPixels(kFrameHeight + 30);
    const int offset = -(ui->VScroll1->value() - 1) * rowHeight;
    for (int r = 0; r < kDays; ++r) {
        m_frames[size_t(r)]->move(m_frames[size_t(r)]->x(), rowHeight * r + offset);
        m_dayButtons[size_t(r)]->move(0, rowHeight * r + offset + TwipsToPixels(120));
    }
}

bool FrmWPEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ScrollContainer && event->type() == QEvent::Resize)
        layoutRows();
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < kDays * kLevels; ++i)
            if (watched == m_cells[size_t(i)]) {
                lbContent_Click(i);
                return true;
            }
    }
    if (watched == ui->lbrez && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text[0].isPrint() && ui->tbRezSearch->isEnabled()) {
            // Typing in the candidates starts the quick search with that character.
            ui->tbRezSearch->setFocus();
            ui->tbRezSearch->setText(text);
            ui->tbRezSearch->setCursorPosition(int(text.size()));
            return true;
        }
    }
    if (watched == ui->tbRezSearch) {
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier)
                tbRezSearch_Change();
        } else if (event->type() == QEvent::FocusIn) {
            ui->cmdAddRecipe->setEnabled(false);
            ui->cmdrezsearch->setDefault(true);
        } else if (event->type() == QEvent::FocusOut) {
            ui->cmdAddRecipe->setEnabled(MayPlace() && SelectedCandidate() > 0);
        }
    }
    return QWidget::eventFilter(watched, event);
}

dao::Database &FrmWPEdit::database() const
{
    return m_db ? *m_db : *database::WorkDatabase();
}

std::function<void(QWidget *, qint32)> &FrmWPEdit::variationHook()
{
    static std::function<void(QWidget *, qint32)> hook;
    return hook;
}

int FrmWPEdit::selectedLevelIndex() const
{
    const QListWidgetItem *level = ui->lbLevel->currentItem();
    return level && level->isSelected() ? level->data(Qt::UserRole).toInt() : -1;
}

qint32 FrmWPEdit::SelectedCandidate() const
{
    return m_candidateKey.size() > 1 ? m_candidateKey.mid(1).toInt() : 0;
}

bool FrmWPEdit::MayPlace() const
{
    if (!m_plan || !m_canEdit || m_plan->ROMode())
        return false;
    return !(m_plan->WPApproveDate().isValid() && ClMenu::DayNumber(m_plan->WPApproveDate()) != 0);
}

void FrmWPEdit::ClearSelection()
{
    // A candidate load still running sees the new generation and stops adding its hits.
    ++m_loadGeneration;
    ui->lbrez->clear();
    ui->lbrezDetail->clear();
    m_candidateKey.clear();
    ui->tbRezSearch->blockSignals(true);
    ui->tbRezSearch->clear();
    ui->tbRezSearch->blockSignals(false);
    ui->lblMenuCard->clear();
}

void FrmWPEdit::lbLevel_Click()
{
    m_categoryKey.clear();
    ui->lbCat->clear();
    ui->tbRezSearch->setEnabled(true);
    ui->lblRezSearch->setEnabled(true);
    RefreshSelection();
}

void FrmWPEdit::lbCat_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_categoryKey = fill::TreeWidgetSink::keyOf(node);
    ClCategory category;
    category.SetDB(database());
    try {
        category.LoadByID(m_categoryKey.mid(1).toInt());
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEdit.lbCat_NodeClick"));
    }
    ui->lbRepeat->setText(RepeatCaption(category.WPRepeat()));
    ClearSelection();
    RefreshSelection();
}

void FrmWPEdit::chkNoDateFilter_Click()
{
    ClearSelection();
    RefreshSelection();
}

void FrmWPEdit::lbBook_Click(int row)
{
    QListWidgetItem *clicked = ui->lbBook->item(row);
    if (!clicked || !clicked->isSelected())
        return;
    const bool base = clicked->data(Qt::UserRole).toInt() == 0;
    for (int i = 0; i < ui->lbBook->count(); ++i) {
        QListWidgetItem *item = ui->lbBook->item(i);
        if (i == row)
            continue;
        if (base) {
            item->setSelected(false);
        } else if (item->data(Qt::UserRole).toInt() == 0) {
            item->setSelected(false);
            break;
        }
    }
}

void FrmWPEdit::RefreshSelection()
{
    if (!m_plan)
        return;
    const ReentryGuard refreshing(m_refreshingSelection);
    SetChanged();
    ShowStatus(100, 0, QStringLiteral("Aktualisieren der Listen"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const quint64 generation = m_loadGeneration;
    QApplication::processEvents();
    const auto finish = [] {
        ShowStatus(-1, -1, QString());
        QApplication::restoreOverrideCursor();
    };
    if (generation != m_loadGeneration) { // a click meanwhile refreshed the lists itself
        finish();
        return;
    }
    const int level = selectedLevelIndex();
    if (ui->lbCat->topLevelItemCount() == 0) {
        ui->lbRepeat->clear();
        ClearSelection();
        for (int l = 0; l < kLevels; ++l) {
            QFont f = m_headers[size_t(l)]->font();
            f.setBold(l == level);
            m_headers[size_t(l)]->setFont(f);
            m_headers[size_t(l)]->setStyleSheet(
                l == level ? QStringLiteral("font-weight: bold;") : QString());
        }
        if (level >= 0) {
            ShowStatus(100, 0, QStringLiteral("Kategorien werden aktualisiert"));
            fillCategories(level);
            if (!m_categoryKey.isEmpty()) {
                if (QTreeWidgetItem *node
                    = fill::TreeWidgetSink::findKey(ui->lbCat, m_categoryKey)) {
                    ui->lbCat->setCurrentItem(node);
                    ui->lbCat->scrollToItem(node);
                } else {
                    m_categoryKey.clear();
                }
            }
            if (ui->lbCat->topLevelItemCount() == 1 && m_categoryKey.isEmpty()) {
                QTreeWidgetItem *only = ui->lbCat->topLevelItem(0);
                ui->lbCat->setCurrentItem(only);
                ShowStatus(100, 0, QStringLiteral("Laden der Rezepte der einzigen Kategorie"));
                finish();
                lbCat_NodeClick(only);
                return;
            }
        }
    }
    if (ui->lbrez->topLevelItemCount() == 0 && !m_categoryKey.isEmpty()) {
        if (!loadCandidates()) {
            // Another refresh ran inside the load and has set up the lists and buttons.
            finish();
            return;
        }
    }
    if (m_candidateKey.isEmpty() && !m_categoryKey.isEmpty() && !m_treeTag.isEmpty()) {
        QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbCat, m_categoryKey);
        ui->lblMenuCard->setText(QStringLiteral("Rezepte der Kategorie ")
            + (node ? node->text(0) : QString()) + u' ' + m_treeTag);
    }
    const int width = ui->lbrez->viewport()->width();
    ui->lbrez->setColumnWidth(1, TwipsToPixels(400));
    ui->lbrez->setColumnWidth(0, std::max(40, width - TwipsToPixels(400)));
    ui->lbrezDetail->setColumnHidden(1, true);
    ui->cmdAddRecipe->setEnabled(false);
    ui->cmdAddRecipe->setDefault(false);
    const bool cell = level >= 0 && !m_categoryKey.isEmpty();
    ui->cmdAddRecipeEmpty->setEnabled(cell && MayPlace());
    ui->cmdAddRecipeEmpty->setDefault(cell);
    ui->cmdVariation->setEnabled(false);
    if (ui->lbrez->topLevelItemCount() == 0) {
        ui->tbRezSearch->setEnabled(false);
        ui->tbRezSearch->clear();
    } else {
        ui->tbRezSearch->setEnabled(true);
    }
    if (level >= 0 && m_plan->WPLevelRepeat(level + 1) && m_currentDay != 1) {
        m_dayButtons[0]->setChecked(true);
        chkDay_Click(0);
    }
    finish();
}

bool FrmWPEdit::loadCandidates()
{
    const quint64 generation = m_loadGeneration;
    ClCategory category;
    category.SetDB(database());
    qint32 categoryId = 0;
    qint16 repeat = 0;
    try {
        if (category.LoadByID(m_categoryKey.mid(1).toInt())) {
            categoryId = category.id();
            repeat = category.WPRepeat();
        }
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEdit.RefreshSelection"));
    }
    m_categoryId = categoryId;
    m_categoryRepeat = repeat;
    m_treeTag = RepeatSentence(repeat);
    QList<qint32> books;
    for (int i = 0; i < ui->lbBook->count(); ++i)
        if (ui->lbBook->item(i)->isSelected())
            books << ui->lbBook->item(i)->data(Qt::UserRole).toInt();
    const qint32 threshold = TimeLockThreshold(m_plan->MenuDate(), repeat);
    // The time lock filters below, by the rule the approval applies, not by the stored day.
    const bool timeLockFilters = repeat >= 1 && !ui->chkNoDateFilter->isChecked();
    const QString definition = CandidateDefinition(books, categoryId, repeat, false, threshold);

    QList<qint32> ids;
    try {
        ClRecipe recipe;
        recipe.SetDB(database());
        search::RecipeFinder finder(recipe, database());
        finder.Search().SetQuietErrors(true);
        bool noCriteria = false;
        const qint32 hits = finder.FindFirst(definition, 0, 0, noCriteria);
        if (hits > 0) {
            search::ResultRow row;
            while (finder.Search().FindNext(row) != search::RecipeSearch::Step::End)
                ids << row.id;
        }
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEdit.RefreshSelection"));
    }
    const qint32 total = qint32(ids.size());
    ShowStatus(
        total, 0, QStringLiteral("Laden der %1 Rezepte zur ausgewählten Kategorie").arg(total));

    // The headers in blocks; the hits keep the order of the search result.
    QTreeWidgetItem *first = nullptr;
    qint32 count = 0;
    constexpr qsizetype kBlock = 500;
    for (qsizetype from = 0; from < ids.size(); from += kBlock) {
        const QList<qint32> block = ids.mid(from, kBlock);
        QHash<qint32, CandidateHeader> headers;
        QHash<qint32, qint32> uses;
        try {
            headers = CandidateHeaders(database(), block);
            uses = TimeLockUses(database(), block, m_plan->id());
        } catch (const dao::Error &e) {
            HandleError(e, false, QStringLiteral("FrmWPEdit.RefreshSelection"));
            break;
        }
        QList<QTreeWidgetItem *> items;
        for (qint32 id : block) {
            ++count;
            const auto it = headers.constFind(id);
            if (it == headers.constEnd() || it->parent != 0)
                continue;
            const bool locked = TimeLockMarked(uses.value(id, 0), threshold);
            if (locked && timeLockFilters)
                continue;
            auto *item = new QTreeWidgetItem;
            item->setText(0, it->title);
            item->setData(0, Qt::UserRole, QStringLiteral("N%1").arg(id));
            if (locked)
                item->setText(1, QStringLiteral("Ø"));
            items << item;
        }
        ui->lbrez->addTopLevelItems(items);
        if (!first && !items.isEmpty())
            first = items.first();
        ShowStatus(total, count, QString());
        QApplication::processEvents();
        if (generation != m_loadGeneration)
            return false; // a click emptied the lists meanwhile: these hits belong to nobody
    }
    if (first)
        lbrez_ItemClick(first);
    return true;
}

void FrmWPEdit::lbrez_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    ui->lbrez->setCurrentItem(item);
    ui->lbrezDetail->clear();
    m_candidateKey.clear();
    ListRecipeFamily(item->data(0, Qt::UserRole).toString().mid(1).toInt());
    if (!m_candidateKey.isEmpty() && ui->lbrezDetail->topLevelItemCount() > 0)
        lbrezDetail_ItemClick(ui->lbrezDetail->topLevelItem(0));
    else
        ui->lblMenuCard->clear();
}

void FrmWPEdit::ListRecipeFamily(qint32 id)
{
    FamilyResult family;
    try {
        family = weeklyplan::ListRecipeFamily(database(), id);
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEdit.ListRecipeFamily"));
    }
    QList<QTreeWidgetItem *> items;
    for (const FamilyMember &member : std::as_const(family.members)) {
        const QString key = QStringLiteral("N%1").arg(member.id);
        if (!fill::TreeWidgetSink::findKey(ui->lbrezDetail, key)) {
            auto *item = new QTreeWidgetItem;
            item->setText(0, QString(member.depth * 2, u' ') + member.title);
            item->setData(0, Qt::UserRole, key);
            items << item;
            if (m_candidateKey.isEmpty())
                m_candidateKey = key;
        }
    }
    ui->lbrezDetail->addTopLevelItems(items);
    if (family.cycle)
        MsgBox(QStringLiteral("Die Basisrezept-Verweise der abgeleiteten Rezepte von \"%1\" "
                              "bilden einen Kreis. Jedes Rezept wird nur einmal aufgeführt; "
                              "bitte die Basisrezepte dieser Rezepte prüfen.")
                   .arg(family.members.isEmpty() ? QString() : family.members.first().title),
            vbExclamation);
}

void FrmWPEdit::lbrezDetail_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    ui->lbrezDetail->setCurrentItem(item);
    const bool place = MayPlace();
    ui->cmdAddRecipe->setEnabled(place);
    ui->cmdAddRecipe->setDefault(place);
    ui->cmdVariation->setEnabled(static_cast<bool>(variationHook()));
    m_candidateKey = item->data(0, Qt::UserRole).toString();
    describe(SelectedCandidate());
}

void FrmWPEdit::describe(qint32 id)
{
    ClRecipe recipe;
    recipe.SetDB(database());
    try {
        if (!recipe.LoadByID(id, 1)) {
            ui->lblMenuCard->clear();
            return;
        }
        QStringList lines {QStringLiteral("Menükartentext:"), recipe.TitleMenuCard()};
        if (recipe.rezparent() != 0) {
            ClRecipe parent;
            parent.SetDB(database());
            if (parent.LoadByID(recipe.rezparent(), 0))
                lines << QStringLiteral("Basiert auf: ") + parent.Title();
        }
        const qint32 latest = TimeLockUses(database(), {id}, m_plan->id()).value(id, 0);
        if (latest > 0)
            lines << QStringLiteral("Zuletzt genutzt: ")
                    + ShortDateText(QDate(1899, 12, 30).addDays(latest));
        ui->lblMenuCard->setText(lines.join(u'\n'));
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEdit.lbrezDetail_ItemClick"));
        ui->lblMenuCard->clear();
    }
}

void FrmWPEdit::tbRezSearch_Change()
{
    const QString s = ui->tbRezSearch->text().trimmed().toUpper();
    if (!ui->tbRezSearch->isEnabled() || s.isEmpty()) {
        ui->cmdrezsearch->setEnabled(false);
        return;
    }
    const bool level = selectedLevelIndex() >= 0;
    ui->cmdrezsearch->setEnabled(level);
    if (level)
        ui->cmdrezsearch->setDefault(true);
    if (m_candidateKey.isEmpty())
        return;
    const int n = ui->lbrez->topLevelItemCount();
    int p = -1;
    for (int i = 0; i < n && p < 0; ++i)
        if (ui->lbrez->topLevelItem(i)->data(0, Qt::UserRole).toString() == m_candidateKey)
            p = i;
    for (int step = 1; step <= n; ++step) {
        const int i = p + step;
        if (p < 0 && i >= n)
            break;
        QTreeWidgetItem *item = ui->lbrez->topLevelItem(i % n);
        if (i % n == p)
            break;
        if (item->text(0).toUpper().contains(s)) {
            ui->lbrez->scrollToItem(item);
            lbrez_ItemClick(item);
            return;
        }
    }
}

void FrmWPEdit::fillCategories(int level)
{
    try {
        ClCategory categories;
        categories.SetDB(database());
        ClCategory::ListFilter filter;
        filter.weeklyPlanOnly = true;
        filter.levelMask = qint32(1) << level;
        fill::TreeWidgetSink sink(ui->lbCat, true);
        categories.FillListbox(sink, filter);
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEdit.RefreshSelection"));
    }
}

void FrmWPEdit::refillCategories()
{
    // Refilling while the lists are being refreshed (which lets events run) would take the
    // tree's items from under it: it waits until that is done.
    if (m_refreshingSelection) {
        QTimer::singleShot(100, this, &FrmWPEdit::refillCategories);
        return;
    }
    const int level = selectedLevelIndex();
    if (!m_plan || level < 0)
        return;
    fillCategories(level);
    if (m_categoryKey.isEmpty())
        return;
    // A chosen category gone from the level keeps its candidates until another is chosen.
    if (QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbCat, m_categoryKey)) {
        ui->lbCat->setCurrentItem(node);
        ui->lbCat->scrollToItem(node);
    }
}

void FrmWPEdit::RefreshKeepingCategory()
{
    const QString remembered = m_categoryKey;
    lbLevel_Click();
    if (remembered.isEmpty())
        return;
    if (QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbCat, remembered)) {
        ui->lbCat->setCurrentItem(node);
        ui->lbCat->scrollToItem(node);
        lbCat_NodeClick(node);
    }
}

void FrmWPEdit::placeCourse(qint32 recipeId, bool comment, const QString &text, bool wholeRow)
{
    const int level = selectedLevelIndex() + 1;
    if (!MayPlace() || level < 1)
        return;
    const qint32 n = m_plan->CourseAdd(recipeId, comment, text);
    if (n > 0) {
        m_plan->setWPDay(n, m_currentDay);
        m_plan->setWPLevel(n, level);
    }
    ShowDay(m_currentDay, wholeRow ? -1 : qint16(level));
}

void FrmWPEdit::cmdAddRecipe_Click()
{
    const qint32 id = SelectedCandidate();
    if (id <= 0 || !MayPlace())
        return;
    placeCourse(id, false, QString(), false);
    ui->lbLevel->setFocus();
}

void FrmWPEdit::cmdAddRecipeEmpty_Click()
{
    if (!MayPlace() || selectedLevelIndex() < 0)
        return;
    FrmWPEditGeneric dialog(this, m_db);
    QApplication::processEvents();
    dialog.DefaultCat = m_categoryKey.mid(1).toInt();
    dialog.DefaultWP = qint32(1) << selectedLevelIndex();
    dialog.exec();
    const QString text = dialog.Title();
    if (text.isEmpty())
        return;
    if (dialog.RezID == 0)
        placeCourse(0, true, text, true);
    else
        placeCourse(dialog.RezID, false, QString(), true);
}

void FrmWPEdit::cmdrezsearch_Click()
{
    const int level = selectedLevelIndex();
    if (level < 0)
        return;
    FrmWPEditRezSearch dialog(this, m_db);
    dialog.AddButton()->setText(ui->cmdAddRecipe->text());
    dialog.wplevel = ui->lbLevel->currentItem()->text();
    dialog.SetSearch(ui->tbRezSearch->text());
    dialog.exec();
    const qint32 id = dialog.getSearch();
    ui->tbRezSearch->clear();
    if (id < 1)
        return;
    if (!MayPlace()) {
        MsgBox(QStringLiteral("Der Wochenplan ist genehmigt oder schreibgeschützt; das Rezept wird "
                              "nicht hinzugefügt."),
            vbInformation);
        return;
    }
    m_candidateKey = QStringLiteral("R%1").arg(id);
    if (dialog.blnAdjustCategory && m_categoryId > 0) {
        ClRecipe recipe;
        recipe.SetDB(database());
        QTreeWidgetItem *node = fill::TreeWidgetSink::findKey(ui->lbCat, m_categoryKey);
        try {
            if (recipe.LoadByID(id, 1)
                && MsgBox(QStringLiteral("Jetzt wirklich die Kategorie \"%1\" dem Rezept \"%2\" "
                                         "hinzufügen?\r\n\r\nWarnung: Das Rezept wird dadurch "
                                         "verändert!")
                              .arg(node ? node->text(0) : QString(), recipe.Title()),
                       vbYesNo | vbCritical | vbDefaultButton2)
                    == vbYes) {
                recipe.CatAddID(m_categoryId);
                if (!recipe.Save(false)) {
                    // Dropped, so the recipe does not try the same write again when released.
                    recipe.CancelChange();
                    MsgBox(QStringLiteral("Die Kategorie konnte dem Rezept nicht hinzugefügt "
                                          "werden; das Rezept wird ohne sie eingeplant.\r\n\r\n")
                            + recipe.LastErrorText(),
                        vbExclamation);
                }
            }
        } catch (const dao::Error &e) {
            MsgBox(QStringLiteral("Die Kategorie konnte dem Rezept nicht hinzugefügt werden; das "
                                  "Rezept wird ohne sie eingeplant.\r\n\r\n")
                    + e.description(),
                vbExclamation);
        }
    }
    cmdAddRecipe_Click();
    QApplication::processEvents();
}

void FrmWPEdit::cmdVariation_Click()
{
    qint32 id = SelectedCandidate();
    if (id < 1 || !variationHook())
        return;
    BaseResult base;
    QString title;
    try {
        base = BaseRecipeOf(database(), id);
        ClRecipe recipe;
        recipe.SetDB(database());
        if (base.id > 0 && recipe.LoadByID(base.id, 0))
            title = recipe.Title();
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPEdit.cmdVariation_Click"));
        return;
    }
    if (base.cycle) {
        MsgBox(QStringLiteral("Die Basisrezept-Verweise dieses Rezepts bilden einen Kreis; ein "
                              "Basisrezept lässt sich nicht bestimmen. Bitte das Basisrezept "
                              "im Rezept korrigieren."),
            vbExclamation);
        return;
    }
    if (base.id < 1)
        return;
    if (MsgBox(QStringLiteral("Es wird jetzt das Rezept \"%1\" angezeigt. Dieses kann modifiziert "
                              "und dann als Kind-Kopie gespeichert werden. Fortfahren?")
                   .arg(title),
            vbYesNo | vbQuestion)
        != vbYes)
        return;
    variationHook()(this, base.id);
}

void FrmWPEdit::lbContent_Click(int index)
{
    if (!m_plan || index < 0 || index >= kDays * kLevels)
        return;
    const int day = index / kLevels + 1;
    const int level = index - kLevels * (day - 1) + 1;
    if (day > m_plan->WPDayCount() || level > m_levelCount)
        return;
    {
        FrmWPEditDay editor(this, m_db);
        editor.SetMenu(*m_plan);
        editor.SetDay(day);
        editor.SetWPLevel(level);
        editor.exec();
    }
    RefreshDays();
}

void FrmWPEdit::setLastRefresh(const QDateTime &)
{
    ClearSelection();
    RefreshSelection();
    if (RefreshID < 1 || !m_plan)
        return;
    qint32 course = 0;
    for (qint32 i = 1; i <= m_plan->CoursesCount() && course == 0; ++i)
        if (m_plan->CourseRezID(i) == RefreshID)
            course = i;
    if (course > 0) {
        ClRecipe recipe;
        if (m_db)
            recipe.SetDB(*m_db);
        try {
            if (recipe.LoadByID(RefreshID, 1)) {
                m_plan->setCourseTitle(course, recipe.TitleMenuCard());
                RefreshDays();
            }
        } catch (const dao::Error &e) {
            HandleError(e, false, QStringLiteral("FrmWPEdit.LastRefresh"));
        }
    }
    RefreshID = 0;
}

void FrmWPEdit::recipeSaved(qint32, const QString &, bool)
{
    setLastRefresh(QDateTime::currentDateTime());
}

bool FrmWPEdit::savePlan()
{
    QStringList books;
    for (int i = 0; i < ui->lbBook->count(); ++i) {
        const QListWidgetItem *item = ui->lbBook->item(i);
        if (item->isSelected() && item->data(Qt::UserRole).toInt() != 0)
            books << QString::number(item->data(Qt::UserRole).toInt());
    }
    m_plan->setNotices(books.join(u','));
    // A COMMIT whose answer was lost may have stored the plan: never told as not saved then.
    const WriteOutcome outcome(m_plan->DB());
    const bool saved = m_plan->Save(false);
    if (!saved) {
        const QString notDone = QStringLiteral("Der Wochenplan konnte nicht gespeichert werden.");
        QString text;
        if (m_plan->LastError() == dao::errDataChanged)
            text = notDone
                + QStringLiteral("\r\n\r\nDer Wochenplan wurde inzwischen in einem anderen "
                                 "Fenster oder Programm geändert. Schliessen Sie dieses Fenster "
                                 "und öffnen Sie den Wochenplan neu.");
        else {
            const QString notKnown
                = QStringLiteral("Ob der Wochenplan gespeichert wurde, ist nicht bekannt.");
            // Refused while an earlier save is still in doubt: that one may have stored it.
            text = outcome.text(ErrorInfo {m_plan->LastError(), m_plan->LastErrorText(),
                                    QStringLiteral("FrmWPEdit.Save")},
                m_plan->SaveNotKnown() ? notKnown : notDone, notKnown);
        }
        text += QStringLiteral("\r\n\r\nAlle Eingaben bleiben im Fenster erhalten.");
        MsgBox(text, vbExclamation);
    } else {
        setCaption();
        if (planSavedHook())
            planSavedHook()(m_plan->id());
    }
    SetChanged();
    return saved;
}

void FrmWPEdit::cmdSave_Click()
{
    if (m_plan && m_canEdit)
        savePlan();
}

void FrmWPEdit::unload()
{
    // Inside the main window the frame closes (and asks this window first).
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void FrmWPEdit::cmdok_Click()
{
    if (ui->cmdSave->isEnabled() && !savePlan())
        return;
    unload();
}

void FrmWPEdit::cmdAbbruch_Click()
{
    unload();
}

void FrmWPEdit::cmdApprove_Click()
{
    if (!m_plan)
        return;
    // The approval stores the plan as it stands: unsaved edits are saved first (or, when that
    // fails, the approval waits).
    if (m_canEdit && m_plan->IsChanged() && !savePlan())
        return;
    const QDateTime before = m_plan->WPApproveDate();
    {
        FrmWPApprove approval(this, m_db);
        approval.SetWP(*m_plan, this);
        approval.exec();
    }
    AdjustApprovalData();
    SetChanged();
    if (m_plan->WPApproveDate() != before && planSavedHook())
        planSavedHook()(m_plan->id());
}

void FrmWPEdit::cmdStamm_Click()
{
    frmWPOptions editor(this);
    editor.SetWPMode(*m_plan);
    editor.exec();
    BuildGrid();
    RefreshDays();
}

void FrmWPEdit::closeEvent(QCloseEvent *event)
{
    if (m_plan && m_plan->IsChanged()) {
        if (MsgBox(
                QStringLiteral("Soll die Bearbeitung des Wochenplans wirklich abgebrochen werden "
                               "ohne zu speichern?"),
                vbYesNo | vbQuestion | vbDefaultButton2)
            != vbYes) {
            event->ignore();
            return;
        }
        m_plan->CancelChange();
        m_plan->WPLevelClass().CancelChange();
    }
    m_timerSave->stop();
    QString place = QStringLiteral("FrmWPEdit");
    SaveFormPosition(this, place);
    event->accept();
}

void FrmWPEdit::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, kHelpTopic))
        return;
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        RefreshKeepingCategory();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrmWPEdit::keyReleaseEvent(QKeyEvent *event)
{
    const auto focusIf = [](QWidget *w, bool ok) {
        if (ok && w->isEnabled())
            w->setFocus();
    };
    if (event->modifiers() == Qt::AltModifier) {
        switch (event->key()) {
        case Qt::Key_1:
            focusIf(ui->lbLevel, true);
            return;
        case Qt::Key_2:
            focusIf(ui->lbCat, ui->lbCat->topLevelItemCount() > 0);
            return;
        case Qt::Key_3:
            focusIf(ui->lbBook, true);
            return;
        case Qt::Key_4:
            focusIf(ui->lbrez, ui->lbrez->topLevelItemCount() > 0);
            return;
        default:
            break;
        }
    }
    QWidget::keyReleaseEvent(event);
}

QLabel *FrmWPEdit::Header(int level) const
{
    return m_headers[size_t(level - 1)];
}

QGroupBox *FrmWPEdit::DayFrame(int day) const
{
    return m_frames[size_t(day - 1)];
}

QRadioButton *FrmWPEdit::DayButton(int day) const
{
    return m_dayButtons[size_t(day - 1)];
}

namespace {

void showEditor(FrmWPEdit *editor)
{
    if (recipeWindowFactories().showWindow)
        recipeWindowFactories().showWindow(editor);
    else
        editor->show();
}

} // namespace

void NewWeeklyPlan(QWidget *parent, dao::Database *db)
{
    QDate start;
    qint32 days = 0;
    {
        frmWPNewWizard wizard(parent, db);
        wizard.exec();
        if (!wizard.OKPressed || !wizard.StartDate().isValid())
            return;
        start = wizard.StartDate();
        days = wizard.DayCount();
    }
    auto *editor = new FrmWPEdit(nullptr, db);
    editor->SetNewMenu(start, days);
    showEditor(editor);
}

FrmWPEdit *OpenWeeklyPlan(QWidget *, qint32 planId, dao::Database *db)
{
    if (FrmWPEdit *open = FrmWPEdit::FindOpen(planId)) {
        BringToFront(open);
        return open;
    }
    auto *editor = new FrmWPEdit(nullptr, db);
    if (!editor->SetMenu(planId)) {
        delete editor;
        return nullptr;
    }
    showEditor(editor);
    return editor;
}

} // namespace weeklyplan::ui
