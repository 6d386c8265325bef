// The fill sinks of common/FillSink.h over real controls: a list box, a combo box (item data
// = the id in Qt::UserRole) and a tree view (the node key in Qt::UserRole of column 0).
#pragma once

#include "common/FillSink.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <functional>

class QComboBox;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace fill {

class ListWidgetSink final : public ListSink {
public:
    explicit ListWidgetSink(QListWidget *list)
        : m_list(list)
    {
    }
    void clear() override;
    int addItem(const QString &text, qint32 id) override;
    int count() const override;
    qint32 itemData(int index) const override;
    int selectedIndex() const override;
    void setSelectedIndex(int index) override;

private:
    QListWidget *m_list;
};

class ComboBoxSink final : public ListSink {
public:
    explicit ComboBoxSink(QComboBox *combo)
        : m_combo(combo)
    {
    }
    void clear() override;
    int addItem(const QString &text, qint32 id) override;
    int count() const override;
    qint32 itemData(int index) const override;
    int selectedIndex() const override;
    void setSelectedIndex(int index) override;

private:
    QComboBox *m_combo;
};

class TreeWidgetSink final : public TreeSink {
public:
    // sortRoots keeps the top level in text order too.
    explicit TreeWidgetSink(QTreeWidget *tree, bool sortRoots = false);
    void clear() override;
    bool addNode(const QString &parentKey, const QString &key, const QString &text) override;
    bool hasNode(const QString &key) const override { return m_items.contains(key); }
    bool insertBefore(const QString &siblingKey, const QString &key, const QString &text) override;
    int childCount(const QString &key) const override;
    QString text(const QString &key) const override;
    void setText(const QString &key, const QString &text) override;
    // Pictures come from the image provider given to the sink (none: no pictures).
    void setImage(const QString &key, const QString &image, const QString &selectedImage) override;
    QStringList childKeys(const QString &key) const override;
    QString parentKey(const QString &key) const override;
    bool removeNode(const QString &key) override;
    void setSorted(const QString &key) override;
    void setSortedByNumber(const QString &key) override;
    void setExpanded(const QString &key, bool expanded) override;
    void reveal(const QString &key, bool select) override;

    // The picture of a name; the lexicon trees give their image lists here.
    std::function<QIcon(const QString &name)> images;

    QTreeWidgetItem *item(const QString &key) const { return m_items.value(key); }
    // The key of a node of this tree.
    static QString keyOf(const QTreeWidgetItem *item);
    // Finds a node by key in any tree (also one filled earlier by another sink).
    static QTreeWidgetItem *findKey(QTreeWidget *tree, const QString &key);

private:
    QTreeWidget *m_tree;
    bool m_sortRoots;
    QHash<QString, QTreeWidgetItem *> m_items;
    QHash<QString, int> m_sorted; // key of a sorted node -> how its children are sorted
};

} // namespace fill
