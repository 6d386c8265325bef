#include "recipes/ClRecipe.h"
#include "recipes/ClRecipeInternal.h"

#include "common/AppContext.h"
#include "common/DataChanges.h"
#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "common/TextHelpers.h"
#include "database/DatabaseHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"
#include "recipes/RecipeHelpers.h"
#include "recipes/RecordValues.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <optional>
#include <queue>
#include <vector>

using namespace recipes::internal;

// ---- recycle bin, purge, dependencies ----

namespace {

QString condition(const QList<qint32> &ids)
{
    return ids.size() == 1 ? QStringLiteral("=%1").arg(ids.first())
                           : QStringLiteral(" IN (") + JoinIds(ids) + u')';
}

} // namespace

bool ClRecipe::idsOf(const QString &idList, QList<qint32> &ids)
{
    ids.clear();
    if (idList.trimmed().isEmpty()) {
        if (m_cur.ID == 0)
            return false;
        ids.append(m_cur.ID);
        return true;
    }
    if (!ParseIdList(idList, ids) || ids.isEmpty()) {
        SetError(dao::errInvalidArgument, QStringLiteral("Ungültige Rezeptliste: ") + idList);
        return false;
    }
    return true;
}

bool ClRecipe::Delete(bool toRecycleBin, const QString &idList, QString *failedIds)
{
    LastErrorClear();
    if (failedIds)
        failedIds->clear();
    QList<qint32> ids;
    if (!idsOf(idList, ids))
        return false;
    dao::Database &database = db();
    const QString where = condition(ids);
    try {
        dao::Transaction transaction(database);
        if (toRecycleBin) {
            database.Execute(
                QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=-1 WHERE ID") + where,
                dao::dbFailOnError);
        } else {
            // All eight tables or none: a recipe is never left without its lines or header.
            // Children of a purged recipe become main recipes: a parent that no longer exists
            // would hide them from every list of main recipes.
            for (const char *statement : {"UPDATE T_REZ_KOPF SET RezParent=0 WHERE RezParent",
                     "DELETE FROM T_REZ_ZUTAT WHERE ID", "DELETE FROM T_REZ_CAT_NDX WHERE ID",
                     "DELETE FROM T_REZ_ANWEIS WHERE ID", "DELETE FROM T_REZ_KOCHBUCH WHERE RezID",
                     "DELETE FROM T_REZ_GERAET WHERE RezID",
                     "DELETE FROM T_REZ_KOPFGEFRIER WHERE KopfID",
                     "DELETE FROM T_BLOB WHERE IDType=5 AND IDReference",
                     "DELETE FROM T_REZ_KOPF WHERE ID"})
                database.Execute(QString::fromLatin1(statement) + where, dao::dbFailOnError);
        }
        transaction.Commit();
    } catch (const dao::Error &e) {
        SetError(e.number(), e.description());
        if (failedIds)
            *failedIds = JoinIds(ids);
        return false;
    }
    NoteListedDataChanged(ListedData::Recipes);
    // What was not done: recipes still there after a purge (purging an unknown id is no
    // failure); recipes not marked, or unknown, after a move into the recycle bin.
    QList<qint32> missed;
    auto rs = database.OpenRecordset(toRecycleBin
            ? QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted=0 AND ID") + where
            : QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ID") + where,
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        missed.append(rs->Fields(0).Value().toInt());
    if (toRecycleBin) {
        // Sets: a large marked list must not be searched once per recipe.
        QSet<qint32> present;
        auto all
            = database.OpenRecordset(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ID") + where,
                dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !all->EOF(); all->MoveNext())
            present.insert(all->Fields(0).Value().toInt());
        QSet<qint32> counted(missed.cbegin(), missed.cend());
        for (qint32 id : ids)
            if (!present.contains(id) && !counted.contains(id)) {
                counted.insert(id);
                missed.append(id);
            }
    }
    if (failedIds)
        *failedIds = JoinIds(missed);
    if (!missed.isEmpty()) {
        SetError(dao::errNoCurrentRecord, QStringLiteral("Nicht verarbeitet: ") + JoinIds(missed));
        return false;
    }
    return true;
}

bool ClRecipe::Undelete(const QString &idList)
{
    LastErrorClear();
    QList<qint32> ids;
    if (!idsOf(idList, ids))
        return false;
    try {
        // In a transaction: a server's answer lost with the connection is asked after at the
        // COMMIT, so the restore is told as the server holds it.
        dao::Database &database = db();
        dao::Transaction transaction(database);
        database.Execute(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=0 WHERE ID IN (")
                + JoinIds(ids) + u')',
            dao::dbFailOnError);
        transaction.Commit();
    } catch (const dao::Error &e) {
        SetError(e.number(), e.description());
        return false;
    }
    NoteListedDataChanged(ListedData::Recipes);
    return true;
}

qint32 ClRecipe::CheckDependency(const QString &idList, qint16 checkIngredient, bool checkMenus,
    QString &usingRecipes, QString &inMenus, QString &freeList)
{
    usingRecipes.clear();
    inMenus.clear();
    freeList.clear();
    QList<qint32> ids;
    if (idList.trimmed().isEmpty() && m_cur.ID == 0)
        return 0;
    if (!idsOf(idList, ids))
        return -1;
    qint32 count = 0;
    // Sets beside the lists: a large selection with many links must not be searched once per
    // link. The lists keep the order the user sees.
    const QSet<qint32> selected(ids.cbegin(), ids.cend());
    QList<qint32> users;
    QSet<qint32> listedUsers;
    const auto addUser = [&](qint32 user) {
        if (!listedUsers.contains(user)) {
            listedUsers.insert(user);
            users.append(user);
            ++count;
        }
    };
    QList<qint32> free;
    QHash<qint32, QList<qint32>> selectedUsers; // users of each id inside the selection
    if (checkIngredient != 0) {
        for (qint32 id : ids) {
            interaction::DoEvents();
            if (id == 0)
                continue;
            // Every using line counts: one user outside the selection keeps the recipe.
            bool blocked = false;
            auto rs = db().OpenRecordset(
                QStringLiteral("SELECT ID FROM T_REZ_ZUTAT WHERE ZutBLSID=%1 AND ZutRezept<>0")
                    .arg(id),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            for (; !rs->EOF(); rs->MoveNext()) {
                const qint32 user = rs->Fields(0).Value().toInt();
                if (user == id)
                    continue;
                if (selected.contains(user)) {
                    selectedUsers[id].append(user);
                    continue;
                }
                blocked = true;
                addUser(user);
            }
            if (!blocked)
                free.append(id);
        }
    } else {
        free = ids;
    }
    // Free ids by position (a list may name an id twice): whether a position is still free, and
    // how often each id still stands in the free list.
    QList<bool> stillFree(free.size(), true);
    QHash<qint32, QList<qsizetype>> positions;
    QHash<qint32, qint32> freeCount;
    for (qsizetype i = 0; i < free.size(); ++i) {
        positions[free[i]].append(i);
        ++freeCount[free[i]];
    }
    const auto take = [&](qsizetype i) {
        stillFree[i] = false;
        --freeCount[free[i]];
    };
    if (checkMenus && !free.isEmpty()) {
        QList<qint32> menus;
        QSet<qint32> listedMenus;
        QHash<qint32, qsizetype> menuTaken; // positions of the id already taken for menus
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT MenuID,RezID FROM T_MENU_GANG WHERE RezID IN (") + JoinIds(free)
                + u')',
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 recipe = rs->Fields(1).Value().toInt();
            if (!listedMenus.contains(recipe)) {
                listedMenus.insert(recipe);
                menus.append(recipe);
            }
            // Each course takes the first occurrence still free.
            const QList<qsizetype> at = positions.value(recipe);
            qsizetype &next = menuTaken[recipe];
            if (next < at.size()) {
                take(at[next++]);
                ++count;
            }
        }
        inMenus = JoinIds(menus);
    }
    // A selected recipe that is kept back keeps what it uses as well. Always the first free
    // position with a kept-back user goes next, and it names its first kept-back user; a
    // position becomes due only when a user of its recipe stops being free.
    QHash<qint32, QList<qint32>> usedBy; // selected user -> the selected ids it uses
    for (auto it = selectedUsers.cbegin(); it != selectedUsers.cend(); ++it)
        for (const qint32 user : it.value())
            usedBy[user].append(it.key());
    std::priority_queue<qsizetype, std::vector<qsizetype>, std::greater<>> due;
    const auto keptBackUser = [&](qint32 id) -> std::optional<qint32> {
        for (const qint32 user : selectedUsers.value(id))
            if (freeCount.value(user) == 0)
                return user;
        return std::nullopt;
    };
    for (qsizetype i = 0; i < free.size(); ++i)
        if (stillFree[i] && keptBackUser(free[i]))
            due.push(i);
    while (!due.empty()) {
        const qsizetype i = due.top();
        due.pop();
        if (!stillFree[i])
            continue;
        const qint32 id = free[i];
        addUser(*keptBackUser(id));
        take(i);
        if (freeCount.value(id) == 0)
            for (const qint32 used : usedBy.value(id))
                for (const qsizetype at : positions.value(used))
                    if (stillFree[at])
                        due.push(at);
    }
    QList<qint32> stillFreeIds;
    for (qsizetype i = 0; i < free.size(); ++i)
        if (stillFree[i])
            stillFreeIds.append(free[i]);
    free = stillFreeIds;
    usingRecipes = JoinIds(users);
    freeList = JoinIds(free);
    return count;
}
