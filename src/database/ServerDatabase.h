// The shared work database on a PostgreSQL server, named by an ODBC data source whose driver is
// PostgreSQL's. The layer talks to the server directly; the data source only says where it is.
#pragma once

#include "database/OdbcSources.h"
#include "platform/dao/Database.h"

#include <memory>

namespace database {

// True for PostgreSQL's ODBC driver (by name or library).
bool IsPostgresDriver(const QString &driver, const QString &library);

// Where the data source's server is: host, port, database and user from its settings; for
// logon type 0 the user given here; the password only from the keyring (or the one kept for
// this run where the keyring refused it). Raises 3146 with a
// clear text for an unknown source or one of another kind of server.
dao::ServerLogin ServerLoginForDataSource(const QString &dataSource, int logonType,
    const QString &user, const OdbcFiles &files = DefaultOdbcFiles());

// Opens the data source with the logon type and user of the settings. When the server wants a
// password that is not stored, or refuses the stored one, the user is asked for it (cancelling
// raises the server's refusal, 3029).
std::unique_ptr<dao::Database> OpenServerWorkDatabase(const QString &dataSource);

// Lets the template copy reach data sources (SetOdbcOpener).
void InstallServerOpener();

} // namespace database
