// The schema version check that runs whenever a database of the program is opened or made.
#pragma once

#include <QString>
#include <memory>

namespace dao {
class Database;
}

namespace database {

// The newest row of T_VERSION as a version text; kUnknownDatabaseVersion when the table is
// empty or a field cannot be read. A missing T_VERSION raises (dao::Error).
QString ReadDatabaseVersion(dao::Database &db);

// Appends a T_VERSION row for the version text, dated now; the caller owns the transaction.
void AppendVersionRow(dao::Database &db, const QString &version, const QString &description);

// Compares the database's version with the program's and, for an older database, runs the
// upgrade steps one after the other, each with its version row in one transaction. A failed
// step is rolled back, reported and not recorded; the steps after it do not run. A database
// newer than the program is reopened read-only after a warning and never written to.
// False when the database has no version table (or, newer than the program, could not be
// opened again for reading only; db is then null).
bool CheckDatabaseVersion(std::unique_ptr<dao::Database> &db, bool interactive);

} // namespace database
