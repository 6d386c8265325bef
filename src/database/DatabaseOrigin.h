// The origin record of a database (T_LICENSE): whether it is a work database or a transfer or
// export database, who made it and when.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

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

struct DatabaseOriginRecord {
    bool workDatabase = true; // false: a transfer or export database
    QString description;
    QString exporter;
    QVariant created; // as stored; may be null
};
// The origin record; nothing when the table is missing, empty or cannot be read.
std::optional<DatabaseOriginRecord> ReadDatabaseOrigin(dao::Database &db);

// The short statistics text of any open database ("Lexikon: 12 Texte, 30 Suchbegriffe,
// Nahrungsmittel: 5, Rezepte: 7") and its origin record's description, creator and date (the
// zero date when there is none). A count that cannot be read counts 0; nothing raises.
void GetDatabaseStatisticsText(dao::Database &db, QString &statistics, QString &description,
    QString &owner, QDateTime &created);

} // namespace database
