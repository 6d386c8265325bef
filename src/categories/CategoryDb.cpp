#include "categories/CategoryDb.h"

#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

namespace categories {

qint64 QueryInt(dao::Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    if (rs->EOF())
        return 0;
    const QVariant v = rs->Fields(0).Value();
    return v.isNull() ? 0 : v.toLongLong();
}

QList<qint32> QueryIds(dao::Database &db, const QString &sql)
{
    QList<qint32> ids;
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    while (!rs->EOF()) {
        ids << rs->Fields(0).Value().toInt();
        rs->MoveNext();
    }
    return ids;
}

dao::Database &DatabaseOrWork(dao::Database *db)
{
    if (db)
        return *db;
    dao::Database *work = database::WorkDatabase();
    if (!work)
        throw dao::Error(dao::errInvalidArgument, QStringLiteral("Keine Datenbank geöffnet."));
    return *work;
}

void RaiseReadOnly()
{
    throw dao::Error(dao::errNotUpdatable,
        QStringLiteral("Die Datenbank oder das Objekt ist schreibgeschützt."));
}

QString LikeLiteral(const QString &text)
{
    return dao::SqlQuote(dao::LikeEscape(text));
}

} // namespace categories
