#include "common/Base64.h"

#include "platform/codepage/CodePage.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int alphabetValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool holdsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

} // namespace

QByteArray Base64::encodeBytes(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    qsizetype i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const quint32 n = quint32(quint8(bytes[i])) << 16 | quint32(quint8(bytes[i + 1])) << 8
            | quint8(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    const qsizetype rest = bytes.size() - i;
    if (rest > 0) {
        quint32 n = quint32(quint8(bytes[i])) << 16;
        if (rest == 2)
            n |= quint32(quint8(bytes[i + 1])) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

QByteArray Base64::decodeBytes(QByteArrayView base64)
{
    QByteArray out;
    out.reserve(base64.size() / 4 * 3 + 3);
    quint32 acc = 0;
    int bits = 0;
    for (const char ch : base64) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '=') {
            // Padding ends a group: its leftover bits are no data.
            acc = 0;
            bits = 0;
            continue;
        }
        const int v = alphabetValue(c);
        if (v < 0)
            continue;
        acc = (acc << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
        acc &= (1u << bits) - 1;
    }
    return out;
}

QString Base64::encode(const QVariant &value) const
{
    if (!holdsText(value))
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    return QString::fromLatin1(encodeBytes(codepage::byteTextToBytes(text)));
}

QString Base64::decode(const QVariant &value) const
{
    if (!holdsText(value))
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    return codepage::bytesToByteText(decodeBytes(codepage::byteTextToBytes(text)));
}
