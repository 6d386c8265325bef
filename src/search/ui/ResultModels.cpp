#include "search/ui/ResultModels.h"

#include "common/RecipeDrag.h"

#include <algorithm>

namespace search::ui {

void ResultListModel::setItems(std::vector<ResultListItem> items)
{
    beginResetModel();
    m_searchRows.clear();
    m_items = std::move(items);
    // The key index is made when first asked for: most lists are never searched by key.
    m_rows.clear();
    endResetModel();
}

void ResultListModel::setRows(ResultRows rows)
{
    beginResetModel();
    m_items.clear();
    m_searchRows = std::move(rows);
    m_rows.clear();
    endResetModel();
}

namespace {

const QString &childMark()
{
    static const QString mark = QStringLiteral(">");
    return mark;
}

const QString &pictureMark()
{
    static const QString mark = QStringLiteral("*");
    return mark;
}

} // namespace

void ResultListModel::makeItems() const
{
    if (m_searchRows.empty())
        return;
    m_items.reserve(m_searchRows.size());
    for (size_t i = 0; i < m_searchRows.size(); ++i)
        m_items.push_back(m_searchRows.item(i));
    m_searchRows.clear();
}

void ResultListModel::clear()
{
    setItems({});
}

bool ResultListModel::append(const ResultListItem &item)
{
    makeItems();
    if (rowOf(item.key) >= 0)
        return false;
    const int row = int(m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(item);
    m_rows.insert(item.key, row);
    endInsertRows();
    return true;
}

int ResultListModel::removeKeys(const QStringList &keys)
{
    makeItems();
    // The rows are looked up in one key index before anything goes; they then go block by block
    // from the bottom, so deleting thousands of listed recipes tells the view once per block
    // and never rebuilds the index per row.
    QList<int> rows;
    rows.reserve(keys.size());
    for (const QString &key : keys)
        if (const int row = rowOfKey(key); row >= 0)
            rows.append(row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    m_rows.clear();
    for (qsizetype end = rows.size(); end > 0;) {
        qsizetype start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1)
            --start;
        const int first = rows[start];
        const int last = rows[end - 1];
        beginRemoveRows(QModelIndex(), first, last);
        m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
        endRemoveRows();
        end = start;
    }
    return int(rows.size());
}

qint32 ResultListModel::recipeId(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    // ResultKey::ofRecipe(id) reads back as id, also for an id below 1.
    if (!m_searchRows.empty())
        return m_searchRows.rows[size_t(row)].id;
    const ResultKey &key = m_items[size_t(row)].key;
    return key.recipeId() != 0 ? key.recipeId() : key.toString().mid(1).toInt();
}

QModelIndex ResultListModel::index(int row, int column, const QModelIndex &parent) const
{
    return !parent.isValid() && row >= 0 && row < rowCount() && column >= 0 && column < 3
        ? createIndex(row, column)
        : QModelIndex();
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex &index) const
{
    // What a table model gives a row of its own, and dragging.
    if (!index.isValid() || index.model() != this)
        return QAbstractTableModel::flags(index);
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
        | Qt::ItemIsDragEnabled;
}

QStringList ResultListModel::mimeTypes() const
{
    return {kRecipeIdsMimeType};
}

QMimeData *ResultListModel::mimeData(const QModelIndexList &indexes) const
{
    QList<qint32> ids;
    for (const QModelIndex &index : indexes)
        if (const qint32 id = recipeId(index.row()); id > 0 && !ids.contains(id))
            ids << id;
    return ids.isEmpty() ? nullptr : RecipeIdsMimeData(ids);
}

int ResultListModel::rowOfKey(const QString &key) const
{
    return rowOf(ResultKey(key));
}

int ResultListModel::rowOf(const ResultKey &key) const
{
    if (m_rows.size() != rowCount()) {
        m_rows.clear();
        m_rows.reserve(rowCount());
        for (size_t i = 0; i < m_searchRows.size(); ++i)
            m_rows.insert(ResultKey::ofRecipe(m_searchRows.rows[i].id), int(i));
        for (size_t i = 0; i < m_items.size(); ++i)
            m_rows.insert(m_items[i].key, int(i));
    }
    return m_rows.value(key, -1);
}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_searchRows.size() + m_items.size());
}

int ResultListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ResultListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (!m_searchRows.empty()) {
        const size_t row = size_t(index.row());
        const ResultRows::Row &r = m_searchRows.rows[row];
        if (role == Qt::DisplayRole) {
            if (index.column() == 0)
                return m_searchRows.title(row);
            if (index.column() == 1)
                return r.parent > 0 ? childMark() : QString();
            return (index.column() == 2 && r.picture) ? pictureMark() : QString();
        }
        if (role == Qt::UserRole)
            return ResultKey::ofRecipe(r.id).toString();
        if (role == Qt::TextAlignmentRole && index.column() > 0)
            return int(Qt::AlignCenter);
        return {};
    }
    const ResultListItem &item = m_items[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return item.text;
        return item.subItems.value(index.column() - 1);
    }
    if (role == Qt::UserRole)
        return item.key.toString();
    if (role == Qt::TextAlignmentRole && index.column() > 0)
        return int(Qt::AlignCenter);
    return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Titel");
    case 1:
        return QStringLiteral("Basisrezept");
    case 2:
        return QStringLiteral("Bild");
    default:
        return {};
    }
}

} // namespace search::ui
