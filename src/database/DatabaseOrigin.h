// The origin record of a database (T_LICENSE): whether it is a work database or a transfer or
// export database, who made it and when.
#pragma once

#include <QString>

namespace dao {
class Database;
}

namespace database {

// The installation owner recorded as creator of new databases. The shell sets it at start-up;
// until then the login name of the user serves.
QString OwnerName();
void SetOwnerName(const QString &name);

// Replaces the origin record: WorkDB 0 for a transfer database, else 1; Exporter the owner;
// Created now; Description the description, or "Export" when it is empty. Errors reach the
// caller (dao::Error).
void WriteDatabaseOrigin(dao::Database &db, bool transferDB, const QString &description);

} // namespace database
