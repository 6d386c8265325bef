#include "common/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

namespace {

// How long an unmarked folder or file counts as belonging to a job that is just starting.
constexpr qint64 kMomentSeconds = 120;

bool youngerThanAMoment(const QFileInfo &info)
{
    const QDateTime written = info.lastModified();
    return written.isValid() && written.secsTo(QDateTime::currentDateTime()) < kMomentSeconds;
}

} // namespace

PrivateFolder::PrivateFolder(const QString &parent, const QString &prefix)
{
    QTemporaryDir dir(QDir(parent).filePath(prefix + QStringLiteral("XXXXXX")));
    if (!dir.isValid()) {
        m_error = dir.errorString();
        return;
    }
    m_mark = std::make_unique<QLockFile>(QDir(dir.path()).filePath(markName()));
    m_mark->setStaleLockTime(0); // only a mark whose process is gone is free
    if (!m_mark->tryLock(0)) {
        m_error = QStringLiteral("Die Markierung im Ordner „%1“ kann nicht angelegt werden.")
                      .arg(QDir::toNativeSeparators(dir.path()));
        m_mark.reset();
        return;
    }
    dir.setAutoRemove(false);
    m_path = dir.path();
}

PrivateFolder::~PrivateFolder()
{
    if (m_mark)
        m_mark->unlock();
    if (!m_keep && !m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

QString PrivateFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

QString PrivateFolder::markName()
{
    return QStringLiteral("owner.lock");
}

bool PrivateFolderInUse(const QString &folder)
{
    if (!QFileInfo::exists(QDir(folder).filePath(PrivateFolder::markName())))
        return youngerThanAMoment(QFileInfo(folder));
    return PrivateFolderMarkHeld(folder);
}

bool PrivateFolderMarkHeld(const QString &folder)
{
    const QString markPath = QDir(folder).filePath(PrivateFolder::markName());
    if (!QFileInfo::exists(markPath))
        return false;
    QLockFile mark(markPath);
    mark.setStaleLockTime(0);
    if (!mark.tryLock(0))
        return true;
    mark.unlock();
    return false;
}

int RemoveEndedPrivateFolders(const QString &parent, const QString &prefix)
{
    int removed = 0;
    const QDir dir(parent);
    const QStringList names = dir.entryList(
        {prefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        // The pattern ignores case on some file systems; the prefix is exact.
        if (!name.startsWith(prefix))
            continue;
        const QString folder = dir.filePath(name);
        if (PrivateFolderInUse(folder))
            continue;
        if (QDir(folder).removeRecursively())
            ++removed;
    }
    return removed;
}

int RemoveStaleFiles(const QString &parent, const QString &pattern)
{
    int removed = 0;
    const QFileInfoList files
        = QDir(parent).entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        if (youngerThanAMoment(file))
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            ++removed;
    }
    return removed;
}
