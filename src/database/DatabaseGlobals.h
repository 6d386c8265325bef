// The connection globals of the work database. They live for the whole run; each opening of
// a database replaces them.
#pragma once

#include <QString>
#include <memory>

namespace dao {
class Database;
}

namespace database {

enum DatabaseKind : qint32 {
    kAccessFile = 0, // a database file
    kOdbc = 1, // an ODBC data source
    kSqlServer = 2, // an ODBC data source of a database server
};

struct DatabaseGlobals {
    // Setting BaseDirType, read at start-up (0 common data folder, 1 program folder, 2 BASEDIR).
    qint32 BaseFolderMode = 0;
    // Folder of the program's data (mode 1 ends with a separator, mode 0 does not).
    QString DataFolder;
    // File: path of the database file; ODBC: the data source name; empty while no usable
    // database is known.
    QString WorkDatabasePath;
    qint32 DatabaseType = kAccessFile;
    QString DatabaseTypeText; // "ACCESS", or the setting DBTYPE as read
    QString ODBCDataSource;
    qint32 ODBCLogonType = 2;
};

DatabaseGlobals &dbGlobals();

} // namespace database
