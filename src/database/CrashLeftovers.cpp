#include "database/CrashLeftovers.h"

#include "common/AppContext.h"
#include "common/ZipPacking.h"
#include "platform/dao/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <memory>

namespace database {

namespace {

const QString kInstanceLock = QStringLiteral("instance.lock");

void removeWithSideFiles(const QString &path)
{
    QFile::remove(path);
    dao::RemoveSideFiles(path);
}

void removeInitFiles(const QDir &folder)
{
    removeWithSideFiles(folder.filePath(QString::fromLatin1(kInitTemplate)));
    QFile::remove(folder.filePath(QString::fromLatin1(kInitCsv)));
    QFile::remove(folder.filePath(QString::fromLatin1(kInitAlx)));
}

// Held until the program ends; a lock whose process is gone counts as free.
std::unique_ptr<QLockFile> &ownLock()
{
    static auto *lock = new std::unique_ptr<QLockFile>();
    return *lock;
}

} // namespace

void RemoveDatabaseLeftovers(const QString &databasePath)
{
    if (databasePath.isEmpty())
        return;
    removeWithSideFiles(databasePath + QStringLiteral(".$$$"));
    removeWithSideFiles(databasePath + QStringLiteral(".new"));
    // A repair's new file and a safety copy still being written, both unfinished.
    removeWithSideFiles(databasePath + QStringLiteral(".rep"));
    QFile::remove(databasePath + QStringLiteral(".BAK.part"));
}

void RemoveTemporaryLeftovers()
{
    const QString own = appContext().TempFolder;
    if (own.isEmpty())
        return;
    const QDir ownDir(own);
    const QString ownLockPath = ownDir.filePath(kInstanceLock);
    if (!ownLock() || ownLock()->fileName() != ownLockPath) {
        ownLock() = std::make_unique<QLockFile>(ownLockPath);
        ownLock()->setStaleLockTime(0); // only a lock whose process is gone is stale
        ownLock()->tryLock(0);
    }
    removeInitFiles(ownDir);

    // Folders of other runs share the own folder's name up to its unique ending.
    const QString ownName = QFileInfo(QDir::cleanPath(own)).fileName();
    const qsizetype dash = ownName.lastIndexOf(u'-');
    if (dash <= 0)
        return;
    QDir base(QFileInfo(QDir::cleanPath(own)).absolutePath());
    const QStringList siblings = base.entryList(
        {ownName.left(dash + 1) + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : siblings) {
        if (name == ownName)
            continue;
        const QDir other(base.filePath(name));
        if (!QFileInfo(other.path()).isWritable())
            continue;
        // Only a run that marked its folder and whose process is gone has ended; a folder
        // without a mark may belong to a run that has not got that far yet.
        const QString lockPath = other.filePath(kInstanceLock);
        if (!QFileInfo::exists(lockPath))
            continue;
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue; // that run is still going
        // Everything in it was that run's own: a normal end removes its files too. A killed
        // run leaves database copies of exports and imports there.
        lock.unlock();
        QDir(other.path()).removeRecursively();
    }
}

void ReleaseTemporaryFolderMark()
{
    ownLock().reset();
}

} // namespace database
