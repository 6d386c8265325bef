// The origin record of the work database as the properties window and other windows show it.
#pragma once

#include <QString>

namespace dao {
class Database;
}

namespace database {

// The origin record of the work database and the texts around it.
struct DatabaseOwnerInfo {
    QString created;
    QString creator;
    QString description;
    QString statistics;
    QString path;
    QString typeText;
    bool locked = true; // the description may not be edited
};

// db null means the work database. Without an origin row the description says so and the info
// is locked; with one it is locked when the work database cannot be written. A database without
// the origin table raises dao::Error.
DatabaseOwnerInfo GetDatabaseOwnerInfo(dao::Database *db = nullptr);

} // namespace database
