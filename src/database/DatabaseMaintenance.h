// Operations on a database file as a whole: the preparation of a schema upgrade with its
// safety copy, the compaction, and widening a text column.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace dao {
class Database;
}

namespace database {

// Before each upgrade step. Unless alreadyPrepared, asks through the upgrade window; Update
// may first make the safety copy (closing and reopening db). Returns whether the step may
// run; may end the program (Cancel, a failed copy the user will not accept, a write-protected
// database).
bool PrepareDatabaseUpgrade(std::unique_ptr<dao::Database> &db, bool alreadyPrepared,
    bool interactive, const QString &databaseVersion, bool &compactAfter);

// Brings the commits a closed database file still keeps in its log (after a crash) back into
// the file, so the file alone is whole. True when no log is left, or when the file is no
// database at all; false when the log stays (the database is in use or cannot be written).
bool FoldDatabaseLog(const QString &path);

// Copies the closed database file to path + ".BAK". An older copy of that name is kept under
// path + ".BAK." + its time stamp. Commits still in the file's log are folded into it first.
// True when the new copy is complete; error gets the reason.
bool MakeSafetyCopy(const QString &path, QString *error = nullptr);

// Compacts the database file of db (closed for it, opened again afterwards, read-only when it
// was so before) and reports a change of size above 32000 bytes. Does nothing for a database
// that is not a file. A failed compaction leaves the file as it was. closeOtherWindows, when
// given, runs before the database is closed: a calling window closes every window but the main
// window and itself, so none keeps using the database while it is away.
void CompactDatabase(
    std::unique_ptr<dao::Database> &db, const std::function<void()> &closeOtherWindows = {});

// Gives a text column a new maximum length. Errors reach the caller.
void DBAlterTextColumn(dao::Database &db, const QString &table, const QString &column, qint32 size);

// True when db is a database file (not a data source of a server).
bool IsDatabaseFile(const dao::Database &db);

} // namespace database
