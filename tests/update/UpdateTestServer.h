// A small local HTTPS server for the update tests: a certificate made at test time with
// openssl, files served from memory, each signed with a key pair made at test time. A path can
// be set to hang (the connection is accepted, nothing is answered) or to hold its answer back
// until the test releases it.
#pragma once

#include "update/UpdateTransfer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <functional>
#include <sodium.h>
#include <utility>

namespace testing_support {

// Lets events run until done() holds; false when it did not within the time.
inline bool RunEventsUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class UpdateTestServer {
public:
    UpdateTestServer()
    {
        if (sodium_init() < 0)
            return;
        unsigned char pk[crypto_sign_PUBLICKEYBYTES];
        unsigned char sk[crypto_sign_SECRETKEYBYTES];
        crypto_sign_keypair(pk, sk);
        m_publicKey = QByteArray(reinterpret_cast<const char *>(pk), sizeof pk);
        m_secretKey = QByteArray(reinterpret_cast<const char *>(sk), sizeof sk);
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        QFile certFile(cert);
        QFile keyFile(key);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
            return;
        m_certificatePem = certFile.readAll();
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(QSslCertificate(m_certificatePem, QSsl::Pem));
        ssl.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Ec, QSsl::Pem));
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(ssl);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        m_ready = m_server.listen(QHostAddress::LocalHost);
    }

    bool isReady() const { return m_ready; }
    quint16 port() const { return m_server.serverPort(); }
    QString baseAddress() const
    {
        return QStringLiteral("https://localhost:%1/updates/").arg(port());
    }
    const QByteArray &publicKey() const { return m_publicKey; }
    QByteArray certificatePem() const { return m_certificatePem; }

    // The settings and a transfer that trusts this server.
    update::ServerSettings settings() const { return {baseAddress(), m_publicKey}; }
    void trust(update::UpdateTransfer &transfer) const
    {
        transfer.setExtraCertificates({m_certificatePem});
    }

    // Serves content at path (below /updates/) with a valid signature beside it.
    void put(const QString &path, const QByteArray &content)
    {
        m_files[QStringLiteral("/updates/") + path] = content;
        m_files[QStringLiteral("/updates/") + path + QStringLiteral(".sig")] = sign(content);
    }
    // Serves content with a signature made for other bytes.
    void putBadlySigned(const QString &path, const QByteArray &content)
    {
        put(path, content);
        m_files[QStringLiteral("/updates/") + path + QStringLiteral(".sig")]
            = sign(content + "tampered");
    }
    void hang(const QString &path) { m_hanging.insert(QStringLiteral("/updates/") + path); }
    // Keeps the answer to path back until release() (the request is taken, nothing is sent).
    void hold(const QString &path) { m_holding.insert(QStringLiteral("/updates/") + path); }
    // Requests held back whose client still waits for the answer.
    int waiting() const
    {
        int count = 0;
        for (const auto &[socket, path] : m_held)
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                ++count;
        return count;
    }
    void release()
    {
        m_holding.clear();
        const auto held = std::exchange(m_held, {});
        for (const auto &[socket, path] : held)
            if (socket)
                answer(socket, path);
    }
    // Answers path with an error status line ("503 Service Unavailable").
    void fail(const QString &path, const QByteArray &statusLine)
    {
        m_failing[QStringLiteral("/updates/") + path] = statusLine;
    }
    QStringList requests() const { return m_requests; }

    QByteArray sign(const QByteArray &content) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr,
            reinterpret_cast<const unsigned char *>(content.constData()),
            static_cast<unsigned long long>(content.size()),
            reinterpret_cast<const unsigned char *>(m_secretKey.constData()));
        return QByteArray(reinterpret_cast<const char *>(signature), sizeof signature);
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto *buffer = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QList<QByteArray> words = buffer->left(buffer->indexOf("\r\n")).split(' ');
            const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
            buffer->clear();
            m_requests << path;
            if (m_hanging.contains(path))
                return;
            if (m_holding.contains(path)) {
                m_held.append({socket, path});
                return;
            }
            answer(socket, path);
        });
    }

    void answer(QTcpSocket *socket, const QString &path)
    {
        const auto it = m_files.constFind(path);
        QByteArray response;
        if (m_failing.contains(path)) {
            response = "HTTP/1.1 " + m_failing.value(path)
                + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else if (it == m_files.constEnd()) {
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            response = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(it->size())
                + "\r\nConnection: close\r\n\r\n" + *it;
        }
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTemporaryDir m_dir;
    QSslServer m_server;
    QByteArray m_publicKey;
    QByteArray m_secretKey;
    QByteArray m_certificatePem;
    QHash<QString, QByteArray> m_files;
    QSet<QString> m_hanging;
    QSet<QString> m_holding;
    QList<std::pair<QPointer<QTcpSocket>, QString>> m_held;
    QHash<QString, QByteArray> m_failing;
    QStringList m_requests;
    bool m_ready = false;
};

} // namespace testing_support
