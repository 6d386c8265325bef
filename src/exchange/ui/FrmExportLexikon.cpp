#include "exchange/ui/FrmExportLexikon.h"

#include "common/ExportFolder.h"
#include "database/WorkDatabase.h"
#include "database/ui/FrmDBInitExportImport.h"
#include "exchange/BaseDataExportChoice.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmExportLexikon.h"

#include <QDir>
#include <QKeyEvent>
#include <QLocale>

using namespace interaction;

namespace {

const QString kOfferedName = QStringLiteral("Basisdaten.csv");

QDate dateOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QLocale german(QLocale::German, QLocale::Germany);
    for (const QString &format :
        {QStringLiteral("d.M.yyyy"), QStringLiteral("d.M.yy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = german.toDate(t, format);
        if (date.isValid())
            return date;
    }
    return {};
}

} // namespace

FrmExportLexikon::FrmExportLexikon(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmExportLexikon>())
{
    ui->setupUi(this);
    m_main = {ui->chkMain_0, ui->chkMain_1, ui->chkMain_2};
    m_frame = {ui->FrameMain_0, ui->FrameMain_1, ui->FrameMain_2};
    m_type = {ui->chkType_0, ui->chkType_1, ui->chkType_2, ui->chkType_3, ui->chkType_4,
        ui->chkType_5, ui->chkType_6, ui->chkType_7, ui->chkType_8};
    m_bls = {ui->chkBLS_0, ui->chkBLS_1, ui->chkBLS_2, ui->chkBLS_3, ui->chkBLS_4, ui->chkBLS_5,
        ui->chkBLS_6, ui->chkBLS_7};
    for (int i = 0; i < 3; ++i) {
        connect(m_main[i], &QCheckBox::toggled, this, [this, i] { chkMain_Click(i); });
        m_main[i]->installEventFilter(this);
    }
    for (QCheckBox *box : m_type)
        connect(box, &QCheckBox::toggled, this, &FrmExportLexikon::CheckStartEnabled);
    // The start follows the file name as it is typed, too.
    connect(ui->tbFilename, &QLineEdit::textChanged, this, &FrmExportLexikon::CheckStartEnabled);
    ui->tbFilename->installEventFilter(this);
    connect(ui->cmdFileBrowse, &QPushButton::clicked, this, &FrmExportLexikon::cmdFileBrowse_Click);
    connect(ui->cmdStart, &QPushButton::clicked, this, &FrmExportLexikon::cmdStart_Click);
    ui->cmdFileBrowse->setAutoDefault(false);
    Form_Load();
}

FrmExportLexikon::~FrmExportLexikon() = default;

void FrmExportLexikon::Form_Load()
{
    for (int i = 0; i < 3; ++i) {
        m_main[i]->setChecked(false);
        chkMain_Click(i);
    }
    cmdFileBrowse_Click();
}

void FrmExportLexikon::chkMain_Click(int index)
{
    m_frame[index]->setEnabled(m_main[index]->isChecked());
    CheckStartEnabled();
}

void FrmExportLexikon::CheckStartEnabled()
{
    const bool anyArea = m_main[0]->isChecked() || m_main[1]->isChecked();
    bool anyType = false;
    for (int i = 0; i < 9; ++i)
        anyType = anyType || (m_type[i]->isChecked() && m_main[i < 3 ? 0 : 1]->isChecked());
    const bool possible = anyArea && anyType && !ui->tbFilename->text().trimmed().isEmpty();
    ui->cmdStart->setEnabled(possible);
    ui->cmdStart->setDefault(possible);
}

void FrmExportLexikon::chkMain_KeyPress(int index)
{
    if (index > 1)
        return;
    QList<QCheckBox *> boxes = m_frame[index]->findChildren<QCheckBox *>();
    qsizetype wasChecked = 0;
    for (QCheckBox *box : boxes) {
        if (box->isChecked())
            ++wasChecked;
        box->setChecked(true);
    }
    if (wasChecked == boxes.size())
        for (QCheckBox *box : boxes)
            box->setChecked(false);
}

void FrmExportLexikon::cmdFileBrowse_Click()
{
    // Offered: the typed name, else the general one, in the last export's folder (the desktop
    // or the user's files folder before the first export).
    const QString typed = ui->tbFilename->text().trimmed();
    const QString start
        = QDir(ExportFolder(DesktopFolder())).filePath(typed.isEmpty() ? kOfferedName : typed);
    const std::optional<QString> chosen = AskSaveFile(
        QStringLiteral("Tellaron Basisdaten-Export Dateiname"), start, QStringLiteral("CSV|*.csv"));
    if (!chosen || chosen->isEmpty())
        return;
    ui->tbFilename->setText(QDir::toNativeSeparators(exchange::WithCsvExtension(*chosen)));
}

void FrmExportLexikon::tbFilename_LostFocus()
{
    const QString text = ui->tbFilename->text();
    const QString completed = exchange::CompletedWithFolder(text, ExportFolder(DesktopFolder()));
    if (completed != text)
        ui->tbFilename->setText(completed);
}

void FrmExportLexikon::cmdStart_Click()
{
    tbFilename_LostFocus();
    CheckStartEnabled();
    if (!ui->cmdStart->isEnabled())
        return;
    dao::Database *db = database::WorkDatabase();
    if (!db) {
        MsgBox(QStringLiteral("Es ist keine Datenbank geöffnet."), vbExclamation);
        return;
    }
    hide();
    std::array<bool, 9> types {};
    for (int i = 0; i < 9; ++i)
        types[i] = m_type[i]->isChecked();
    std::array<bool, 8> criteria {};
    for (int i = 0; i < 8; ++i)
        criteria[i] = m_bls[i]->isChecked();
    const qint32 typeMask
        = exchange::BaseDataTypeMask(m_main[0]->isChecked(), m_main[1]->isChecked(), types);
    const qint32 criteriaMask = exchange::BaseDataCriteriaMask(criteria);
    const QDate from = dateOf(ui->tbFPStart->text());
    const QDate to = dateOf(ui->tbFPEnd->text());
    {
        FrmDBInitExportImport progress(parentWidget());
        progress.Export(*db, ui->tbFilename->text(), typeMask, criteriaMask, from, to);
    }
    accept();
}

bool FrmExportLexikon::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        for (int i = 0; i < 3; ++i) {
            if (watched == m_main[i] && key->text() == u"*") {
                chkMain_KeyPress(i);
                return true;
            }
        }
    }
    if (watched == ui->tbFilename && event->type() == QEvent::FocusOut)
        tbFilename_LostFocus();
    return QDialog::eventFilter(watched, event);
}

namespace exchange::ui {

void ShowBaseDataExport(QWidget *owner)
{
    FrmExportLexikon dialog(owner);
    dialog.exec();
}

} // namespace exchange::ui
