// The model behind the search window's result list: it holds the rows the search filled (no
// widget per row, so 100,000 results cost little). The detail grid shares the recipe window's
// model (recipes/IngredientGridModel.h).
#pragma once

#include "search/ResultList.h"

#include <QAbstractTableModel>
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

    const std::vector<ResultListItem> &items() const
    {
        makeItems();
        return m_items;
    }
    const ResultListItem &item(int row) const { return items()[size_t(row)]; }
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
    // Turns rows taken by setRows into items (same rows, texts and keys).
    void makeItems() const;

    // Rows from setRows until makeItems turns them into m_items; only one of the two holds rows.
    mutable ResultRows m_searchRows;
    mutable std::vector<ResultListItem> m_items;
    mutable QHash<ResultKey, int> m_rows; // key -> row, made on first use
};

} // namespace search::ui
