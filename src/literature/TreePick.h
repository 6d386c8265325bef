// The tree picker's logic without its window: the id a node key stands for and the search that
// walks the nodes in the order they were added.
#pragma once

#include <QString>
#include <QStringList>

namespace dao {
class Database;
}

namespace literature {

// The number read from the key from position keyStart on (counted from 1); reading stops at
// the first character that is no digit; none gives 0.
qint32 TreePickKeyNumber(const QString &key, int keyStart);

// The real address of a guest node: its own id for an address node ("T02N15"), the address an
// alias row names for an alias node ("T02A212"); -1 when the address does not exist (any more).
qint32 TreePickGuestId(dao::Database &db, const QString &key);

// The index of the next node, after last (-1: none chosen yet), whose text contains the search
// text, ignoring case; the walk goes on from the first node up to last. -1 without a hit.
int TreePickNextHit(const QStringList &texts, int last, const QString &search);

} // namespace literature
