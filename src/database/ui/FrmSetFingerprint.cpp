#include "database/ui/FrmSetFingerprint.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "common/ui/TranslateForm.h"
#include "database/FingerprintBulk.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmSetFingerprint.h"

#include "platform/clock/Clock.h"
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <stdexcept>

using namespace fingerprints;

namespace {

// The leading number of a text, rounded; 0 when there is none or it does not fit 32 bits.
qint32 leadingNumber(const QString &text)
{
    const double value = std::nearbyint(Val(text));
    return std::fabs(value) <= 2147483647.0 ? qint32(value) : 0;
}

// A date in the short form the program shows (also with two-digit years), with or without a
// time, or an ISO date; invalid when the text is none.
QDateTime parseDate(const QString &text)
{
    const QString t = text.simplified();
    QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    if (!shortFormat.contains(QStringLiteral("yyyy")))
        shortFormat.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    QString twoDigits = shortFormat;
    twoDigits.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    const QStringList formats
        = {shortFormat + QStringLiteral(" H:mm:ss"), shortFormat + QStringLiteral(" H:mm"),
            shortFormat, twoDigits, QStringLiteral("yyyy-MM-dd HH:mm:ss"),
            QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")};
    for (const QString &format : formats) {
        QDateTime dt = QLocale().toDateTime(t, format);
        if (!dt.isValid()) {
            const QDate d = QLocale().toDate(t, format);
            if (d.isValid())
                dt = QDateTime(d, QTime(0, 0));
        }
        if (!dt.isValid())
            continue;
        if (format == twoDigits && dt.date().year() < 1930)
            dt = dt.addYears(100);
        return dt;
    }
    return QDateTime();
}

// The box's date when a fingerprint can hold it; otherwise the user is told, the box gets the
// focus and the result is invalid.
QDateTime packableDate(QLineEdit *box)
{
    const QDateTime date = parseDate(box->text());
    if (date.isValid()) {
        try {
            ClFingerprint::PackFingerprint1(date.date(), date.time());
            return date;
        } catch (const std::overflow_error &) {
        }
    }
    interaction::MsgBox(LoadResText(3971), interaction::vbOKOnly);
    box->setFocus();
    return QDateTime();
}

QString countMessage(const BulkResult &result, const QMap<int, QCheckBox *> &areaBoxes)
{
    QString text = QString::number(result.changed) + LoadResText(3972);
    if (result.failedRows > 0)
        text += QStringLiteral("\n\n") + QString::number(result.failedRows)
            + QStringLiteral(" Datensätze konnten nicht geändert werden.");
    if (!result.failedAreas.isEmpty()) {
        QStringList names;
        for (int area : result.failedAreas)
            names.append(areaBoxes.contains(area) ? areaBoxes.value(area)->text().remove(u'&')
                                                  : QString::number(area));
        text += QStringLiteral("\n\nNicht bearbeitet (Fehler beim Zugriff): ")
            + names.join(QStringLiteral(", "));
    }
    return text;
}

} // namespace

FrmSetFingerprint::FrmSetFingerprint(dao::Database &db, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmSetFingerprint>())
    , m_db(db)
{
    ui->setupUi(this);
    tbFingerprint
        = {ui->tbFingerprint_0, ui->tbFingerprint_1, ui->tbFingerprint_2, ui->tbFingerprint_3};
    OptRange = {ui->OptRange_0, ui->OptRange_1, ui->OptRange_2, ui->OptRange_3};
    for (int area : FingerprintAreas()) {
        if (auto *box = findChild<QCheckBox *>(QStringLiteral("chkLexType_%1").arg(area)))
            chkLexType.insert(area, box);
    }
    for (int i = 0; i < 4; ++i) {
        connect(tbFingerprint[i], &QLineEdit::textChanged, this,
            [this, i] { tbFingerprint_Change(i); });
        connect(OptRange[i], &QRadioButton::clicked, this, [this, i] { OptRange_Click(i); });
    }
    connect(
        ui->chkSerialUpdate, &QCheckBox::clicked, this, &FrmSetFingerprint::chkSerialUpdate_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmSetFingerprint::cmdOK_Click);
    connect(ui->cmdDupeKill, &QPushButton::clicked, this, &FrmSetFingerprint::cmdDupeKill_Click);
    Form_Load();
}

FrmSetFingerprint::~FrmSetFingerprint() = default;

void FrmSetFingerprint::Form_Load()
{
    // The area boxes carry the area names as text codes, so they are translated with the rest.
    TranslateForm(this);
    ClFingerprint fresh;
    tbFingerprint[0]->setText(QString::number(fresh.FP1()));
    tbFingerprint[1]->setText(QString::number(fresh.FP2()));
    tbFingerprint[2]->setText(fresh.Winuserid());
    tbFingerprint[3]->setText(ClFingerprint::GeneralDateText(fresh.Datum()));
    ui->tbfpDateRange->setText(ShortDateText(Clock::Today()));
    ui->tbFPUserRange->setText(appContext().WindowsUserName);
    if (ui->tbFPUserRange->text().isEmpty())
        ui->OptUser->setEnabled(false);
}

void FrmSetFingerprint::tbFingerprint_Change(int index)
{
    ClFingerprint calc;
    calc.setFP1(leadingNumber(tbFingerprint[0]->text()));
    calc.setFP2(leadingNumber(tbFingerprint[1]->text()));
    if (index <= 1) {
        ui->lblFPInfo->setText(calc.FingerprintInfoText());
        return;
    }
    try {
        const QDateTime date = parseDate(tbFingerprint[3]->text());
        if (date.isValid())
            calc.setDatum(date);
        const QString user = tbFingerprint[2]->text();
        if (!user.isEmpty())
            calc.setCreatorID(calc.GetFingerprintAktCreator(user, false));
    } catch (const std::overflow_error &) {
        return; // a date beyond the packable range leaves the values as they are
    }
    tbFingerprint[0]->setText(QString::number(calc.FP1()));
    tbFingerprint[1]->setText(QString::number(calc.FP2()));
}

void FrmSetFingerprint::OptRange_Click(int index)
{
    ui->cmdDupeKill->setEnabled(index == 3 && OptRange[3]->isChecked());
}

void FrmSetFingerprint::chkSerialUpdate_Click()
{
    if (!ui->chkSerialUpdate->isChecked())
        return;
    OptRange[2]->setChecked(true);
    ui->cmdDupeKill->setEnabled(false);
    ui->tbfpDateRange->setText(ShortDateText(QDate(2001, 5, 1)));
}

QList<int> FrmSetFingerprint::checkedAreas() const
{
    QList<int> areas;
    for (auto it = chkLexType.cbegin(); it != chkLexType.cend(); ++it) {
        if (it.value()->isChecked())
            areas.append(it.key());
    }
    return areas;
}

void FrmSetFingerprint::uncheckArea(int area)
{
    if (QCheckBox *box = chkLexType.value(area))
        box->setChecked(false);
    interaction::DoEvents();
}

void FrmSetFingerprint::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    ui->cmdOK->setEnabled(!busy);
    ui->cmdDupeKill->setEnabled(!busy && OptRange[3]->isChecked());
}

void FrmSetFingerprint::cmdOK_Click()
{
    m_fingerprint.setFP1(leadingNumber(tbFingerprint[0]->text()));
    m_fingerprint.setFP2(leadingNumber(tbFingerprint[1]->text()));

    StampOptions options;
    for (int i = 0; i < 4; ++i) {
        if (OptRange[i]->isChecked())
            options.range = StampRange(i);
    }
    if (options.range == StampRange::OlderThan) {
        options.rangeDate = packableDate(ui->tbfpDateRange);
        if (!options.rangeDate.isValid())
            return;
    }
    options.byUser = ui->OptUser->isChecked();
    options.userName = ui->tbFPUserRange->text();
    options.convertOld = ui->chkSerialUpdate->isChecked();

    setBusy(true);
    interaction::DoEvents();
    const BulkResult result = StampFingerprints(m_db, checkedAreas(), options, m_fingerprint.FP1(),
        m_fingerprint.FP2(), [this](int area) { uncheckArea(area); });
    setBusy(false);
    close();
    interaction::MsgBox(countMessage(result, chkLexType), interaction::vbInformation);
}

void FrmSetFingerprint::cmdDupeKill_Click()
{
    const QDateTime date = packableDate(ui->tbfpDateRange);
    if (!date.isValid())
        return;
    ClFingerprint working;
    working.setDatum(date);
    const QString question = QStringLiteral("Dieser Vorgang wird alle Rezepte, die neuer als ")
        + ClFingerprint::GeneralDateText(working.Datum())
        + QStringLiteral(", 00:00 Uhr sind, eine neuere Serial zuweisen, wenn diese in älteren "
                         "Daten gefunden wird. Dieser Vorgang ist aufwändig und wird eine Weile "
                         "dauern.\r\n\r\nFortfahren?");
    if (interaction::MsgBox(question,
            interaction::vbYesNo | interaction::vbQuestion | interaction::vbDefaultButton2)
        != interaction::vbYes)
        return;

    setBusy(true);
    interaction::DoEvents();
    BulkResult result;
    try {
        result = RemoveDuplicateSerials(
            m_db, checkedAreas(), working.FP1(), [this](int area) { uncheckArea(area); });
    } catch (const std::exception &e) {
        setBusy(false);
        HandleError(e, false, objectName());
        return;
    }
    setBusy(false);
    close();
    interaction::MsgBox(countMessage(result, chkLexType), interaction::vbInformation);
}
