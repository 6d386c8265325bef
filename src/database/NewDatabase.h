// A new work database from the INIT files: the template step, then the base data.
#pragma once

#include <QString>
#include <functional>

namespace dao {
class Database;
}

namespace database {

// Reads the base-data file into the new database. The UI registers one that shows the
// progress window; without it the import runs without a window.
using BaseDataImporter = std::function<bool(dao::Database &db, const QString &file)>;
void SetBaseDataImporter(BaseDataImporter importer);

// Asks (unless the caller asked already), then creates the work database at databasePath (a file,
// or an ODBC data source with its connect text) from INIT.ZIP in programFolder and fills its base
// data from INIT.CSV. True when the database was made and filled. The INIT files are removed from
// the program's temporary folder.
bool CreateNewDatabase(const QString &databasePath, bool isODBC, const QString &connect,
    const QString &programFolder, bool ask = true);

} // namespace database
