#include "platform/registry/PrivateProfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Older settings files are in the ANSI code page; ours are UTF-8. Both must read back alike.
TEST(PrivateProfile, ReadsUtf8AndAnsiFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.ini", QByteArray("[Rezepte]\r\nZutat=\"K\xC3\xA4se \xE2\x82\xAC\"\r\n")},
        {"ansi.ini", QByteArray("[Rezepte]\r\nZutat=\"K\xE4se \x80\"\r\n")},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        EXPECT_EQ(profile::readString(
                      QStringLiteral("rezepte"), QStringLiteral("ZUTAT"), QString(), path),
            QStringLiteral("Käse €"))
            << c.name;
    }
}
