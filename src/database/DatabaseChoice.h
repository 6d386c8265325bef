// What the database chooser stores when the user confirms a choice: the connection settings,
// the recent list and the ODBC logon. The window collects the choice; these do the writing.
#pragma once

#include <QString>

namespace database {

struct DatabaseChoice {
    bool file = true; // a database file; otherwise an ODBC data source
    QString name; // the file's path or the data source's name
};

// True when the two names mean the same database: paths compared after cleaning, data source
// names without regard to case.
bool SameDatabase(const QString &a, const QString &b, bool files);

// Stores the choice. When it names another database than the current one, the base cookbook
// becomes the active one (setting Book, its title from the opening hook) and the current
// database goes to the front of the recent list. Then the connection globals and the settings
// DBTYPE and, for a file, Database are written.
void SaveDatabaseChoice(const DatabaseChoice &choice);

struct OdbcLogon {
    QString dataSource;
    int logonType = 2; // 0 user and password, 1 the driver's, 2 the program's own logon
    QString user;
    QString password;
};

// Stores DBDSN, DBUSER and DBLogonType in the settings and the password in the desktop
// keyring; user and password are stored empty unless the logon type is 0. False when the
// keyring refused the password for the first time in this run (the settings are written all
// the same, and the password is kept for this run); a password held already is not written
// again.
bool SaveOdbcLogon(const OdbcLogon &logon);

} // namespace database
