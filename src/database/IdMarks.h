// New record ids that were never handed out before in a table: the largest id of the table
// plus one, but above the highest id ever given out for that table (kept per table in T_ID_MARK),
// so a row that still names a deleted record never meets a new one under the same id.
#pragma once

#include <QString>

namespace dao {
class Database;
}

namespace database {

// The id for a new row of table.field; call it inside the transaction that writes the row (the
// mark then goes back with a rollback, together with the row). A database without T_ID_MARK
// (not yet upgraded) gets the largest id plus one. Table and field must be plain names.
qint32 NextUnusedID(dao::Database &db, const QString &table, const QString &field);
// The same for a caller that already knows whether db has T_ID_MARK (HasIdMarks), for many
// rows in a row.
qint32 NextUnusedID(dao::Database &db, const QString &table, const QString &field, bool hasMarks);
bool HasIdMarks(dao::Database &db);

// Records that id was handed out in table.field by other means (a row copied with its own id),
// so NextUnusedID never gives it out again. Call it inside the transaction that writes the row,
// on a database that has T_ID_MARK (HasIdMarks).
void MarkIDUsed(dao::Database &db, const QString &table, const QString &field, qint32 id);

} // namespace database
