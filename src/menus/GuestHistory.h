// The occasions (menus) one address attended as a guest and the recipes served there, for the
// guest history window.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace dao {
class Database;
}

namespace menus {

struct GuestHistoryRow {
    QString key; // "I" recipe id "/" menu id: one row per recipe and menu
    qint32 recipeId = 0;
    qint32 menuId = 0;
    QString menuTitle;
    QString dateText; // short date, with the time when the menu has one
    QString courseTitle;
    QString note;
};

// The rows for the address, newest menu first, each recipe once per menu (a recipe served
// twice or a guest listed twice gives one row); separator lines are left out.
std::vector<GuestHistoryRow> LoadGuestHistory(dao::Database &db, qint32 addressId);

// A menu date as the history shows it: the short date, followed by the time when it has one.
QString GeneralDateText(const QVariant &value);

} // namespace menus
