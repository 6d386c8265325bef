// The model behind the search window's result list: it holds the rows the search filled (no
// widget per row, so 100,000 results cost little). The detail grid shares the recipe window's
// model (recipes/IngredientGridModel.h).
#pragma once

#include "search/ResultList.h"

#include <QAbstractTableModel>
#include <QItemSelection>
#include <utility>
#include <vector>

namespace search::ui {

// Columns "Titel", "Basisrezept", "Bild"; one row per recipe, keyed "R" followed by its id.
class ResultListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Takes the rows of a filled result list.
    void setItems(std::vector<ResultListItem> items);
    // Takes a search's rows as they are: a row's texts are made when it is shown (a window
    // on 100,000 recipes shows a few dozen), its item when items() or a change asks for it.
    void setRows(ResultRows rows);
    void clear();
    // Appends one row unless its key is listed already.
    bool append(const ResultListItem &item);
    // Removes the rows of these keys; returns how many went.
    int removeKeys(const QStringList &keys);
    // The listed rows of these recipes show the "Bild" mark (their pictures came in).
    void markPictures(const QList<qint32> &recipeIds);
    // The rows of these keys, whole, as a selection of their runs.
    QItemSelection selectionOfKeys(const QStringList &keys) const;

    const std::vector<ResultListItem> &items() const
    {
        makeItems();
        closeGap();
        return m_items;
    }
    const ResultListItem &item(int row) const
    {
        makeItems();
        return m_items[stored(row)];
    }
    // The recipe id of a row (the key after its "R"); 0 outside the list.
    qint32 recipeId(int row) const;
    // The row of a key; -1 when it is not listed.
    int rowOfKey(const QString &key) const;

    // The view lays out every row and asks each for its index and flags: both are answered
    // without further virtual calls.
    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Rows are dragged as recipe ids (common/RecipeDrag.h), e.g. onto the shopping list.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

private:
    int rowOf(const ResultKey &key) const;
    // The listed rows of these keys as runs of neighbouring rows (first, last), top down.
    QList<std::pair<int, int>> runsOfKeys(const QStringList &keys) const;
    // Turns rows taken by setRows into items (same rows, texts and keys).
    void makeItems() const;
    // While removeKeys runs, the items of the rows already gone lie in one gap of m_items:
    // rows from gapBegin on are stored after it, so no row is moved more than once.
    size_t stored(int row) const
    {
        return size_t(row) < m_gapBegin ? size_t(row) : size_t(row) + m_gapEnd - m_gapBegin;
    }
    void closeGap() const;

    // Rows from setRows until makeItems turns them into m_items; only one of the two holds rows.
    mutable ResultRows m_searchRows;
    mutable std::vector<ResultListItem> m_items;
    mutable QHash<ResultKey, int> m_rows; // key -> row, made on first use
    mutable size_t m_gapBegin = 0;
    mutable size_t m_gapEnd = 0;
    // Counts resets: a slot that refills the list while rows go ends the removal.
    quint64 m_fills = 0;
};

} // namespace search::ui
