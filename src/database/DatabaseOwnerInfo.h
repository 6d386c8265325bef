// The statistics line of a database and the origin record of the work database as the
// chooser, the properties window and other windows show them.
#pragma once

#include <QDateTime>
#include <QString>

namespace dao {
class Database;
}

namespace database {

struct DatabaseStatistics {
    QString text; // "Lexikon: 12 Texte, 30 Suchbegriffe, Nahrungsmittel: 5, Rezepte: 7"
    QString description; // of the origin record; empty without one
    QString creator;
    QDateTime created; // invalid without an origin record
};

// Counts that cannot be read count 0; a missing origin table leaves its fields empty.
DatabaseStatistics GetDatabaseStatisticsText(dao::Database &db);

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
