// Base64 (RFC 4648, standard alphabet with "=" padding) for binary data held in byte texts
// (one character per byte, ANSI view), as pictures travel in exchange files.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

class Base64 {
public:
    // A value that holds no text, or an empty text, gives the empty text.
    QString encode(const QVariant &value) const;
    QString decode(const QVariant &value) const;

    // The same on plain bytes. Decoding skips every character outside the alphabet (blanks,
    // line breaks) and yields exactly the encoded bytes; "=" ends a group, so concatenated
    // encodings decode to the concatenated data.
    static QByteArray encodeBytes(QByteArrayView bytes);
    static QByteArray decodeBytes(QByteArrayView base64);
};
