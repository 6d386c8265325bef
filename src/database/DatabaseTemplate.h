// A new database from the template: a database file becomes a copy of the template database
// unpacked from INIT.ZIP, an ODBC data source receives the template's tables; both then get a
// fresh origin record and a version table with one creation row.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace dao {
class Database;
}

namespace database {

// Opens an ODBC data source for the template step. The server backend of the data-access
// layer registers it; without it ODBC targets are refused with a message.
using OdbcOpener = std::function<std::unique_ptr<dao::Database>(
    const QString &dataSource, const QString &connect)>;
void SetOdbcOpener(OdbcOpener opener);
// Opens the data source through the registered opener (dao::Error when there is none).
std::unique_ptr<dao::Database> OpenOdbcDataSource(
    const QString &dataSource, const QString &connect);

// Turns the target into a database of the current schema. INIT.ZIP is taken from the
// program folder (or programFolder) and unpacked into the program's temporary folder. An existing
// target file is replaced only once the new database is complete. Returns true when the target was
// made (or, for a data source whose tables the user chose to keep, left with its rows and only
// brought up to the current schema). The template's version is checked too. Failures are shown.
bool CreateDatabaseFromTemplate(QString &databasePath, bool isODBC, const QString &connect,
    bool transferDB, const QString &description);
bool CreateDatabaseFromTemplate(QString &databasePath, bool isODBC, const QString &connect,
    bool transferDB, const QString &description, const QString &programFolder);

// Creates every user table of the template in target anew (names in upper case) with its
// fields and indexes; a Yes/No field that is part of an index becomes a 16-bit Integer.
// Rows are not copied. Errors reach the caller.
void CopyTemplateTables(dao::Database &templ, dao::Database &target);

// Tests only: runs just before a finished new database is renamed over an existing target, so
// a test can stop there as a crash would.
void SetBeforeReplaceHook(std::function<void()> hook);

// Replaces the rows of T_VERSION by one creation row with the program's version
// (ProgramVersionText).
void WriteCreationRow(dao::Database &db);

} // namespace database
