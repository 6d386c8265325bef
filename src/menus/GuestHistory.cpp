/*
 * Finds the recipes an address was served as a guest with one joined query and turns the rows into
 * finished display text. The query alone sets the order, while the reading loop drops separators
 * and repeats and formats each date through GeneralDateText. The caller gets plain values that no
 * longer depend on the recordset.
 */
#include "menus/GuestHistory.h"

#include "common/TextHelpers.h"
#include "platform/dao/Dao.h"
#include "recipes/RecordValues.h"

#include <QDateTime>
#include <QLocale>
#include <QSet>

namespace menus {

QString GeneralDateText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    const QDateTime when = value.toDateTime();
    if (!when.isValid())
        return value.toString();
    QString text = ShortDateText(when.date());
    // Midnight stands for "no time entered", so a menu set to exactly 00:00:00 shows its date
    // alone.
    if (when.time() != QTime(0, 0))
        text += u' ' + QLocale().toString(when.time(), QStringLiteral("HH:mm:ss"));
    return text;
}

std::vector<GuestHistoryRow> LoadGuestHistory(dao::Database &db, qint32 addressId)
{
    std::vector<GuestHistoryRow> rows;
    // The condition on B.AdressID also removes courses of menus without guests, which the LEFT
    // JOIN would keep.
    auto rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT D.MenuTitle,D.MenuDatum,A.MenuID,A.RezID,B.Notiz,A.TitelAlternativ,A.GangNr "
            "FROM ((T_MENU_GANG A LEFT JOIN T_MENU_GAST B ON A.MenuID=B.MENUID ) INNER JOIN "
            "T_MENU_KOPF D ON (A.MenuID=D.MenuID)) WHERE B.AdressID=%1 "
            "ORDER BY D.MenuDatum DESC, A.MenuID DESC, A.GangNr, B.No")
            .arg(addressId),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    QSet<QString> keys;
    while (!rs->EOF()) {
        const qint32 recipe = rs->Fields(QStringLiteral("RezID")).Value().toInt();
        if (recipe != 0) {
            GuestHistoryRow row;
            row.recipeId = recipe;
            row.menuId = rs->Fields(QStringLiteral("MenuID")).Value().toInt();
            row.key = QStringLiteral("I%1/%2").arg(recipe).arg(row.menuId);
            // The first row wins: recipe 12 as courses 1 and 3 of menu 5 gives "I12/5" twice, and
            // course 1 stays.
            if (!keys.contains(row.key)) {
                keys.insert(row.key);
                row.menuTitle = recipes::TextOf(rs->Fields(QStringLiteral("MenuTitle")).Value());
                row.dateText = GeneralDateText(rs->Fields(QStringLiteral("MenuDatum")).Value());
                row.courseTitle
                    = recipes::TextOf(rs->Fields(QStringLiteral("TitelAlternativ")).Value());
                row.note = recipes::TextOf(rs->Fields(QStringLiteral("Notiz")).Value());
                rows.push_back(row);
            }
        }
        rs->MoveNext();
    }
    return rows;
}

} // namespace menus
