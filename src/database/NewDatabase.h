// A new work database from the INIT files: the template step, then the base data.
#pragma once

#include <QString>
#include <functional>

namespace dao {
class Database;
}

namespace database::basedata {
class Progress;
}

namespace database {

// The window a new database is made behind: it runs the work, giving it itself as the progress
// (null without a window). The UI registers one that is shown as soon as the user agreed,
// before the tables are made (on a server that takes a while); without it nothing is shown.
using NewDatabaseWork = std::function<bool(basedata::Progress *progress)>;
using NewDatabaseWindow = std::function<bool(const NewDatabaseWork &work)>;
void SetNewDatabaseWindow(NewDatabaseWindow window);

// Asks (unless the caller asked already), then creates the work database at databasePath (a file,
// or an ODBC data source with its connect text) from INIT.ZIP in programFolder and fills its base
// data from INIT.CSV. True when the database was made and filled. The INIT files are removed from
// the program's temporary folder.
bool CreateNewDatabase(const QString &databasePath, bool isODBC, const QString &connect,
    const QString &programFolder, bool ask = true);

} // namespace database
