#include "weeklyplan/ui/FrmWPEdit.h"

#include "categories/clBook.h"
#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/ui/FillSinkWidgets.h"
#include "common/ui/NotAvailable.h"
#include "common/ui/WindowHelpers.h"
#include "menus/ClMenu.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "ui_FrmWPEdit.h"
#include "weeklyplan/clWPLanguage.h"
#include "weeklyplan/clsWPLevel.h"
#include "weeklyplan/ui/frmWPNewWizard.h"
#include "weeklyplan/ui/frmWPOptions.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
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
    // The candidates, placing recipes and the approval come with the next version.
    for (QWidget *w :
        {static_cast<QWidget *>(ui->cmdAddRecipe), static_cast<QWidget *>(ui->cmdAddRecipeEmpty),
            static_cast<QWidget *>(ui->cmdVariation), static_cast<QWidget *>(ui->cmdApprove),
            static_cast<QWidget *>(ui->cmdrezsearch), static_cast<QWidget *>(ui->tbRezSearch)}) {
        w->setEnabled(false);
        w->setToolTip(NotAvailableText());
    }
    ui->cmdSave->setEnabled(false);
    ui->lblSave->setVisible(false);
    setMinimumHeight(TwipsToPixels(8000));
    Form_Load();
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
            // The day and level editor behind a cell comes with the next version.
            cell->setToolTip(NotAvailableText());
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
}

void FrmWPEdit::Form_Load()
{
    QString place = QStringLiteral("FrmWPEdit");
    RestoreFormPosition(this, place);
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
    for (int i = 0; i < ui->lbBook->count(); ++i)
        if (ui->lbBook->item(i)->data(Qt::UserRole).toInt() == 0) {
            ui->lbBook->item(i)->setSelected(true);
            break;
        }
    ui->lbBook->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
    ui->lbCat->clear();
    ClearSelection();
    m_unsavedSince = -1;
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
    m_canEdit = !approved && hasRight(rights::EditWeeklyPlans);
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
    return QWidget::eventFilter(watched, event);
}

void FrmWPEdit::ClearSelection()
{
    ui->lbrez->clear();
    ui->lbrezDetail->clear();
    ui->lblMenuCard->clear();
}

void FrmWPEdit::RefreshSelection()
{
    // The candidate lists come with the next version; nothing to list yet.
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
    const bool saved = m_plan->Save(false);
    if (!saved) {
        QString text = QStringLiteral("Der Wochenplan konnte nicht gespeichert werden.");
        if (m_plan->LastError() == dao::errDataChanged)
            text += QStringLiteral(
                "\r\n\r\nDer Wochenplan wurde inzwischen in einem anderen Fenster "
                "oder Programm geändert. Schliessen Sie dieses Fenster und "
                "öffnen Sie den Wochenplan neu.");
        else if (!m_plan->LastErrorText().isEmpty())
            text += QStringLiteral("\r\n\r\n") + m_plan->LastErrorText();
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
