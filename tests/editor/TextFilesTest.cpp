/*
 * Checks how texts are saved to and loaded from files: the file name decides between plain text
 * and RTF, older ANSI files are still readable, and a failed save leaves the existing file alone.
 * Each test has its own temporary folder, and readAll() fetches the raw bytes so that the writer
 * is not judged by the loader alone.
 */
#include "editor/TextFiles.h"
#include "common/TestFiles.h"
#include "platform/richtext/Rtf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace editor;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(TextFiles, TheNameChoosesTheFormat)
{
    QTemporaryDir dir;
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Käsespätzle"), bold);
    c.insertBlock();
    c.insertText(QStringLiteral("mit Zwiebeln"));

    // Only .txt and .ini give plain text, in capitals or not. Everything else becomes RTF,
    // including .doc and a name without an ending.
    struct Case {
        const char *name;
        bool rtf;
    } cases[] = {{"a.txt", false}, {"b.TXT", false}, {"c.ini", false}, {"d.rtf", true},
        {"e.RTF", true}, {"f.doc", true}, {"ohne", true}};
    for (const Case &k : cases) {
        const QString path = dir.filePath(QString::fromLatin1(k.name));
        QString error;
        ASSERT_TRUE(SaveTextFile(doc, path, &error)) << k.name << error.toStdString();
        const QByteArray bytes = readAll(path);
        EXPECT_EQ(bytes.startsWith("{\\rtf"), k.rtf) << k.name;
        if (!k.rtf) {
            EXPECT_EQ(QString::fromUtf8(bytes), "Käsespätzle\nmit Zwiebeln") << k.name;
        }

        // Read back, the text is the same; RTF keeps the bold face.
        QTextDocument back;
        ASSERT_TRUE(LoadTextFile(path, &back, &error));
        EXPECT_EQ(back.toPlainText(), "Käsespätzle\nmit Zwiebeln");
        QTextCursor probe(&back);
        // Qt reports the format of the character before the cursor, so position 1 probes the first
        // letter, which was inserted in bold.
        probe.setPosition(1);
        EXPECT_EQ(probe.charFormat().fontWeight() >= QFont::DemiBold, k.rtf) << k.name;
    }
}

TEST(TextFiles, PlainTextInTheAnsiCodePageAndErrors)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alt.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These bytes are not valid UTF-8, so the loader has to take them as ANSI. The CR LF pair must
    // come back as one line break.
    f.write("M\xfcller\r\nBr\xf6tchen"); // Windows-1252
    f.close();
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(LoadTextFile(path, &doc, &error));
    EXPECT_EQ(doc.toPlainText(), "Müller\nBrötchen");

    EXPECT_FALSE(LoadTextFile(dir.filePath(QStringLiteral("fehlt.rtf")), &doc, &error));
    EXPECT_FALSE(error.isEmpty());
    // The folder "kein" does not exist, and saving does not create it.
    EXPECT_FALSE(SaveTextFile(doc, dir.filePath(QStringLiteral("kein/Ordner.rtf")), &error));
}

// A disk that fills while a text is saved over an older one keeps the older one whole: a short
// text waits in a buffer until the new file takes the old one's place.
TEST(TextFiles, AFullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notiz.txt"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Zwiebelkuchen für zwölf Gäste"));
    QString error;
    {
        // The text is longer than 8 bytes, so it cannot be written in full. The inner block
        // confines the limit to this one save.
        testing_support::FileSizeLimit fullDisk(8);
        EXPECT_FALSE(SaveTextFile(doc, path, &error));
    }
    EXPECT_TRUE(error.contains(QStringLiteral("voll"))) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("alt"));
}
