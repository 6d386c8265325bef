// The temporary database of a fully interactive import run: made from the template with the
// run's cookbook, written by the run instead of the work database, handed to the transfer for
// the user's review, and deleted afterwards.
#pragma once

#include <QString>
#include <memory>

namespace dao {
class Database;
}
class ImportSession;

// Makes the database in the program's temporary folder and sets the session's TempDBMode,
// TempDBFile and TargetBook (the cookbook bookTitle made in it). Null when it cannot be made
// (the template step has told the user why). programFolder: where INIT.ZIP lies, empty for the
// program's folder.
std::unique_ptr<dao::Database> CreateImportTempDatabase(
    ImportSession &session, const QString &bookTitle, const QString &programFolder = QString());

// Closes the database and deletes its file; the session leaves the temporary mode.
void RemoveImportTempDatabase(ImportSession &session, std::unique_ptr<dao::Database> &db);
