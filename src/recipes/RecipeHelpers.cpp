#include "recipes/RecipeHelpers.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/IdLists.h"
#include "common/ProgramGlobals.h"
#include "common/Status.h"
#include "common/UserRights.h"
#include "database/WorkDatabase.h"
#include "platform/clock/Clock.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Transaction.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "recipes/RecordValues.h"
#include "recipes/clsRecipeUnit.h"

#include <QSet>

namespace recipes {

namespace {

bool deletePortion(const QString &ids, bool toRecycleBin)
{
    if (recipeHelperHooks().deleteRecipes)
        return recipeHelperHooks().deleteRecipes(ids, toRecycleBin);
    ClRecipe recipe;
    return recipe.Delete(toRecycleBin, ids);
}

// Takes the recipes that another recipe uses as an ingredient or a menu as a course out of ids,
// the same check as deleting makes, and names them: purging them would leave lines and courses
// pointing at nothing.
void keepRecipesInUse(dao::Database &db, const QString &bookName, QList<qint32> &ids)
{
    ClRecipe check;
    check.SetDB(db);
    check.SetTempOnly();
    QString usedBy, inMenus, freeList;
    if (check.CheckDependency(JoinIds(ids), 1, true, usedBy, inMenus, freeList) <= 0)
        return;
    QList<qint32> free;
    if (!ParseIdList(freeList, free))
        free.clear();
    const QSet<qint32> freeSet(free.begin(), free.end());
    QList<qint32> kept;
    for (qint32 id : ids)
        if (!freeSet.contains(id))
            kept.append(id);
    ids = free;
    if (kept.isEmpty())
        return;
    constexpr qsizetype kNamed = 20;
    QStringList titles;
    auto rs = db.OpenRecordset(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID IN (")
            + JoinIds(kept.mid(0, kNamed)) + QStringLiteral(") ORDER BY RezTitle"),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext())
        titles << TextOf(rs->Fields(0).Value());
    rs->Close();
    if (kept.size() > kNamed)
        titles << QStringLiteral("... (%1 weitere)").arg(kept.size() - kNamed);
    interaction::MsgBox(QStringLiteral("%1 Rezepte bleiben im \"").arg(kept.size()) + bookName
            + QStringLiteral("\", weil sie noch als Zutat eines Rezeptes oder als Gang eines "
                             "Menüs verwendet werden:\r\n\r\n")
            + titles.join(QStringLiteral("\r\n")),
        interaction::vbInformation, QStringLiteral("Papierkorb"));
}

void refreshMainStatus()
{
    if (recipeHelperHooks().refreshMainStatus)
        recipeHelperHooks().refreshMainStatus();
}

} // namespace

QString CookbookTitle(dao::Database &db, qint32 bookId)
{
    switch (bookId) {
    case 0:
        return QStringLiteral("Basiskochbuch");
    case -1:
        return QStringLiteral("[Neu/Undefiniert - Fehler!]");
    case -2:
        return QStringLiteral("[Doppelte Rezepte]");
    case -3:
        return QStringLiteral("[Rezept-Papierkorb]");
    default:
        break;
    }
    auto rs
        = db.OpenRecordset(QStringLiteral("SELECT BuchTitel FROM T_BUCH WHERE ID=%1").arg(bookId),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
    return rs->EOF() ? QStringLiteral("Unbekanntes Kochbuch #%1").arg(bookId)
                     : rs->Fields(0).Value().toString();
}

RecipeHelperHooks &recipeHelperHooks()
{
    static RecipeHelperHooks hooks;
    return hooks;
}

bool DeleteRecipes(const QString &ids, bool showProgress, qint16 mode)
{
    QList<qint32> list;
    if (!ParseIdList(ids, list))
        return false;
    if (list.isEmpty())
        return true;
    if (mode == 99)
        mode = appContext().SaveToRecycleBin ? -1 : 0;
    const bool toRecycleBin = mode != 0;
    const QString verb
        = mode == 0 ? QStringLiteral("gelöscht") : QStringLiteral("in den Papierkorb geworfen");
    interaction::DoEvents();
    qsizetype from = 0;
    bool ok = true;
    if (!ids.contains(u',')) {
        if (showProgress) {
            ShowStatus(100, 0, QStringLiteral("Rezept %1 wird ").arg(list.first()) + verb);
            interaction::DoEvents();
        }
    } else if (showProgress) {
        constexpr qsizetype kPortion = 501;
        while (list.size() - from >= kPortion) {
            ok = deletePortion(JoinIds(list.mid(from, kPortion)), toRecycleBin) && ok;
            from += kPortion;
            refreshMainStatus();
            interaction::DoEvents();
        }
        if (from < list.size()) {
            ShowStatus(100, 0, QStringLiteral("%1 Rezepte werden ").arg(list.size() - from) + verb);
            interaction::DoEvents();
        }
    }
    if (from < list.size())
        ok = deletePortion(JoinIds(list.mid(from)), toRecycleBin) && ok;
    if (showProgress)
        ShowStatus(-1, -1, QString());
    return ok;
}

bool EmptyTrash(qint32 bookId, qint32 buttons)
{
    dao::Database *db = database::WorkDatabase();
    // Purging deletes recipes for good: it needs what deleting a recipe needs (the shut-down
    // and the database switch ask everybody).
    if (!db || !hasRight(rights::ChangeRecipes))
        return true;
    const QString name = CookbookTitle(*db, bookId);
    QList<qint32> ids;
    {
        const QString sql = bookId == -3
            ? QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE FlagDeleted<>0")
            : QStringLiteral("SELECT REZID FROM T_REZ_KOCHBUCH WHERE BUCHID=%1").arg(bookId);
        auto rs = db->OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
        while (!rs->EOF()) {
            ids.append(rs->Fields(0).Value().toInt());
            rs->MoveNext();
        }
        rs->Close();
    }
    if (ids.isEmpty())
        return true;
    // Purged recipes cannot be brought back: the answer that keeps them has the focus.
    if ((buttons & interaction::kDefaultMask) == 0)
        buttons |= interaction::vbDefaultButton2;
    const int answer = interaction::MsgBox(QStringLiteral("Im \"") + name
            + QStringLiteral("\" sind %1 Rezepte enthalten, die jetzt gelöscht werden können.")
                  .arg(ids.size()),
        buttons, QStringLiteral("Papierkorb"));
    if (answer == interaction::vbCancel)
        return false;
    if (answer == interaction::vbYes) {
        keepRecipesInUse(*db, name, ids);
        const qint32 count = qint32(ids.size());
        ShowStatus(count, 0, QStringLiteral("Vorbereitung zum Löschen des Papierkorbes"));
        // Portions of 1000, then 1001 each, the rest last.
        qsizetype from = 0;
        qsizetype portion = 1000;
        try {
            while (from < ids.size()) {
                const bool last = ids.size() - from <= portion;
                if (last)
                    ShowStatus(count, 0, QStringLiteral("Papierkorb \"ausleeren\""));
                else
                    ShowStatus(count, qint32(from + portion),
                        QStringLiteral("Löschen des Kochbuches ") + name);
                dao::Transaction transaction(*db);
                if (!DeleteRecipes(JoinIds(ids.mid(from, portion)), false, 0))
                    throw dao::Error(0, QStringLiteral("Rezepte konnten nicht gelöscht werden."));
                transaction.Commit();
                from += portion;
                portion = 1001;
            }
        } catch (const dao::Error &e) {
            ShowStatus(-1, -1, QString());
            HandleError(e, false, QStringLiteral("EmptyTrash"));
        }
        // Result windows that still list the purged recipes search again.
        programGlobals().LastDataChange = Clock::Now();
        ShowStatus(-1, -1, QString());
        interaction::DoEvents();
    }
    refreshMainStatus();
    return true;
}

QString GetCategoryName(qint32 id)
{
    dao::Database *db = database::WorkDatabase();
    if (!db || id == 0)
        return QString();
    auto rs = db->OpenRecordset(QStringLiteral("SELECT CatNameD FROM T_CAT WHERE ID=%1").arg(id),
        dao::dbOpenForwardOnly, dao::dbReadOnly);
    const QString name = rs->EOF() ? QString() : TextOf(rs->Fields(0).Value());
    rs->Close();
    return name;
}

qint32 LookupUnit(const QString &name, qint32 &idOrIndex)
{
    clsRecipeUnit *units = GlobalRecipeUnits();
    if (!units)
        return -1;
    idOrIndex
        = name.isEmpty() ? units->SearchID(QString::number(idOrIndex)) : units->SearchName(name);
    if (idOrIndex < 1)
        return -1;
    return units->UnitCompatible(idOrIndex);
}

QString SourceTitleText(dao::Database &db, qint32 sourcebookId, qint32 page)
{
    if (sourcebookId <= 0 || !recipeHelperHooks().sourceTitleText)
        return QString();
    return recipeHelperHooks().sourceTitleText(db, sourcebookId, page);
}

QString ParentRefusal(dao::Database &db, qint32 recipeId, qint32 parentId)
{
    if (recipeId <= 0 || parentId <= 0)
        return QString();
    if (parentId == recipeId)
        return QStringLiteral(
            "Das Rezept kann nicht Elternrezept werden: es ist dieses Rezept selbst.");
    // Up the chain from the new parent: meeting the recipe means the parent descends from it.
    QSet<qint32> seen;
    for (qint32 id = parentId; id > 0 && !seen.contains(id);) {
        seen.insert(id);
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT RezParent FROM T_REZ_KOPF WHERE ID=%1").arg(id),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (rs->EOF())
            break;
        id = rs->Fields(0).Value().toInt();
        if (id == recipeId)
            return QStringLiteral("Das Rezept mit der ID %1 kann nicht Elternrezept werden: es ist "
                                  "ein Kind-Rezept dieses Rezeptes.")
                .arg(parentId);
    }
    return QString();
}

qint32 ParseParentId(const QString &answer)
{
    const QString text = answer.trimmed();
    qsizetype n = 0;
    while (n < text.size() && text[n].isDigit() && text[n].unicode() < 128)
        ++n;
    if (n == 0 || n > 9)
        return 0;
    return text.left(n).toInt();
}

} // namespace recipes
