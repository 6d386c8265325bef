/*
 * Keeps the result rows for the view in one of two forms: search rows, whose texts are made on
 * demand, or finished items. Display, key lookup and picture marks work on either form, while
 * appending, removing and handing out items first convert the search rows. Lookups go through a
 * key index that is rebuilt when its size no longer matches the row count. During a removal the
 * items contain a gap, so a row number has to pass through stored before it is used on them.
 */
#include "search/ui/ResultModels.h"

#include "common/RecipeDrag.h"

#include <algorithm>

namespace search::ui {

void ResultListModel::setItems(std::vector<ResultListItem> items)
{
    beginResetModel();
    ++m_fills;
    // The gap refers to positions in the old items; left in place, it would hide rows of the new
    // list and shift the others.
    m_gapBegin = m_gapEnd = 0;
    m_searchRows.clear();
    m_items = std::move(items);
    // The key index is made when first asked for: most lists are never searched by key.
    m_rows.clear();
    endResetModel();
}

void ResultListModel::setRows(ResultRows rows)
{
    beginResetModel();
    ++m_fills;
    m_gapBegin = m_gapEnd = 0;
    // Has to be emptied because rowCount adds the sizes of both stores.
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

// Can be const and needs no model signals, because row numbers, texts and keys stay the same; an
// index in m_rows remains valid too.
void ResultListModel::makeItems() const
{
    if (m_searchRows.empty())
        return;
    m_items.reserve(m_searchRows.size());
    for (size_t i = 0; i < m_searchRows.size(); ++i)
        m_items.push_back(m_searchRows.item(i));
    // Comes last: the loop still reads from these rows, and an empty m_searchRows is what makes
    // the other methods turn to m_items.
    m_searchRows.clear();
}

void ResultListModel::clear()
{
    setItems({});
}

void ResultListModel::closeGap() const
{
    if (m_gapEnd > m_gapBegin)
        m_items.erase(
            m_items.begin() + qsizetype(m_gapBegin), m_items.begin() + qsizetype(m_gapEnd));
    m_gapBegin = m_gapEnd = 0;
}

// The duplicate check through rowOf also completes the key index, so adding the new key keeps its
// size equal to the row count. With 3 rows the new one gets row 3 and the index grows to 4
// entries, with no rebuild at the next lookup.
bool ResultListModel::append(const ResultListItem &item)
{
    makeItems();
    closeGap();
    if (rowOf(item.key) >= 0)
        return false;
    const int row = int(m_items.size());
    beginInsertRows(QModelIndex(), row, row);
    m_items.push_back(item);
    m_rows.insert(item.key, row);
    endInsertRows();
    return true;
}

QList<std::pair<int, int>> ResultListModel::runsOfKeys(const QStringList &keys) const
{
    // The rows are looked up in one key index, never one search per key.
    QList<int> rows;
    rows.reserve(keys.size());
    for (const QString &key : keys)
        if (const int row = rowOfKey(key); row >= 0)
            rows.append(row);
    // Sorting and dropping repeats lets neighbours be joined in one pass: rows 7, 2, 3, 3 become
    // the runs (2, 3) and (7, 7). Keys that are not listed have dropped out before.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<std::pair<int, int>> runs;
    for (const int row : std::as_const(rows)) {
        if (!runs.isEmpty() && runs.last().second == row - 1)
            runs.last().second = row;
        else
            runs.append({row, row});
    }
    return runs;
}

QItemSelection ResultListModel::selectionOfKeys(const QStringList &keys) const
{
    QItemSelection selection;
    for (const auto &[first, last] : runsOfKeys(keys))
        selection.append(QItemSelectionRange(index(first, 0), index(last, columnCount() - 1)));
    return selection;
}

int ResultListModel::removeKeys(const QStringList &keys)
{
    makeItems();
    closeGap();
    // The rows go run by run from the top, so deleting thousands of listed recipes tells the
    // view once per run. The items of the rows gone gather in a gap that closes at the end:
    // each item moves at most twice, however scattered the rows are.
    const QList<std::pair<int, int>> runs = runsOfKeys(keys);
    // Row numbers change from here on, so the index is dropped after the runs have been worked out
    // and is rebuilt on the next lookup.
    m_rows.clear();
    const quint64 fills = m_fills;
    int gone = 0;
    // The runs hold row numbers from before the removal, so gone is subtracted. With 10 items and
    // the runs (2, 3) and (7, 7), the first pass opens the gap 2 to 4, end excluded. The second
    // sees row 5, stored at 7: items 4 to 6 move to 2 to 4 and the gap becomes 5 to 8. Closing it
    // leaves 7 items.
    for (const auto &[firstListed, lastListed] : runs) {
        if (m_fills != fills)
            break; // refilled by a slot meanwhile
        // The run in the rows the view sees now.
        const int first = firstListed - gone;
        const int last = lastListed - gone;
        beginRemoveRows(QModelIndex(), first, last);
        // The rows between the gap and the run move down to its start; the run joins the gap.
        const size_t to = stored(first);
        if (m_gapEnd > m_gapBegin)
            std::move(m_items.begin() + qsizetype(m_gapEnd), m_items.begin() + qsizetype(to),
                m_items.begin() + qsizetype(m_gapBegin));
        // Widening the gap is what lowers rowCount, so it happens between beginRemoveRows and
        // endRemoveRows.
        m_gapBegin = size_t(first);
        m_gapEnd = to + size_t(last - first + 1);
        endRemoveRows();
        gone += last - first + 1;
    }
    if (m_fills == fills)
        closeGap();
    return gone;
}

// Marks the row in whichever form it is held, without converting the list. Recipes that are not
// listed are skipped.
void ResultListModel::markPictures(const QList<qint32> &recipeIds)
{
    for (const qint32 id : recipeIds) {
        const int row = rowOf(ResultKey::ofRecipe(id));
        if (row < 0)
            continue;
        if (!m_searchRows.empty()) {
            m_searchRows.rows[size_t(row)].picture = true;
        } else {
            QStringList &marks = m_items[stored(row)].subItems;
            // Column 2 is shown from entry 1 of subItems, so a shorter list is padded before that
            // entry is written.
            while (marks.size() < 2)
                marks.append(QString());
            marks[1] = pictureMark();
        }
        const QModelIndex cell = index(row, 2);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

qint32 ResultListModel::recipeId(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    // ResultKey::ofRecipe(id) reads back as id, also for an id below 1.
    if (!m_searchRows.empty())
        return m_searchRows.rows[size_t(row)].id;
    const ResultKey &key = m_items[stored(row)].key;
    // Where the key reports 0, the number is read from its text after the first character, so
    // "R-3" gives -3.
    return key.recipeId() != 0 ? key.recipeId() : key.toString().mid(1).toInt();
}

QModelIndex ResultListModel::index(int row, int column, const QModelIndex &parent) const
{
    // The 3 repeats the value of columnCount to spare the virtual call; both have to change
    // together.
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
    // A selected row arrives once per column, so its three cells must yield one id. Ids below 1
    // are left out, and with no id remaining there is nothing to drag.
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
    // The index counts as current when its size equals the row count. This relies on unique keys:
    // two rows sharing one would keep the sizes apart and cause a rebuild at each lookup.
    if (m_rows.size() != rowCount()) {
        m_rows.clear();
        m_rows.reserve(rowCount());
        for (size_t i = 0; i < m_searchRows.size(); ++i)
            m_rows.insert(ResultKey::ofRecipe(m_searchRows.rows[i].id), int(i));
        if (m_searchRows.empty())
            for (int row = 0; row < rowCount(); ++row)
                m_rows.insert(m_items[stored(row)].key, row);
    }
    return m_rows.value(key, -1);
}

int ResultListModel::rowCount(const QModelIndex &parent) const
{
    // The plain sum works because one of the two stores is empty and the gap is 0 to 0 outside a
    // removal. Ten items with a gap from 2 to 4 count as 8 rows.
    return parent.isValid() ? 0
                            : int(m_searchRows.size() + m_items.size() - (m_gapEnd - m_gapBegin));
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
    const ResultListItem &item = m_items[stored(index.row())];
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return item.text;
        // value returns an empty text for a missing entry, so an item with fewer than two subItems
        // shows blank cells.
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
