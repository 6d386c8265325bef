#include "search/ResultList.h"

namespace search {

void ResultList::clear()
{
    m_items.clear();
    m_index.clear();
    selectedKey.clear();
}

bool ResultList::add(const ResultListItem &item)
{
    if (m_index.contains(item.key))
        return false;
    m_index.insert(item.key, qsizetype(m_items.size()));
    m_items.push_back(item);
    return true;
}

void ResultList::reserve(qsizetype n)
{
    m_items.reserve(size_t(n));
    m_index.reserve(n);
}

std::vector<ResultListItem> ResultList::takeItems()
{
    std::vector<ResultListItem> items = std::move(m_items);
    clear();
    return items;
}

const ResultListItem *ResultList::find(const QString &key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_items[size_t(it.value())];
}

} // namespace search
