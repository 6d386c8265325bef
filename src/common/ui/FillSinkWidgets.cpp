#include "common/ui/FillSinkWidgets.h"

#include "common/TextOrder.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>

namespace fill {

namespace {

// Marks a node whose children the tree keeps in text order (the value is the SortOrder).
constexpr int kSortedRole = Qt::UserRole + 40;

enum SortOrder { ByText = 1, ByNumber = 2 };

int compareTexts(const QString &a, const QString &b, int order)
{
    return order == ByNumber ? CompareCounting(a, b) : QString::localeAwareCompare(a, b);
}

// Where a text goes among the sorted children of parent (or the top level of tree): after
// equal texts, so the order of adding holds. Reads only the siblings the search visits.
int sortedPosition(
    QTreeWidget *tree, QTreeWidgetItem *parent, int count, const QString &text, int order)
{
    int lo = 0, hi = count;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const QTreeWidgetItem *sibling = parent ? parent->child(mid) : tree->topLevelItem(mid);
        if (compareTexts(sibling->text(0), text, order) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

void ListWidgetSink::clear()
{
    m_list->clear();
}

int ListWidgetSink::addItem(const QString &text, qint32 id)
{
    auto *item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, id);
    m_list->addItem(item);
    return m_list->row(item);
}

int ListWidgetSink::count() const
{
    return m_list->count();
}

qint32 ListWidgetSink::itemData(int index) const
{
    const QListWidgetItem *item = m_list->item(index);
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

int ListWidgetSink::selectedIndex() const
{
    return m_list->currentRow();
}

void ListWidgetSink::setSelectedIndex(int index)
{
    m_list->setCurrentRow(index);
}

void ComboBoxSink::clear()
{
    m_combo->clear();
}

int ComboBoxSink::addItem(const QString &text, qint32 id)
{
    m_combo->addItem(text, id);
    return m_combo->count() - 1;
}

int ComboBoxSink::count() const
{
    return m_combo->count();
}

qint32 ComboBoxSink::itemData(int index) const
{
    return m_combo->itemData(index).toInt();
}

int ComboBoxSink::selectedIndex() const
{
    return m_combo->currentIndex();
}

void ComboBoxSink::setSelectedIndex(int index)
{
    m_combo->setCurrentIndex(index);
}

TreeWidgetSink::TreeWidgetSink(QTreeWidget *tree, bool sortRoots)
    : m_tree(tree)
    , m_sortRoots(sortRoots)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        m_items.insert(keyOf(*it), *it);
        if (const int order = (*it)->data(0, kSortedRole).toInt())
            m_sorted.insert(keyOf(*it), order);
    }
}

void TreeWidgetSink::clear()
{
    m_tree->clear();
    m_items.clear();
    m_sorted.clear();
}

bool TreeWidgetSink::addNode(const QString &parentKey, const QString &key, const QString &text)
{
    if (m_items.contains(key))
        return false;
    QTreeWidgetItem *parent = nullptr;
    if (!parentKey.isEmpty()) {
        parent = m_items.value(parentKey);
        if (!parent)
            return false;
    }
    auto *item = new QTreeWidgetItem(QStringList {text});
    item->setData(0, Qt::UserRole, key);
    const int order = parent ? m_sorted.value(parentKey, 0) : m_sortRoots ? ByText : 0;
    const int n = parent ? parent->childCount() : m_tree->topLevelItemCount();
    const int at = order ? sortedPosition(m_tree, parent, n, text, order) : n;
    if (parent)
        parent->insertChild(at, item);
    else
        m_tree->insertTopLevelItem(at, item);
    m_items.insert(key, item);
    return true;
}

bool TreeWidgetSink::insertBefore(
    const QString &siblingKey, const QString &key, const QString &text)
{
    QTreeWidgetItem *sibling = m_items.value(siblingKey);
    if (!sibling || m_items.contains(key))
        return false;
    auto *item = new QTreeWidgetItem(QStringList {text});
    item->setData(0, Qt::UserRole, key);
    if (QTreeWidgetItem *parent = sibling->parent())
        parent->insertChild(parent->indexOfChild(sibling), item);
    else
        m_tree->insertTopLevelItem(m_tree->indexOfTopLevelItem(sibling), item);
    m_items.insert(key, item);
    return true;
}

int TreeWidgetSink::childCount(const QString &key) const
{
    if (key.isEmpty())
        return m_tree->topLevelItemCount();
    const QTreeWidgetItem *item = m_items.value(key);
    return item ? item->childCount() : -1;
}

QString TreeWidgetSink::text(const QString &key) const
{
    const QTreeWidgetItem *item = m_items.value(key);
    return item ? item->text(0) : QString();
}

void TreeWidgetSink::setText(const QString &key, const QString &text)
{
    if (QTreeWidgetItem *item = m_items.value(key))
        item->setText(0, text);
}

void TreeWidgetSink::setImage(const QString &key, const QString &image, const QString &)
{
    QTreeWidgetItem *item = m_items.value(key);
    if (item && images)
        item->setIcon(0, images(image));
}

QStringList TreeWidgetSink::childKeys(const QString &key) const
{
    QStringList keys;
    if (key.isEmpty()) {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
            keys << keyOf(m_tree->topLevelItem(i));
    } else if (const QTreeWidgetItem *item = m_items.value(key)) {
        for (int i = 0; i < item->childCount(); ++i)
            keys << keyOf(item->child(i));
    }
    return keys;
}

QString TreeWidgetSink::parentKey(const QString &key) const
{
    const QTreeWidgetItem *item = m_items.value(key);
    return item ? keyOf(item->parent()) : QString();
}

bool TreeWidgetSink::removeNode(const QString &key)
{
    QTreeWidgetItem *item = m_items.value(key);
    if (!item)
        return false;
    QList<QTreeWidgetItem *> pending {item};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeLast();
        m_items.remove(keyOf(node));
        m_sorted.remove(keyOf(node));
        for (int i = 0; i < node->childCount(); ++i)
            pending << node->child(i);
    }
    delete item;
    return true;
}

void TreeWidgetSink::setSorted(const QString &key)
{
    m_sorted.insert(key, ByText);
    if (QTreeWidgetItem *item = m_items.value(key)) {
        // Kept on the node, so a later sink over the same tree sorts it too.
        item->setData(0, kSortedRole, int(ByText));
        item->sortChildren(0, Qt::AscendingOrder);
    }
}

void TreeWidgetSink::setSortedByNumber(const QString &key)
{
    m_sorted.insert(key, ByNumber);
    if (QTreeWidgetItem *item = m_items.value(key)) {
        item->setData(0, kSortedRole, int(ByNumber));
        QList<QTreeWidgetItem *> children = item->takeChildren();
        std::stable_sort(children.begin(), children.end(),
            [](auto *a, auto *b) { return compareTexts(a->text(0), b->text(0), ByNumber) < 0; });
        item->addChildren(children);
    }
}

void TreeWidgetSink::setExpanded(const QString &key, bool expanded)
{
    if (QTreeWidgetItem *item = m_items.value(key))
        item->setExpanded(expanded);
}

void TreeWidgetSink::reveal(const QString &key, bool select)
{
    QTreeWidgetItem *item = m_items.value(key);
    if (!item)
        return;
    for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    m_tree->scrollToItem(item);
    if (select)
        m_tree->setCurrentItem(item);
}

QString TreeWidgetSink::keyOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem *TreeWidgetSink::findKey(QTreeWidget *tree, const QString &key)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (keyOf(*it) == key)
            return *it;
    return nullptr;
}

} // namespace fill
