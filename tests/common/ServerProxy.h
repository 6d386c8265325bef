// The network between the program and its PostgreSQL server, as tests need it: a Unix socket
// that passes every byte on to the server of the libpq variables (PGHOST, PGPORT), and can cut
// a connection at its next COMMIT or stand for a server that cannot be reached. The program
// reaches it as it reaches any server (host = the proxy's folder), so its own reconnecting is
// what is tested.
#pragma once

#include "platform/dao/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <thread>

namespace testing_support {

class ServerProxy {
public:
    enum class Cut {
        None,
        // The COMMIT never reaches the server: both sides of the connection are closed.
        BeforeServer,
        // The program's side is closed at the COMMIT, the server's side stays open in the
        // transaction (a broken network: the server does not notice).
        ProgramSideOnly,
        // The server commits; both sides are closed before its answer reaches the program.
        AfterCommit,
    };

    ServerProxy();
    ~ServerProxy();
    ServerProxy(const ServerProxy &) = delete;
    ServerProxy &operator=(const ServerProxy &) = delete;

    // False when the proxy could not listen (the test fails then).
    bool listening() const { return m_listener >= 0; }
    // Host and port to give libpq, and the environment's user and database with them.
    QString host() const { return m_dir.path(); }
    QString port() const { return m_port; }
    dao::ServerLogin login() const;

    // The next COMMIT is cut so: of any connection, or with after given, of a connection that
    // sent a message holding these bytes since its last COMMIT (a table a save writes).
    // thenAway: the server stays away after the cut (setAway(false) brings it back).
    void cutNextCommit(Cut how, bool thenAway = false, const QByteArray &after = {});
    // The server goes away just before the program sends a message holding these bytes (a
    // recipe's title): that message and every later one are lost.
    void goAwayAt(const QByteArray &bytes);
    // Whether the cut asked for has happened.
    bool cutDone() const { return m_cutDone; }
    // While away, every open connection is closed and every new one is closed at once.
    void setAway(bool away) { m_away = away; }
    int connectionsAccepted() const { return m_accepted; }

private:
    void serve();

    QTemporaryDir m_dir;
    QString m_port;
    QByteArray m_upstream; // the server's socket path, or host:port
    int m_listener = -1;
    std::atomic<Cut> m_cut {Cut::None};
    std::atomic<bool> m_cutDone {false};
    std::atomic<bool> m_awayAfterCut {false};
    std::mutex m_armed; // guards the two texts
    QByteArray m_cutAfter;
    QByteArray m_awayAt;
    std::atomic<bool> m_away {false};
    std::atomic<bool> m_stop {false};
    std::atomic<int> m_accepted {0};
    std::thread m_thread;
};

} // namespace testing_support
