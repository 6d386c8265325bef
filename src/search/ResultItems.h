// A neutral list that the search fills for list views, tree views and combo boxes; the
// windows copy it into their controls. Keys are unique, as in a list view.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace search {

struct ResultItem {
    QString key; // "R" and the recipe id; empty for combo entries
    QString text;
    QString parentKey; // tree nodes: the parent node's key, empty at the top level
    QStringList subItems; // list views: the texts of the further columns
    QVariant data; // combo boxes: the item data
    bool expanded = false;
};

class ResultItems {
public:
    void clear();
    // False (and nothing added) when an item with the same non-empty key exists.
    bool add(const ResultItem &item);
    bool contains(const QString &key) const { return m_index.contains(key); }
    const ResultItem *find(const QString &key) const;
    ResultItem *find(const QString &key);
    const std::vector<ResultItem> &items() const { return m_items; }
    qsizetype size() const { return qsizetype(m_items.size()); }

    // The selected item's key; empty for none.
    QString selectedKey;

private:
    std::vector<ResultItem> m_items;
    QHash<QString, qsizetype> m_index;
};

} // namespace search
