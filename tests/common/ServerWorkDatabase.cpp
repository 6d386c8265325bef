#include "common/ServerWorkDatabase.h"

#include "common/Settings.h"
#include "common/TestFiles.h"
#include "database/DatabaseTemplate.h"
#include "database/WorkDatabase.h"
#include "platform/dao/Dao.h"

#include <QDir>
#include <gtest/gtest.h>

namespace testing_support {

namespace {

const char *const kDataSource = "Gemeinsam";

class NoSecrets final : public database::SecretStore {
public:
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    bool write(const QString &, const QString &) override { return true; }
    bool remove(const QString &) override { return true; }
};

} // namespace

ServerWorkDatabase::ServerWorkDatabase(const QString &folder)
    : m_scratch(ServerScratch::Database, QStringLiteral("work"))
    , m_secrets(std::make_unique<NoSecrets>())
{
    EXPECT_TRUE(m_proxy.listening());
    const QDir dir(folder);
    writeFile(dir.filePath(QStringLiteral("odbcinst.ini")),
        "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n");
    writeFile(dir.filePath(QStringLiteral("user.ini")),
        QStringLiteral("[%1]\nDriver=PostgreSQL Unicode\nServername=%2\nPort=%3\nDatabase=%4\n"
                       "Username=%5\n")
            .arg(QLatin1String(kDataSource), m_proxy.host(), m_proxy.port(), m_scratch.name(),
                qEnvironmentVariable("PGUSER"))
            .toUtf8());
    for (const char *name : {"ODBCSYSINI", "ODBCINI", "ODBCINSTINI"})
        m_environment[name] = qgetenv(name);
    qputenv("ODBCSYSINI", QFile::encodeName(folder));
    qputenv("ODBCINI", QFile::encodeName(dir.filePath(QStringLiteral("user.ini"))));
    qunsetenv("ODBCINSTINI");
    m_previousSecrets = database::setSecretStore(m_secrets.get());
}

ServerWorkDatabase::~ServerWorkDatabase()
{
    database::CloseWorkDatabase();
    // The server ends the proxy's connections only when it notices them closed; the
    // database can be dropped once none is left.
    runOnServer(QStringLiteral("DO $$ BEGIN PERFORM pg_terminate_backend(pid) FROM "
                               "pg_stat_activity WHERE datname = '%1' AND pid <> "
                               "pg_backend_pid(); END $$")
                    .arg(m_scratch.name()));
    database::setSecretStore(m_previousSecrets);
    for (const auto &[name, value] : m_environment) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

void ServerWorkDatabase::copyFrom(dao::Database &file, const QStringList &tablesWithRows)
{
    auto server = look();
    database::CopyTemplateTables(file, *server);
    for (const QString &table : tablesWithRows) {
        auto from = file.OpenRecordset(table, dao::dbOpenSnapshot);
        auto to = server->OpenRecordset(table, dao::dbOpenDynaset, dao::dbAppendOnly);
        for (; !from->EOF(); from->MoveNext()) {
            to->AddNew();
            for (dao::Field &f : from->Fields())
                to->Fields(f.Name()).setValue(f.Value());
            to->Update();
        }
    }
}

void ServerWorkDatabase::copyWithBaseDataFrom(dao::Database &file)
{
    copyFrom(file,
        {QStringLiteral("T_VERSION"), QStringLiteral("T_LICENSE"), QStringLiteral("T_UNIT"),
            QStringLiteral("T_REZ_KOPFEINHEIT"), QStringLiteral("T_CAT"),
            QStringLiteral("T_BLS_FDESC"), QStringLiteral("T_BLS_TREE")});
}

void ServerWorkDatabase::openAsWorkDatabase()
{
    SaveSetting(QString(), QStringLiteral("DBTYPE"), QStringLiteral("ODBC"), true);
    SaveSetting(QString(), QStringLiteral("DBDSN"), QString::fromLatin1(kDataSource), true);
    SaveSetting(QString(), QStringLiteral("DBLogonType"), QStringLiteral("2"), true);
    database::OpenWorkDatabase();
}

std::unique_ptr<ServerWorkDatabase> ServerWorkDatabase::replaceWorkDatabase(
    const QString &folder, dao::Database &file)
{
    auto server = std::make_unique<ServerWorkDatabase>(folder);
    server->copyWithBaseDataFrom(file);
    server->openAsWorkDatabase();
    return server;
}

std::unique_ptr<dao::Database> ServerWorkDatabase::look()
{
    dao::ServerLogin login = dao::ServerLoginFromEnvironment();
    login.database = m_scratch.name();
    return dao::OpenServerDatabase(login);
}

QVariant ServerWorkDatabase::value(const QString &jetSelect)
{
    const auto db = look();
    auto rs = db->OpenRecordset(jetSelect, dao::dbOpenSnapshot);
    return rs->EOF() ? QVariant() : rs->Fields(0).Value();
}

} // namespace testing_support
