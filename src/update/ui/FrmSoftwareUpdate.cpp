#include "update/ui/FrmSoftwareUpdate.h"

#include "common/AppContext.h"
#include "common/ContentFiles.h"
#include "common/OutsidePrograms.h"
#include "common/ProgramGlobals.h"
#include "common/Status.h"
#include "database/DataFolder.h"
#include "editor/TextFiles.h"
#include "editor/ui/FrmEditor.h"
#include "platform/interaction/Interaction.h"
#include "platform/shellexec/ShellExec.h"
#include "update/ui/FrmRegTellaron.h"

#include "ui_FrmSoftwareUpdate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>

using namespace interaction;

namespace update::ui {

namespace {

QString &downloadFolderOverride()
{
    static QString folder;
    return folder;
}

QString problemsTitle()
{
    return QStringLiteral("Tellaron - Probleme mit dem automatischen Softwareupdate");
}

// The hourglass for the length of a scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

QString DownloadFolder()
{
    if (!downloadFolderOverride().isEmpty())
        return downloadFolderOverride();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void SetDownloadFolder(const QString &folder)
{
    downloadFolderOverride() = folder;
}

} // namespace update::ui

FrmSoftwareUpdate::FrmSoftwareUpdate(QWidget *parent)
    : FrmSoftwareUpdate(std::make_unique<update::UpdateSession>(update::ReadServerSettings(),
                            update::CurrentInstallation(database::ProgramFolder())),
        parent)
{
}

FrmSoftwareUpdate::FrmSoftwareUpdate(
    std::unique_ptr<update::UpdateSession> session, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmSoftwareUpdate>())
    , m_session(std::move(session))
{
    ui->setupUi(this);
    ui->lbStatus->header()->setStretchLastSection(true);
    connect(ui->lbChannel, qOverload<int>(&QComboBox::activated), this,
        [this](int) { lbChannel_Click(); });
    connect(ui->lbStatus, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbStatus_ItemClick(item); });
    connect(ui->cmdTest, &QPushButton::clicked, this, &FrmSoftwareUpdate::cmdTest_Click);
    connect(ui->cmdUpdate, &QPushButton::clicked, this, &FrmSoftwareUpdate::cmdUpdate_Click);
    connect(ui->cmdUpdateHlp, &QPushButton::clicked, this, &FrmSoftwareUpdate::cmdUpdateHlp_Click);
    connect(ui->cmdOnline, &QPushButton::clicked, this, &FrmSoftwareUpdate::cmdOnline_Click);
    connect(ui->cmdBeta, &QPushButton::clicked, this, &FrmSoftwareUpdate::cmdBeta_Click);
    connect(ui->cmdRegister, &QPushButton::clicked, this, &FrmSoftwareUpdate::cmdRegister_Click);
    init();
}

FrmSoftwareUpdate::~FrmSoftwareUpdate() = default;

void FrmSoftwareUpdate::init()
{
    update::UpdateSession &s = *m_session;
    ui->cmdBeta->setVisible(false);
    ui->cmdRegister->setVisible(false);
    ui->cmdUpdate->setEnabled(false);
    ui->cmdUpdateHlp->setEnabled(false);
    const QString version = s.installed().ProgramVersion;
    ui->lblVersion->setProperty("tag", version);
    QString caption = version;
    const QDate built = QDate::fromString(s.installed().BuildDate, Qt::ISODate);
    if (built.isValid())
        caption += QStringLiteral(", Datum: ") + built.toString(QStringLiteral("dd.MM.yyyy"));
#ifdef TELLARON_BUILD_COMMENT
    caption += QStringLiteral(", ") + QStringLiteral(TELLARON_BUILD_COMMENT);
#endif
    ui->lblVersion->setText(caption);
    SubscribedNewer = false;
    InstallChannel = 0;
    s.Load();
    fillChannelBox();
    showLastCheck();
    if (!s.UpdateData.isEmpty())
        AnalyseTest();
    else
        ui->lbStatus->setEnabled(false);
    lbChannel_Click();
    if (!s.transfer().Configured())
        ui->lblWarning->setText(QStringLiteral(
            "Es ist kein Update-Server eingerichtet (Einstellung \"UpdateServer\")."));
}

void FrmSoftwareUpdate::fillChannelBox()
{
    const update::UpdateSession &s = *m_session;
    ui->lbChannel->clear();
    for (int row = 1; row <= int(update::Row::Production); ++row)
        if (s.Channels[row].Offered)
            ui->lbChannel->addItem(s.Channels[row].Name, row);
    ui->lbChannel->setCurrentIndex(ui->lbChannel->findData(s.Channel));
}

void FrmSoftwareUpdate::showLastCheck()
{
    // No check recorded (or the zero day an older version stored for it): say so.
    const QDateTime t = m_session->LastCheck;
    const bool none = !t.isValid() || t.date() <= QDate(1899, 12, 30);
    ui->lblLastCheck->setText(
        none ? QStringLiteral("noch keiner") : t.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

bool FrmSoftwareUpdate::mayUpdate()
{
    if (update::UserMayUpdate())
        return true;
    MsgBox(QStringLiteral(
               "Updates darf nur ein Benutzer mit dem Recht \"Systemverwalter\" einspielen."),
        vbExclamation, windowTitle());
    return false;
}

bool FrmSoftwareUpdate::SilentCheck()
{
    ProgramGlobals &g = programGlobals();
    g.UpdateAvailable = false;
    if (m_silentCheck || !m_session->CheckDue())
        return false;
    // A server that does not answer must not hold the start for its time-out: the check runs
    // while the program starts, without an hourglass, and the window's buttons wait for it.
    m_silentCheck = true;
    m_busy = true;
    ui->lbStatus->clear();
    ui->cmdTest->setEnabled(false);
    m_session->StartInitTest([this](bool, const QString &error) {
        m_silentCheck = false;
        const bool newer = checkEnded(error);
        programGlobals().UpdateAvailable = newer;
        emit silentCheckEnded(newer);
    });
    return g.UpdateAvailable;
}

bool FrmSoftwareUpdate::InitTest()
{
    ui->lbStatus->clear();
    ShowStatus(8, 0,
        QStringLiteral("Es wird gerade auf verfügbare Updates geprüft. Einen Augenblick bitte."));
    QString error;
    {
        update::ui::WaitCursor wait;
        m_busy = true;
        ui->cmdTest->setEnabled(false);
        m_session->InitTest(error);
    }
    ShowStatus(-1, -1, QString());
    return checkEnded(error);
}

bool FrmSoftwareUpdate::checkEnded(const QString &error)
{
    ui->cmdTest->setEnabled(true);
    m_busy = false;
    if (!error.isEmpty()) {
        if (isVisible())
            MsgBox(error, vbExclamation, update::ui::problemsTitle());
        ui->lbStatus->clear();
        ui->lbStatus->setEnabled(false);
        ui->cmdUpdate->setEnabled(false);
        ui->cmdUpdateHlp->setEnabled(false);
        return false;
    }
    showLastCheck();
    return AnalyseTest();
}

bool FrmSoftwareUpdate::AnalyseTest()
{
    update::UpdateSession &s = *m_session;
    ui->lbStatus->clear();
    ui->lbStatus->setEnabled(false);
    ui->cmdUpdate->setEnabled(false);
    ui->cmdUpdateHlp->setEnabled(false);
    ui->cmdBeta->setVisible(false);
    bool result = s.AnalyseTest();
    for (int row = 1; row < update::kRowCount; ++row) {
        const update::UpdateChannel &c = s.Channels[row];
        if (!c.Offered || !c.HasEntry)
            continue;
        auto *item = new QTreeWidgetItem(ui->lbStatus);
        item->setData(0, Qt::UserRole, QStringLiteral("I%1").arg(row));
        item->setText(0, c.Name);
        item->setText(1, c.Version);
        const QDate date = QDate::fromString(c.Date.left(10), Qt::ISODate);
        item->setText(2, date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : c.Date);
        item->setText(3, update::StatusComment(c));
        if (c.Code == u"BETA" || c.Code == u"PREVIEW")
            ui->cmdBeta->setVisible(true);
    }
    ui->lbStatus->clearSelection();
    ui->lbStatus->setCurrentItem(nullptr);
    lbChannel_Click();
    ui->lbStatus->setEnabled(true);
    ui->lblWarning->clear();
    ui->cmdRegister->setVisible(false);
    if (CheckInstallRegistration(true)) {
        ui->lblWarning->setText(QStringLiteral(
            "Bevor Updates eingespielt werden können muss unbedingt die \"Registrierung\" des "
            "Installationspfades aktualisiert werden!"));
        ui->cmdRegister->setVisible(true);
        ui->lbStatus->setEnabled(false);
        ui->cmdUpdate->setEnabled(false);
        ui->cmdUpdateHlp->setEnabled(false);
        result = false;
    }
    ui->lbStatus->setEnabled(result);
    return result;
}

void FrmSoftwareUpdate::lbChannel_Click()
{
    const int index = ui->lbChannel->currentIndex();
    if (index < 0)
        return;
    update::UpdateSession &s = *m_session;
    const int channel = ui->lbChannel->itemData(index).toInt();
    s.SetChannel(channel);
    SubscribedNewer = false;
    if (ui->lbStatus->topLevelItemCount() > 0 && channel > 0 && channel < update::kRowCount) {
        const QString key = QStringLiteral("I%1").arg(channel);
        for (int i = 0; i < ui->lbStatus->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = ui->lbStatus->topLevelItem(i);
            item->setSelected(item->data(0, Qt::UserRole).toString() == key);
        }
        if (s.Channels[channel].IsNewer) {
            SubscribedNewer = true;
            InstallChannel = channel;
        }
    }
    if (!ui->cmdRegister->isVisibleTo(this)) {
        ui->cmdUpdate->setEnabled(SubscribedNewer);
        if (!SubscribedNewer)
            InstallChannel = 0;
    }
}

int FrmSoftwareUpdate::selectedRow() const
{
    const QTreeWidgetItem *item = ui->lbStatus->currentItem();
    if (!item)
        return 0;
    return item->data(0, Qt::UserRole).toString().mid(1).toInt();
}

void FrmSoftwareUpdate::lbStatus_ItemClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    ui->lbStatus->setCurrentItem(item);
    const int row = item->data(0, Qt::UserRole).toString().mid(1).toInt();
    if (row <= 0 || row >= update::kRowCount)
        return;
    const update::UpdateChannel &c = m_session->Channels[row];
    if (update::IsProgramRow(row)) {
        // The button installs the row that enabled it.
        ui->cmdUpdate->setEnabled(c.IsNewer);
        InstallChannel = c.IsNewer ? row : 0;
        ui->cmdUpdateHlp->setEnabled(false);
    } else {
        ui->cmdUpdateHlp->setEnabled(c.IsNewer);
        ui->cmdUpdate->setEnabled(false);
        InstallChannel = 0;
    }
}

void FrmSoftwareUpdate::cmdTest_Click()
{
    if (m_busy || !mayUpdate())
        return;
    programGlobals().UpdateAvailable = InitTest();
}

void FrmSoftwareUpdate::cmdUpdate_Click()
{
    if (m_busy || !mayUpdate() || InstallChannel == 0)
        return;
    const update::UpdateChannel &c = m_session->Channels[InstallChannel];
    DownloadAndStartUpdate(
        InstallChannel, QStringLiteral("Update für \"") + c.Name + QStringLiteral("\"-Release"));
}

void FrmSoftwareUpdate::cmdUpdateHlp_Click()
{
    if (m_busy || !mayUpdate())
        return;
    const int row = selectedRow();
    const QString code
        = row > 0 && row < update::kRowCount ? m_session->Channels[row].Code : QString();
    if (code == u"HLP")
        DownloadAndStartUpdate(6, QStringLiteral("Update für die integrierte \"F1\"-Hilfe"));
    else if (code == u"INIT")
        DownloadAndStartUpdate(7, QStringLiteral("Update für die INIT.ZIP"));
    else if (code == u"LEX")
        DownloadAndStartUpdate(8, QStringLiteral("Update für das Lexikon"));
    else if (code == u"DOC")
        DownloadAndStartUpdate(5, QStringLiteral("Update für das Handbuch"));
    else
        MsgBox(QStringLiteral("Ungültiger Update-Code ") + code
                + QStringLiteral(" (sollte nicht passieren, bitte melden, danke!)"),
            vbCritical);
}

void FrmSoftwareUpdate::DownloadAndStartUpdate(int row, const QString &title)
{
    if (row <= 0 || row >= update::kRowCount || m_session->Channels[row].File.isEmpty())
        return;
    setEnabled(false);
    m_busy = true;
    ShowStatus(100, 10, QStringLiteral("Die Updatedatei wird heruntergeladen"));
    QString path;
    QString error;
    bool ok = false;
    {
        update::ui::WaitCursor wait;
        DoEvents();
        ok = m_session->FetchUpdate(row, update::ui::DownloadFolder(), path, error);
    }
    ShowStatus(-1, -1, QString());
    m_busy = false;
    setEnabled(true);
    if (!ok) {
        if (!error.isEmpty() && isVisible())
            MsgBox(error, vbExclamation, title);
        return;
    }
    if (update::IsProgramRow(row)) {
        // Nothing is run: the package manager of the system installs the package.
        MsgBox(QStringLiteral("Das Update wurde geprüft und gespeichert:\r\n%1\r\n\r\nEs wird "
                              "jetzt mit dem Paketprogramm des Systems geöffnet; Tellaron läuft "
                              "weiter. Nach der Installation bitte Tellaron neu starten.")
                   .arg(path),
            vbInformation, title);
        shellexec::OpenWithDesktop(QUrl::fromLocalFile(path));
        return;
    }
    MsgBox(QStringLiteral("Das Update wurde geprüft und eingespielt:\r\n%1").arg(path),
        vbInformation, title);
    emit contentUpdated();
    programGlobals().UpdateAvailable = AnalyseTest();
}

void FrmSoftwareUpdate::cmdOnline_Click()
{
    if (m_busy || !mayUpdate())
        return;
    QString reason;
    const QUrl url = m_session->transfer().Resolve(
        QString::fromUtf16(update::kIndexFolder) + QStringLiteral("Readme.doc"), reason);
    update::TransferResult result;
    if (url.isEmpty()) {
        result.ErrorText = reason;
    } else {
        update::ui::WaitCursor wait;
        m_busy = true;
        result = m_session->transfer().Fetch(url, m_session->FileTimeoutMs, 16 * 1024 * 1024);
        m_busy = false;
    }
    if (result.Cancelled)
        return;
    if (!result.ok()) {
        MsgBox(result.ErrorText, vbExclamation, windowTitle());
        return;
    }
    FrmEditor editor(this);
    // A plain read-me written on Windows is Windows-1252, as any text file the editor loads.
    bool rtf = false;
    const QString text = editor::DecodeTextFile(result.Data, &rtf);
    if (rtf)
        editor.SetText(text);
    else
        editor.FillText(text);
    editor.SetRO(true);
    editor.setWindowTitle(QStringLiteral("Readme.doc der aktuell verfügbaren Tellaron Version"));
    editor.exec();
}

void FrmSoftwareUpdate::cmdBeta_Click()
{
    QString reason;
    const QUrl url = m_session->transfer().Resolve(QStringLiteral("beta.html"), reason);
    if (url.isEmpty()) {
        MsgBox(reason, vbExclamation, windowTitle());
        return;
    }
    OpenURL(url.toString());
}

void FrmSoftwareUpdate::cmdRegister_Click()
{
    if (!mayUpdate())
        return;
    if (CheckInstallRegistration(false)) {
        ui->lbStatus->setEnabled(false);
        ui->cmdUpdate->setEnabled(false);
        ui->cmdUpdateHlp->setEnabled(false);
    } else {
        AnalyseTest();
    }
}

void FrmSoftwareUpdate::reject()
{
    if (m_busy)
        m_session->transfer().Cancel();
    QDialog::reject();
}

void FrmSoftwareUpdate::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelpTopic(0);
        return;
    }
    QDialog::keyPressEvent(event);
}
