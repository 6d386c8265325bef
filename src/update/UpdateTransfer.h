// Fetching files from the update server: HTTPS only, from the configured server only, with a
// time-out that aborts the transfer and a size limit, and every file checked against its
// detached Ed25519 signature ("<file>.sig") before anybody believes, opens or installs it.
#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <utility>

namespace update {

// The settings of the update server, read from the program's settings.
struct ServerSettings {
    QString BaseAddress; // "https://host/path/"; empty: no update server set up
    QByteArray PublicKey; // 32 bytes, Ed25519
};

// The server's address is a setting (section "Tellaron"): whatever it serves must carry the
// release key's signature. The key itself is compiled in; a key in a settings file, which its
// user can write, would let anybody who can write that file make any file a trusted update.
inline constexpr char16_t kServerSetting[] = u"UpdateServer";
QString ReleasePublicKeyText(); // base64
ServerSettings ReadServerSettings();

// The folder of the version file and the read-me below the server's base address.
inline constexpr char16_t kIndexFolder[] = u"zip_tellaron/";

inline constexpr qint32 kTimedOut = -999;

struct TransferResult {
    QString ErrorText; // empty exactly when the file arrived and its signature holds
    qint32 Result = 0; // kTimedOut after a time-out
    QByteArray Data; // the verified content
    bool Cancelled = false; // ended by Cancel()
    bool ok() const { return ErrorText.isEmpty() && Result != kTimedOut; }
};

class Download;

class UpdateTransfer {
public:
    explicit UpdateTransfer(ServerSettings settings);
    // A transfer still running ends without telling anybody.
    ~UpdateTransfer();
    UpdateTransfer(const UpdateTransfer &) = delete;
    UpdateTransfer &operator=(const UpdateTransfer &) = delete;

    // False while no update server is set up.
    bool Configured() const { return !m_settings.BaseAddress.isEmpty(); }

    // The address of a version-file field or a file below kIndexFolder: a bare name below the
    // server's base, a full address only with https on the server's own host. A name whose
    // decoded form leaves its folder ("..", also written as "%2e%2e") is refused. Empty with a
    // reason otherwise.
    QUrl Resolve(const QString &file, QString &reason) const;

    // Downloads the address and its signature and checks the signature. Events keep running
    // while it waits; the time-out aborts the transfer.
    TransferResult Fetch(const QUrl &url, qint32 timeoutMs, qint64 maxBytes = kMaxBytes) const;
    // The same without waiting: done is called once, from the event loop, when the file and
    // its signature arrived and were checked, or when the transfer failed.
    void StartFetch(const QUrl &url, qint32 timeoutMs, qint64 maxBytes,
        std::function<void(TransferResult)> done) const;
    // True while a transfer runs.
    bool Running() const;

    // Ends the transfer that is waiting now (its window was closed); it fails at once.
    void Cancel();

    // Certificates (PEM) trusted besides the system's (the tests' own server).
    void setExtraCertificates(const QList<QByteArray> &pemCertificates);

    static constexpr qint64 kMaxBytes = qint64(512) * 1024 * 1024;

private:
    // Starts one download; done gets the data and the result (ErrorText, Result, Cancelled).
    void startGet(const QUrl &url, qint32 timeoutMs, qint64 maxBytes,
        std::function<void(QByteArray, TransferResult)> done) const;

    ServerSettings m_settings;
    QList<QByteArray> m_extraCertificates;
    mutable Download *m_running = nullptr;
};

// Starts an operation that reports its result through a callback, and lets events run until it
// has: the waiting form of the transfers that do not wait.
template<typename Result>
Result WaitForResult(const std::function<void(std::function<void(Result)>)> &start)
{
    Result result {};
    bool ended = false;
    QEventLoop loop;
    start([&](Result r) {
        result = std::move(r);
        ended = true;
        loop.quit();
    });
    if (!ended)
        loop.exec();
    return result;
}

// True when signature is a valid detached Ed25519 signature of data under publicKey.
bool VerifySignature(
    const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// Writes data to path through a temporary file beside it, replacing the old file only when all
// of it is written. False with a reason otherwise.
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString &reason);

} // namespace update
