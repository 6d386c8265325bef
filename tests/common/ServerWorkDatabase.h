// A work database on the test server, opened as the program opens a shared database: a
// database of its own on the server, named by an ODBC data source (PostgreSQL's driver, no
// password in any keyring) whose server is a ServerProxy, so a test can cut the program's
// connection. Only with a server configured (serverConfigured()).
#pragma once

#include "common/ServerProxy.h"
#include "common/ServerTestSupport.h"
#include "database/OdbcPassword.h"

#include <QStringList>
#include <map>
#include <memory>

namespace testing_support {

class ServerWorkDatabase {
public:
    // folder: where the data source's files are written.
    explicit ServerWorkDatabase(const QString &folder);
    ~ServerWorkDatabase();
    ServerWorkDatabase(const ServerWorkDatabase &) = delete;
    ServerWorkDatabase &operator=(const ServerWorkDatabase &) = delete;

    ServerProxy &proxy() { return m_proxy; }
    // The tables of a work database file, with the rows of the tables named.
    void copyFrom(dao::Database &file, const QStringList &tablesWithRows);
    // The same, with the rows a recipe needs around it (version, licence, units, categories,
    // the food key's descriptions and tree).
    void copyWithBaseDataFrom(dao::Database &file);
    // Makes it the work database: the settings name the data source, and the program's
    // opening opens it.
    void openAsWorkDatabase();
    // A copy of the open work database file with its base data, made the work database.
    static std::unique_ptr<ServerWorkDatabase> replaceWorkDatabase(
        const QString &folder, dao::Database &file);
    // A connection of the test's own, past the proxy, to see what the server holds.
    std::unique_ptr<dao::Database> look();
    // The first column of the first row of a Jet SELECT, read past the proxy.
    QVariant value(const QString &jetSelect);

private:
    ServerScratch m_scratch;
    ServerProxy m_proxy;
    std::map<const char *, QByteArray> m_environment;
    std::unique_ptr<database::SecretStore> m_secrets;
    database::SecretStore *m_previousSecrets = nullptr;
};

} // namespace testing_support
