#include "database/ServerDatabase.h"

#include "common/Settings.h"
#include "database/DatabaseGlobals.h"
#include "database/DatabaseTemplate.h"
#include "database/OdbcPassword.h"
#include "database/WorkDatabase.h"
#include "platform/interaction/Interaction.h"

namespace database {

namespace {

QString valueOf(
    const QList<QPair<QString, QString>> &settings, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        for (const auto &[k, v] : settings) {
            if (k.compare(QLatin1String(key), Qt::CaseInsensitive) == 0 && !v.isEmpty())
                return v;
        }
    }
    return QString();
}

[[noreturn]] void refuse(const QString &text)
{
    throw dao::Error(dao::errOdbcFailed, text, QStringLiteral("DAO"));
}

} // namespace

bool IsPostgresDriver(const QString &driver, const QString &library)
{
    for (const QString &s : {driver, library}) {
        if (s.contains(QLatin1String("postgres"), Qt::CaseInsensitive)
            || s.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

dao::ServerLogin ServerLoginForDataSource(
    const QString &dataSource, int logonType, const QString &user, const OdbcFiles &files)
{
    const auto settings = OdbcDataSourceSettings(dataSource, files);
    if (settings.isEmpty())
        refuse(
            QStringLiteral("Die ODBC-Datenquelle \"%1\" ist nicht eingerichtet.").arg(dataSource));
    const QString driver = valueOf(settings, {"Driver"});
    if (!IsPostgresDriver(driver, valueOf(settings, {"DriverLibrary"}))) {
        refuse(QStringLiteral("Die ODBC-Datenquelle \"%1\" verwendet den Treiber \"%2\". Tellaron "
                              "kann eine gemeinsame Datenbank nur auf einem PostgreSQL-Server "
                              "führen.")
                   .arg(dataSource, driver));
    }
    dao::ServerLogin login;
    login.host = valueOf(settings, {"Servername", "Server", "Host"});
    login.port = valueOf(settings, {"Port"});
    login.database = valueOf(settings, {"Database"});
    login.user = valueOf(settings, {"Username", "UserName", "UID", "User"});
    if (logonType == 0 && !user.isEmpty())
        login.user = user;
    login.password = ReadOdbcPassword(dataSource);
    return login;
}

std::unique_ptr<dao::Database> OpenServerWorkDatabase(const QString &dataSource)
{
    const QString user = GetSetting(QString(), QStringLiteral("DBUSER"), QString(), true);
    dao::ServerLogin login = ServerLoginForDataSource(dataSource, dbGlobals().ODBCLogonType, user);
    // Without a stored password (no keyring, no ~/.pgpass), or with one the server refuses,
    // the user is asked rather than shut out; the password typed is kept for this run.
    for (int attempt = 0;; ++attempt) {
        try {
            auto db = dao::OpenServerDatabase(login);
            if (attempt > 0)
                KeepOdbcPasswordForThisRun(dataSource, login.password);
            return db;
        } catch (const dao::Error &e) {
            if (e.number() != dao::errLoginRefused || attempt == 3)
                throw;
            if (openingHooks().splashNotTopmost) // the question must not hide behind it
                openingHooks().splashNotTopmost();
            const std::optional<QString> typed = interaction::AskPassword(e.description()
                    + QStringLiteral("\n\nPasswort für die Datenquelle \"%1\":").arg(dataSource),
                QStringLiteral("Anmeldung am Datenbank-Server"));
            if (!typed || typed->isEmpty())
                throw;
            login.password = *typed;
        }
    }
}

void InstallServerOpener()
{
    // The connect text is not used: user and password come from the settings and the keyring.
    SetOdbcOpener([](const QString &dataSource, const QString &) {
        return OpenServerWorkDatabase(dataSource);
    });
}

} // namespace database
