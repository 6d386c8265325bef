// The ODBC data sources unixODBC knows: user sources from ~/.odbc.ini (or $ODBCINI), machine
// sources from odbc.ini in $ODBCSYSINI (default /etc), drivers from odbcinst.ini beside it.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace database {

struct OdbcDataSource {
    QString name;
    QString driver; // the installed driver's name; empty when none matches
    bool user = false; // true: a source of the current user, false: of the machine
};

struct OdbcFiles {
    QString userIni;
    QString systemIni;
    QString driverIni;
};

// The files unixODBC reads on this machine.
OdbcFiles DefaultOdbcFiles();

// User sources first, then the machine's, each in file order. A source's Driver entry names
// an installed driver either directly or by the driver's library path (compared ignoring
// case); a driver that matches neither leaves the name empty.
QList<OdbcDataSource> ListOdbcDataSources(const OdbcFiles &files = DefaultOdbcFiles());

// The settings of one data source ("Servername", "Port", "Database", "Username", ...; keys as
// written), user sources before the machine's; "Driver" is replaced by the installed driver's
// name and "DriverLibrary" added. Empty when no such source exists.
QList<QPair<QString, QString>> OdbcDataSourceSettings(
    const QString &name, const OdbcFiles &files = DefaultOdbcFiles());

// "US: name [driver]" for a user source, "WS: name [driver]" for one of the machine.
QString OdbcListEntry(const OdbcDataSource &source);
// The data source name of such an entry: the text from the fifth character on, cut before
// the first " [".
QString OdbcNameFromEntry(const QString &entry);

} // namespace database
