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
        db().Execute(QStringLiteral("UPDATE T_REZ_KOPF SET FlagDeleted=0 WHERE ID IN (")
                + JoinIds(ids) + u')',
            dao::dbFailOnError);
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
    QList<qint32> users;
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
                if (ids.contains(user)) {
                    selectedUsers[id].append(user);
                    continue;
                }
                blocked = true;
                if (!users.contains(user)) {
                    users.append(user);
                    ++count;
                }
            }
            if (!blocked)
                free.append(id);
        }
    } else {
        free = ids;
    }
    if (checkMenus && !free.isEmpty()) {
        QList<qint32> menus;
        auto rs = db().OpenRecordset(
            QStringLiteral("SELECT MenuID,RezID FROM T_MENU_GANG WHERE RezID IN (") + JoinIds(free)
                + u')',
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            const qint32 recipe = rs->Fields(1).Value().toInt();
            if (!menus.contains(recipe))
                menus.append(recipe);
            if (free.removeOne(recipe))
                ++count;
        }
        inMenus = JoinIds(menus);
    }
    // A selected recipe that is kept back keeps what it uses as well; each round keeps back
    // at least one more recipe, so this ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (qsizetype i = 0; i < free.size() && !changed; ++i) {
            for (const qint32 user : selectedUsers.value(free[i])) {
                if (free.contains(user))
                    continue;
                if (!users.contains(user)) {
                    users.append(user);
                    ++count;
                }
                free.removeAt(i);
                changed = true;
                break;
            }
        }
    }
    usingRecipes = JoinIds(users);
    freeList = JoinIds(free);
    return count;
}
