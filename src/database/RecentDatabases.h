// The ring of recently used databases: settings DBLastUse1 (most recent) to DBLastUse9 in the
// settings file, full paths.
#pragma once

#include <QString>
#include <QStringList>

namespace database {

inline constexpr int kRecentDatabaseCount = 9;

// Entries 1 to max, stopping at the first empty one.
QStringList RecentDatabases(int max = kRecentDatabaseCount);

// Puts path in front of the ring. An entry naming the same file is dropped first, an empty
// path changes nothing, and the ring keeps at most nine entries.
void PushRecentDatabase(const QString &path);

} // namespace database
