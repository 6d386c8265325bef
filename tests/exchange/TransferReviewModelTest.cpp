// The review model over a transfer's items: filter, stable sorts (the current-database column
// by the target's title), bulk actions, the refusal of actions an item without a match cannot
// take, and the colours, font and tips the grid shows.
#include "exchange/TransferReviewModel.h"
#include "common/ScriptedAnswerer.h"

#include <QBrush>
#include <QFont>
#include <gtest/gtest.h>

using exchange::TransferAction;
using exchange::TransferItem;
using exchange::TransferReviewModel;
using testing_support::ScriptedAnswerer;

namespace {

TransferItem item(const QString &title, TransferAction action, qint32 match = -1,
    const QString &target = QString())
{
    TransferItem i;
    i.SourceTitle = title;
    i.Action = action;
    i.MatchID = match;
    i.TargetID = match > 0 ? match : 0;
    i.TargetTitle = target;
    return i;
}

std::vector<TransferItem> sample()
{
    std::vector<TransferItem> items;
    items.push_back(item(QStringLiteral("suppe"), TransferAction::StoreNew));
    items.push_back(item(
        QStringLiteral("Braten"), TransferAction::Replace, 7, QStringLiteral("Zwiebelbraten")));
    items.push_back(item(QStringLiteral("Apfelkuchen"), TransferAction::IgnoreIdentical, 9,
        QStringLiteral("Apfelkuchen")));
    items.push_back(item(QStringLiteral("Suppe"), TransferAction::StoreNew));
    items.push_back(item(
        QStringLiteral("Braten"), TransferAction::IgnoreOlder, 8, QStringLiteral("Alter Braten")));
    return items;
}

QStringList column(TransferReviewModel &model, int col)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, col).data().toString();
    return out;
}

} // namespace

TEST(TransferReview, FiltersAndCountsTheShownRows)
{
    std::vector<TransferItem> items = sample();
    TransferReviewModel model(items);
    model.ApplyFilter(TransferReviewModel::kNoFilter);
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.FilterLabel(), QStringLiteral("Filter:\n5 von 5"));
    EXPECT_TRUE(model.CanSetNew());
    EXPECT_TRUE(model.CanSetReplace());

    model.ApplyFilter(qint32(TransferAction::StoreNew));
    EXPECT_EQ(column(model, 0), QStringList({"suppe", "Suppe"}));
    EXPECT_EQ(model.FilterLabel(), QStringLiteral("Filter:\n2 von 5"));
    EXPECT_FALSE(model.CanSetNew());
    EXPECT_FALSE(model.CanSetReplace());
    model.ApplyFilter(qint32(TransferAction::Replace));
    EXPECT_TRUE(model.CanSetNew());
    EXPECT_FALSE(model.CanSetReplace());

    std::vector<TransferItem> none;
    TransferReviewModel empty(none);
    empty.ApplyFilter(TransferReviewModel::kNoFilter);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.FilterLabel(), QStringLiteral("Filter:\n0 von 0"));
}

TEST(TransferReview, SortsStablyByEachColumn)
{
    std::vector<TransferItem> items = sample();
    TransferReviewModel model(items);
    model.ApplyFilter(TransferReviewModel::kNoFilter);
    // Titles by character codes: upper case first; equal titles keep their item order.
    model.SortByColumn(0);
    EXPECT_EQ(column(model, 0), QStringList({"Apfelkuchen", "Braten", "Braten", "Suppe", "suppe"}));
    EXPECT_EQ(
        column(model, 2), QStringList({"Apfelkuchen", "Zwiebelbraten", "Alter Braten", "", ""}));
    // Actions ascending, "Ersetzen" (-1) first.
    model.SortByColumn(1);
    EXPECT_EQ(column(model, 1),
        QStringList({"Ersetzen", "Ignorieren (Älter)", "Ignorieren (Identisch)", "Neu speichern",
            "Neu speichern"}));
    EXPECT_EQ(column(model, 0).mid(3), QStringList({"suppe", "Suppe"}));
    // The current database's column shows and sorts by the matching recipe's title.
    model.SortByColumn(2);
    EXPECT_EQ(
        column(model, 2), QStringList({"", "", "Alter Braten", "Apfelkuchen", "Zwiebelbraten"}));
    EXPECT_EQ(column(model, 0).first(), QStringLiteral("suppe"));
    // The sort stays with the filter.
    model.ApplyFilter(qint32(TransferAction::StoreNew));
    EXPECT_EQ(column(model, 0), QStringList({"suppe", "Suppe"}));
}

TEST(TransferReview, BulkActionsSkipWhatCannotBeReplaced)
{
    std::vector<TransferItem> items = sample();
    TransferReviewModel model(items);
    model.ApplyFilter(TransferReviewModel::kNoFilter);
    model.SetAll(TransferAction::Replace);
    EXPECT_EQ(items[0].Action, TransferAction::StoreNew); // no match: kept
    EXPECT_EQ(items[2].Action, TransferAction::Replace);
    EXPECT_EQ(items[4].Action, TransferAction::Replace);

    // Under a filter the rows stay shown until the next filter.
    model.ApplyFilter(qint32(TransferAction::StoreNew));
    model.SetAll(TransferAction::IgnoreOlder);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(column(model, 1), QStringList({"Ignorieren (Älter)", "Ignorieren (Älter)"}));
    model.ApplyFilter(qint32(TransferAction::StoreNew));
    EXPECT_EQ(model.rowCount(), 0);
    model.ApplyFilter(TransferReviewModel::kNoFilter);
    model.SetAll(TransferAction::StoreNew);
    for (const TransferItem &i : items)
        EXPECT_EQ(i.Action, TransferAction::StoreNew);
}

TEST(TransferReview, RefusesActionsWithoutAMatch)
{
    std::vector<TransferItem> items = sample();
    TransferReviewModel model(items);
    model.ApplyFilter(TransferReviewModel::kNoFilter);
    const QModelIndex unmatched = model.index(0, TransferReviewModel::ActionColumn);
    for (TransferAction refused : {TransferAction::Replace, TransferAction::IntoDuplicates,
             TransferAction::IgnoreIdentical}) {
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        EXPECT_FALSE(model.setData(unmatched, qint32(refused)));
        ASSERT_EQ(user.asked().size(), 1);
        EXPECT_EQ(user.asked()[0].text,
            QStringLiteral("Diese Variante ist nicht möglich, da das Rezept im Ziel nichts "
                           "ersetzen kann"));
        EXPECT_EQ(items[0].Action, TransferAction::StoreNew);
    }
    ScriptedAnswerer silent;
    for (TransferAction accepted : {TransferAction::IgnoreOlder,
             TransferAction::StoreNewFingerprint, TransferAction::StoreNew}) {
        EXPECT_TRUE(model.setData(unmatched, qint32(accepted)));
        EXPECT_EQ(items[0].Action, accepted);
    }
    EXPECT_TRUE(model.setData(model.index(2, 1), qint32(TransferAction::IntoDuplicates)));
    EXPECT_EQ(items[2].Action, TransferAction::IntoDuplicates);
    // Only the action column is editable.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x")));
}

TEST(TransferReview, ShowsColoursFontAndTips)
{
    std::vector<TransferItem> items = sample();
    items[4].SourceFingerprint.SetFPBin(100, 5);
    items[4].TargetFingerprint.SetFPBin(200, 5);
    items[1].SourceFingerprint.SetFPBin(300, 6);
    items[1].TargetFingerprint.SetFPBin(200, 6);
    TransferReviewModel model(items);
    model.ApplyFilter(TransferReviewModel::kNoFilter);
    const auto colour = [&](int row) {
        return model.index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color();
    };
    EXPECT_EQ(colour(0), QColor(0, 192, 0));
    EXPECT_EQ(colour(1), QColor(192, 0, 0));
    EXPECT_EQ(colour(2), QColor(0, 0, 0));
    EXPECT_EQ(
        model.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(215, 215, 215));
    EXPECT_EQ(
        model.index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(192, 192, 192));
    EXPECT_TRUE(model.index(3, 1).data(Qt::FontRole).value<QFont>().bold());

    EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole).toString(), QString());
    EXPECT_EQ(model.index(4, 1).data(Qt::ToolTipRole).toString(),
        QStringLiteral("Das Rezept wird beim Import ignoriert\nDas Import-Rezept ist älter !"));
    EXPECT_EQ(model.index(1, 1).data(Qt::ToolTipRole).toString(),
        QStringLiteral("Das Rezept ersetzt das gefundene Rezept\nDas Import-Rezept ist neuer !"));
    EXPECT_EQ(model.index(0, 1).data(Qt::ToolTipRole).toString(),
        QStringLiteral("Das Rezept wird neu gespeichert"));
    items[0].Action = TransferAction::StoreNewFingerprint;
    EXPECT_EQ(model.index(0, 1).data(Qt::ToolTipRole).toString(), QString());
    EXPECT_EQ(model.index(0, 1).data(Qt::DisplayRole).toString(),
        QStringLiteral("Neu/Neuer Fingerprint"));
    EXPECT_EQ(model.index(0, 1).data(Qt::EditRole).toInt(), 4);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
        QStringLiteral("Aktuelle Datenbank"));
}
