#include "database/RecentDatabases.h"

#include "common/Settings.h"

#include <QDir>

namespace database {

namespace {

QString key(int n)
{
    return QStringLiteral("DBLastUse%1").arg(n);
}

bool sameFile(const QString &a, const QString &b)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(a))
        == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

} // namespace

QStringList RecentDatabases(int max)
{
    QStringList out;
    for (int n = 1; n <= max; ++n) {
        const QString value = GetSetting(QString(), key(n), QString(), true);
        if (value.isEmpty())
            break;
        out << value;
    }
    return out;
}

void PushRecentDatabase(const QString &path)
{
    if (path.trimmed().isEmpty())
        return;
    QStringList ring {path};
    for (const QString &entry : RecentDatabases())
        if (!sameFile(entry, path))
            ring << entry;
    for (int n = 1; n <= kRecentDatabaseCount; ++n) {
        const QString value = n <= ring.size() ? ring.at(n - 1) : QString();
        if (value != GetSetting(QString(), key(n), QString(), true))
            SaveSetting(QString(), key(n), value, true);
    }
}

} // namespace database
