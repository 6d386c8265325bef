// The import history (T_REZ_IMPORT): when a file was imported, and the pattern of the file
// page's folder search. Paths are compared exactly, as the file system does on Linux.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace dao {
class Database;
}

// The time the file with exactly this path was imported; invalid when never.
QDateTime LastImportDate(dao::Database &db, const QString &path);
// Records that the file was imported at that time: its row is added, or updated when the file
// was imported before. Database errors reach the caller.
void AddImportHistoryRow(dao::Database &db, const QString &path, const QDateTime &when);
struct ImportHistoryRow {
    QString FName;
    QDateTime Datum;
};
// Every row, newest first.
QList<ImportHistoryRow> ImportHistoryRows(dao::Database &db);
// Deletes the rows of the file; the number of rows deleted. Database errors reach the caller.
qint64 RemoveImportHistoryRows(dao::Database &db, const QString &path);

// The folder search pattern completed: "*.mm" -> "*.mm*", "rez" -> "rez*.*", "*.*" stays.
QString CompleteFilePattern(const QString &pattern);
