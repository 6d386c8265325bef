// The origin record of the work database as the properties window and other windows show it,
// the version history and the saving of the description: what that window reads and writes.
#pragma once

#include <QList>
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
    QString typeText; // the kind of database in words ("Datenbankdatei")
    bool locked = true; // the description may not be edited
};

// db null means the work database. Without an origin row the description says so and the info
// is locked; with one it is locked when the work database cannot be written. A database without
// the origin table raises dao::Error.
DatabaseOwnerInfo GetDatabaseOwnerInfo(dao::Database *db = nullptr);

// As GetDatabaseOwnerInfo, but a database without the origin table is shown like one without
// an origin record (locked) instead of raising.
DatabaseOwnerInfo ReadDatabaseProperties(dao::Database &db);

// The longest description the origin record holds (255 when the size cannot be read).
int DescriptionMaxLength(dao::Database &db);

// Stores the description in the origin record (nothing without one). Errors reach the caller.
void SaveDatabaseDescription(dao::Database &db, const QString &description);

// One row of the version history as the list shows it.
struct VersionHistoryEntry {
    QString date; // local short format
    QString version; // "1.09 Build 103"
    QString description;
};
// Every version row, newest first; empty when the database has no version table.
QList<VersionHistoryEntry> ReadVersionHistory(dao::Database &db);

} // namespace database
