#include "exchange/ui/FrmBackup.h"

#include "common/MainStatus.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/DatabaseGlobals.h"
#include "database/WorkDatabase.h"
#include "exchange/BackupArchive.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Database.h"
#include "platform/interaction/Interaction.h"
#include "platform/shellexec/ShellExec.h"
#include "ui_FrmBackup.h"
#include "users/ClsUser.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QUrl>

using namespace interaction;

namespace {

constexpr int kHelpTopic = 4770;
const QString kCrLf = QStringLiteral("\r\n");

QString setting(const char *key, const QString &def = QString())
{
    return GetSetting(QString(), QString::fromLatin1(key), def, false);
}

void saveSetting(const char *key, const QString &value)
{
    SaveSetting(QString(), QString::fromLatin1(key), value, false);
}

} // namespace

QString FrmBackup::StandardFolder()
{
    return exchange::StandardBackupFolder();
}

FrmBackup::FrmBackup(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmBackup>())
{
    ui->setupUi(this);
    TranslateForm(this);
    m_standardFolder = StandardFolder();
    QDir().mkpath(m_standardFolder);
    ui->lstBackups->installEventFilter(this);
    ui->txtFolder->installEventFilter(this);
    // Enter starts a backup; it never opens the folder, deletes or restores.
    for (QPushButton *button :
        {ui->cmdExplorer, ui->cmdBrowse, ui->cmdDelete, ui->cmdStart_1, ui->cmdStart_0})
        button->setAutoDefault(false);
    ui->cmdStart_0->setDefault(true);

    connect(ui->optDest_0, &QRadioButton::clicked, this, [this] { optDest_Click(0); });
    connect(ui->optDest_1, &QRadioButton::clicked, this, [this] { optDest_Click(1); });
    connect(ui->txtFolder, &QLineEdit::textChanged, this, [this] {
        // Start only for a folder that exists; the field keeps what was typed.
        const QString folder = ui->txtFolder->text().trimmed();
        ui->cmdStart_0->setEnabled(!folder.isEmpty() && QFileInfo(folder).isDir());
    });
    connect(ui->cmdExplorer, &QPushButton::clicked, this, &FrmBackup::cmdExplorer_Click);
    connect(ui->chkReminder, &QCheckBox::clicked, this, &FrmBackup::chkReminder_Click);
    connect(ui->cmdStart_0, &QPushButton::clicked, this, &FrmBackup::cmdStart0_Click);
    connect(ui->TabStrip, &QTabWidget::currentChanged, this, &FrmBackup::TabStrip_Click);
    connect(ui->optSource_0, &QRadioButton::clicked, this, [this] { optSource_Click(0); });
    connect(ui->optSource_1, &QRadioButton::clicked, this, [this] { optSource_Click(1); });
    connect(ui->lstBackups, &QTreeWidget::itemClicked, this, &FrmBackup::lstBackups_ItemClick);
    connect(ui->lstBackups, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem *item = ui->lstBackups->currentItem();
        if (item && item->isSelected())
            lstBackups_ItemClick(item);
    });
    connect(ui->txtFile, &QLineEdit::textChanged, this, &FrmBackup::txtFile_Change);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &FrmBackup::cmdBrowse_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &FrmBackup::cmdDelete_Click);
    connect(ui->cmdStart_1, &QPushButton::clicked, this, &FrmBackup::cmdStart1_Click);

    ui->TabStrip->setCurrentIndex(0);
    setDestination(0);
    if (setting("BACKUPMODE", QStringLiteral("0")).toInt() != 0)
        setDestination(1);
    ui->chkReminder->setChecked(programGlobals().Settings.BackupReminder);
    // Replacing the database and deleting backups are the supervisor's; a backup is anyone's.
    m_mayRestore = hasRight(rights::Supervisor);
    if (!m_mayRestore)
        for (QPushButton *button : {ui->cmdStart_1, ui->cmdDelete})
            button->setToolTip(QStringLiteral("Nur ein Systemverwalter darf Datensicherungen "
                                              "zurückladen oder löschen."));
    offerRestore(false, false);
    ui->txtFile->setEnabled(false);
    ui->cmdBrowse->setEnabled(false);

    const QString work = database::dbGlobals().WorkDatabasePath;
    m_onNetwork = !work.isEmpty() && exchange::IsOnNetworkFileSystem(work);
    ui->lblNetwork_0->setVisible(m_onNetwork);
    ui->lblNetwork_1->setText(ui->lblNetwork_0->text());
}

FrmBackup::~FrmBackup() = default;

void FrmBackup::setDestination(int index)
{
    (index == 0 ? ui->optDest_0 : ui->optDest_1)->setChecked(true);
    if (index == 0) {
        QDir().mkpath(m_standardFolder);
        ui->txtFolder->setText(QDir::toNativeSeparators(m_standardFolder));
        ui->txtFolder->setReadOnly(true);
    } else {
        ui->txtFolder->setReadOnly(false);
        ui->txtFolder->setText(setting("BACKUPFOLDER"));
        if (ui->txtFolder->text().size() < 2)
            ui->txtFolder->setFocus();
    }
}

void FrmBackup::optDest_Click(int index)
{
    setDestination(index);
    saveSetting("BACKUPMODE", QString::number(index));
}

void FrmBackup::txtFolder_LostFocus()
{
    const QString folder = ui->txtFolder->text().trimmed();
    const bool exists = !folder.isEmpty() && QFileInfo(folder).isDir();
    if (exists && ui->optDest_1->isChecked())
        saveSetting("BACKUPFOLDER", folder);
    ui->cmdStart_0->setEnabled(exists);
}

void FrmBackup::cmdExplorer_Click()
{
    const QString folder = ui->txtFolder->text().trimmed();
    // The file manager gets the folder as a location, never as part of a command line.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()
        || !shellexec::OpenWithDesktop(QUrl::fromLocalFile(QFileInfo(folder).absoluteFilePath())))
        MsgBox(QStringLiteral("Der Ordner „%1“ kann nicht geöffnet werden.").arg(folder),
            vbExclamation);
}

void FrmBackup::chkReminder_Click()
{
    const bool on = ui->chkReminder->isChecked();
    saveSetting("BackupReminder", on ? QStringLiteral("1") : QStringLiteral("0"));
    programGlobals().Settings.BackupReminder = on;
}

void FrmBackup::setBusy(bool busy)
{
    ui->TabStrip->tabBar()->setEnabled(!busy);
    ui->TabStrip->currentWidget()->setEnabled(!busy);
}

void FrmBackup::cmdStart0_Click()
{
    const QString folder = QDir::fromNativeSeparators(ui->txtFolder->text().trimmed());
    if (folder.isEmpty())
        return;
    setBusy(true);
    exchange::BackupOutcome outcome;
    {
        WaitCursor wait;
        outcome = exchange::MakeBackup(
            database::dbGlobals().WorkDatabasePath, folder, Clock::Now(), [](const QString &text) {
                ShowStatus(10, 1, text);
                DoEvents();
            });
        ShowStatus(-1, -1, QString());
    }
    setBusy(false);
    if (!outcome.ok) {
        MsgBox(QStringLiteral("Die Datensicherung konnte nicht durchgeführt werden. Die "
                              "Fehlermeldung war:")
                + kCrLf + kCrLf + outcome.error,
            vbExclamation);
        accept();
        return;
    }
    // Packing failed: the unpacked copy is the backup.
    if (!outcome.error.isEmpty())
        MsgBox(outcome.error, vbCritical);
    accept();
    MsgBox(QStringLiteral("Die Datensicherung wurde im Verzeichnis \"%1\" angelegt.")
                .arg(ui->txtFolder->text().trimmed())
            + kCrLf + kCrLf + QFileInfo(outcome.file).fileName(),
        vbInformation);
}

void FrmBackup::TabStrip_Click()
{
    ui->cmdStart_0->setDefault(ui->TabStrip->currentIndex() == 0);
    if (ui->TabStrip->currentIndex() != 1)
        return;
    if (!ui->optSource_0->isChecked() && !ui->optSource_1->isChecked())
        setSource(0);
    ui->lblNetwork_1->setVisible(m_onNetwork);
}

void FrmBackup::setSource(int index)
{
    (index == 0 ? ui->optSource_0 : ui->optSource_1)->setChecked(true);
    const bool list = index == 0;
    ui->txtFile->setEnabled(!list);
    ui->cmdBrowse->setEnabled(!list);
    ui->lstBackups->setEnabled(list);
    if (list) {
        if (ui->lstBackups->topLevelItemCount() == 0)
            fillBackupList();
        QTreeWidgetItem *item = ui->lstBackups->currentItem();
        m_source = item && item->isSelected() ? item->data(0, Qt::UserRole).toString() : QString();
        offerRestore(!m_source.isEmpty(), !m_source.isEmpty());
    } else {
        offerRestore(ui->cmdStart_1->isEnabled(), false);
        txtFile_Change();
    }
}

void FrmBackup::optSource_Click(int index)
{
    setSource(index);
}

void FrmBackup::fillBackupList()
{
    ui->lstBackups->clear();
    const QLocale locale;
    for (const exchange::BackupListEntry &entry : exchange::ListBackups(m_standardFolder)) {
        auto *item = new QTreeWidgetItem(ui->lstBackups);
        item->setData(0, Qt::UserRole, entry.fileName);
        item->setText(0, entry.text);
        item->setToolTip(0, entry.fileName);
        item->setText(1,
            entry.modified.isValid() ? locale.toString(entry.modified.date(), QLocale::LongFormat)
                    + u' ' + locale.toString(entry.modified.time(), QLocale::LongFormat)
                                     : entry.fileName.mid(7));
    }
    ui->lstBackups->resizeColumnToContents(0);
}

void FrmBackup::lstBackups_ItemClick(QTreeWidgetItem *item)
{
    if (!item || !ui->optSource_0->isChecked())
        return;
    m_source = item->data(0, Qt::UserRole).toString();
    offerRestore(true, true);
}

void FrmBackup::txtFile_Change()
{
    if (!ui->optSource_1->isChecked())
        return;
    const QString file = ui->txtFile->text().trimmed();
    const bool usable = !file.isEmpty() && QFileInfo(file).isFile();
    offerRestore(usable, false);
    if (usable)
        m_source = file;
}

void FrmBackup::cmdBrowse_Click()
{
    QDir().mkpath(m_standardFolder);
    const std::optional<QString> file = AskOpenFile(QString(),
        ui->txtFile->text().trimmed().isEmpty() ? m_standardFolder : ui->txtFile->text().trimmed(),
        LoadResText(3033));
    if (file && !file->isEmpty())
        ui->txtFile->setText(QDir::toNativeSeparators(*file));
}

void FrmBackup::offerRestore(bool start, bool remove)
{
    ui->cmdStart_1->setEnabled(start && m_mayRestore);
    ui->cmdDelete->setEnabled(remove && m_mayRestore);
}

void FrmBackup::cmdDelete_Click()
{
    if (!ui->optSource_0->isChecked() || m_source.isEmpty())
        return;
    if (!CheckRight(rights::Supervisor))
        return;
    if (MsgBox(LoadResText(4753).replace(QStringLiteral("|1"), m_source),
            vbYesNo | vbQuestion | vbDefaultButton2)
        != vbYes)
        return;
    QString error;
    if (!exchange::DeleteBackup(m_standardFolder, m_source, &error)) {
        MsgBox(LoadResText(4773) + kCrLf + kCrLf + error, vbExclamation);
        return;
    }
    m_source.clear();
    offerRestore(false, false);
    fillBackupList();
}

void FrmBackup::cmdStart1_Click()
{
    const bool fromList = ui->optSource_0->isChecked();
    if (m_source.isEmpty())
        return;
    // Whoever restores decides over every login: the supervisor, once users exist.
    if (!CheckRight(rights::Supervisor))
        return;
    // A database the user may not write is not replaced either (backing it up stays open).
    if (const dao::Database *work = database::WorkDatabase(); work && !work->Updatable()) {
        MsgBox(LoadResText(352), vbExclamation);
        return;
    }
    if (MsgBox(LoadResText(4774) + kCrLf + kCrLf + LoadResText(4775),
            vbYesNo | vbQuestion | vbDefaultButton2)
        != vbYes)
        return;
    const QString source = fromList ? QDir(m_standardFolder).filePath(m_source)
                                    : QDir::fromNativeSeparators(m_source);
    setBusy(true);
    exchange::RestoreOutcome outcome;
    {
        WaitCursor wait;
        exchange::RestoreSteps steps;
        // A backup without users would end every login: only on the supervisor's word.
        steps.acceptCandidate = [](const QString &candidate) {
            const users::ClsUser *current = users::Users();
            if (!current || !current->AreUsersEnabled())
                return true;
            qint32 stored = 0;
            try {
                stored = users::StoredUserCount(candidate);
            } catch (const std::exception &) {
                stored = 0; // a user table that cannot be read counts as none: the question
            }
            if (stored > 0)
                return true;
            return MsgBox(QStringLiteral("Die gewählte Datensicherung enthält keine Benutzer. "
                                         "Nach dem Zurückladen startet Tellaron ohne Anmeldung, "
                                         "und jeder, der das Programm startet, hat alle Rechte.")
                           + kCrLf + kCrLf
                           + QStringLiteral("Soll sie trotzdem zurückgeladen werden?"),
                       vbYesNo | vbExclamation | vbDefaultButton2)
                == vbYes;
        };
        steps.status = [](const QString &text) {
            ShowStatus(10, 1, text);
            DoEvents();
        };
        // No other window may keep using the database while its file is exchanged.
        steps.closeDatabase = [this] {
            UnloadAllFormsExceptMain(this);
            database::CloseWorkDatabase();
        };
        steps.reopenDatabase = [] { database::OpenWorkDatabase(); };
        steps.renameFile = renameFile;
        outcome = exchange::RestoreBackup(source, database::dbGlobals().WorkDatabasePath, steps);
        ShowStatus(-1, -1, QString());
    }
    setBusy(false);
    RefreshMainStatus();
    if (!outcome.ok()) {
        if (outcome.failure == exchange::RestoreFailure::Declined)
            return;
        if (outcome.failure == exchange::RestoreFailure::NoDatabaseInArchive)
            MsgBox(outcome.error);
        else
            MsgBox(LoadResText(4777) + kCrLf + kCrLf + outcome.error,
                outcome.failure == exchange::RestoreFailure::Replace
                        || outcome.failure == exchange::RestoreFailure::InUse
                    ? vbCritical
                    : vbExclamation);
        return;
    }
    // Open result windows search again.
    programGlobals().LastDataChange = Clock::Now();
    accept();
    if (QWidget *main = MainForm())
        main->activateWindow();
    // Every window was closed for the exchange: the user is told what happened instead.
    const QFileInfo restored(source);
    QString text = QStringLiteral("Die Datensicherung „%1“ vom %2 wurde zurückgeladen.")
                       .arg(restored.fileName(),
                           QLocale().toString(restored.lastModified(), QLocale::ShortFormat));
    if (outcome.recipes >= 0)
        text += u' '
            + QStringLiteral("Die Arbeitsdatenbank enthält jetzt %1 Rezepte.").arg(outcome.recipes);
    text += kCrLf + kCrLf
        + QStringLiteral("Die bisherige Arbeitsdatenbank ist unter „%1“ aufgehoben. Alle Fenster "
                         "wurden dafür geschlossen.")
              .arg(QDir::toNativeSeparators(outcome.safetyCopy));
    MsgBox(text, vbInformation);
}

bool FrmBackup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->txtFolder && event->type() == QEvent::FocusOut)
        txtFolder_LostFocus();
    if (watched == ui->lstBackups && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier
            && !m_source.isEmpty()) {
            cmdDelete_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FrmBackup::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, kHelpTopic))
        return;
    QDialog::keyPressEvent(event);
}

namespace exchange::ui {

void ShowBackupWindow(QWidget *parent)
{
    if (database::dbGlobals().DatabaseType != database::kAccessFile) {
        MsgBox(QStringLiteral("Diese Funktion steht derzeit nur für Datenbankdateien (den "
                              "Standard-Datenbanktyp) zur Verfügung. Für Datenbankserver bitte "
                              "die Datensicherungsfunktionen des jeweiligen Servers verwenden!"),
            vbInformation);
        return;
    }
    FrmBackup window(parent);
    window.exec();
}

void RemoveBackupLeftovers()
{
    for (const QString &folder : exchange::BackupFolders())
        exchange::RemoveBackupLeftovers(folder);
}

} // namespace exchange::ui
