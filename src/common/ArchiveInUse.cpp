#include "common/ArchiveInUse.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace {

// One mark per archive for every program of this computer: in the shared temporary folder,
// named after the archive's real path.
QString markFor(const QString &archive)
{
    const QFileInfo info(archive);
    const QString real = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    const QByteArray hash
        = QCryptographicHash::hash(real.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("Tellaron-Archiv-%1.lock").arg(QString::fromLatin1(hash)));
}

} // namespace

ArchiveInUse::ArchiveInUse(const QString &archive)
    : m_lock(std::make_unique<QLockFile>(markFor(archive)))
{
    m_lock->setStaleLockTime(0); // only a mark of a program that ended is stale
}

ArchiveInUse::~ArchiveInUse() = default;

bool ArchiveInUse::hold(int waitMs)
{
    return m_lock->tryLock(waitMs);
}
