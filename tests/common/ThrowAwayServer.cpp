#include "common/ThrowAwayServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

namespace testing_support {

QString postgresBin()
{
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
        [](const QString &a, const QString &b) { return a.toDouble() < b.toDouble(); });
    for (auto it = versions.crbegin(); it != versions.crend(); ++it)
        if (QFile::exists(lib.filePath(*it + QStringLiteral("/bin/pg_ctl"))))
            return lib.filePath(*it + QStringLiteral("/bin"));
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pg_ctl"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absolutePath();
}

ThrowAwayServer::ThrowAwayServer(const QString &bin)
    : m_bin(bin)
{
    if (::getuid() == 0)
        if (const passwd *nobody = ::getpwnam("nobody"))
            if (::chown(QFile::encodeName(m_dir.path()).constData(), nobody->pw_uid, nobody->pw_gid)
                == 0)
                m_asNobody = true;
}

ThrowAwayServer::~ThrowAwayServer()
{
    if (m_running)
        pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
}

bool ThrowAwayServer::create(QString &why)
{
    return runTool(m_bin + QStringLiteral("/initdb"),
               {QStringLiteral("-D"), data(), QStringLiteral("-U"), QStringLiteral("tellaron"),
                   QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
                   QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                   QStringLiteral("-N")},
               why)
        && start(why);
}

bool ThrowAwayServer::start(QString &why)
{
    m_running = pgCtl(
        {QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
            QStringLiteral("-o"), QStringLiteral("-k %1 -c listen_addresses= -F").arg(host()),
            QStringLiteral("start")},
        &why);
    return m_running;
}

bool ThrowAwayServer::stop(QString &why)
{
    const bool stopped = pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                                   QStringLiteral("stop")},
        &why);
    m_running = !stopped;
    return stopped;
}

bool ThrowAwayServer::addPasswordUser(
    const QString &user, const QString &password, const QString &database, QString &why)
{
    why = sql(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(user, password));
    if (why.isEmpty())
        why = sql(QStringLiteral("CREATE DATABASE \"%1\" OWNER \"%2\"").arg(database, user));
    if (!why.isEmpty())
        return false;
    // The first matching line counts: this user's comes before the trust of everybody else.
    QFile hba(QDir(data()).filePath(QStringLiteral("pg_hba.conf")));
    if (!hba.open(QIODevice::ReadOnly)) {
        why = hba.errorString();
        return false;
    }
    const QByteArray rest = hba.readAll();
    hba.close();
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        why = hba.errorString();
        return false;
    }
    hba.write("local all " + user.toUtf8() + " scram-sha-256\n" + rest);
    hba.close();
    return pgCtl({QStringLiteral("reload")}, &why);
}

QString ThrowAwayServer::sql(const QString &statement) const
{
    PGconn *c = connect();
    QString error;
    if (PQstatus(c) != CONNECTION_OK) {
        error = QString::fromUtf8(PQerrorMessage(c));
    } else {
        PGresult *r = PQexec(c, statement.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    PQfinish(c);
    return error;
}

QSet<qint32> ThrowAwayServer::ids(const QString &table) const
{
    PGconn *c = connect();
    QSet<qint32> found;
    PGresult *r = PQexec(c, ("SELECT \"ID\" FROM " + table.toUtf8()).constData());
    for (int i = 0; i < PQntuples(r); ++i)
        found.insert(QByteArray(PQgetvalue(r, i, 0)).toInt());
    PQclear(r);
    PQfinish(c);
    return found;
}

PGconn *ThrowAwayServer::connect() const
{
    const QByteArray conninfo
        = "host=" + QFile::encodeName(host()) + " port=5432 user=tellaron dbname=postgres";
    return PQconnectdb(conninfo.constData());
}

bool ThrowAwayServer::pgCtl(QStringList args, QString *why)
{
    QString ignored;
    args.prepend(data());
    args.prepend(QStringLiteral("-D"));
    return runTool(m_bin + QStringLiteral("/pg_ctl"), args, why ? *why : ignored);
}

bool ThrowAwayServer::runTool(const QString &program, QStringList args, QString &why)
{
    QProcess p;
    QString command = program;
    if (m_asNobody) {
        args.prepend(program);
        args = QStringList {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")}
            + args;
        command = QStringLiteral("runuser");
    }
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        why = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll())
            + p.errorString();
        return false;
    }
    return true;
}

} // namespace testing_support
