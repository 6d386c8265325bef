#include "database/DatabaseChoice.h"

#include "common/Settings.h"
#include "database/DatabaseGlobals.h"
#include "database/OdbcPassword.h"
#include "database/RecentDatabases.h"
#include "database/WorkDatabase.h"

#include <QDir>

namespace database {

bool SameDatabase(const QString &a, const QString &b, bool files)
{
    if (files)
        return QDir::cleanPath(a) == QDir::cleanPath(b);
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void SaveDatabaseChoice(const DatabaseChoice &choice)
{
    DatabaseGlobals &g = dbGlobals();
    if (!SameDatabase(
            choice.name, g.WorkDatabasePath, choice.file && g.DatabaseType == kAccessFile)) {
        const QString title = openingHooks().activateBaseCookbook
            ? openingHooks().activateBaseCookbook()
            : QStringLiteral("Basiskochbuch");
        SaveSetting(QString(), QStringLiteral("Book"), QStringLiteral("0,") + title, false);
        PushRecentDatabase(g.WorkDatabasePath);
    }
    g.WorkDatabasePath = choice.name;
    if (!choice.file)
        g.ODBCDataSource = choice.name; // what a new database is created in
    g.DatabaseType = choice.file ? kAccessFile : kOdbc;
    g.DatabaseTypeText = choice.file ? QStringLiteral("Access") : QStringLiteral("ODBC");
    SaveSetting(QString(), QStringLiteral("DBTYPE"), g.DatabaseTypeText, true);
    if (choice.file)
        SaveSetting(QString(), QStringLiteral("Database"), choice.name, true);
}

bool SaveOdbcLogon(const OdbcLogon &logon)
{
    const bool withPassword = logon.logonType == 0;
    SaveSetting(QString(), QStringLiteral("DBDSN"), logon.dataSource, true);
    SaveSetting(QString(), QStringLiteral("DBUSER"), withPassword ? logon.user : QString(), true);
    const QString password = withPassword ? logon.password : QString();
    // The password held already is not written again: a keyring that refused it once is not
    // asked (and the user not warned) on every try.
    const bool stored = password == ReadOdbcPassword(logon.dataSource)
        || SaveOdbcPassword(logon.dataSource, password);
    SaveSetting(QString(), QStringLiteral("DBLogonType"), QString::number(logon.logonType), true);
    // Without a password there is nothing to keep: a desktop without a keyring is no failure
    // then (nor can such a keyring hold an old one). A refusal is told once a run.
    return stored || password.isEmpty() || !FirstKeyringRefusal();
}

} // namespace database
