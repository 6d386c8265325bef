// The review of a transfer's decisions as a table model over the run's recipe items: the
// import title, the action (editable) and the matching recipe of the current database, with
// the colours, bold font and tips of the review grid as roles. The shown rows are a filtered,
// sorted map onto the items; only an item's action is ever changed.
#pragma once

#include "exchange/TransferRun.h"

#include <QAbstractTableModel>
#include <vector>

namespace exchange {

class TransferReviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr qint32 kNoFilter = 99;
    enum Column { ImportColumn = 0, ActionColumn = 1, CurrentColumn = 2 };
    // The action code of a cell (EditRole gives the same).
    static constexpr int ActionRole = Qt::UserRole + 1;

    explicit TransferReviewModel(std::vector<TransferItem> &items, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Sets the action of the action column; an action the item cannot take is refused with
    // text 3876 and the old action stays.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows: every item (kNoFilter) or those with that action code, sorted by the sort
    // column when one was chosen.
    void ApplyFilter(qint32 filter);
    // Sorts by a column (0, 1, 2; -1 back to item order) and rebuilds the filtered rows.
    void SortByColumn(int column);
    // Sets every shown row's action; Replace leaves items without a match alone. The rows stay
    // as they are until the next filter or sort.
    void SetAll(TransferAction action);

    qint32 Filter() const { return m_filter; }
    int SortColumn() const { return m_sortColumn; }
    qint32 ShownCount() const { return qint32(m_rows.size()); }
    qint32 ItemCount() const { return qint32(m_items.size()); }
    // "Filter:", a line break, the shown count, " von " and the item count.
    QString FilterLabel() const;
    bool CanSetNew() const { return m_filter != qint32(TransferAction::StoreNew); }
    bool CanSetReplace() const
    {
        return m_filter != qint32(TransferAction::StoreNew)
            && m_filter != qint32(TransferAction::Replace);
    }
    TransferItem *ItemAt(int row);
    // The action codes in the order the lists show them.
    static const QList<TransferAction> &Actions();
    static bool HasMatch(const TransferItem &item) { return item.MatchID != -1; }
    // Whether an item can take an action: without a match nothing can be replaced.
    static bool Allows(const TransferItem &item, TransferAction action);
    // The tip of an action cell, with the age comparison of the two fingerprints.
    static QString ActionTip(const TransferItem &item);
    // What the current-database column shows: the matching recipe's title.
    static QString CurrentTitle(const TransferItem &item);

private:
    std::vector<TransferItem> &m_items;
    std::vector<qint32> m_rows; // item index per shown row
    qint32 m_filter = kNoFilter;
    int m_sortColumn = -1;
};

} // namespace exchange
