#include "users/PasswordHash.h"

#include "platform/codepage/CodePage.h"

#include <atomic>
#include <sodium.h>
#include <stdexcept>

namespace users {

namespace {

HashLimits &overrideLimits()
{
    static HashLimits limits;
    return limits;
}

void initSodium()
{
    static const int result = sodium_init();
    if (result < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

// The text that stands for an empty password in the older form; a control character nobody
// types, so no typed password is mistaken for an empty one.
const QChar kEmptyPasswordSubstitute(0x01);

std::atomic<quint64> &hashChecks()
{
    static std::atomic<quint64> count {0};
    return count;
}

bool verifyHash(const QByteArray &hash, const QString &password)
{
    initSodium();
    ++hashChecks();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(
               hash.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace

HashLimits DefaultHashLimits()
{
    // libsodium's interactive level (2 passes over 64 MiB): some 400 ms of processor time
    // per check on the build machine (bench/UsersBench.cpp).
    return HashLimits {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashLimits CurrentHashLimits()
{
    const HashLimits &o = overrideLimits();
    return o.opsLimit ? o : DefaultHashLimits();
}

void SetHashLimits(const HashLimits &limits)
{
    overrideLimits() = limits;
}

QString HashPassword(const QString &password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    const HashLimits limits = CurrentHashLimits();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
            limits.opsLimit, limits.memLimit)
        != 0)
        throw std::runtime_error("not enough memory to hash the password");
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool VerifyPassword(const QString &stored, const QString &userName, const QString &password)
{
    if (stored.isEmpty())
        return false;
    if (IsPasswordHash(stored))
        return verifyHash(stored.toLatin1(), password);
    if (userName.isEmpty())
        return false;
    return ScramblePassword(userName, password) == stored;
}

void VerifyAgainstNobody(const QString &password)
{
    // Made once per set of limits from random bytes: no typed password matches it.
    static QByteArray hash;
    static HashLimits madeWith;
    const HashLimits limits = CurrentHashLimits();
    if (hash.isEmpty() || madeWith.opsLimit != limits.opsLimit
        || madeWith.memLimit != limits.memLimit) {
        initSodium();
        unsigned char random[32];
        randombytes_buf(random, sizeof random);
        hash = HashPassword(
            QString::fromLatin1(
                QByteArray(reinterpret_cast<const char *>(random), sizeof random).toBase64()))
                   .toLatin1();
        madeWith = limits;
    }
    verifyHash(hash, password);
}

quint64 HashChecksMade()
{
    return hashChecks();
}

QString ScramblePassword(const QString &userName, const QString &password)
{
    if (userName.isEmpty())
        return QString();
    const QString pwd = password.isEmpty() ? QString(kEmptyPasswordSubstitute) : password;
    const qsizetype length = std::max(userName.size(), pwd.size());
    QString result;
    result.reserve(length);
    for (qsizetype i = 1; i <= length; ++i) {
        const int n = codepage::toAnsiByteBestFit(userName.at((i - 1) % userName.size()));
        const int p = codepage::toAnsiByteBestFit(pwd.at((i - 1) % pwd.size()));
        const int code = n ^ p ^ static_cast<int>(i);
        // Beyond 255 characters the old form had no character for the code; such a long
        // entry never matched a stored form either.
        if (code > 255)
            return QString();
        result.append(codepage::ansiChar(static_cast<unsigned char>(code)));
    }
    return result;
}

} // namespace users
