#include "shell/ShellHooks.h"

#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"

namespace shell {

ShellHooks &shellHooks()
{
    static ShellHooks hooks;
    return hooks;
}

qint32 ActiveCookbookId()
{
    return shellHooks().activeCookbookId ? shellHooks().activeCookbookId() : 0;
}

QString ActiveCookbookTitle()
{
    return shellHooks().activeCookbookTitle ? shellHooks().activeCookbookTitle()
                                             : QStringLiteral("Basiskochbuch");
}

qint32 RecipeCount(qint32 bookId)
{
    if (shellHooks().recipeCount)
        return shellHooks().recipeCount(bookId);
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return 0;
    QString sql;
    if (bookId == 0)
        sql = QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted=0");
    else if (bookId == -3)
        sql = QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted<>0");
    else
        sql = QStringLiteral("SELECT DISTINCTROW Count(T_REZ_KOPF.ID) FROM T_REZ_KOPF INNER JOIN "
                             "T_REZ_KOCHBUCH ON T_REZ_KOPF.ID = T_REZ_KOCHBUCH.RezID WHERE "
                             "T_REZ_KOCHBUCH.BuchID=%1 AND T_REZ_KOPF.FlagDeleted=0 AND "
                             "T_REZ_KOPF.Template=0")
                  .arg(bookId);
    auto rs = db->OpenRecordset(sql, dao::dbOpenForwardOnly);
    return rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
}

} // namespace shell
