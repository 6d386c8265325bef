// What export, print and the shopping list take from a node of the menu tree: the menus and
// plans below it, and the recipes of their courses.
#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace dao {
class Database;
}

namespace menus {

struct MenuSelection {
    QList<qint32> menuIds; // each menu or plan once
    QList<qint32> recipeIds; // once per course; separator lines left out
    QList<std::pair<qint32, qint32>> scaling; // (recipe, course yield) per course
    QString menuList() const;
    QString recipeList() const;
};

// Gathers below the node key into selection: a menu or plan node its own record; a folder or
// root the menus of every sub-folder (depth first), then its own; "W0" every weekly plan, a
// year or month node the plans starting in that period, in start-date order. Database errors
// reach the caller.
void CollectRecipes(dao::Database &db, const QString &key, MenuSelection &selection);

} // namespace menus
