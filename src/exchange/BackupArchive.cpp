#include "exchange/BackupArchive.h"

#include "common/FileErrors.h"
#include "common/PrivateFolder.h"
#include "common/ResText.h"
#include "common/Settings.h"
#include "database/DataFolder.h"
#include "database/DatabaseOrigin.h"
#include "database/DatabaseVersion.h"
#include "database/RestoreRecovery.h"
#include "database/SchemaVersion.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Database.h"
#include "platform/dao/DatabaseFile.h"
#include "platform/dao/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace exchange {

namespace {

const QString kPrefix = QStringLiteral("BACKUP_");
const char *const kLogSuffixes[] = {"-wal", "-shm"};

bool hasBackupSuffix(const QString &name)
{
    return name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

bool defaultRename(const QString &from, const QString &to)
{
    return QFile::rename(from, to);
}

} // namespace

QString BackupBaseName(const QDateTime &time)
{
    return kPrefix + time.toString(QStringLiteral("yyMMdd-HHmm"));
}

QString FreeBackupBaseName(const QString &folder, const QDateTime &time)
{
    const QString base = BackupBaseName(time);
    const QDir dir(folder);
    QString name = base;
    for (int n = 2;; ++n) {
        if (!QFileInfo::exists(dir.filePath(name + QStringLiteral(".zip")))
            && !QFileInfo::exists(dir.filePath(name + QStringLiteral(".db"))))
            return name;
        name = base + QStringLiteral("-%1").arg(n);
    }
}

QString StandardBackupFolder()
{
    return database::DataFolderOrProgramFolder() + QStringLiteral("BACKUP");
}

QStringList BackupFolders()
{
    QStringList folders {StandardBackupFolder()};
    const QString own
        = GetSetting(QString(), QStringLiteral("BACKUPFOLDER"), QString(), false).trimmed();
    if (!own.isEmpty())
        folders << QDir::fromNativeSeparators(own);
    return folders;
}

bool IsInBackupFolder(const QString &path)
{
    const QString target = database::ResolvedPath(path);
    for (const QString &folder : BackupFolders()) {
        const QString base = database::ResolvedPath(folder);
        if (target == base || target.startsWith(base + u'/'))
            return true;
    }
    return false;
}

bool IsProgramArchive(const QString &path)
{
    const QString target = database::ResolvedPath(path);
    return target.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)
        && QFileInfo(target).absolutePath() == database::ResolvedPath(database::ProgramFolder());
}

bool IsWorkDatabaseFile(const QString &path, const QString &workPath)
{
    if (workPath.isEmpty())
        return false;
    const QString target = database::ResolvedPath(path);
    for (const char *suffix : {"", "-wal", "-shm", ".BAK"})
        if (target == database::ResolvedPath(workPath + QLatin1String(suffix)))
            return true;
    return false;
}

void RemoveBackupLeftovers(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    RemoveEndedPrivateFolders(folder, QStringLiteral(".BACKUP-"));
    // libzip's temporary archive of an earlier program version, "BACKUP_….zip.XXXXXX".
    RemoveStaleFiles(folder, kPrefix + QStringLiteral("*.zip.??????"));
}

BackupOutcome MakeBackup(const QString &databasePath, const QString &folder, const QDateTime &time,
    const std::function<void(const QString &text)> &status)
{
    BackupOutcome out;
    if (status)
        status(QStringLiteral("Aktuelle Arbeitsdatenbank wird kopiert"));
    if (!QDir().mkpath(folder)) {
        out.error = QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.")
                        .arg(QDir::toNativeSeparators(folder));
        return out;
    }
    RemoveBackupLeftovers(folder);
    const QDir dir(folder);
    const QString base = FreeBackupBaseName(folder, time);
    // The copy and the archive are made in a private folder, so no half-written file ever
    // carries a backup's name, and a killed backup leaves only that folder.
    PrivateFolder work(folder, QStringLiteral(".BACKUP-"));
    if (!work.isValid()) {
        out.error = QStringLiteral("Im Ordner „%1“ kann nicht geschrieben werden: %2")
                        .arg(QDir::toNativeSeparators(folder), work.errorString());
        return out;
    }
    const QString copy = work.filePath(base + QStringLiteral(".db"));
    try {
        dao::CompactDatabase(databasePath, copy);
    } catch (const dao::Error &e) {
        out.error = e.number() == dao::errDatabaseLocked
            ? QStringLiteral("Zugriff verweigert. Ist die Datenbank durch einen anderen Anwender "
                             "noch geöffnet?")
            : e.description();
        return out;
    }

    if (status)
        status(LoadResText(4767));
    const QString packed = work.filePath(base + QStringLiteral(".zip"));
    QString packError;
    {
        clsZIP zip;
        // The user waits with the window locked: the fastest level packs 200 MB in a few
        // seconds, the default level takes four times as long for a quarter less.
        zip.SetCompressionLevel(1);
        if (!zip.NewZIPFile(packed) || !zip.AddFile(copy)) {
            packError = QStringLiteral("Das Archiv „%1“ kann nicht angelegt werden.")
                            .arg(QDir::toNativeSeparators(packed));
        } else if (zip.Add(false) != 0) {
            packError
                = QStringLiteral("Die Datenbank konnte nicht gepackt werden: ") + zip.LastResult();
        }
    }
    if (packError.isEmpty()) {
        // The archive counts only when it holds the copy whole.
        clsZIP check;
        if (check.LoadZIPFile(packed) != 1
            || check.ZIPFilename(1) != base + QStringLiteral(".db")) {
            packError = QStringLiteral("Das Archiv enthält die Datenbank nicht vollständig.");
        } else if (check.CheckEntry(1) != 0) {
            packError = QStringLiteral("Das Archiv ist fehlerhaft: ") + check.LastResult();
        }
    }
    const QString archive = dir.filePath(base + QStringLiteral(".zip"));
    if (packError.isEmpty()) {
        if (QFile::rename(packed, archive)) {
            out.ok = true;
            out.file = archive;
            return out;
        }
        packError = QStringLiteral("Das Archiv kann nicht „%1“ genannt werden.")
                        .arg(QDir::toNativeSeparators(archive));
    }
    // The unpacked copy is the backup then.
    QFile::remove(packed);
    const QString kept = dir.filePath(base + QStringLiteral(".db"));
    if (QFile::rename(copy, kept)) {
        out.ok = true;
        out.file = kept;
    }
    out.error = packError;
    return out;
}

QList<BackupListEntry> ListBackups(const QString &folder)
{
    QList<BackupListEntry> list;
    const QFileInfoList files = QDir(folder).entryInfoList(
        {kPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &fi : files) {
        const QString name = fi.fileName();
        // Linux names keep their case: the pattern above finds only the exact prefix.
        if (!name.startsWith(kPrefix) || !hasBackupSuffix(name))
            continue;
        // The whole stem, so a second backup of the same minute ("-2") reads apart.
        const QString stem = name.mid(kPrefix.size());
        list.append({name, stem.left(stem.lastIndexOf(u'.')), fi.lastModified()});
    }
    return list;
}

bool DeleteBackup(const QString &folder, const QString &fileName, QString *error)
{
    // Only a backup's own name, never a path leading elsewhere.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\')
        || !fileName.startsWith(kPrefix) || !hasBackupSuffix(fileName)) {
        if (error)
            *error = QStringLiteral("Keine Datensicherung: %1").arg(fileName);
        return false;
    }
    QFile file(QDir(folder).filePath(fileName));
    if (file.remove())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool IsOnNetworkFileSystem(const QString &path)
{
    const QFileInfo fi(path);
    const QStorageInfo storage(fi.exists() ? fi.absoluteFilePath() : fi.absolutePath());
    if (!storage.isValid())
        return false;
    const QString type = QString::fromLatin1(storage.fileSystemType()).toLower();
    static const char *const kNetworkTypes[] = {"nfs", "nfs4", "cifs", "smb", "smb2", "smb3",
        "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs", "fuse.sshfs", "sshfs", "fuse.davfs",
        "davfs", "fuse.glusterfs", "fuse.cephfs", "fuse.smbnetfs", "fuse.rclone"};
    for (const char *known : kNetworkTypes)
        if (type == QLatin1String(known))
            return true;
    return false;
}

QString CheckRestoreCandidate(const QString &path, bool *newer, qint32 *recipes)
{
    if (newer)
        *newer = false;
    const QString notOurs = QStringLiteral("Die Datei enthält keine Tellaron-Datenbank.");
    QString integrity;
    try {
        integrity = dao::IntegrityCheck(path);
    } catch (const dao::Error &e) {
        return notOurs + QStringLiteral(" (") + e.description() + u')';
    }
    if (integrity != QLatin1String("ok")) {
        QStringList lines = integrity.split(u'\n');
        if (lines.size() > 3)
            lines = lines.mid(0, 3) << QStringLiteral("...");
        return QStringLiteral("Die Datenbank ist beschädigt:\n") + lines.join(u'\n');
    }
    try {
        auto db = dao::OpenDatabase(path, false, true);
        dao::TableDefs tables = db->TableDefs();
        if (!tables.find(QStringLiteral("T_VERSION")) || !tables.find(QStringLiteral("T_REZ_KOPF")))
            return notOurs;
        const QString version = database::ReadDatabaseVersion(*db);
        const QString program = database::ProgramVersionText();
        if (version > program) {
            if (newer)
                *newer = true;
            return QStringLiteral("Die Datensicherung stammt von einer neueren Programmversion "
                                  "(Datenbank %1, Programm %2) und kann mit dieser Version nicht "
                                  "zurückgeladen werden.")
                .arg(database::ViewVersion(version), database::ViewVersion(program));
        }
        const auto origin = database::ReadDatabaseOrigin(*db);
        if (origin && !origin->workDatabase)
            return QStringLiteral("Die Datei ist eine Transfer-Datenbank, keine Arbeitsdatenbank.");
        if (recipes) {
            // An older schema without the recycle-bin mark counts every recipe.
            const bool marked = tables.find(QStringLiteral("T_REZ_KOPF"))
                                    ->Fields()
                                    .find(QStringLiteral("FlagDeleted"));
            auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")
                    + (marked ? QStringLiteral(" WHERE FlagDeleted = 0 OR FlagDeleted IS NULL")
                              : QString()),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            *recipes = rs->Fields(0).Value().toInt();
        }
    } catch (const dao::Error &e) {
        return notOurs + QStringLiteral(" (") + e.description() + u')';
    }
    return {};
}

RestoreOutcome RestoreBackup(
    const QString &source, const QString &workPath, const RestoreSteps &steps)
{
    auto status = [&](const QString &text) {
        if (steps.status)
            steps.status(text);
    };
    auto rename = [&](const QString &from, const QString &to) {
        return steps.renameFile ? steps.renameFile(from, to) : defaultRename(from, to);
    };
    auto fail = [](RestoreFailure failure, const QString &why) {
        RestoreOutcome out;
        out.failure = failure;
        out.error = why;
        return out;
    };

    // Another program instance (here or on another computer) that has the database open would
    // go on writing into the renamed file and lose its work: nothing is replaced under it. It
    // is asked before anything is unpacked or closed, so a refusal leaves the user where he is.
    const auto inUse = [&] {
        return fail(RestoreFailure::InUse,
            QStringLiteral("Die Datenbank „%1“ ist noch in einem anderen Tellaron-Programm "
                           "geöffnet (auf diesem oder einem anderen Rechner). Sie kann erst "
                           "zurückgeladen werden, wenn alle anderen Benutzer das Programm "
                           "beendet haben. Die Datenbank ist unverändert.")
                .arg(QDir::toNativeSeparators(workPath)));
    };
    try {
        if (dao::DatabaseFileOpenElsewhere(workPath))
            return inUse();
    } catch (const dao::Error &) {
        return inUse();
    }

    const QFileInfo work(workPath);
    // What earlier restores of this database left behind goes first.
    database::RecoverInterruptedRestore(workPath);
    // The candidate is made beside the work database, so taking its place is a rename.
    PrivateFolder stage(work.absolutePath(), database::RestoreFolderPrefix());
    if (!stage.isValid())
        return fail(RestoreFailure::Unpack,
            QStringLiteral("Im Ordner „%1“ kann nicht geschrieben werden: %2")
                .arg(QDir::toNativeSeparators(work.absolutePath()), stage.errorString()));

    QString candidate;
    if (source.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        status(LoadResText(3427));
        clsZIP zip;
        const qint32 entries = zip.LoadZIPFile(source);
        if (entries < 0)
            return fail(RestoreFailure::Unpack,
                QStringLiteral("Die Datei „%1“ ist nicht vorhanden.")
                    .arg(QDir::toNativeSeparators(source)));
        // An archive that cannot be read is damaged or cut short; it is no archive without a
        // database.
        if (zip.LoadError() != 0)
            return fail(RestoreFailure::Unpack,
                QStringLiteral("Die Datensicherung „%1“ kann nicht gelesen werden: ")
                        .arg(QDir::toNativeSeparators(source))
                    + zip.LastResult().section(QStringLiteral(": "), 1));
        qint32 found = 0;
        for (qint32 i = 1; i <= zip.ZIPFilecount() && found == 0; ++i)
            if (zip.ZIPFilename(i).endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
                found = i;
        if (found == 0)
            return fail(RestoreFailure::NoDatabaseInArchive, LoadResText(3428));
        zip.ZIPSelect(found, -1);
        if (zip.Expand(stage.path(), false) != 0)
            return fail(RestoreFailure::Unpack,
                QStringLiteral("Die Datenbank konnte nicht aus der Datensicherung „%1“ entpackt "
                               "werden: ")
                        .arg(QDir::toNativeSeparators(source))
                    + zip.LastResult().section(QStringLiteral(": "), 1));
        candidate = stage.filePath(zip.ZIPFilename(found));
        if (!QFileInfo(candidate).isFile())
            return fail(RestoreFailure::Unpack, LoadResText(3428));
    } else {
        candidate = stage.filePath(QStringLiteral("restore.db"));
        QFile file(source);
        if (!file.copy(candidate))
            return fail(RestoreFailure::Unpack,
                QStringLiteral("Die Datei „%1“ konnte nicht kopiert werden: %2")
                    .arg(QDir::toNativeSeparators(source), FileErrorText(file)));
    }

    bool newer = false;
    RestoreOutcome done;
    done.recipes = -1;
    if (const QString why = CheckRestoreCandidate(candidate, &newer, &done.recipes); !why.isEmpty())
        return fail(newer ? RestoreFailure::NewerSchema : RestoreFailure::NotUsable, why);
    if (steps.acceptCandidate && !steps.acceptCandidate(candidate))
        return fail(RestoreFailure::Declined, QString());
    try {
        dao::UseWriteAheadLog(candidate);
    } catch (const dao::Error &e) {
        return fail(RestoreFailure::NotUsable, e.description());
    }

    status(LoadResText(4776));
    if (steps.closeDatabase)
        steps.closeDatabase();
    auto reopen = [&] {
        if (steps.reopenDatabase)
            steps.reopenDatabase();
    };

    // Asked again once closed: another program may have opened it in the meantime, and a
    // connection this program still held would count now.
    bool stillInUse = false;
    try {
        stillInUse = dao::DatabaseFileInUse(workPath);
    } catch (const dao::Error &) {
        stillInUse = true;
    }
    if (stillInUse) {
        reopen();
        return inUse();
    }

    // From the journal on, the private folder is the restore's record: if the program stops
    // before the end, it stays, and the next opening finishes or undoes the restore.
    stage.keep();
    QString journalError;
    if (!database::WriteRestoreJournal(stage.path(),
            {work.absoluteFilePath(), QFileInfo(candidate).fileName(), source}, &journalError)) {
        stage.keep(false);
        reopen();
        return fail(RestoreFailure::Replace,
            QStringLiteral("Im Ordner „%1“ kann nicht geschrieben werden: %2 Die "
                           "Arbeitsdatenbank ist unverändert.")
                .arg(QDir::toNativeSeparators(work.absolutePath()), journalError));
    }

    // Every move is remembered, so a failure puts each file back where it was.
    QList<QPair<QString, QString>> moved;
    // Returns what could not be put back, and keeps the private folder then, so nothing in it
    // is lost.
    auto undo = [&] {
        QStringList stuck;
        for (auto it = moved.crbegin(); it != moved.crend(); ++it)
            if (!rename(it->second, it->first))
                stuck << QStringLiteral("„%1“ liegt unter „%2“.")
                             .arg(QDir::toNativeSeparators(it->first),
                                 QDir::toNativeSeparators(it->second));
        stage.keep(!stuck.isEmpty());
        return stuck.isEmpty() ? QString() : QStringLiteral("\n") + stuck.join(u'\n');
    };
    auto move = [&](const QString &from, const QString &to) {
        if (!QFileInfo::exists(from))
            return true;
        if (!rename(from, to))
            return false;
        moved.append({from, to});
        return true;
    };
    auto moveWithLogs = [&](const QString &from, const QString &to) {
        if (!move(from, to))
            return false;
        for (const char *suffix : kLogSuffixes)
            if (!move(from + QLatin1String(suffix), to + QLatin1String(suffix)))
                return false;
        return true;
    };

    const QString bak = workPath + QStringLiteral(".BAK");
    const QString previousBak = stage.filePath(database::PreviousSafetyCopyName());
    const QString denied
        = QStringLiteral("Zugriff verweigert. Die Datenbank kann nicht zurückgespeichert werden, "
                         "wenn sie noch von einem anderen Benutzer in Verwendung ist.");
    if (!moveWithLogs(bak, previousBak) || !moveWithLogs(workPath, bak)) {
        const QString stuck = undo();
        reopen();
        // A folder the user may not write is the access refusal the message explains.
        return fail(RestoreFailure::Replace,
            (QFileInfo(work.absolutePath()).isWritable()
                    ? QStringLiteral("Die Arbeitsdatenbank „%1“ konnte nicht in „%2“ umbenannt "
                                     "werden.")
                          .arg(QDir::toNativeSeparators(workPath), QDir::toNativeSeparators(bak))
                    : denied)
                + (stuck.isEmpty() ? QStringLiteral(" Sie ist unverändert.") : stuck));
    }
    if (!rename(candidate, workPath)) {
        const QString stuck = undo();
        reopen();
        return fail(RestoreFailure::Replace,
            QStringLiteral("Die Datensicherung konnte nicht an die Stelle der Arbeitsdatenbank "
                           "„%1“ gesetzt werden.")
                    .arg(QDir::toNativeSeparators(workPath))
                + (stuck.isEmpty() ? QStringLiteral(" Die Arbeitsdatenbank ist unverändert.")
                                   : stuck));
    }
    // The previous safety copy goes with the private folder.
    stage.keep(false);
    reopen();
    done.safetyCopy = bak;
    return done;
}

} // namespace exchange
