#include "common/FillSink.h"

#include <QSet>
#include <QStringList>

namespace fill {

void MemoryListSink::clear()
{
    items.clear();
    selected = -1;
}

int MemoryListSink::addItem(const QString &text, qint32 id)
{
    items.push_back({text, id});
    return int(items.size()) - 1;
}

qint32 MemoryListSink::itemData(int i) const
{
    return i >= 0 && i < count() ? items[size_t(i)].id : 0;
}

void MemoryTreeSink::clear()
{
    nodes.clear();
    index.clear();
    selectedKey.clear();
}

bool MemoryTreeSink::addNode(const QString &parentKey, const QString &key, const QString &text)
{
    if (index.contains(key) || (!parentKey.isEmpty() && !index.contains(parentKey)))
        return false;
    index.insert(key, int(nodes.size()));
    nodes.push_back({parentKey, key, text, false, false, QString()});
    return true;
}

void MemoryTreeSink::setSorted(const QString &key)
{
    if (auto it = index.constFind(key); it != index.constEnd())
        nodes[size_t(*it)].sorted = true;
}

void MemoryTreeSink::setSortedByNumber(const QString &key)
{
    if (auto it = index.constFind(key); it != index.constEnd())
        nodes[size_t(*it)].sorted = nodes[size_t(*it)].byNumber = true;
}

void MemoryTreeSink::setExpanded(const QString &key, bool expanded)
{
    if (auto it = index.constFind(key); it != index.constEnd())
        nodes[size_t(*it)].expanded = expanded;
}

void MemoryTreeSink::reveal(const QString &key, bool select)
{
    auto it = index.constFind(key);
    if (it == index.constEnd())
        return;
    for (QString up = nodes[size_t(*it)].parentKey; !up.isEmpty();) {
        auto p = index.constFind(up);
        if (p == index.constEnd())
            break;
        nodes[size_t(*p)].expanded = true;
        up = nodes[size_t(*p)].parentKey;
    }
    if (select)
        selectedKey = key;
}

bool MemoryTreeSink::insertBefore(
    const QString &siblingKey, const QString &key, const QString &text)
{
    auto it = index.constFind(siblingKey);
    if (it == index.constEnd() || index.contains(key))
        return false;
    const int at = *it;
    nodes.insert(
        nodes.begin() + at, Node {nodes[size_t(at)].parentKey, key, text, false, false, QString()});
    for (auto &pos : index)
        if (pos >= at)
            ++pos;
    index.insert(key, at);
    return true;
}

int MemoryTreeSink::childCount(const QString &key) const
{
    if (!key.isEmpty() && !index.contains(key))
        return -1;
    int n = 0;
    for (const Node &node : nodes)
        n += node.parentKey == key ? 1 : 0;
    return n;
}

QString MemoryTreeSink::text(const QString &key) const
{
    const Node *n = node(key);
    return n ? n->text : QString();
}

void MemoryTreeSink::setText(const QString &key, const QString &text)
{
    if (auto it = index.constFind(key); it != index.constEnd())
        nodes[size_t(*it)].text = text;
}

void MemoryTreeSink::setImage(const QString &key, const QString &image, const QString &)
{
    if (auto it = index.constFind(key); it != index.constEnd())
        nodes[size_t(*it)].image = image;
}

const MemoryTreeSink::Node *MemoryTreeSink::node(const QString &key) const
{
    auto it = index.constFind(key);
    return it == index.constEnd() ? nullptr : &nodes[size_t(*it)];
}

QString MemoryTreeSink::parentKey(const QString &key) const
{
    const Node *n = node(key);
    return n ? n->parentKey : QString();
}

bool MemoryTreeSink::removeNode(const QString &key)
{
    if (!index.contains(key))
        return false;
    QSet<QString> gone {key};
    // Nodes follow their parents in the vector, so one pass finds every descendant.
    std::vector<Node> kept;
    kept.reserve(nodes.size());
    for (Node &n : nodes) {
        if (gone.contains(n.key) || gone.contains(n.parentKey))
            gone.insert(n.key);
        else
            kept.push_back(std::move(n));
    }
    nodes = std::move(kept);
    index.clear();
    for (int i = 0; i < int(nodes.size()); ++i)
        index.insert(nodes[size_t(i)].key, i);
    if (gone.contains(selectedKey))
        selectedKey.clear();
    return true;
}

QStringList MemoryTreeSink::children(const QString &parentKey) const
{
    QStringList keys;
    for (const Node &n : nodes)
        if (n.parentKey == parentKey)
            keys << n.key;
    return keys;
}

} // namespace fill
