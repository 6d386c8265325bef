/*
 * Shows the transfer's items as a table and writes the user's choices straight into them. m_rows
 * maps each shown row to an item index; ApplyFilter rebuilds it, and every access from a row to
 * its item goes through it. The constructor leaves it empty, so no rows appear before the first
 * ApplyFilter or SortByColumn. Sorting and filtering rearrange only this map, so the items keep
 * the order by which the caller takes the actions back.
 */
#include "exchange/TransferReviewModel.h"

#include "common/ResText.h"
#include "platform/interaction/Interaction.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

namespace exchange {

namespace {

// Red marks the action that overwrites a recipe, green those that add one, and black those that
// leave the target alone.
QColor actionColour(TransferAction action)
{
    switch (action) {
    case TransferAction::Replace:
        return QColor(192, 0, 0);
    case TransferAction::IntoDuplicates:
    case TransferAction::StoreNew:
    case TransferAction::StoreNewFingerprint:
        return QColor(0, 192, 0);
    default:
        return QColor(0, 0, 0);
    }
}

qint32 firstNumber(const ClFingerprint &fingerprint)
{
    if (!fingerprint.isSet())
        return 0;
    ClFingerprint copy = fingerprint; // the getter would make one up for an empty print
    return copy.FP1();
}

} // namespace

// Holds a reference, so the vector must outlive the model. After items are added or removed,
// ApplyFilter has to run again to bring the rows in line.
TransferReviewModel::TransferReviewModel(std::vector<TransferItem> &items, QObject *parent)
    : QAbstractTableModel(parent)
    , m_items(items)
{
}

const QList<TransferAction> &TransferReviewModel::Actions()
{
    static const QList<TransferAction> actions {TransferAction::Replace,
        TransferAction::IgnoreOlder, TransferAction::IntoDuplicates,
        TransferAction::IgnoreIdentical, TransferAction::StoreNew,
        TransferAction::StoreNewFingerprint};
    return actions;
}

// Without a match there is nothing to replace, duplicate or be identical to, which leaves
// IgnoreOlder, StoreNew and StoreNewFingerprint.
bool TransferReviewModel::Allows(const TransferItem &item, TransferAction action)
{
    if (HasMatch(item))
        return true;
    return action != TransferAction::Replace && action != TransferAction::IntoDuplicates
        && action != TransferAction::IgnoreIdentical;
}

QString TransferReviewModel::CurrentTitle(const TransferItem &item)
{
    if (!HasMatch(item))
        return QString();
    // FindRecipeByTitle sets MatchID but no TargetTitle; the two titles are equal there, so the
    // source title stands in.
    return item.TargetTitle.isEmpty() ? item.SourceTitle : item.TargetTitle;
}

QString TransferReviewModel::ActionTip(const TransferItem &item)
{
    QString tip;
    switch (item.Action) {
    case TransferAction::Replace:
        tip = LoadResText(3872);
        break;
    case TransferAction::IgnoreOlder:
        tip = LoadResText(3870);
        break;
    case TransferAction::IntoDuplicates:
        tip = LoadResText(3873);
        break;
    case TransferAction::IgnoreIdentical:
        tip = LoadResText(3869);
        break;
    case TransferAction::StoreNew:
        tip = LoadResText(3871);
        break;
    case TransferAction::StoreNewFingerprint:
        break;
    }
    const qint32 source = firstNumber(item.SourceFingerprint);
    const qint32 target = firstNumber(item.TargetFingerprint);
    // The age line needs two prints with differing first numbers: source 100 and target 200 add
    // text 3875, the reverse adds 3874, and a missing print counts as 0 and adds nothing.
    if (source != target && source != 0 && target != 0)
        tip += u'\n' + LoadResText(target > source ? 3875 : 3874);
    return tip;
}

int TransferReviewModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so Qt expects 0 for any valid parent.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TransferReviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

// Null for a row outside the map or an index beyond the items. The pointer is good only as long as
// the vector does not reallocate.
TransferItem *TransferReviewModel::ItemAt(int row)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    const size_t i = size_t(m_rows[size_t(row)]);
    return i < m_items.size() ? &m_items[i] : nullptr;
}

QVariant TransferReviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const size_t i = size_t(m_rows[size_t(index.row())]);
    if (i >= m_items.size())
        return {};
    const TransferItem &item = m_items[i];
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == ImportColumn)
            return item.SourceTitle;
        if (index.column() == ActionColumn)
            return TransferActionText(item.Action);
        return CurrentTitle(item);
    case Qt::EditRole:
    // The action column gives its numeric code here, the same form that setData takes, so an
    // editor can pass the value back unchanged. The other columns give their display text.
    case ActionRole:
        if (index.column() == ActionColumn)
            return qint32(item.Action);
        return data(index, Qt::DisplayRole);
    case Qt::ForegroundRole:
        return QBrush(actionColour(item.Action));
    case Qt::BackgroundRole: {
        // Rows counted from 1 alternate, as the grid's bookmarks did.
        const int shade = (index.row() + 1) % 2 == 0 ? 192 : 215;
        // Row 0 gets shade 215, row 1 gets 192, and so on in turn.
        return QBrush(QColor(shade, shade, shade));
    }
    case Qt::FontRole: {
        QFont font;
        font.setBold(true);
        return font;
    }
    case Qt::ToolTipRole:
        return index.column() == ActionColumn ? ActionTip(item) : QString();
    default:
        return {};
    }
}

bool TransferReviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != ActionColumn
        || (role != Qt::EditRole && role != ActionRole))
        return false;
    TransferItem *item = ItemAt(index.row());
    bool ok = false;
    const qint32 code = value.toInt(&ok);
    // The range is checked before the cast, so a number outside -1 to 4 does not become an action.
    if (!item || !ok || code < -1 || code > 4)
        return false;
    const auto action = TransferAction(code);
    // The refusal shows its message from within setData, so callers that set many rows should use
    // SetAll, which skips silently.
    if (!Allows(*item, action)) {
        interaction::MsgBox(LoadResText(3876), interaction::vbInformation | interaction::vbOKOnly);
        return false;
    }
    item->Action = action;
    // The whole row is reported, because the text colour of all three columns follows the action.
    // The filter is not applied again, so the row stays visible even if its new action no longer
    // fits.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), 2));
    return true;
}

Qt::ItemFlags TransferReviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ActionColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TransferReviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ImportColumn:
        return LoadResText(3877);
    case ActionColumn:
        return LoadResText(3878);
    case CurrentColumn:
        return LoadResText(3879);
    default:
        return {};
    }
}

void TransferReviewModel::ApplyFilter(qint32 filter)
{
    // The map may change only between beginResetModel and endResetModel, as views drop their old
    // indexes and selection on a reset.
    beginResetModel();
    m_filter = filter;
    m_rows.clear();
    m_rows.reserve(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i)
        if (filter == kNoFilter || qint32(m_items[i].Action) == filter)
            m_rows.push_back(qint32(i));
    // A stable sort: rows with equal keys keep their item order. Titles compare by their
    // character codes, so upper case comes before lower case.
    const auto &items = m_items;
    // A sort column of -1 falls through to the default and leaves the rows in item order.
    switch (m_sortColumn) {
    case ImportColumn:
        std::stable_sort(m_rows.begin(), m_rows.end(), [&items](qint32 a, qint32 b) {
            return QString::compare(items[size_t(a)].SourceTitle, items[size_t(b)].SourceTitle) < 0;
        });
        break;
    case ActionColumn:
        std::stable_sort(m_rows.begin(), m_rows.end(), [&items](qint32 a, qint32 b) {
            return qint32(items[size_t(a)].Action) < qint32(items[size_t(b)].Action);
        });
        break;
    case CurrentColumn: {
        // Titles are worked out once before sorting instead of at each comparison. The list is as
        // long as m_items so that an item index can be used directly; entries of hidden items stay
        // empty.
        std::vector<QString> keys(m_items.size());
        for (const qint32 r : m_rows)
            keys[size_t(r)] = CurrentTitle(items[size_t(r)]);
        std::stable_sort(m_rows.begin(), m_rows.end(), [&keys](qint32 a, qint32 b) {
            return QString::compare(keys[size_t(a)], keys[size_t(b)]) < 0;
        });
        break;
    }
    default:
        break;
    }
    endResetModel();
}

void TransferReviewModel::SortByColumn(int column)
{
    // Any other column number counts as -1 and returns to item order.
    m_sortColumn = column >= 0 && column <= 2 ? column : -1;
    ApplyFilter(m_filter);
}

void TransferReviewModel::SetAll(TransferAction action)
{
    // Only shown rows are changed; items hidden by the filter keep their action.
    for (const qint32 r : m_rows) {
        TransferItem &item = m_items[size_t(r)];
        if (action == TransferAction::Replace && !HasMatch(item))
            continue;
        item.Action = action;
    }
    // With no rows the last index would be -1, so nothing is reported.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 2));
}

QString TransferReviewModel::FilterLabel() const
{
    return LoadResText(3866) + u'\n' + QString::number(m_rows.size()) + LoadResText(3867)
        + QString::number(m_items.size());
}

} // namespace exchange
