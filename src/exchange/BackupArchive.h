// Backups of the work database file: a consistent copy packed into "BACKUP_yymmdd-hhmm.zip",
// the list of backups in a folder, and the restore that checks a backup before it replaces
// the work database (the replaced file stays beside it as ".BAK").
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace exchange {

// "BACKUP_" + the time as yymmdd-hhmm.
QString BackupBaseName(const QDateTime &time);
// The base name of a new backup in folder: BackupBaseName, or with "-2", "-3", ... when a
// backup of that minute is there already.
QString FreeBackupBaseName(const QString &folder, const QDateTime &time);

// Removes what killed backups left in folder: private folders no running backup owns and
// temporary archives of earlier program versions. A backup into the folder calls it first.
void RemoveBackupLeftovers(const QString &folder);

// The standard backup folder: "BACKUP" in the data folder, or in the program folder.
QString StandardBackupFolder();
// The folders backups are made in: the standard one and, when the user set one, the backup
// window's own folder (setting BACKUPFOLDER).
QStringList BackupFolders();
// Whether path (a file or a folder) lies in a backup folder or below it, links resolved.
bool IsInBackupFolder(const QString &path);
// Whether path is an archive that ships beside the program (the template and base data in
// "INIT.ZIP", and any other ".zip" there), links resolved.
bool IsProgramArchive(const QString &path);
// Whether path is one of the files a restore replaces: the work database at workPath, its log
// files or its safety copy (".BAK"), links resolved.
bool IsWorkDatabaseFile(const QString &path, const QString &workPath);

struct BackupOutcome {
    bool ok = false; // a backup file exists (archive, or the unpacked copy when packing failed)
    QString file; // the backup file
    QString error; // why no backup, or why packing failed (ok stays true then)
};

// Copies the database file (open or not: the copy is a consistent snapshot) into folder and
// packs it into an archive whose one entry is checked before the copy goes. When packing
// fails the copy stays as the backup, and error says why.
// status, when given, hears the step that begins (copying, packing).
BackupOutcome MakeBackup(const QString &databasePath, const QString &folder, const QDateTime &time,
    const std::function<void(const QString &text)> &status = {});

struct BackupListEntry {
    QString fileName; // "BACKUP_181228-1405.zip"
    QString text; // "181228-1405", "181228-1405-2" for a second one in that minute
    QDateTime modified; // invalid when the file has no time
};
// The backups in folder: files "BACKUP_*" ending in ".zip" or ".db" (any case), by name.
QList<BackupListEntry> ListBackups(const QString &folder);

// Deletes exactly this backup file of folder. False with the reason when it cannot.
bool DeleteBackup(const QString &folder, const QString &fileName, QString *error);

// Whether the file lies on a file system reached over the network (NFS, SMB, SSHFS, ...).
bool IsOnNetworkFileSystem(const QString &path);

// How a restore ended. Every failure leaves the work database file as it was.
enum class RestoreFailure {
    None,
    NoDatabaseInArchive, // a ZIP archive without a database entry
    Unpack, // the archive or the file could not be read
    NotUsable, // damaged, not a database of the program, a transfer database
    NewerSchema, // made by a newer program
    Declined, // the caller's check of the candidate said no (error is empty then)
    InUse, // another program has the work database open
    Replace, // the files could not be swapped
};

struct RestoreOutcome {
    RestoreFailure failure = RestoreFailure::None;
    QString error; // the reason, for the user
    qint32 recipes = -1; // recipes of the restored database outside the recycle bin; -1 unknown
    QString safetyCopy; // where the replaced work database is kept
    bool ok() const { return failure == RestoreFailure::None; }
};

// What the restore asks of its caller: a last word on the checked candidate before anything
// is touched (false declines), closing the work database before its file is moved, opening it
// again afterwards (also after a failure, with the old file back), and status texts.
// renameFile moves a file (tests make it fail, or throw to stand for a crash); left empty, the
// file system's rename.
struct RestoreSteps {
    std::function<bool(const QString &candidate)> acceptCandidate;
    std::function<void()> closeDatabase;
    std::function<void()> reopenDatabase;
    std::function<void(const QString &text)> status;
    std::function<bool(const QString &from, const QString &to)> renameFile;
};

// Puts the database from source (a backup archive or a database file) in place of the work
// database file. Refused at once, before anything is closed, while another program has the
// work database open. The candidate is unpacked or copied into a private folder beside the work
// database and checked (a database of the program, sound, not newer than the program) before
// anything is touched; then the work database is closed and, unless another program still has
// it open, a journal is written (database/RestoreRecovery.h), its file (with its log files)
// becomes workPath + ".BAK" (the older ".BAK" goes only after that), the candidate takes its
// name and the database is opened again.
RestoreOutcome RestoreBackup(
    const QString &source, const QString &workPath, const RestoreSteps &steps);

// Checks a database file as a restore candidate: the empty text when it may become the work
// database, else the reason. newer is set for a database of a newer program, recipes to the
// number of its recipes outside the recycle bin.
QString CheckRestoreCandidate(
    const QString &path, bool *newer = nullptr, qint32 *recipes = nullptr);

} // namespace exchange
