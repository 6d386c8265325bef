#include "common/ServerProxy.h"

#include <QFile>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

namespace {

qint32 bigEndian(const QByteArray &bytes, qsizetype at)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData() + at);
    return qint32((quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3]);
}

bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

int connectUpstream(const QByteArray &upstream)
{
    if (upstream.startsWith('/')) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, upstream.constData(), sizeof(address.sun_path) - 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0)
            return fd;
        ::close(fd);
        return -1;
    }
    const qsizetype colon = upstream.lastIndexOf(':');
    addrinfo hints {};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(
            upstream.left(colon).constData(), upstream.mid(colon + 1).constData(), &hints, &found)
        != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

// One connection of the program: its socket, the server's, and what is read of each side but
// not yet whole messages.
struct Link {
    int program = -1;
    int server = -1;
    QByteArray fromProgram;
    bool started = false; // the startup message (the one without a type byte) has passed
    bool marked = false; // a message holding the cut's marker passed since the last COMMIT
    bool awaitingCommit = false; // the server's answer to a COMMIT is not passed on
    QByteArray fromServer;

    void closeProgram()
    {
        if (program >= 0)
            ::close(program);
        program = -1;
    }
    void closeServer()
    {
        if (server >= 0)
            ::close(server);
        server = -1;
    }
};

// The statement of a simple query or a prepared statement, in capitals; empty for others.
QByteArray statementOf(char type, const QByteArray &body)
{
    QByteArray text;
    if (type == 'Q')
        text = body;
    else if (type == 'P')
        text = body.mid(body.indexOf('\0') + 1); // after the statement's name
    return text.left(text.indexOf('\0')).trimmed().toUpper();
}

} // namespace

ServerProxy::ServerProxy()
{
    m_port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    const QString host = qEnvironmentVariable("PGHOST");
    m_upstream = host.isEmpty() || host.startsWith(u'/')
        ? QFile::encodeName((host.isEmpty() ? QStringLiteral("/var/run/postgresql") : host)
            + QStringLiteral("/.s.PGSQL.") + m_port)
        : (host + u':' + m_port).toUtf8();
    const QByteArray path = QFile::encodeName(m_dir.filePath(QStringLiteral(".s.PGSQL.") + m_port));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (!m_dir.isValid() || size_t(path.size()) >= sizeof(address.sun_path))
        return;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 16) != 0) {
        ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_thread = std::thread([this] { serve(); });
}

ServerProxy::~ServerProxy()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

dao::ServerLogin ServerProxy::login() const
{
    dao::ServerLogin login = dao::ServerLoginFromEnvironment();
    login.host = host();
    login.port = port();
    return login;
}

void ServerProxy::cutNextCommit(Cut how, bool thenAway, const QByteArray &after)
{
    const std::lock_guard armed(m_armed);
    m_cutDone = false;
    m_awayAfterCut = thenAway;
    m_cutAfter = after;
    m_cut = how;
}

void ServerProxy::goAwayAt(const QByteArray &bytes)
{
    const std::lock_guard armed(m_armed);
    m_awayAt = bytes;
}

void ServerProxy::serve()
{
    std::vector<Link> links;
    std::vector<int> heldOpen; // servers' sides of connections cut on the program's side only
    char buffer[65536];
    while (!m_stop) {
        std::vector<pollfd> watched {{m_listener, POLLIN, 0}};
        for (const Link &l : links) {
            watched.push_back({l.program, POLLIN, 0});
            watched.push_back({l.server, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), 20) < 0)
            continue;
        const size_t polled = links.size(); // a link accepted now is read from the next round
        if (watched[0].revents & POLLIN) {
            const int program = ::accept(m_listener, nullptr, nullptr);
            if (program >= 0) {
                ++m_accepted;
                const int server = m_away ? -1 : connectUpstream(m_upstream);
                if (server < 0) {
                    ::close(program);
                } else {
                    Link link;
                    link.program = program;
                    link.server = server;
                    links.push_back(std::move(link));
                }
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            Link &l = links[i];
            if (m_away) {
                l.closeProgram();
                l.closeServer();
                continue;
            }
            const short programEvents = watched[1 + 2 * i].revents;
            const short serverEvents = watched[2 + 2 * i].revents;
            if (l.program >= 0 && (programEvents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(l.program, buffer, sizeof(buffer), 0);
                if (n <= 0) {
                    l.closeProgram();
                    l.closeServer();
                    continue;
                }
                l.fromProgram.append(buffer, n);
                // Whole messages are passed on one by one, so a COMMIT is caught before it goes.
                while (l.program >= 0) {
                    const qsizetype head = l.started ? 1 : 0;
                    if (l.fromProgram.size() < head + 4)
                        break;
                    const qsizetype size = head + bigEndian(l.fromProgram, head);
                    if (l.fromProgram.size() < size)
                        break;
                    const QByteArray message = l.fromProgram.left(size);
                    l.fromProgram.remove(0, size);
                    std::unique_lock armed(m_armed);
                    if (!m_awayAt.isEmpty() && message.contains(m_awayAt)) {
                        m_awayAt.clear();
                        m_away = true;
                        l.closeProgram();
                        l.closeServer();
                        break;
                    }
                    const Cut cut = m_cut;
                    const QByteArray statement
                        = l.started ? statementOf(message[0], message.mid(5)) : QByteArray();
                    const bool commit = statement == "COMMIT";
                    if (!m_cutAfter.isEmpty() && message.contains(m_cutAfter))
                        l.marked = true;
                    const bool cutHere
                        = commit && cut != Cut::None && (m_cutAfter.isEmpty() || l.marked);
                    if (commit || statement == "ROLLBACK")
                        l.marked = false;
                    armed.unlock();
                    if (cutHere) {
                        m_cut = Cut::None;
                        if (cut == Cut::AfterCommit) {
                            l.awaitingCommit = true;
                        } else {
                            l.closeProgram();
                            if (cut == Cut::ProgramSideOnly)
                                heldOpen.push_back(std::exchange(l.server, -1));
                            l.closeServer();
                            m_away = m_awayAfterCut.load();
                            m_cutDone = true;
                            break;
                        }
                    }
                    l.started = true;
                    if (!sendAll(l.server, message.constData(), message.size())) {
                        l.closeProgram();
                        l.closeServer();
                    }
                }
            }
            if (l.server >= 0 && (serverEvents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(l.server, buffer, sizeof(buffer), 0);
                if (n <= 0) {
                    l.closeProgram();
                    l.closeServer();
                    continue;
                }
                if (!l.awaitingCommit) {
                    if (!sendAll(l.program, buffer, n)) {
                        l.closeProgram();
                        l.closeServer();
                    }
                    continue;
                }
                // After the COMMIT nothing goes back: once the server says it committed (or
                // refused), both sides are closed.
                l.fromServer.append(buffer, n);
                while (l.fromServer.size() >= 5) {
                    const qsizetype size = 1 + bigEndian(l.fromServer, 1);
                    if (l.fromServer.size() < size)
                        break;
                    const char type = l.fromServer[0];
                    l.fromServer.remove(0, size);
                    if (type == 'C' || type == 'E') {
                        l.closeProgram();
                        l.closeServer();
                        m_away = m_awayAfterCut.load();
                        m_cutDone = true;
                        break;
                    }
                }
            }
        }
        std::erase_if(links, [](const Link &l) { return l.program < 0 && l.server < 0; });
        // A server side held open ends when the server ends it.
        std::erase_if(heldOpen, [&buffer](int fd) {
            pollfd p {fd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && ::recv(fd, buffer, sizeof(buffer), 0) <= 0) {
                ::close(fd);
                return true;
            }
            return false;
        });
    }
    for (Link &l : links) {
        l.closeProgram();
        l.closeServer();
    }
    for (int fd : heldOpen)
        ::close(fd);
}

} // namespace testing_support
