// A PostgreSQL cluster of a test's own in a temporary folder, reached only through a Unix
// socket there: it can be stopped and started, and let a user log in with a password only.
// The server refuses to run as root: then it runs as "nobody", as tools/tellaron.sh does.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

typedef struct pg_conn PGconn;

namespace testing_support {

// The folder of the installed server programs; empty when PostgreSQL is not installed.
QString postgresBin();

class ThrowAwayServer {
public:
    explicit ThrowAwayServer(const QString &bin);
    ~ThrowAwayServer();
    ThrowAwayServer(const ThrowAwayServer &) = delete;
    ThrowAwayServer &operator=(const ThrowAwayServer &) = delete;

    QString host() const { return m_dir.path(); }
    bool running() const { return m_running; }

    // Makes the cluster (superuser "tellaron", no password) and starts it.
    bool create(QString &why);
    bool start(QString &why);
    // A fast stop, as an administrator stops the server: open connections are ended.
    bool stop(QString &why);
    // A user of its own with a database it owns, let in only with its password (scram-sha-256).
    bool addPasswordUser(
        const QString &user, const QString &password, const QString &database, QString &why);

    // Runs SQL through its own connection; the error text, empty when it worked.
    QString sql(const QString &statement) const;
    // The ids in a table, through its own connection.
    QSet<qint32> ids(const QString &table) const;

private:
    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    PGconn *connect() const;
    bool pgCtl(QStringList args, QString *why = nullptr);
    bool runTool(const QString &program, QStringList args, QString &why);

    QString m_bin;
    QTemporaryDir m_dir;
    bool m_asNobody = false;
    bool m_running = false;
};

} // namespace testing_support
