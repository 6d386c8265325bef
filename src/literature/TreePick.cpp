/*
 * Reads ids out of tree node keys, resolves guest aliases to the address behind them and searches
 * node texts in a circle.
 */
#include "literature/TreePick.h"

#include "addresses/ClAddress.h"

namespace literature {

// At most nine digits are read, so toInt cannot overflow: "T02N15" from position 5 gives 15.
qint32 TreePickKeyNumber(const QString &key, int keyStart)
{
    const int from = keyStart - 1;
    int end = from;
    while (end < key.size() && end - from < 9 && key.at(end).isDigit())
        ++end;
    return end > from ? key.mid(from, end - from).toInt() : 0;
}

qint32 TreePickGuestId(dao::Database &db, const QString &key)
{
    const qint32 rowId = TreePickKeyNumber(key, 5);
    if (key.size() < 4 || key.at(3) != u'A')
        return rowId;
    // An alias row is rebuilt by every save of its address: only the address it names lasts.
    ClAddress address;
    address.SetDB(db);
    return address.GetID(rowId) ? address.id() : -1;
}

int TreePickNextHit(const QStringList &texts, int last, const QString &search)
{
    if (search.isEmpty() || texts.isEmpty())
        return -1;
    const int n = int(texts.size());
    // With three texts and last 2 the walk starts at 0 again; the node at last is tried at the
    // end.
    const int start = last < 0 || last >= n ? 0 : last + 1;
    for (int step = 0; step < n; ++step) {
        const int i = (start + step) % n;
        if (texts.at(i).contains(search, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace literature
