#include "exchange/BackupArchive.h"

#include "common/ResText.h"
#include "database/DatabaseOrigin.h"
#include "database/DatabaseVersion.h"
#include "database/SchemaVersion.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Database.h"
#include "platform/dao/DatabaseFile.h"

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
    const QDir dir(folder);
    const QString base = FreeBackupBaseName(folder, time);
    // The copy gets its final inner name in a private folder, so no half-written file ever
    // carries a backup's name.
    QTemporaryDir work(dir.filePath(QStringLiteral(".BACKUP-XXXXXX")));
    if (!work.isValid()) {
        out.error = QStringLiteral("Im Ordner „%1“ kann nicht geschrieben werden: %2")
                        .arg(QDir::toNativeSeparators(folder), work.errorString());
        return out;
    }
    const QString copy = QDir(work.path()).filePath(base + QStringLiteral(".db"));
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
    const QString archive = dir.filePath(base + QStringLiteral(".zip"));
    QString packError;
    {
        clsZIP zip;
        // The user waits with the window locked: the fastest level packs 200 MB in a few
        // seconds, the default level takes four times as long for a quarter less.
        zip.SetCompressionLevel(1);
        if (!zip.NewZIPFile(archive) || !zip.AddFile(copy)) {
            packError = QStringLiteral("%1: Das Archiv kann nicht angelegt werden.")
                            .arg(QDir::toNativeSeparators(archive));
        } else if (const qint32 code = zip.Add(false); code != 0) {
            packError = QStringLiteral("ZIP Error: (%1) %2").arg(code).arg(zip.LastResult());
        }
    }
    if (packError.isEmpty()) {
        // The archive counts only when it holds the copy whole.
        clsZIP check;
        if (check.LoadZIPFile(archive) != 1
            || check.ZIPFilename(1) != base + QStringLiteral(".db")) {
            packError = QStringLiteral("%1: Das Archiv enthält die Datenbank nicht.")
                            .arg(QDir::toNativeSeparators(archive));
        } else if (check.CheckEntry(1) != 0) {
            packError = check.LastResult();
        }
        if (!packError.isEmpty())
            QFile::remove(archive);
    }
    if (packError.isEmpty()) {
        out.ok = true;
        out.file = archive;
        return out;
    }
    // The unpacked copy is the backup then.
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
        list.append({name, name.mid(kPrefix.size(), 11), fi.lastModified()});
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

QString CheckRestoreCandidate(const QString &path, bool *newer)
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

    const QFileInfo work(workPath);
    // The candidate is made beside the work database, so taking its place is a rename.
    QTemporaryDir stage(work.dir().filePath(QStringLiteral(".RESTORE-XXXXXX")));
    if (!stage.isValid())
        return fail(RestoreFailure::Unpack,
            QStringLiteral("Im Ordner „%1“ kann nicht geschrieben werden: %2")
                .arg(QDir::toNativeSeparators(work.absolutePath()), stage.errorString()));
    const QDir stageDir(stage.path());

    QString candidate;
    if (source.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        status(LoadResText(3427));
        clsZIP zip;
        if (zip.LoadZIPFile(source) < 0)
            return fail(RestoreFailure::Unpack,
                QStringLiteral("Die Datei „%1“ ist nicht vorhanden.")
                    .arg(QDir::toNativeSeparators(source)));
        qint32 found = 0;
        for (qint32 i = 1; i <= zip.ZIPFilecount() && found == 0; ++i)
            if (zip.ZIPFilename(i).endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
                found = i;
        if (found == 0)
            return fail(RestoreFailure::NoDatabaseInArchive, LoadResText(3428));
        zip.ZIPSelect(found, -1);
        if (zip.Expand(stage.path(), false) != 0)
            return fail(RestoreFailure::Unpack, zip.LastResult());
        candidate = stageDir.filePath(zip.ZIPFilename(found));
        if (!QFileInfo(candidate).isFile())
            return fail(RestoreFailure::Unpack, LoadResText(3428));
    } else {
        candidate = stageDir.filePath(QStringLiteral("restore.db"));
        QFile file(source);
        if (!file.copy(candidate))
            return fail(RestoreFailure::Unpack,
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), file.errorString()));
    }

    bool newer = false;
    if (const QString why = CheckRestoreCandidate(candidate, &newer); !why.isEmpty())
        return fail(newer ? RestoreFailure::NewerSchema : RestoreFailure::NotUsable, why);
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
        if (!stuck.isEmpty())
            stage.setAutoRemove(false);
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
    const QString previousBak = stageDir.filePath(QStringLiteral("previous.BAK"));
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
    reopen();
    return {};
}

} // namespace exchange
