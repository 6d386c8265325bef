#include "platform/registry/PrivateProfile.h"

#include <QDir>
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

// A file that is UTF-8 but for one stray ANSI byte: saving a setting must leave every valid
// UTF-8 line byte for byte as it was; the stray line is read as ANSI and written as UTF-8.
TEST(PrivateProfile, StrayAnsiByteDoesNotReencodeUtf8Lines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mixed.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Rezepte]\nZutat=K\xC3\xA4se\nNotiz=Gr\xFC\xDF"
            "e\n");
    f.close();

    EXPECT_EQ(profile::readString(QStringLiteral("Rezepte"), QStringLiteral("Zutat"), {}, path),
        QStringLiteral("Käse"));
    EXPECT_EQ(profile::readString(QStringLiteral("Rezepte"), QStringLiteral("Notiz"), {}, path),
        QStringLiteral("Grüße"));
    ASSERT_TRUE(profile::writeString(
        QStringLiteral("Rezepte"), QStringLiteral("Menge"), QStringLiteral("Öl"), path));

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
        QByteArray("[Rezepte]\nZutat=K\xC3\xA4se\nNotiz=Gr\xC3\xBC\xC3\x9F"
                   "e\nMenge=\xC3\x96l\n"));
    f.close();
    const std::pair<const char16_t *, const char16_t *> expected[]
        = {{u"Zutat", u"Käse"}, {u"Notiz", u"Grüße"}, {u"Menge", u"Öl"}};
    for (const auto &[key, value] : expected)
        EXPECT_EQ(profile::readString(QStringLiteral("Rezepte"), QString::fromUtf16(key), {}, path),
            QString::fromUtf16(value));
}

// Names that would write a line reading back as other keys or sections are refused, and the
// file stays as it was.
TEST(PrivateProfile, RefusesNamesThatWouldCreateOtherEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("names.ini"));
    const QByteArray before("[A]\nx=1\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();

    const struct {
        const char16_t *section;
        const char16_t *key;
    } cases[] = {
        {u"A", u"k\nother"},
        {u"A", u"k\r\n[B]"},
        {u"A", u"k=v"},
        {u"A", u"[B]"},
        {u"A\n[B]", u"k"},
        {u"A=B", u"k"},
        {u"A]\nx", u"k"},
        {u"A]x", u"k"},
    };
    for (const auto &c : cases) {
        const QString section = QString::fromUtf16(c.section);
        const QString key = QString::fromUtf16(c.key);
        EXPECT_FALSE(profile::writeString(section, key, QStringLiteral("v"), path))
            << section.toStdString() << " / " << key.toStdString();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST(PrivateProfile, FullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tellaron.INI");
    ASSERT_TRUE(profile::writeString("Tellaron", "DBPATH", "/daten/Tellaron.db", path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    profile::setWriteLimitForTests(4);
    EXPECT_FALSE(profile::writeString("Tellaron", "Book", "3", path));
    profile::setWriteLimitForTests(-1);

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"Tellaron.INI"});
    EXPECT_EQ(profile::readString("Tellaron", "DBPATH", "", path), "/daten/Tellaron.db");
}

// A value stored already is not written again; a changed one, or the same key of another
// section, is.
TEST(PrivateProfile, UnchangedValueLeavesTheFileAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    ASSERT_TRUE(profile::writeString("A", "Key", "1", path));
    ASSERT_TRUE(profile::writeString("B", "Other", "x", path));
    // A full disk would refuse every write: only writes that are needed fail.
    profile::setWriteLimitForTests(1);
    EXPECT_TRUE(profile::writeString("A", "key", "1", path));
    EXPECT_TRUE(profile::writeString("b", "OTHER", "x", path));
    EXPECT_FALSE(profile::writeString("A", "Key", "2", path));
    EXPECT_FALSE(profile::writeString("B", "Key", "1", path));
    profile::setWriteLimitForTests(-1);
    EXPECT_EQ(profile::readString("A", "Key", QString(), path), "1");
}
