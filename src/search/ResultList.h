// The neutral result list of a search: the rows a result list view shows, keyed "R" and the
// recipe id, with the title and the further columns. The search window copies it into its
// list view. Keys are unique, as in a list view.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace search {

// A row's key: "R" and the recipe id. A window lists up to 100,000 rows and asks for few of
// their keys, so the text is made only when asked for; a key of any other form is kept as text.
class ResultKey {
public:
    ResultKey() = default;
    // Implicit: items are written with their key text.
    ResultKey(const QString &text);
    static ResultKey ofRecipe(qint32 id);

    QString toString() const;
    operator QString() const { return toString(); }
    // The id of an "R" key in its usual form ("R" and the digits of a positive id); else 0.
    qint32 recipeId() const { return m_id; }
    bool isEmpty() const { return m_id == 0 && m_text.isEmpty(); }

    friend bool operator==(const ResultKey &a, const ResultKey &b)
    {
        return a.m_id == b.m_id && a.m_text == b.m_text;
    }
    friend size_t qHash(const ResultKey &key, size_t seed = 0)
    {
        return key.m_id != 0 ? qHash(key.m_id, seed) : qHash(key.m_text, seed);
    }

private:
    qint32 m_id = 0; // > 0: the key is "R" and this id, m_text stays empty
    QString m_text;
};

struct ResultListItem {
    ResultKey key;
    QString text;
    QStringList subItems; // column 1: ">" for a child recipe; column 2: "*" for a picture
};

// A search's rows as the search window lists them: every title in one text, each row its id,
// its marks and where its title lies. 100,000 rows are a few allocations, not one per title.
// The titles stay in the database's UTF-8 and are decoded only for the rows asked for.
struct ResultRows {
    struct Row {
        qint32 id = 0;
        qint32 parent = 0; // > 0: a child recipe (">")
        qsizetype titleStart = 0;
        qint32 titleLength = 0;
        bool picture = false; // "*"
    };
    QByteArray titles; // UTF-8
    std::vector<Row> rows;

    size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    QString title(size_t i) const;
    // Row i as the list's item (key, title and the mark columns).
    ResultListItem item(size_t i) const;
    // The rows from `from` on (all of them without a copy when from is 0).
    ResultRows takeFrom(size_t from);
    void clear()
    {
        titles.clear();
        rows.clear();
    }
};

class ResultList {
public:
    void clear();
    // False (and nothing added) when an item with the same key exists.
    bool add(const ResultListItem &item);
    bool add(ResultListItem &&item);
    // For rows whose keys are unique already (one per recipe id): no look-up per row.
    void addUnique(ResultListItem &&item);
    bool contains(const QString &key) const { return index().contains(ResultKey(key)); }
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
    const QHash<ResultKey, qsizetype> &index() const;

    std::vector<ResultListItem> m_items;
    mutable QHash<ResultKey, qsizetype> m_index;
};

} // namespace search
