#include "common/ServerTestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace testing_support {

const char *const kNoServerMessage
    = "no PostgreSQL server: set PGHOST, PGPORT, PGUSER, PGDATABASE to run the server cases";

bool serverConfigured()
{
    return !qEnvironmentVariableIsEmpty("PGHOST") || !qEnvironmentVariableIsEmpty("PGDATABASE")
        || !qEnvironmentVariableIsEmpty("PGPORT") || !qEnvironmentVariableIsEmpty("PGUSER");
}

bool runOnServer(const QString &sql)
{
    PGconn *c = PQconnectdb("");
    if (PQstatus(c) != CONNECTION_OK) {
        ADD_FAILURE() << PQerrorMessage(c);
        PQfinish(c);
        return false;
    }
    PQclear(PQexec(c, "SET client_min_messages = warning"));
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        ADD_FAILURE() << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    return ok;
}

namespace {
int &runningServerCases()
{
    static int running = 0;
    return running;
}
} // namespace

int serverCasesRunning()
{
    return runningServerCases();
}

ServerScratch::ServerScratch(Kind kind, const QString &label)
    : m_kind(kind)
{
    ++runningServerCases();
    static int counter = 0;
    m_name = QStringLiteral("tellaron_%1_%2_%3")
                 .arg(label)
                 .arg(QCoreApplication::applicationPid())
                 .arg(++counter)
                 .toLower();
    const QString what = kind == Schema ? QStringLiteral("SCHEMA") : QStringLiteral("DATABASE");
    runOnServer(QStringLiteral("DROP %1 IF EXISTS %2%3")
                    .arg(what, m_name, kind == Schema ? QStringLiteral(" CASCADE") : QString()));
    runOnServer(QStringLiteral("CREATE %1 %2").arg(what, m_name));
}

ServerScratch::~ServerScratch()
{
    --runningServerCases();
    runOnServer(m_kind == Schema ? QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name)
                                 : QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
}

} // namespace testing_support
