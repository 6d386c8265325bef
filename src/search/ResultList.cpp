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
    return add(ResultListItem(item));
}

bool ResultList::add(ResultListItem &&item)
{
    if (index().contains(item.key))
        return false;
    m_index.insert(item.key, qsizetype(m_items.size()));
    m_items.push_back(std::move(item));
    return true;
}

void ResultList::addUnique(ResultListItem &&item)
{
    m_items.push_back(std::move(item));
}

const QHash<QString, qsizetype> &ResultList::index() const
{
    // Keys are unique, so a complete index has one entry per item.
    if (m_index.size() != qsizetype(m_items.size())) {
        m_index.clear();
        m_index.reserve(qsizetype(m_items.size()));
        for (size_t i = 0; i < m_items.size(); ++i)
            m_index.insert(m_items[i].key, qsizetype(i));
    }
    return m_index;
}

void ResultList::reserve(qsizetype n)
{
    m_items.reserve(size_t(n));
}

std::vector<ResultListItem> ResultList::takeItems()
{
    std::vector<ResultListItem> items = std::move(m_items);
    clear();
    return items;
}

const ResultListItem *ResultList::find(const QString &key) const
{
    const QHash<QString, qsizetype> &keys = index();
    const auto it = keys.constFind(key);
    return it == keys.constEnd() ? nullptr : &m_items[size_t(it.value())];
}

} // namespace search
