/*
 * Turns a key of the menu tree into lists of menu ids, recipe ids and course yields.
 * CollectRecipes finds the records for the kind of node, and collectRecord adds each one with its
 * courses. The selection is only ever added to, so several nodes can be gathered into one by
 * repeated calls, and a menu reached twice counts once.
 */
#include "menus/MenuCollection.h"

#include "menus/ClMenu.h"
#include "menus/MenuTreeNodeKey.h"
#include "platform/dao/Dao.h"

#include <QSet>
#include <QStringList>

namespace menus {

namespace {

QString joined(const QList<qint32> &ids)
{
    QStringList out;
    out.reserve(ids.size());
    for (const qint32 id : ids)
        out << QString::number(id);
    return out.join(u',');
}

// Reads the whole result before returning, so the folder walk does not keep a recordset open while
// it descends.
QList<qint32> ids(dao::Database &db, const QString &sql)
{
    QList<qint32> out;
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        out << rs->Fields(0).Value().toInt();
    return out;
}

void collectRecord(dao::Database &db, qint32 id, MenuSelection &selection)
{
    // The first visit sets the menu's place in the list. Without this check a menu reached again
    // would add its courses a second time.
    if (selection.menuIds.contains(id))
        return;
    selection.menuIds << id;
    auto rs = db.OpenRecordset(
        QStringLiteral("SELECT RezID,Yield,GangNr FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr")
            .arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const qint32 recipe = rs->Fields(0).Value().toInt();
        if (recipe == 0)
            continue;
        // Both lists grow together, so the same index means the same course. A recipe used in two
        // courses is entered twice, each time with that course's yield.
        selection.recipeIds << recipe;
        selection.scaling.append({recipe, rs->Fields(1).Value().toInt()});
    }
}

} // namespace

QString MenuSelection::menuList() const
{
    return joined(menuIds);
}

QString MenuSelection::recipeList() const
{
    return joined(recipeIds);
}

void CollectRecipes(dao::Database &db, const QString &key, MenuSelection &selection)
{
    switch (NodeKind(key)) {
    case MenuNodeKind::Menu:
    case MenuNodeKind::Plan:
        collectRecord(db, NodeRecordId(key), selection);
        return;
    case MenuNodeKind::PlanPeriod: {
        const std::optional<PlanPeriod> period = ParsePlanPeriod(key);
        if (!period)
            return;
        QString sql = QStringLiteral("SELECT MenuID FROM T_MENU_KOPF WHERE MenuTree=%1")
                          .arg(ClMenu::kWeeklyPlanFolder);
        if (!period->all())
            sql += QStringLiteral(" AND MenuDatum>=%1 AND MenuDatum<%2")
                       .arg(period->first.toString(QStringLiteral("'#'yyyy/MM/dd'#'")),
                           period->last.addDays(1).toString(QStringLiteral("'#'yyyy/MM/dd'#'")));
        for (const qint32 id : ids(db, sql + QStringLiteral(" ORDER BY MenuDatum, MenuID")))
            collectRecord(db, id, selection);
        return;
    }
    case MenuNodeKind::Folder: {
        // Depth first, sub-folders before the folder's own menus; a folder cycle ends here.
        QSet<qint32> seen;
        // A lambda cannot call itself by name, so it receives itself as the first argument. The
        // depth limit bounds the recursion on very deep trees, where the set of seen folders does
        // not help.
        const auto walk = [&](const auto &self, qint32 folder, int depth) -> void {
            if (seen.contains(folder) || depth > 1000)
                return;
            seen.insert(folder);
            // Folder numbers below -1 are not searched for sub-folders, but their own menus are
            // still collected.
            if (folder >= -1) {
                for (const qint32 child : ids(db,
                         QStringLiteral("SELECT ID FROM T_MENU_TREE WHERE Parent=%1 AND ID>0 "
                                        "ORDER BY ID")
                             .arg(folder)))
                    self(self, child, depth + 1);
            }
            for (const qint32 id : ids(db,
                     QStringLiteral(
                         "SELECT MenuID FROM T_MENU_KOPF WHERE MenuTree=%1 ORDER BY MenuID")
                         .arg(folder)))
                collectRecord(db, id, selection);
        };
        walk(walk, NodeRecordId(key), 0);
        return;
    }
    case MenuNodeKind::None:
        return;
    }
}

} // namespace menus
