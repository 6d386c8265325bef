// Neutral targets for the routines that fill list, combo and tree controls. Logic fills these
// interfaces; ui/FillSinkWidgets.h adapts them to QListWidget, QComboBox and QTreeWidget, and
// the memory sinks below serve tests and callers that only want the rows.
#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace fill {

// A list box or combo box: items with a text and a 32-bit id as item data.
class ListSink {
public:
    virtual ~ListSink() = default;
    virtual void clear() = 0;
    // Adds an item and returns the index it landed at (a sorting control places it).
    virtual int addItem(const QString &text, qint32 id) = 0;
    virtual int count() const = 0;
    virtual qint32 itemData(int index) const = 0;
    // -1 when nothing is selected.
    virtual int selectedIndex() const = 0;
    virtual void setSelectedIndex(int index) = 0;
};

// A tree view whose nodes are found by key.
class TreeSink {
public:
    virtual ~TreeSink() = default;
    virtual void clear() = 0;
    // Adds a node under parentKey (empty: a root). False, and nothing added, when the parent
    // key is missing or the key exists already.
    virtual bool addNode(const QString &parentKey, const QString &key, const QString &text) = 0;
    virtual bool hasNode(const QString &key) const = 0;
    // The node's children are kept sorted by text.
    virtual void setSorted(const QString &key) = 0;
    virtual void setExpanded(const QString &key, bool expanded) = 0;
    // Makes the node visible (its ancestors expanded) and, with select, the selected node.
    virtual void reveal(const QString &key, bool select)
    {
        Q_UNUSED(key)
        Q_UNUSED(select)
    }
};

class MemoryListSink final : public ListSink {
public:
    struct Item {
        QString text;
        qint32 id = 0;
    };
    void clear() override;
    int addItem(const QString &text, qint32 id) override;
    int count() const override { return int(items.size()); }
    qint32 itemData(int index) const override;
    int selectedIndex() const override { return selected; }
    void setSelectedIndex(int index) override { selected = index; }

    std::vector<Item> items;
    int selected = -1;
};

class MemoryTreeSink final : public TreeSink {
public:
    struct Node {
        QString parentKey;
        QString key;
        QString text;
        bool sorted = false;
        bool expanded = false;
    };
    void clear() override;
    bool addNode(const QString &parentKey, const QString &key, const QString &text) override;
    bool hasNode(const QString &key) const override { return index.contains(key); }
    void setSorted(const QString &key) override;
    void setExpanded(const QString &key, bool expanded) override;
    void reveal(const QString &key, bool select) override;

    const Node *node(const QString &key) const;
    // Keys of the children of parentKey (empty: the roots) in the order they were added.
    QStringList children(const QString &parentKey) const;

    std::vector<Node> nodes; // in the order added
    QHash<QString, int> index;
    QString selectedKey;
};

} // namespace fill
