/*
 * Asks for the start date and number of days of a new weekly plan and checks that the date is
 * free; it does not create the plan itself. eventFilter turns key presses in the two fields into
 * steps that rewrite their text, and a new date text updates the weekday label. The text fields
 * are the only store: StartDate and DayCount parse them on each call. OKPressed becomes true after
 * a valid free date and a confirmed question, and goes back to false on cancel or close.
 */
#include "weeklyplan/ui/frmWPNewWizard.h"

#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/ui/WindowHelpers.h"
#include "menus/ClMenu.h"
#include "platform/clock/Clock.h"
#include "platform/interaction/Interaction.h"
#include "ui_frmWPNewWizard.h"
#include "weeklyplan/ui/frmWPOptions.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QTimer>

using namespace interaction;

namespace weeklyplan::ui {

frmWPNewWizard::frmWPNewWizard(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmWPNewWizard>())
    , m_db(db)
{
    ui->setupUi(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &frmWPNewWizard::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmWPNewWizard::cmdCancel_Click);
    connect(ui->cmdConfig, &QPushButton::clicked, this, &frmWPNewWizard::cmdConfig_Click);
    connect(ui->tbStartDate, &QLineEdit::textChanged, this, &frmWPNewWizard::tbStartDate_Change);
    // As a filter the dialog sees key presses before the fields do, and can keep them from being
    // typed.
    ui->tbStartDate->installEventFilter(this);
    ui->tbDayCount->installEventFilter(this);

    const QDate today = Clock::Today();
    // Proposes today if it is a Monday, else the next one: from Wednesday (3) it adds 5 days, from
    // Sunday (7) one day.
    const QDate start = today.dayOfWeek() == 1 ? today : today.addDays(8 - today.dayOfWeek());
    ui->tbStartDate->setText(ShortDateText(start));
    tbStartDate_Change();
    ui->cmdConfig->setEnabled(hasRight(rights::ApproveWeeklyPlans));
}

frmWPNewWizard::~frmWPNewWizard() = default;

// Reads a date in the locale's short form, with two or four year digits and with or without
// leading zeros, or as yyyy-MM-dd. Empty or unreadable text gives an invalid date, which callers
// must test for.
QDate frmWPNewWizard::ReadDate(const QString &textIn)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return {};
    QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    QString fourDigits = shortFormat;
    // The test matters: replacing yy inside yyyy would double the year digits. From dd.MM.yy come
    // dd.MM.yyyy, d.M.yyyy and d.M.yy.
    if (!fourDigits.contains(QStringLiteral("yyyy")))
        fourDigits.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    QString twoDigits = fourDigits;
    twoDigits.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    QString loose = fourDigits;
    loose.replace(QStringLiteral("dd"), QStringLiteral("d"))
        .replace(QStringLiteral("MM"), QStringLiteral("M"));
    QString looseTwo = loose;
    looseTwo.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    // Four-digit years are tried first, so a century typed in full is taken as it stands.
    for (const QString &format : {fourDigits, loose, QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QLocale().toDate(text, format);
        if (d.isValid())
            return d;
    }
    for (const QString &format : {twoDigits, looseTwo}) {
        QDate d = QLocale().toDate(text, format);
        if (d.isValid()) {
            // Qt reads two year digits as 19xx. So 24 becomes 1924 and is moved to 2024, while 30
            // and above stay in the 1900s.
            if (d.year() < 1930)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

QDate frmWPNewWizard::StartDate() const
{
    return ReadDate(ui->tbStartDate->text());
}

// Holds for whatever the field contains: empty text converts to 0 and gives 1, and 9 gives 7.
qint32 frmWPNewWizard::DayCount() const
{
    return std::clamp(ui->tbDayCount->text().toInt(), 1, 7);
}

// Runs on each change of the text, so a half-typed date merely clears the label.
void frmWPNewWizard::tbStartDate_Change()
{
    const QDate date = StartDate();
    if (!date.isValid()) {
        ui->lbldayofweek->clear();
        return;
    }
    // The week number is padded to two digits, so week 7 reads "KW 07".
    ui->lbldayofweek->setText(QLocale().toString(date, QStringLiteral("dddd"))
        + QStringLiteral(", KW ")
        + QStringLiteral("%1").arg(WeekOfYear(date), 2, 10, QLatin1Char('0')));
    // A start on another day than Monday is shown in red as a hint; it is not refused.
    QPalette palette = ui->lbldayofweek->palette();
    palette.setColor(QPalette::WindowText,
        date.dayOfWeek() == 1 ? this->palette().color(QPalette::ButtonText) : QColor(255, 64, 64));
    ui->lbldayofweek->setPalette(palette);
}

// Applies a shortcut key to the date and returns true when it was used up. With no valid date to
// start from it returns false, so the character is typed normally.
bool frmWPNewWizard::startDateKey(QChar key)
{
    const QDate date = StartDate();
    if (!date.isValid())
        return false;
    const int wd = date.dayOfWeek();
    QDate next;
    switch (key.unicode()) {
    case u'+':
        next = date.addDays(1);
        break;
    case u'-':
        next = date.addDays(-1);
        break;
    case u'*':
        next = Clock::Today();
        break;
    case u'n':
        // Goes to the Monday after: from Thursday (4) it adds 4 days, from a Monday a full week.
        next = date.addDays(8 - wd);
        break;
    case u'p':
    case u'v':
        // From a Monday the Monday before; from another day the Monday of its week.
        next = date.addDays(wd == 1 ? -7 : 1 - wd);
        break;
    default:
        return false;
    }
    // The text change signal brings the weekday label up to date.
    ui->tbStartDate->setText(ShortDateText(next));
    return true;
}

// Sets the count from one key: plus and minus step within 1 to 7, and a digit from 1 to 7 replaces
// it. Other keys leave the number alone, so 8 pressed on a 3 keeps the 3.
void frmWPNewWizard::dayCountKey(QChar key)
{
    bool ok = false;
    qint32 n = ui->tbDayCount->text().toInt(&ok);
    if (!ok)
        n = 0;
    if (key == u'+')
        n = n < 1 ? 1 : std::min(n + 1, 7);
    else if (key == u'-')
        n = std::max(n - 1, 1);
    else if (key >= u'1' && key <= u'7')
        n = key.digitValue();
    ui->tbDayCount->setText(QString::number(n));
    ui->tbDayCount->setSelection(0, 1);
}

// Brings the visible text into the range 1 to 7, so the user sees the number that DayCount would
// return.
void frmWPNewWizard::fixDayCount()
{
    bool ok = false;
    const qint32 n = ui->tbDayCount->text().toInt(&ok);
    if (!ok || n < 1)
        ui->tbDayCount->setText(QStringLiteral("1"));
    else if (n > 7)
        ui->tbDayCount->setText(QStringLiteral("7"));
}

// Handles the keys of both fields. Returning true swallows the event; whatever is not used goes on
// to the base class and then to the field.
bool frmWPNewWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tbStartDate && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        QChar mapped;
        switch (key->key()) {
        // Up and Page Up go forward in time, Down and Page Down back; the arrows move by a day,
        // the page keys from Monday to Monday.
        case Qt::Key_PageUp:
            mapped = u'n';
            break;
        case Qt::Key_PageDown:
            mapped = u'p';
            break;
        case Qt::Key_Up:
            mapped = u'+';
            break;
        case Qt::Key_Down:
            mapped = u'-';
            break;
        default:
            if (key->text().size() == 1)
                mapped = key->text().at(0);
        }
        if (!mapped.isNull() && startDateKey(mapped))
            return true;
    } else if (watched == ui->tbDayCount) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Printable characters end here even if they change nothing, so letters cannot get
            // into the count. Backspace, Tab and the like pass through.
            if (key->text().size() == 1 && key->text().at(0).isPrint()) {
                dayCountKey(key->text().at(0));
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // Delayed until the focus event is done, since the field's own handling may set the
            // selection after this filter. The field as context drops the call if it is destroyed
            // first.
            QTimer::singleShot(
                0, ui->tbDayCount, [box = ui->tbDayCount] { box->setSelection(0, 1); });
        } else if (event->type() == QEvent::FocusOut) {
            fixDayCount();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmWPNewWizard::cmdOK_Click()
{
    // Enter can trigger OK while the field still has the focus, so its focus-out correction may
    // not have run yet.
    fixDayCount();
    const QDate date = StartDate();
    // The dialog stays open without a message; the empty weekday label already shows that the date
    // is unreadable.
    if (!date.isValid())
        return;
    ClMenu probe;
    if (m_db)
        probe.SetDB(*m_db);
    bool free = false;
    try {
        free = probe.CheckWPDate(QDateTime(date, QTime(0, 0)));
    } catch (const std::exception &e) {
        MsgBox(QStringLiteral("Die Wochenpläne konnten nicht gelesen werden.\r\n\r\n")
                + QString::fromUtf8(e.what()),
            vbExclamation);
        return;
    }
    if (!free) {
        MsgBox(
            QStringLiteral("Es kann für dieses Datum kein neuer Wochenplan erstellt werden, weil "
                           "es schon einen Wochenplan für dieses Datum gibt."),
            vbInformation | vbOKOnly);
        return;
    }
    if (MsgBox(QStringLiteral("Damit wird ein neuer Wochenplan erstellt. Wirklich fortfahren?"),
            vbQuestion | vbYesNo)
        != vbYes)
        return;
    OKPressed = true;
    hide();
    done(QDialog::Accepted);
}

void frmWPNewWizard::cmdCancel_Click()
{
    reject();
}

// Cancel and Esc both come through here, so neither can leave OKPressed set.
void frmWPNewWizard::reject()
{
    OKPressed = false;
    QDialog::reject();
}

// Resets the flag for the window's close button as well, before the base class handles the event.
void frmWPNewWizard::closeEvent(QCloseEvent *event)
{
    OKPressed = false;
    QDialog::closeEvent(event);
}

void frmWPNewWizard::cmdConfig_Click()
{
    ShowWeeklyPlanLevels(this);
}

} // namespace weeklyplan::ui
