#include "exchange/ui/FrmZIP.h"

#include "common/AppContext.h"
#include "common/ArchiveInUse.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/clsFile.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/DatabaseGlobals.h"
#include "editor/ui/FrmEditor.h"
#include "exchange/BackupArchive.h"
#include "exchange/clsZIP.h"
#include "platform/codepage/CodePageScan.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmZIP.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextEdit>
#include <filesystem>
#include <vector>

using namespace interaction;

namespace {

constexpr int kHelpTopic = 3800;

// Text of an entry whose encoding nobody wrote down: UTF-8, Windows or, as in the recipe
// archives of DOS days, a DOS code page, whichever the bytes read as.
QString readEntryText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return codepage::decodeUnknown(file.readAll(), codepage::oemCodePage());
}

const QString kBackupsText = QStringLiteral(
    "Nur ein Systemverwalter darf Datensicherungen im Sicherungsordner verändern.");
const QString kProgramArchivesText = QStringLiteral(
    "Nur ein Systemverwalter darf die Archive des Programms (Vorlage und Basisdaten) "
    "verändern.");

// Why the user logged in now may not change the file or folder at path; empty when he may.
// Looking into any archive and extracting it elsewhere stay open to every user.
QString changeRefusal(const QString &path)
{
    if (hasRight(rights::Supervisor))
        return {};
    if (exchange::IsInBackupFolder(path))
        return kBackupsText;
    if (exchange::IsProgramArchive(path))
        return kProgramArchivesText;
    return {};
}

// An archive of the program is changed only while no Tellaron uses it (a new database reads
// its template from it); mark holds it for the change. False, told, while it is in use.
bool markedForChange(const QString &path, std::unique_ptr<ArchiveInUse> &mark)
{
    if (!exchange::IsProgramArchive(path))
        return true;
    mark = std::make_unique<ArchiveInUse>(path);
    if (mark->hold(0))
        return true;
    MsgBox(QStringLiteral("Das Archiv „%1“ wird gerade von Tellaron benutzt, etwa beim Erstellen "
                          "einer neuen Datenbank. Bitte versuchen Sie es später noch einmal.")
               .arg(QFileInfo(path).fileName()),
        vbInformation);
    return false;
}

class StatusScope {
public:
    StatusScope() { ShowStatus(100, 0, QString()); }
    ~StatusScope() { ShowStatus(-1, -1, QString()); }
};

} // namespace

FrmZIP::FrmZIP(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmZIP>())
{
    ui->setupUi(this);
    RestoreFormPosition(this, m_positionKey);
    TranslateForm(this);
    TranslateColumnHeaders(ui->List);
    if (programGlobals().ShowIcons) {
        ApplyIcon(ui->cmdDel, QStringLiteral("Trash"), false);
        ApplyIcon(ui->cmdView, QStringLiteral("Notiz"), false);
        ApplyIcon(ui->cmdExtract, QStringLiteral("Export"), false);
        ApplyIcon(ui->cmdExit, QStringLiteral("Exit"), false);
    }
    ui->FrameAction->setEnabled(false);
    connect(ui->List, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *row) { List_ItemClick(row); });
    // Keys select rows too; the current row alone (given with the focus) is no choice.
    connect(ui->List, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem *row = ui->List->currentItem();
        if (row && row->isSelected())
            List_ItemClick(row);
    });
    connect(ui->cmdDel, &QPushButton::clicked, this, &FrmZIP::cmdDel_Click);
    connect(ui->cmdExtract, &QPushButton::clicked, this, &FrmZIP::cmdExtract_Click);
    connect(ui->cmdNew, &QPushButton::clicked, this, &FrmZIP::cmdNew_Click);
    connect(ui->cmdView, &QPushButton::clicked, this, &FrmZIP::cmdView_Click);
    connect(ui->cmdZipInfo, &QPushButton::clicked, this, &FrmZIP::cmdZipInfo_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &FrmZIP::cmdExit_Click);
}

FrmZIP::~FrmZIP() = default;

clsZIP &FrmZIP::zip()
{
    if (!m_zip)
        m_zip = std::make_unique<clsZIP>();
    return *m_zip;
}

bool FrmZIP::ZIPLoad(const QString &Filename)
{
    SplitPath(Filename, ZIPFilename, ZIPPath);
    if (!ZIPFilename.contains(u'.'))
        ZIPFilename += QStringLiteral(".ZIP");
    const QString path = ZIPPath.isEmpty() ? ZIPFilename : QDir(ZIPPath).filePath(ZIPFilename);
    const QString refusal = changeRefusal(path);
    for (QPushButton *button : {ui->cmdDel, ui->cmdNew}) {
        button->setEnabled(refusal.isEmpty());
        button->setToolTip(refusal);
    }
    const qint32 loaded = zip().LoadZIPFile(path);
    if (loaded < 0 || (loaded == 0 && zip().LastResult().contains(path))) {
        // A missing file says so; an unreadable one says what libzip found.
        MsgBox(loaded < 0 ? QStringLiteral("Die Datei „%1“ ist nicht vorhanden.")
                                .arg(QDir::toNativeSeparators(path))
                          : zip().LastResult(),
            vbCritical);
        fillList();
        return false;
    }
    setWindowTitle(LoadResText(3800) + QStringLiteral(" - ") + ZIPFilename);
    fillList();
    return true;
}

bool FrmZIP::mayWrite(const QString &path)
{
    const QString refusal = changeRefusal(path);
    if (refusal.isEmpty())
        return true;
    MsgBox(refusal, vbInformation);
    return false;
}

qint32 FrmZIP::entryOfRow(const QTreeWidgetItem *row)
{
    return row ? row->data(0, Qt::UserRole).toString().mid(1).toInt() : 0;
}

void FrmZIP::fillList()
{
    ui->List->clear();
    m_currentEntry = 0;
    m_currentPath.clear();
    clsZIP &z = zip();
    const QLocale locale;
    for (qint32 i = 1; i <= z.ZIPFilecount(); ++i) {
        auto *row = new QTreeWidgetItem(ui->List);
        row->setData(0, Qt::UserRole, QStringLiteral("Z%1").arg(i));
        row->setText(0, z.ZIPFilename(i));
        row->setText(1, QString::number(z.ZIPFilesize(i).raw() / Currency::Scale));
        row->setText(2, locale.toString(z.ZIPFiledate(i), QLocale::ShortFormat));
        row->setText(3, QString::number(z.ZIPFilesizeCompressed(i).raw() / Currency::Scale));
        row->setText(4, QString::number(z.ZIPFileRatio(i).raw() / Currency::Scale) + u'%');
        row->setText(5, z.ZIPFileCRC(i));
        row->setText(6, z.ZIPFilecompressionType(i));
        row->setText(7, z.ZIPFileFolder(i));
    }
    AutoSizeListViewColumns(this, ui->List, true, true);
    // A CRC is a hexadecimal text even when it holds only digits.
    for (int i = 0; i < ui->List->topLevelItemCount(); ++i)
        ui->List->topLevelItem(i)->setText(5, z.ZIPFileCRC(i + 1));
    const bool more = z.ZIPFileTotal() > z.ZIPFilecount();
    ui->lblMore->setText(more ? QStringLiteral("Das Archiv enthält %1 Dateien; nur die ersten %2 "
                                               "sind aufgeführt und können bearbeitet werden.")
                                    .arg(z.ZIPFileTotal())
                                    .arg(z.ZIPFilecount())
                              : QString());
    ui->lblMore->setVisible(more);
    ui->FrameAction->setEnabled(false);
}

void FrmZIP::List_ItemClick(QTreeWidgetItem *row)
{
    const qint32 entry = entryOfRow(row);
    if (entry <= 0)
        return;
    ui->FrameAction->setEnabled(true);
    m_currentEntry = entry;
    const QString folder = zip().ZIPFileFolder(entry);
    m_currentPath
        = folder.isEmpty() ? zip().ZIPFilename(entry) : folder + u'/' + zip().ZIPFilename(entry);
}

qint32 FrmZIP::markSelected()
{
    clsZIP &z = zip();
    for (qint32 i = 1; i <= z.ZIPFilecount(); ++i)
        z.ZIPSelect(i, 0);
    qint32 n = 0;
    for (QTreeWidgetItem *row : ui->List->selectedItems())
        if (const qint32 entry = entryOfRow(row); entry > 0) {
            z.ZIPSelect(entry, -1);
            ++n;
        }
    // Nothing marked would mean the whole archive to the library.
    if (n == 0 && m_currentEntry > 0) {
        z.ZIPSelect(m_currentEntry, -1);
        n = 1;
    }
    return n;
}

void FrmZIP::cmdDel_Click()
{
    if (!mayWrite(zip().ArchivePath()))
        return;
    const qint32 n = markSelected();
    if (n == 0)
        return;
    qint32 first = 1;
    while (first < zip().ZIPFilecount() && zip().ZIPSelect(first) == 0)
        ++first;
    const QString question = n == 1
        ? QStringLiteral("Soll der Eintrag „%1“ aus dem Archiv gelöscht werden?")
              .arg(zip().ZIPFilename(first))
        : QStringLiteral("Sollen die %1 markierten Einträge aus dem Archiv gelöscht werden?")
              .arg(n);
    if (MsgBox(question, vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    std::unique_ptr<ArchiveInUse> mark;
    if (!markedForChange(zip().ArchivePath(), mark))
        return;
    qint32 result = 0;
    {
        WaitCursor wait;
        StatusScope status;
        result = zip().Del();
    }
    if (result == 0) {
        fillList();
        return;
    }
    MsgBox(
        QStringLiteral("Die Einträge konnten nicht gelöscht werden:") + u'\n' + zip().LastResult(),
        vbExclamation);
}

void FrmZIP::cmdExtract_Click()
{
    if (m_currentEntry <= 0 && ui->List->selectedItems().isEmpty())
        return;
    const std::optional<QString> chosen
        = AskSaveFile(QString(), zip().ZIPFilename(m_currentEntry), LoadResText(3807));
    if (!chosen || chosen->isEmpty())
        return;
    QString name, target;
    SplitPath(*chosen, name, target);
    if (target.isEmpty())
        target = QDir::currentPath();
    if (!mayWrite(target))
        return;
    clsZIP &z = zip();
    // One entry is written under the name typed; several keep their names in the folder.
    const qint32 selected = markSelected();
    QHash<qint32, QString> files;
    for (qint32 i = 1; i <= z.ZIPFilecount(); ++i)
        if (z.ZIPSelect(i) != 0)
            files.insert(i,
                QDir(target).filePath(selected == 1 && !name.isEmpty() ? name : z.ZIPFilename(i)));
    std::vector<std::unique_ptr<ArchiveInUse>> marks;
    for (const QString &file : std::as_const(files)) {
        if (!mayWrite(file))
            return;
        // A file extracted over the work database's files (or its safety copy) replaces the
        // work database: only whoever may replace it.
        if (!hasRight(rights::Supervisor)
            && exchange::IsWorkDatabaseFile(file, database::dbGlobals().WorkDatabasePath)) {
            MsgBox(QStringLiteral("Nur ein Systemverwalter darf die Arbeitsdatenbank ersetzen."),
                vbInformation);
            return;
        }
        if (!markedForChange(file, marks.emplace_back()))
            return;
    }
    // Files of the same name in the target are replaced only when the user agrees; otherwise
    // their entries are left out.
    QStringList existing;
    for (const QString &file : std::as_const(files))
        if (QFileInfo::exists(file))
            existing << QFileInfo(file).fileName();
    if (!existing.isEmpty()) {
        existing.removeDuplicates();
        existing.sort();
        const QString list = existing.mid(0, 10).join(u'\n')
            + (existing.size() > 10 ? QStringLiteral("\n...") : QString());
        if (MsgBox(QStringLiteral("Im Ordner „%1“ bestehen bereits:")
                        .arg(QDir::toNativeSeparators(target))
                    + u'\n' + list + QStringLiteral("\n\n")
                    + QStringLiteral("Sollen diese Dateien überschrieben werden?"),
                vbYesNo | vbQuestion | vbDefaultButton2)
            != vbYes) {
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                if (existing.contains(QFileInfo(it.value()).fileName()))
                    z.ZIPSelect(it.key(), 0);
            if (z.ZIPSelectCount() == 0)
                return;
        }
    }
    qint32 result = 0;
    QString failure;
    {
        WaitCursor wait;
        StatusScope status;
        const bool renamed
            = selected == 1 && !name.isEmpty() && name != z.ZIPFilename(files.constBegin().key());
        if (!renamed) {
            result = z.Expand(target, false);
            failure = z.LastResult();
        } else {
            // Unpacked beside the file typed, then moved onto it in one step.
            const qint32 entry = files.constBegin().key();
            const QString file = files.constBegin().value();
            QTemporaryDir beside(QDir(target).filePath(QStringLiteral(".Tellaron-XXXXXX")));
            if (!beside.isValid()) {
                result = -1;
                failure = beside.errorString();
            } else if ((result = z.Expand(beside.path(), false)) != 0) {
                failure = z.LastResult();
            } else {
                std::error_code ec;
                std::filesystem::rename(
                    QFile::encodeName(QDir(beside.path()).filePath(z.ZIPFilename(entry)))
                        .toStdString(),
                    QFile::encodeName(file).toStdString(), ec);
                if (ec) {
                    result = -1;
                    failure = QDir::toNativeSeparators(file) + QStringLiteral(": ")
                        + QString::fromLocal8Bit(ec.message());
                }
            }
        }
    }
    if (result != 0)
        MsgBox(QStringLiteral("Nicht alle Einträge konnten entpackt werden:") + u'\n' + failure,
            vbExclamation);
}

void FrmZIP::cmdNew_Click()
{
    if (!mayWrite(zip().ArchivePath()))
        return;
    const std::optional<QString> file = AskOpenFile(QString(), ZIPPath, LoadResText(3807));
    if (!file || file->isEmpty())
        return;
    std::unique_ptr<ArchiveInUse> mark;
    if (!markedForChange(zip().ArchivePath(), mark))
        return;
    clsZIP &z = zip();
    qint32 result = -1;
    {
        WaitCursor wait;
        StatusScope status;
        if (z.AddFile(*file))
            result = z.Add(false);
    }
    if (result == 0) {
        fillList();
        return;
    }
    MsgBox(QStringLiteral("Die Datei konnte nicht in das Archiv aufgenommen werden:") + u'\n'
            + (result == -1 ? QDir::toNativeSeparators(*file) : z.LastResult()),
        vbExclamation);
    // The archive is read again: a failed write leaves it as it was.
    z.LoadZIPFile(z.ArchivePath());
}

void FrmZIP::cmdView_Click()
{
    if (m_currentEntry <= 0)
        return;
    clsZIP &z = zip();
    const QString name = z.ZIPFilename(m_currentEntry);
    // A private folder: the copy is removed with it, and no file of the user is replaced.
    QTemporaryDir folder(QDir(TempBaseFolder()).filePath(QStringLiteral("TellaronView-XXXXXX")));
    if (!folder.isValid()) {
        MsgBox(folder.errorString(), vbExclamation);
        return;
    }
    qint32 result = 0;
    {
        StatusScope status;
        for (qint32 i = 1; i <= z.ZIPFilecount(); ++i)
            z.ZIPSelect(i, 0);
        z.ZIPSelect(m_currentEntry, -1);
        result = z.Expand(folder.path(), false);
    }
    if (result != 0) {
        MsgBox(z.LastResult(), vbExclamation);
        return;
    }
    FrmEditor editor(this);
    editor.SetRO(true);
    editor.txt()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    editor.FillText(readEntryText(QDir(folder.path()).filePath(name)));
    editor.txt()->setReadOnly(true);
    editor.setWindowTitle(LoadResText(3808) + name + LoadResText(3809));
    editor.exec();
}

void FrmZIP::cmdZipInfo_Click()
{
    MsgBox(zip().FileInfo(), vbInformation);
}

void FrmZIP::cmdExit_Click()
{
    close();
}

void FrmZIP::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, kHelpTopic))
        return;
    QDialog::keyPressEvent(event);
}

void FrmZIP::done(int result)
{
    SaveFormPosition(this, m_positionKey);
    QDialog::done(result);
}

namespace exchange::ui {

bool ShowArchiveWindow(QWidget *parent, const QString &file, bool onlyWhenLoaded)
{
    FrmZIP window(parent);
    const bool loaded = window.ZIPLoad(file);
    if (loaded || !onlyWhenLoaded)
        window.exec();
    return loaded;
}

} // namespace exchange::ui
