/*
 * Exercises clsFile on real files: reading by line and by block, writing, appending, temporary
 * files and name helpers. One object handles one open file at a time and remembers the name it
 * used or found last, which later calls such as OpenForOutput() and Length() rely on. Text is
 * stored with one byte per character. The fixture points TEMP at its own folder, so generated
 * temporary folders land there.
 */
#include "common/clsFile.h"
#include "common/AppContext.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::readFile;

namespace {

class FileHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        appContext() = AppContext {};
        oldTemp = qgetenv("TEMP");
        qputenv("TEMP", dir.path().toUtf8());
    }
    // The environment belongs to the whole process, so the old value must return before other
    // tests run.
    void TearDown() override { qputenv("TEMP", oldTemp); }

    // Returns the full path, so a test can create a file right inside the call that opens it.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        testing_support::writeFile(path, bytes);
        return path;
    }
    QTemporaryDir dir;
    QByteArray oldTemp;
};

TEST_F(FileHelper, InputLinesWhateverTheLineEnds)
{
    for (const QByteArray &content : {QByteArray("eins\r\nzwei\r\n"), QByteArray("eins\nzwei\n")}) {
        clsFile f;
        ASSERT_TRUE(f.OpenForInput(write("in.txt", content)));
        EXPECT_EQ(f.GetLine(), "eins");
        EXPECT_FALSE(f.FileEOF());
        EXPECT_EQ(f.GetLine(), "zwei");
        // The end is reported as soon as the last line has been read, so a loop on FileEOF gets no
        // extra empty line. A further GetLine returns nothing and does not raise the line count.
        EXPECT_TRUE(f.FileEOF());
        EXPECT_EQ(f.GetLine(), "");
        EXPECT_EQ(f.CurrentLine(), 2);
        // The position counts bytes with their line ends: 12 for the first content, 10 for the
        // second.
        EXPECT_EQ(f.CurrentPosition(), content.size());
    }
    clsFile f;
    ASSERT_TRUE(f.OpenForInput(write("cr.txt", "ab\rcd\r\nef\n\xe4\x80")));
    // The bytes E4 and 80 are read as Windows-1252, which gives "ä" and "€"; as UTF-8 they would
    // not be valid.
    EXPECT_EQ(f.GetAllLines(), QString::fromUtf8("ab\r\nd\r\nef\r\nä€"));
    clsFile missing;
    EXPECT_FALSE(missing.OpenForInput(dir.filePath("none.txt")));
    EXPECT_EQ(missing.UsedFilenum(), 0);
}

TEST_F(FileHelper, BinaryLinesAreCleaned)
{
    clsFile f;
    // The length 9 is passed because the content holds a zero byte, where a plain literal would
    // end. The literal is split since "B" would otherwise be read as part of the hex escape.
    ASSERT_TRUE(f.OpenForBinary(write("b.txt",
        QByteArray("A\x07"
                   "B\r\nx\0y\n",
            9))));
    // A control character becomes a blank, whereas the zero byte in the next line simply
    // disappears.
    EXPECT_EQ(f.GetLine(), "A B");
    EXPECT_EQ(f.GetLine(), "xy");
    EXPECT_EQ(f.GetLine(), "");
    // In binary mode the empty read at the end counts as a line as well, unlike in input mode.
    EXPECT_EQ(f.CurrentLine(), 3);
}

TEST_F(FileHelper, Blocks)
{
    QByteArray content(40000, 'x');
    content[0] = 'A';
    content[39999] = 'Z';
    clsFile f;
    ASSERT_TRUE(f.OpenForBinary(write("big.bin", content)));
    // -1 reads everything that is left.
    const QString all = f.GetBlock(-1);
    EXPECT_EQ(all.size(), 40000);
    EXPECT_EQ(all.front(), u'A');
    EXPECT_EQ(all.back(), u'Z');
    EXPECT_EQ(f.CurrentPosition(), 40000);
    // Positions start at 1, so 39999 is the last "x" and 40000 the "Z"; what lies beyond the end
    // is filled with zero characters. The position afterwards is 39999 + 4 = 40003, past the end
    // of the file.
    EXPECT_EQ(f.GetBlockatPosition(39999, 4), QString("xZ") + QChar(0) + QChar(0));
    EXPECT_EQ(f.CurrentPosition(), 40003);
    f.WriteBlockatPosition(2, QString::fromUtf8("€ü"));
    f.CloseFile();
    // Position 2 is the second byte. Each character overwrites exactly one byte, so the file keeps
    // its length.
    EXPECT_EQ(readFile(dir.filePath("big.bin")).left(4), QByteArray("A\x80\xfcx"));
    EXPECT_EQ(f.UsedFilename(), dir.filePath("big.bin"));
    EXPECT_EQ(f.Length(), 40000);
    EXPECT_EQ(f.GetBlock(5), ""); // nothing open
}

TEST_F(FileHelper, OutputAndAppend)
{
    const QString path = dir.filePath("out.txt");
    {
        clsFile f;
        ASSERT_TRUE(f.OpenForAppend(path)); // missing: created as output
        EXPECT_EQ(f.CurrentPosition(), -1);
        f.WriteLine("Grüße");
        // The count starts at -1 and grows by the bytes written: five letters and two for the line
        // end give 6.
        EXPECT_EQ(f.CurrentPosition(), 6);
        // WriteBlock has no effect on a file opened for append; the content checked below has no
        // trace of it.
        f.WriteBlock("ignored");
    }
    {
        clsFile f;
        ASSERT_TRUE(f.OpenForAppend(path));
        f.WriteText("mehr");
    }
    EXPECT_EQ(readFile(path),
        QByteArray("Gr\xfc\xdf"
                   "e\r\nmehr"));
    clsFile f;
    ASSERT_TRUE(f.DoesFileExists(path));
    ASSERT_TRUE(f.OpenForOutput()); // the name found last, emptied
    f.CloseFile();
    EXPECT_EQ(readFile(path), QByteArray());
}

TEST_F(FileHelper, SecondOpenNeverSwitchesFiles)
{
    const QString a = write("a.txt", "alt\n");
    const QString b = write("b.txt", "neu\n");
    clsFile f;
    ASSERT_TRUE(f.OpenForOutput(dir.filePath("c.txt")));
    EXPECT_FALSE(f.OpenForOutput(a)); // must not write a's text into c.txt
    EXPECT_FALSE(f.OpenForInput(b));
    // Asking again for the file that is already open succeeds, and the object stays usable for
    // writing.
    EXPECT_TRUE(f.OpenForOutput(dir.filePath("c.txt")));
    f.WriteText("c");
    f.CloseFile();
    EXPECT_EQ(readFile(a), "alt\n");
    EXPECT_EQ(readFile(dir.filePath("c.txt")), "c");
}

// TEMP naming a folder that is gone: the temporary folder is made where it can be, since
// creating a database or reading an archive unpacks into it.
TEST_F(FileHelper, TemporaryFolderIsMadeWhenTempNamesAMissingFolder)
{
    const QByteArray oldTmp = qgetenv("TMP");
    qputenv("TEMP", dir.filePath("weg").toUtf8());
    qputenv("TMP", dir.path().toUtf8());
    const QString folder = clsFile().GenTempDir("Ausweich");
    // TearDown restores TEMP only, so this test has to put TMP back itself.
    qputenv("TMP", oldTmp);
    EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_TRUE(folder.startsWith(QDir::toNativeSeparators(dir.path()))) << folder.toStdString();
}

TEST_F(FileHelper, TemporaryFolderIsPrivateToTheInstance)
{
    clsFile f;
    const QString folder = f.GenTempDir("");
    EXPECT_TRUE(folder.startsWith(QDir::toNativeSeparators(dir.path())));
    EXPECT_TRUE(folder.endsWith(QDir::separator()));
    // The folder must not have the plain, predictable name below TEMP.
    EXPECT_NE(folder, QDir::toNativeSeparators(dir.path() + "/Tellaron/"));
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
        QFileDevice::Permissions());
    // The empty name and this one lead to the same folder, even from another object.
    EXPECT_EQ(clsFile().GenTempDir("Tellaron"), folder); // the same folder while it lives

    const QString name = f.TempFilename("C:\\x\\Report.txt", "htm");
    EXPECT_TRUE(name.startsWith(folder));
    // The given folder and extension are dropped, and two varying characters are added to the
    // stem, so only length and start can be compared.
    EXPECT_EQ(QFileInfo(name).fileName().size(), QString("ReportAB.htm").size());
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith("Report"));
    EXPECT_EQ(QFileInfo(f.TempFilename("Langername", "")).fileName().size(), 12);

    // A temporary file goes with its object, unless it was closed or left.
    QString gone, kept;
    {
        clsFile t;
        ASSERT_TRUE(t.OpenTempForOutput("tmp", "txt"));
        t.WriteText("x");
        gone = t.UsedFilename();
        EXPECT_TRUE(QFileInfo::exists(gone));
        clsFile u;
        ASSERT_TRUE(u.OpenTempForOutput("keep", "txt"));
        u.LeaveTempFile();
        kept = u.UsedFilename();
    }
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo::exists(kept));
    // Removed by hand, as one more file here would upset the count in the next step.
    QFile::remove(kept);

    // One call removes at most 300 files: of 301 the first leaves one and keeps the folder, the
    // second takes the rest and the folder too.
    for (int i = 0; i < 301; ++i)
        QFile(folder + QString::number(i)).open(QIODevice::WriteOnly);
    f.RemoveTempDir("");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    f.RemoveTempDir("");
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(FileHelper, NamesAndTests)
{
    clsFile f;
    EXPECT_EQ(f.PortionFiletypeOnly("README"), "README");
    EXPECT_EQ(f.PortionFiletypeOnly("a.b.txt"), "txt");
    EXPECT_EQ(f.PortionFilenameOnly("C:\\a\\b.txt"), "b.txt");
    EXPECT_EQ(f.PortionFilenameOnly("/a/b.txt"), "b.txt");
    EXPECT_EQ(f.PortionFilenameOnly(""), "");
    QDir(dir.path()).mkdir("sub");
    EXPECT_FALSE(f.DoesFileExists(dir.filePath("sub")));
    EXPECT_TRUE(f.DoesFolderExists(dir.filePath("sub")));
    const QString file = write("x.txt", "12345");
    // Unlike DoesFileExists, which refuses a folder, this one also accepts a plain file.
    EXPECT_TRUE(f.DoesFolderExists(file));
    EXPECT_FALSE(f.DoesFileExists(write(".hidden", "")));
    EXPECT_TRUE(f.DoesFileExists(file));
    // Length refers to the file that DoesFileExists found last, so the order of these two lines
    // matters.
    EXPECT_EQ(f.Length(), 5);
    // A missing file gives the zero date of Visual Basic instead of an invalid QDateTime.
    EXPECT_EQ(f.DateTime(dir.filePath("none")), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    f.KillFile(file);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(f.DocumentClassName("x.doc"), ""); // no machine-wide classes on this system

    appContext().TempFolder = dir.path();
    EXPECT_EQ(MakeTempFileName("txt", "frei"), QDir::toNativeSeparators(dir.path() + "/frei.txt"));
    // Once the wanted name is taken, another one with the same extension must be chosen.
    write("frei.txt", "");
    const QString other = MakeTempFileName("txt", "frei");
    EXPECT_NE(QFileInfo(other).fileName(), "frei.txt");
    EXPECT_TRUE(other.endsWith(".txt"));
}

TEST_F(FileHelper, PercentOfLargeFiles)
{
    clsFile f;
    const QString path = dir.filePath("p.bin");
    {
        QFile big(path);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(40000000));
    }
    ASSERT_TRUE(f.OpenForBinary(path));
    f.GetBlockatPosition(30000000, 0);
    // Reading zero characters does not move the position; otherwise this would already be 75.
    EXPECT_EQ(f.CurrentPosPercent(), 0);
    f.WriteBlockatPosition(29999999, "x");
    EXPECT_EQ(f.CurrentPosition(), 30000000);
    // 30000000 times 100 exceeds the signed 32-bit range, so the percentage has to be worked out
    // in a wider type or in another order.
    EXPECT_EQ(f.CurrentPosPercent(), 75);
}

} // namespace
