// Neutral targets for the routines that fill list, combo and tree controls. Logic fills these
// interfaces; ui/FillSinkWidgets.h adapts them to QListWidget, QComboBox and QTreeWidget, and
// the memory sinks below serve tests and callers that only want the rows.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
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

// A tree view whose nodes are found by key: the one keyed tree of the category, menu, lexicon
// and food trees. Keys are unique; an addition under a missing parent or with a key already
// present is refused.
class TreeSink {
public:
    virtual ~TreeSink() = default;
    virtual void clear() = 0;
    // Adds a node under parentKey (empty: a root). False, and nothing added, when the parent
    // key is missing or the key exists already.
    virtual bool addNode(const QString &parentKey, const QString &key, const QString &text) = 0;
    virtual bool hasNode(const QString &key) const = 0;
    // Adds a node right before the node siblingKey, under the same parent. False, and nothing
    // added, when the sibling is missing or the key exists already.
    virtual bool insertBefore(const QString &siblingKey, const QString &key, const QString &text)
        = 0;
    // Children of the node (empty key: the roots); -1 when the node is missing.
    virtual int childCount(const QString &key) const = 0;
    virtual QString text(const QString &key) const = 0;
    virtual void setText(const QString &key, const QString &text) = 0;
    // A picture by name (the image lists' names: "Folder", "Tool", "Notiz", ...).
    virtual void setImage(const QString &key, const QString &image, const QString &selectedImage)
    {
        Q_UNUSED(key)
        Q_UNUSED(image)
        Q_UNUSED(selectedImage)
    }
    // Keys of the node's children in tree order (empty key: the roots).
    virtual QStringList childKeys(const QString &key) const
    {
        Q_UNUSED(key)
        return {};
    }
    // The key of the node's parent; "" for a root or a missing node.
    virtual QString parentKey(const QString &key) const
    {
        Q_UNUSED(key)
        return {};
    }
    // Removes the node with everything below it; false when it is missing.
    virtual bool removeNode(const QString &key)
    {
        Q_UNUSED(key)
        return false;
    }
    // The node's children are kept sorted by text.
    virtual void setSorted(const QString &key) = 0;
    // Sorted by text as well, but a run of digits counts by its value: issue 2 before issue 10.
    virtual void setSortedByNumber(const QString &key) { setSorted(key); }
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
        QString image;
        bool byNumber = false;
    };
    void clear() override;
    bool addNode(const QString &parentKey, const QString &key, const QString &text) override;
    bool hasNode(const QString &key) const override { return index.contains(key); }
    bool insertBefore(const QString &siblingKey, const QString &key, const QString &text) override;
    int childCount(const QString &key) const override;
    QString text(const QString &key) const override;
    void setText(const QString &key, const QString &text) override;
    void setImage(const QString &key, const QString &image, const QString &selectedImage) override;
    QStringList childKeys(const QString &key) const override { return children(key); }
    QString parentKey(const QString &key) const override;
    bool removeNode(const QString &key) override;
    void setSorted(const QString &key) override;
    void setSortedByNumber(const QString &key) override;
    void setExpanded(const QString &key, bool expanded) override;
    void reveal(const QString &key, bool select) override;

    const Node *node(const QString &key) const;
    // Keys of the children of parentKey (empty: the roots) in tree order (the order added,
    // where insertBefore placed a node before its sibling; sorting is left to the views).
    QStringList children(const QString &parentKey) const;

    std::vector<Node> nodes; // in tree order
    QHash<QString, int> index;
    QString selectedKey;
};

} // namespace fill
