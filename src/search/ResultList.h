// The neutral result list of a search: the rows a result list view shows, keyed "R" and the
// recipe id, with the title and the further columns. The search window copies it into its
// list view. Keys are unique, as in a list view.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace search {

struct ResultListItem {
    QString key;
    QString text;
    QStringList subItems; // column 1: ">" for a child recipe; column 2: "*" for a picture
};

class ResultList {
public:
    void clear();
    // False (and nothing added) when an item with the same key exists.
    bool add(const ResultListItem &item);
    bool add(ResultListItem &&item);
    // For rows whose keys are unique already (one per recipe id): no look-up per row.
    void addUnique(ResultListItem &&item);
    bool contains(const QString &key) const { return index().contains(key); }
    const ResultListItem *find(const QString &key) const;
    const std::vector<ResultListItem> &items() const { return m_items; }
    void reserve(qsizetype n);
    // Hands the rows over (a window's model takes them without a copy); the list is empty after.
    std::vector<ResultListItem> takeItems();
    qsizetype size() const { return qsizetype(m_items.size()); }

    // The selected item's key; empty for none.
    QString selectedKey;

private:
    // The key index, made when first asked for: a filled list is mostly only shown.
    const QHash<QString, qsizetype> &index() const;

    std::vector<ResultListItem> m_items;
    mutable QHash<QString, qsizetype> m_index;
};

} // namespace search
