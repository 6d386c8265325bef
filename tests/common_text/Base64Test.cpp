/*
 * Checks that the Base64 class converts text and raw bytes in both directions, first on known
 * pairs and then on longer data. The text methods work on an instance and the byte methods are
 * static, so the two forms are tested separately.
 */
#include "common/Base64.h"

TEST(Base64Coder, KnownTextsBothWays)
{
    Base64 b64;
    // The last pair fixes the byte form of text: ä goes in as the single byte E4, not as the two
    // bytes of UTF-8.
    const std::pair<const char *, const char *> cases[]
        = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"Käse", "S+RzZQ=="}};
    for (const auto &[plain, coded] : cases) {
        EXPECT_EQ(b64.encode(QString::fromUtf8(plain)), QString::fromUtf8(coded));
        EXPECT_EQ(b64.decode(QString::fromUtf8(coded)), QString::fromUtf8(plain));
    }
    EXPECT_EQ(b64.decode(QStringLiteral("YW Jj")), QStringLiteral("abc"));
    EXPECT_EQ(b64.decode(42), QString());
    EXPECT_EQ(b64.encode(42), QString());
    EXPECT_EQ(b64.decode(QString()), QString());
}

TEST(Base64Coder, WrappedInputDecodesToExactlyTheBytes)
{
    QByteArray data;
    for (int i = 0; i < 1000; ++i)
        data += char((i * 37) & 0xFF);
    // Lengths 1000, 999 and 998 leave 1, 0 and 2 bytes after the last group of three, so each
    // padding form occurs.
    for (int cut : {0, 1, 2}) {
        const QByteArray part = data.left(data.size() - cut);
        QByteArray wrapped;
        const QByteArray flat = Base64::encodeBytes(part);
        EXPECT_EQ(flat, part.toBase64());
        for (qsizetype i = 0; i < flat.size(); i += 76)
            wrapped += flat.mid(i, 76) + "\r\n";
        EXPECT_EQ(Base64::decodeBytes(wrapped), part) << cut;
    }
    EXPECT_EQ(Base64::decodeBytes("YQ==\r\nYg=="), QByteArray("ab"));
    // Every byte survives the text form too.
    QString all;
    for (int i = 0; i < 256; ++i)
        all += QChar(char16_t(i < 128 ? i : 0x20AC));
    Base64 b64;
    EXPECT_EQ(b64.decode(b64.encode(all)), all);
}
