/*
 * Turns a name from the version file into an https address, downloads it and hands the content on
 * only when its signature holds. Resolve supplies the address; StartFetch then runs startGet
 * twice, for the file and for its ".sig", and reports one joint result. Fetch is the same path
 * behind a nested event loop. A running download lives on the heap and is reached by Cancel and
 * the destructor through m_running, which has room for one, so an object should run one transfer
 * at a time.
 */
#include "update/UpdateTransfer.h"

#include "common/FileErrors.h"
#include "common/Settings.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <sodium.h>
#include <utility>

namespace update {

namespace {

const QString kCannotDownload
    = QStringLiteral("Die Updatedatei konnte nicht heruntergeladen werden.");

// The text with its percent escapes decoded until none is left ("%252e" is "%2e" is ".").
QString fullyDecoded(const QString &text)
{
    QString current = text;
    // The loop ends at the first round that changes nothing, and after eight rounds at the latest,
    // so a deeply nested text cannot keep it busy. "%252e%252e" takes two rounds to become ".."
    // and a third to confirm it.
    for (int round = 0; round < 8; ++round) {
        const QString next = QUrl::fromPercentEncoding(current.toUtf8());
        if (next == current)
            break;
        current = next;
    }
    return current;
}

// The text starts with a blank because it is appended to a finished sentence.
QString checkConnection()
{
    return QStringLiteral(
        " Bitte die Internetverbindung überprüfen oder später nochmal versuchen.");
}

// What went wrong, in the cook's words; Qt's own text (partly English) follows for support.
QString networkFailureText(QNetworkReply::NetworkError error, int status)
{
    if (status == 404 || status == 410 || error == QNetworkReply::ContentNotFoundError
        || error == QNetworkReply::ContentGoneError)
        return QStringLiteral(" Die Datei liegt nicht auf dem Update-Server.");
    if (status >= 500
        || (error >= QNetworkReply::InternalServerError
            && error <= QNetworkReply::UnknownServerError))
        return QStringLiteral(" Der Update-Server meldet einen Fehler. Bitte später nochmal "
                              "versuchen.");
    if (status == 401 || status == 403 || error == QNetworkReply::ContentAccessDenied
        || error == QNetworkReply::AuthenticationRequiredError)
        return QStringLiteral(" Der Update-Server gibt die Datei nicht heraus.");
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral(" Die Adresse des Update-Servers wurde nicht gefunden.")
            + checkConnection();
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral(" Der Update-Server ist nicht erreichbar.") + checkConnection();
    case QNetworkReply::TimeoutError:
        return QStringLiteral(" Der Update-Server antwortet nicht.") + checkConnection();
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral(" Die sichere Verbindung zum Update-Server ist fehlgeschlagen. "
                              "Bitte Datum und Uhrzeit des Rechners prüfen.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral(" Der Proxy-Server ist nicht erreichbar oder verweigert die "
                              "Verbindung.");
    default:
        return checkConnection();
    }
}

} // namespace

QString ReleasePublicKeyText()
{
    return QStringLiteral("khD+HHdGJwWv4Jp7Xif/xzqzngk1twziEV9S3eMQ4LU=");
}

ServerSettings ReadServerSettings()
{
    ServerSettings s;
    s.BaseAddress
        = GetSetting(QString(), QString::fromUtf16(kServerSetting), QString(), true).trimmed();
    // The decoded key must have the length libsodium expects. With any other length
    // VerifySignature refuses every file.
    s.PublicKey = QByteArray::fromBase64(ReleasePublicKeyText().toLatin1());
    return s;
}

UpdateTransfer::UpdateTransfer(ServerSettings settings)
    : m_settings(std::move(settings))
{
}

void UpdateTransfer::setExtraCertificates(const QList<QByteArray> &pemCertificates)
{
    m_extraCertificates = pemCertificates;
}

// Works on text alone and contacts nobody. An empty result always comes with a reason, and callers
// test the address for emptiness instead of looking at the reason.
QUrl UpdateTransfer::Resolve(const QString &file, QString &reason) const
{
    reason.clear();
    if (m_settings.BaseAddress.isEmpty()) {
        reason = QStringLiteral(
            "Es ist kein Update-Server eingerichtet (Einstellung \"UpdateServer\").");
        return {};
    }
    QString baseText = m_settings.BaseAddress;
    if (!baseText.endsWith(u'/'))
        baseText += u'/';
    const QUrl base(baseText, QUrl::StrictMode);
    if (!base.isValid() || base.scheme().compare(u"https", Qt::CaseInsensitive) != 0
        || base.host().isEmpty()) {
        reason = QStringLiteral("Die Adresse des Update-Servers \"%1\" ist keine https-Adresse.")
                     .arg(m_settings.BaseAddress);
        return {};
    }
    QUrl url;
    // Any field containing "http" is taken as a full address, so a bare name with these letters in
    // it ends up refused for its missing scheme.
    if (file.contains(QStringLiteral("http"), Qt::CaseInsensitive)) {
        url = QUrl(file.trimmed(), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0
            || url.host().compare(base.host(), Qt::CaseInsensitive) != 0
            || url.port(443) != base.port(443)) {
            reason = QStringLiteral(
                "Die Adresse \"%1\" liegt nicht per https auf dem Update-Server und wird nicht "
                "geladen.")
                         .arg(file);
            return {};
        }
    } else {
        // A bare name stays below the base: no way up and no other host, also not once its
        // escapes are decoded (the server decodes them).
        const QString decoded = fullyDecoded(file);
        if (file.isEmpty() || decoded.contains(QStringLiteral("..")) || decoded.startsWith(u'/')
            || decoded.contains(u'\\') || decoded.contains(u':')) {
            reason = QStringLiteral("Der Dateiname \"%1\" ist ungültig.").arg(file);
            return {};
        }
        url = base.resolved(QUrl(file, QUrl::StrictMode));
        // Both sides are decoded in the same way before the comparison. Otherwise a base path that
        // itself holds escapes would not match its own files.
        if (!fullyDecoded(url.path(QUrl::FullyEncoded))
                 .startsWith(fullyDecoded(base.path(QUrl::FullyEncoded)))) {
            reason = QStringLiteral("Der Dateiname \"%1\" ist ungültig.").arg(file);
            return {};
        }
    }
    // Whatever the address, no decoded path segment may lead upwards.
    for (const QString &segment : fullyDecoded(url.path(QUrl::FullyEncoded)).split(u'/'))
        if (segment == u"..") {
            reason = QStringLiteral("Die Adresse \"%1\" ist ungültig.").arg(file);
            return {};
        }
    return url;
}

// One running download with its own network access, time-out and verdict.
class Download : public QObject {
public:
    // The manager owns the reply, so deleting the Download deletes the reply too and no separate
    // delete is needed.
    QNetworkAccessManager manager;
    QNetworkReply *reply = nullptr;
    QTimer timer;
    QByteArray data;
    // These flags record why abort was called. They have to be set before it, because abort makes
    // the reply finish and the finish handler reads them to choose the verdict.
    bool timedOut = false;
    bool tooLarge = false;
    bool cancelled = false;
    bool ended = false;
    std::function<void(QByteArray, TransferResult)> done;
};

UpdateTransfer::~UpdateTransfer()
{
    // The callback is dropped and the reply disconnected before the abort; otherwise the finish
    // handler would run on an object being destroyed and might call a receiver that is gone.
    // Deleting directly is possible here because the handler can no longer run.
    if (Download *d = std::exchange(m_running, nullptr)) {
        d->done = nullptr;
        d->reply->disconnect();
        d->reply->abort();
        delete d;
    }
}

bool UpdateTransfer::Running() const
{
    return m_running != nullptr;
}

void UpdateTransfer::Cancel()
{
    if (m_running) {
        // The flag turns the ending into a cancellation instead of a network error. If the file
        // itself is still loading, its signature is not requested any more.
        m_running->cancelled = true;
        m_running->reply->abort();
    }
}

void UpdateTransfer::startGet(const QUrl &url, qint32 timeoutMs, qint64 maxBytes,
    std::function<void(QByteArray, TransferResult)> done) const
{
    auto *d = new Download;
    d->done = std::move(done);
    QNetworkRequest request(url);
    // Redirects are followed only within the same scheme, host and port, so the limits set by
    // Resolve also hold after a redirect.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(0); // our own timer aborts
    if (!m_extraCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        for (const QByteArray &pem : m_extraCertificates)
            ssl.addCaCertificates(QSslCertificate::fromData(pem, QSsl::Pem));
        request.setSslConfiguration(ssl);
    }
    d->reply = d->manager.get(request);
    QNetworkReply *reply = d->reply;
    d->timer.setSingleShot(true);
    QObject::connect(&d->timer, &QTimer::timeout, d, [d] {
        d->timedOut = true;
        d->reply->abort();
    });
    // The size is tested as the data arrives, so an oversized file is stopped on the way and not
    // after it has been loaded completely.
    QObject::connect(reply, &QNetworkReply::readyRead, d, [d, maxBytes] {
        d->data += d->reply->readAll();
        if (d->data.size() > maxBytes) {
            d->tooLarge = true;
            d->reply->abort();
        }
    });
    const auto finish = [this, d, maxBytes] {
        // The handler can be reached both by the finished signal and by the zero timer below. The
        // first call decides and later ones return here, so done is called once.
        if (d->ended)
            return;
        d->ended = true;
        d->timer.stop();
        // The slot must be free before the callback runs, since for a signed file the callback
        // starts the signature download, which then takes the slot.
        if (m_running == d)
            m_running = nullptr;
        QNetworkReply *ended = d->reply;
        TransferResult result;
        // Bytes that arrived after the last readyRead are still in the reply. After an abort they
        // are of no use and are left there.
        if (!d->timedOut && !d->tooLarge && !d->cancelled)
            d->data += ended->readAll();
        const int status = ended->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The own reasons are tested before the reply's error, because an aborted reply also
        // reports an error and would hide a time-out or a cancellation.
        if (d->cancelled) {
            result.Cancelled = true;
            result.ErrorText = QStringLiteral("Die Übertragung wurde abgebrochen.");
        } else if (d->timedOut) {
            result.Result = kTimedOut;
            result.ErrorText = QStringLiteral(
                "Die Updatedatei konnte in der vorgegebenen Zeit nicht heruntergeladen werden. "
                "Bitte die Internetverbindung überprüfen!");
        } else if (d->tooLarge) {
            result.ErrorText = kCannotDownload
                + QStringLiteral(" Sie ist größer als die erlaubten %1 MB.")
                      .arg(maxBytes / 1048576);
        } else if (ended->error() != QNetworkReply::NoError) {
            QString detail = ended->errorString();
            if (status != 0)
                detail = QStringLiteral("HTTP %1: %2").arg(status).arg(detail);
            result.ErrorText = kCannotDownload + networkFailureText(ended->error(), status)
                + QStringLiteral("\r\n\r\nFehlermeldung: ") + detail;
        } else if (status != 0 && status != 200) {
            result.ErrorText = QStringLiteral(
                "Die Updatedatei wurde nicht erfolgreich heruntergeladen... (HTTP %1)")
                                   .arg(status);
        }
        // Callback and data are moved out first, so that they do not depend on the Download any
        // more. It is freed through deleteLater because this code may be running inside a signal
        // of its reply or timer.
        const auto tell = std::move(d->done);
        const QByteArray data = std::move(d->data);
        d->deleteLater();
        if (tell)
            tell(data, result);
    };
    QObject::connect(reply, &QNetworkReply::finished, d, finish);
    m_running = d;
    d->timer.start(timeoutMs);
    // A reply that finished before the connection was made sends no further signal. The zero timer
    // covers this, and with d as its context it is dropped if d is deleted first.
    if (reply->isFinished())
        QTimer::singleShot(0, d, finish);
}

TransferResult UpdateTransfer::Fetch(const QUrl &url, qint32 timeoutMs, qint64 maxBytes) const
{
    // Capturing by reference is possible because WaitForResult returns only after the callback has
    // run, while the arguments still exist.
    return WaitForResult<TransferResult>([&](std::function<void(TransferResult)> done) {
        StartFetch(url, timeoutMs, maxBytes, std::move(done));
    });
}

void UpdateTransfer::StartFetch(const QUrl &url, qint32 timeoutMs, qint64 maxBytes,
    std::function<void(TransferResult)> done) const
{
    if (!url.isValid() || url.scheme().compare(u"https", Qt::CaseInsensitive) != 0) {
        TransferResult result;
        result.ErrorText = QStringLiteral("Nur https-Adressen werden geladen.");
        // The refusal is posted rather than called directly, so that done comes from the event
        // loop on this path too.
        QTimer::singleShot(0, [done, result] { done(result); });
        return;
    }
    // The time-out applies to each of the two downloads, so with 120 seconds a fetch can take up
    // to 240.
    startGet(url, timeoutMs, maxBytes,
        [this, url, timeoutMs, done](QByteArray data, TransferResult result) {
            if (!result.ok()) {
                done(result);
                return;
            }
            QUrl signatureUrl = url;
            // Only the path is extended, so "/zip_tellaron/version.txt" becomes
            // "/zip_tellaron/version.txt.sig" on the same server. The limit of 1024 bytes leaves
            // ample room for a signature in either form.
            signatureUrl.setPath(url.path() + QStringLiteral(".sig"));
            startGet(signatureUrl, timeoutMs, 1024,
                [this, url, data, done](QByteArray signature, TransferResult signatureResult) {
                    // A fresh result is built, and Data is filled in the last branch alone. No
                    // caller can get at unverified bytes, not even by ignoring the error text.
                    TransferResult verified;
                    if (!signatureResult.ok()) {
                        verified.Result = signatureResult.Result;
                        verified.Cancelled = signatureResult.Cancelled;
                        verified.ErrorText
                            = QStringLiteral(
                                  "Die Signatur der Updatedatei fehlt oder konnte nicht "
                                  "geladen werden. Die Datei wird nicht verwendet.\r\n\r\n")
                            + signatureResult.ErrorText;
                    } else if (!VerifySignature(data, signature, m_settings.PublicKey)) {
                        verified.ErrorText = QStringLiteral(
                            "Die Updatedatei \"%1\" ist nicht vom Hersteller signiert oder wurde "
                            "verändert. Sie wurde verworfen.")
                                                 .arg(url.fileName());
                    } else {
                        verified.Data = data;
                    }
                    done(verified);
                });
        });
}

bool VerifySignature(
    const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    // The signature file holds the 64 bytes as they are or as base64 text.
    QByteArray raw = signature;
    // The length tells the two forms apart: 64 bytes are taken as they are, while the base64 form
    // has 88 characters, perhaps with a line end that is trimmed.
    if (raw.size() != crypto_sign_BYTES)
        raw = QByteArray::fromBase64(signature.trimmed());
    // The sizes must be tested before the call, because libsodium reads a fixed number of bytes
    // from both pointers. sodium_init may be called repeatedly; only a negative result is a
    // failure.
    if (sodium_init() < 0 || raw.size() != crypto_sign_BYTES
        || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(raw.constData()),
               reinterpret_cast<const unsigned char *>(data.constData()),
               static_cast<unsigned long long>(data.size()),
               reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

bool WriteFileAtomically(const QString &path, const QByteArray &data, QString &reason)
{
    QSaveFile file(path);
    QString cause;
    // The reason is set on failure only; on success the caller's text stays as it was.
    if (SaveWhole(file, data, cause))
        return true;
    reason = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                 .arg(QDir::toNativeSeparators(path), cause);
    return false;
}

} // namespace update
