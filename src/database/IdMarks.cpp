/*
 * Hands out record ids that stay unique even after rows are deleted, by keeping the last id given
 * per "TABLE.FIELD" in T_ID_MARK. NextUnusedID raises the mark with each id, MarkIDUsed raises it
 * for ids set by other means; neither lowers it.
 */
#include "database/IdMarks.h"

#include "common/RecordHelpers.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"
#include "platform/dao/Query.h"

#include <algorithm>
#include <limits>

namespace database {

bool HasIdMarks(dao::Database &db)
{
    return dao::HasTable(db, QStringLiteral("T_ID_MARK"));
}

qint32 NextUnusedID(dao::Database &db, const QString &table, const QString &field)
{
    return NextUnusedID(db, table, field, HasIdMarks(db));
}

qint32 NextUnusedID(dao::Database &db, const QString &table, const QString &field, bool hasMarks)
{
    // Checks the names and locks the table against other writers for the transaction.
    qint32 next = GetNextID(db, table, field);
    if (!hasMarks)
        return next;
    const QString key = dao::SqlQuote(table.toUpper() + u'.' + field.toUpper());
    bool known = false;
    {
        // The inner block destroys the recordset before the same row is written below.
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT LastID FROM T_ID_MARK WHERE TableName=") + key,
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF()) {
            known = true;
            // With a largest id of 7, next is 8: a mark of 12 gives 13, a mark of 3 gives 4 and is
            // lifted to 8. The sum is made in 64 bits, so the largest qint32 does not wrap. A Null
            // mark leaves next as it is.
            if (!rs->Fields(0).IsNull())
                next = qint32(std::clamp<qint64>(rs->Fields(0).Value().toLongLong() + 1, next,
                    std::numeric_limits<qint32>::max()));
        }
    }
    if (known)
        db.Execute(
            QStringLiteral("UPDATE T_ID_MARK SET LastID=%1 WHERE TableName=").arg(next) + key,
            dao::dbFailOnError);
    else
        db.Execute(QStringLiteral("INSERT INTO T_ID_MARK (TableName,LastID) VALUES (%1,%2)")
                       .arg(key)
                       .arg(next),
            dao::dbFailOnError);
    return next;
}

void MarkIDUsed(dao::Database &db, const QString &table, const QString &field, qint32 id)
{
    const QString key = dao::SqlQuote(table.toUpper() + u'.' + field.toUpper());
    // -1 means that no row exists and leads to the INSERT; a row holding Null counts as 0 and is
    // updated.
    qint64 last = -1;
    {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT LastID FROM T_ID_MARK WHERE TableName=") + key,
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        if (!rs->EOF())
            last = rs->Fields(0).IsNull() ? 0 : rs->Fields(0).Value().toLongLong();
    }
    if (last >= id)
        return;
    if (last >= 0)
        db.Execute(QStringLiteral("UPDATE T_ID_MARK SET LastID=%1 WHERE TableName=").arg(id) + key,
            dao::dbFailOnError);
    else
        db.Execute(QStringLiteral("INSERT INTO T_ID_MARK (TableName,LastID) VALUES (%1,%2)")
                       .arg(key)
                       .arg(id),
            dao::dbFailOnError);
}

} // namespace database
