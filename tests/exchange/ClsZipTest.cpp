/*
 * Drives clsZIP through whole archives in a temporary folder: packing, listing, selecting,
 * unpacking and deleting, then the helpers ZipFiles and PrepareInitFiles, which need a registered
 * archive factory. Inputs come either from clsZIP itself or from makeArchive, which writes entries
 * through libzip directly, and patchEntry then changes header bytes that libzip would not write
 * that way. Results are read back from disk, from return codes and from LastResult, which holds
 * the listing after a load and the report after an unpacking that refused something. Dialogs are
 * answered by ScriptedAnswerer, so answers have to be queued before the call that asks. The
 * factory, the status display and appContext() are shared by the whole process, so tests set them
 * before use.
 */
#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "platform/interaction/Interaction.h"
using namespace interaction;
using testing_support::readFile;
using testing_support::ScriptedAnswerer;
using testing_support::writeFile;
#include "common/AppContext.h"
#include "common/Status.h"
#include "common/ZipPacking.h"
#include "exchange/clsZIP.h"

#include <QRandomGenerator>
#include <zip.h>

#include <optional>

namespace {

// Writes an archive with exactly the given entry names (made by another program, say).
void makeArchive(const QString &path, const std::vector<std::pair<QByteArray, QByteArray>> &entries)
{
    // The ASSERT macros return from the function they stand in, which is why the helpers return
    // void. A failure here ends the helper and is recorded, but the calling test goes on with its
    // next line.
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto &[name, data] : entries) {
        // A name ending in a slash becomes a folder entry, and any data given with it is ignored.
        if (name.endsWith('/')) {
            zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        // The block must come from malloc, because the final 1 passed to zip_source_buffer hands
        // it to libzip, which releases it with free(). The extra byte keeps the request above zero
        // for entries without data.
        char *copy = static_cast<char *>(malloc(size_t(data.size()) + 1));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t *src = zip_source_buffer(za, copy, zip_uint64_t(data.size()), 1);
        ASSERT_GE(zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    // libzip reads the sources and writes the archive only here, so the buffers must live until
    // this call and no file can be examined before it.
    ASSERT_EQ(zip_close(za), 0);
}

// ZIP headers store numbers with the lowest byte first: 1000 is 0x3E8 and becomes E8 03 00 00. The
// four bytes must already exist, since they are overwritten in place.
void putLe32(QByteArray &bytes, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Rewrites an entry's headers as a crafted archive would have them: the uncompressed size
// it declares and, optionally, its name (same length).
void patchEntry(const QString &path, const QByteArray &name, std::optional<quint32> size,
    const QByteArray &newName = {})
{
    // All changes keep the length of the file, so the offsets stored in the archive's directory
    // stay valid. That is why a new name must be as long as the old one.
    QByteArray bytes = readFile(path);
    struct Header {
        QByteArray signature;
        int sizeAt, nameAt;
    };
    // Each entry has two headers: the local one before its data, with the uncompressed size at
    // byte 22 and the name at 30, and the one in the central directory, with them at 24 and 46.
    // Both are changed so that they agree.
    const Header headers[]
        = {{QByteArray("PK\x03\x04", 4), 22, 30}, {QByteArray("PK\x01\x02", 4), 24, 46}};
    int patched = 0;
    for (const Header &h : headers)
        for (qsizetype at = bytes.indexOf(h.signature); at >= 0;
             at = bytes.indexOf(h.signature, at + 4)) {
            // Only the first name.size() bytes are compared, so a name that begins another entry's
            // name would match that one too and spoil the count below.
            if (bytes.mid(at + h.nameAt, name.size()) != name)
                continue;
            if (size)
                putLe32(bytes, at + h.sizeAt, *size);
            if (!newName.isEmpty())
                bytes.replace(at + h.nameAt, newName.size(), newName);
            ++patched;
        }
    // One local and one central header make two. Any other number means that the name was not
    // found or was not unique.
    ASSERT_EQ(patched, 2) << name.constData();
    writeFile(path, bytes);
}

// Writes the progress calls and the status texts into one list, so that a test can check their
// order as well as their wording.
class RecordingStatus : public StatusDisplay {
public:
    void setSplashText(const QString &) override { }
    void beginProgress() override { shown << QStringLiteral("begin"); }
    void setStatusText(const QString &text) override { shown << text; }
    void endProgress() override { shown << QStringLiteral("end"); }
    QString simpleStatusText() const override { return {}; }
    QStringList shown;
};

} // namespace

// Packs three files, reads the archive with a second object, unpacks it flat and with folders,
// then deletes an entry. The later steps rely on the table and the selection left by the earlier
// ones.
TEST(ClsZip, RoundTripWithGermanNamesAndFolders)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("Quelle"));
    // 200 equal bytes shrink well, which the checks for a smaller compressed size and for
    // "deflated" depend on.
    const QByteArray big(200, 'x');
    writeFile(src + QStringLiteral("/Kochbuch Größe.db"), big);
    writeFile(src + QStringLiteral("/Übersicht.txt"), "Äpfel");
    writeFile(src + QStringLiteral("/sub/Soße.txt"), "fein");

    clsZIP zip;
    ASSERT_TRUE(zip.NewZIPFile(dir.filePath(QStringLiteral("Sicherung"))));
    // A name without an extension gets ".ZIP" in capitals, so later steps ask ArchivePath()
    // instead of building the name themselves.
    EXPECT_EQ(zip.ArchivePath(), dir.filePath(QStringLiteral("Sicherung.ZIP")));
    EXPECT_TRUE(zip.AddFile(src + QStringLiteral("/Kochbuch Größe.db")));
    EXPECT_TRUE(zip.AddFile(QStringLiteral("Übersicht.txt"))); // taken from the first file's folder
    EXPECT_TRUE(zip.AddFile(src + QStringLiteral("/sub/Soße.txt")));
    // A file that does not exist is turned down when it is added, not when the archive is packed,
    // so three entries remain.
    EXPECT_FALSE(zip.AddFile(QStringLiteral("fehlt.txt")));
    // With false the packed files stay where they are; PendingListLimitAndMove covers true, which
    // removes them.
    ASSERT_EQ(zip.Add(false), 0) << zip.LastResult().toStdString();
    EXPECT_TRUE(QFile::exists(src + QStringLiteral("/Übersicht.txt")));

    clsZIP reader;
    ASSERT_EQ(reader.LoadZIPFile(zip.ArchivePath()), 3);
    // Entries count from 1, in the order they were added.
    EXPECT_EQ(reader.ZIPFilename(1), QStringLiteral("Kochbuch Größe.db"));
    EXPECT_EQ(reader.ZIPFilename(3), QStringLiteral("Soße.txt"));
    // The folder is stored relative to that of the first file added, and is reported apart from
    // the name.
    EXPECT_EQ(reader.ZIPFileFolder(3), QStringLiteral("sub"));
    EXPECT_EQ(reader.ZIPFilesize(1), Currency(200));
    EXPECT_LT(reader.ZIPFilesizeCompressed(1), Currency(200));
    // The ratio is a Currency but holds a whole number, so nothing remains after dividing the raw
    // value by the scale.
    EXPECT_EQ(reader.ZIPFileRatio(1).raw() % Currency::Scale, 0);
    EXPECT_EQ(reader.ZIPFilecompressionType(1), QStringLiteral("deflated"));
    EXPECT_EQ(reader.ZIPFileCRC(2).size(), 8);
    EXPECT_GT(reader.ZIPFiledate(1).date().year(), 2000);
    EXPECT_TRUE(reader.LastResult().startsWith(QStringLiteral("Filename:")));
    EXPECT_TRUE(reader.LastResult().contains(QStringLiteral("sub/Soße.txt")));
    EXPECT_TRUE(reader.FileInfo().contains(QStringLiteral("libzip")));

    // Out-of-range indexes.
    EXPECT_EQ(reader.ZIPFilename(0), QString());
    // With three entries, 0 and 4 lie just outside the range 1 to 3. Each getter answers with its
    // own neutral value, and for the compression type that is the text "0", not an empty one.
    EXPECT_EQ(reader.ZIPFilecompressionType(0), QStringLiteral("0"));
    EXPECT_EQ(reader.ZIPFilesize(4), Currency());
    EXPECT_EQ(reader.ZIPFiledate(0), clsZIP::zeroDate());

    // Names are matched without regard to letter case, umlauts included, and may carry the folder
    // as the listing shows it.
    reader.ZipSelectName(QStringLiteral("SUB/SOßE.TXT"));
    reader.ZipSelectName(QStringLiteral("übersicht.txt"));
    EXPECT_EQ(reader.ZIPSelectCount(), 2);
    const QString flat = dir.filePath(QStringLiteral("flach"));
    ASSERT_EQ(reader.Expand(flat, false), 0);
    // Unpacking clears the selection, so the next Expand starts with nothing selected and takes
    // all entries.
    EXPECT_EQ(reader.ZIPSelectCount(), 0);
    EXPECT_EQ(readFile(flat + QStringLiteral("/Soße.txt")), QByteArray("fein"));
    EXPECT_EQ(readFile(flat + QStringLiteral("/Übersicht.txt")), QByteArray("Äpfel"));
    EXPECT_FALSE(QFile::exists(flat + QStringLiteral("/Kochbuch Größe.db")));

    // Nothing selected: everything, here with folders kept.
    const QString tree = dir.filePath(QStringLiteral("baum"));
    ASSERT_EQ(reader.Expand(tree, true), 0);
    EXPECT_EQ(readFile(tree + QStringLiteral("/sub/Soße.txt")), QByteArray("fein"));
    EXPECT_EQ(readFile(tree + QStringLiteral("/Kochbuch Größe.db")), big);

    // Delete the selected entry; the table is reloaded with nothing selected.
    reader.ZIPSelect(1, -1);
    ASSERT_EQ(reader.Del(), 0);
    EXPECT_EQ(reader.ZIPFilecount(), 2);
    // The remaining entries move up, so the former entry 2 is now entry 1. Indexes kept from
    // before a Del no longer fit.
    EXPECT_EQ(reader.ZIPFilename(1), QStringLiteral("Übersicht.txt"));
    EXPECT_EQ(reader.ZIPSelectCount(), 0);
}

TEST(ClsZip, ListingOfForeignArchives)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    const QByteArray longName = QByteArray(70, 'n') + ".txt";
    // Four entries are written but three are counted below, since the folder entry "sub/" gets no
    // index of its own.
    makeArchive(path, {{"sub/", ""}, {"sub/a.txt", "a"}, {longName, "l"}, {"0012", ""}});
    clsZIP zip;
    // A file that cannot be loaded gives -1, while an empty archive gives 0 further down.
    EXPECT_EQ(zip.LoadZIPFile(dir.filePath(QStringLiteral("fehlt.zip"))), -1);
    EXPECT_EQ(zip.LastResult(), QString());
    ASSERT_EQ(zip.LoadZIPFile(path), 3);
    EXPECT_EQ(zip.ZIPFilename(1), QStringLiteral("a.txt"));
    EXPECT_EQ(zip.ZIPFileFolder(1), QStringLiteral("sub"));
    EXPECT_EQ(zip.ZIPFilename(2), QString::fromLatin1(longName));
    EXPECT_EQ(zip.ZIPFilename(3), QStringLiteral("0012"));
    // An entry without data has a ratio of zero; there is no size to divide by.
    EXPECT_EQ(zip.ZIPFileRatio(3), Currency());
    // The bare name also finds an entry that lies in a folder: "A.TXT" selects "sub/a.txt".
    zip.ZipSelectName(QStringLiteral("A.TXT"));
    // Without a second argument ZIPSelect reports the state of the entry and leaves it as it is.
    EXPECT_EQ(zip.ZIPSelect(1), -1);
    zip.ZipSelectName(QStringLiteral("fehlt"));
    // A name that matches nothing neither adds to the selection nor clears it, so the count stays
    // 1.
    EXPECT_EQ(zip.ZIPSelectCount(), 1);

    // A line of the short listing: name, size, date and time in fixed columns.
    const QStringList lines = zip.LastResult().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One heading and four entries: the listing shows the folder entry that the count leaves out,
    // which puts "sub/a.txt" at index 2.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].mid(52, 4), QStringLiteral("Size"));
    EXPECT_EQ(lines[2].left(9), QStringLiteral("sub/a.txt"));
    // Sizes are right-aligned in the seven columns from 50 to 56, so a size of 1 follows six
    // blanks.
    EXPECT_EQ(lines[2].mid(50, 7), QStringLiteral("      1"));
    EXPECT_EQ(lines[2].mid(61, 1), QStringLiteral("/"));

    // 120 entries: the first 99 are listed.
    std::vector<std::pair<QByteArray, QByteArray>> many;
    for (int i = 0; i < 120; ++i)
        many.push_back({QByteArray::number(1000 + i), "x"});
    makeArchive(path, many);
    ASSERT_EQ(zip.LoadZIPFile(path), 99);
    // The names start at 1000, so entry 99 is "1098"; the 21 entries after it are left out.
    EXPECT_EQ(zip.ZIPFilename(99), QStringLiteral("1098"));

    // An empty archive after a full one.
    const QString empty = dir.filePath(QStringLiteral("leer.zip"));
    // An end record alone, 4 signature bytes and 18 zeros, is the smallest valid archive. It is
    // written by hand because libzip leaves no file behind when it closes an archive without
    // entries.
    writeFile(empty, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    // The table still holds 99 entries from the load before, so this also checks that a load
    // clears the old listing.
    EXPECT_EQ(zip.LoadZIPFile(empty), 0);
    EXPECT_EQ(zip.LastResult(), QString());
    EXPECT_EQ(zip.Expand(dir.path(), false), -1);
}

TEST(ClsZip, ExtractionRefusesNamesLeavingTheTarget)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("evil.zip"));
    // The refused names climb out directly, start at the root, climb out after a detour through a
    // folder, carry a drive letter, or use backslashes. The last entry is an ordinary one.
    makeArchive(path,
        {{"../outside.txt", "bad"}, {"/abs.txt", "bad"}, {"a/../../up.txt", "bad"},
            {"C:\\win.txt", "bad"}, {"..\\back.txt", "bad"}, {"ok/good.txt", "good"}});
    // The target lies two levels down, so a file that climbed out by one level would land in
    // "ziel", still inside the temporary folder, where the checks below look for it.
    const QString target = dir.filePath(QStringLiteral("ziel/inner"));
    clsZIP zip;
    // Such names are still listed; they are refused only when unpacking. Expand then returns an
    // error although the good entry has been written.
    ASSERT_EQ(zip.LoadZIPFile(path), 6);
    EXPECT_EQ(zip.Expand(target, true), ZIP_ER_INVAL);
    EXPECT_TRUE(zip.LastResult().contains(QStringLiteral("../outside.txt")));
    EXPECT_EQ(readFile(target + QStringLiteral("/ok/good.txt")), QByteArray("good"));
    const QStringList everything = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_EQ(everything, QStringList({QStringLiteral("evil.zip")}));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ziel/outside.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ziel/up.txt"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/abs.txt")));
}

// A disk that fills while a small entry is unpacked over an older file: the entry's bytes wait
// in a buffer until the new file takes the old one's place. The old file stays and the entry
// is named.
TEST(ClsZip, AFullDiskWhileUnpackingKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rezepte.zip"));
    makeArchive(path, {{"Kuchen.mmf", QByteArray(2000, 'k')}});
    const QString target = dir.filePath(QStringLiteral("ziel"));
    QDir().mkpath(target);
    writeFile(target + QStringLiteral("/Kuchen.mmf"), "alt");
    clsZIP zip;
    ASSERT_EQ(zip.LoadZIPFile(path), 1);
    {
        // The entry's 2000 bytes do not fit into 64. The braces confine the limit to the
        // unpacking, so the checks after it run without one.
        testing_support::FileSizeLimit fullDisk(64);
        EXPECT_NE(zip.Expand(target, false), 0);
    }
    EXPECT_TRUE(zip.LastResult().contains(QStringLiteral("voll")))
        << zip.LastResult().toStdString();
    EXPECT_EQ(readFile(target + QStringLiteral("/Kuchen.mmf")), QByteArray("alt"));
}

TEST(ClsZip, PendingListLimitAndMove)
{
    QTemporaryDir dir;
    clsZIP zip;
    ASSERT_TRUE(zip.NewZIPFile(dir.filePath(QStringLiteral("viele.zip"))));
    for (int i = 0; i < 100; ++i)
        writeFile(dir.filePath(QStringLiteral("f%1.txt").arg(i)), QByteArray::number(i));
    // The pending list takes 99 files, f0 to f98. The hundredth is refused and therefore never
    // packed or removed.
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(zip.AddFile(dir.filePath(QStringLiteral("f%1.txt").arg(i))));
    EXPECT_FALSE(zip.AddFile(dir.filePath(QStringLiteral("f99.txt"))));
    // With true the files are moved: they are gone from the folder once the archive holds them.
    ASSERT_EQ(zip.Add(true), 0);
    EXPECT_EQ(zip.ZIPFilecount(), 99);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("f0.txt"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("f99.txt"))));
    // The pending list is empty after Add.
    EXPECT_NE(zip.Add(false), 0);
}

TEST(ClsZip, ZipFilesMakesTheArchiveBesideTheFile)
{
    exchange::registerZipArchive();
    QTemporaryDir dir;
    ScriptedAnswerer user;
    // Only an extension of the file name itself is replaced. A dot in a folder ("/x.y/backup") or
    // at the start of the name (".profile") does not begin one, and of several dots the last
    // counts.
    struct Case {
        const char *file, *archive;
    } names[] = {{"/x/Tellaron.db", "/x/Tellaron.zip"}, {"/x.y/backup", "/x.y/backup.zip"},
        {"a.b.mdb", "a.b.zip"}, {"/x/.profile", "/x/.profile.zip"}};
    for (const Case &c : names)
        EXPECT_EQ(ZipArchiveNameFor(QString::fromUtf8(c.file)), QString::fromUtf8(c.archive));

    const QString db = dir.filePath(QStringLiteral("Küche.db"));
    writeFile(db, "neu");
    const QString archive = dir.filePath(QStringLiteral("Küche.zip"));
    // An archive already in place is replaced, not added to: the single entry found afterwards is
    // the database, and "alt.txt" is gone.
    makeArchive(archive, {{"alt.txt", "alt"}});
    EXPECT_EQ(ZipFiles(db, 0), QString());
    clsZIP check;
    ASSERT_EQ(check.LoadZIPFile(archive), 1);
    EXPECT_EQ(check.ZIPFilename(1), QStringLiteral("Küche.db"));
    EXPECT_TRUE(QFile::exists(db));

    // A file of the archive's name that is no archive is left alone, and so is an archive
    // that would be packed into itself.
    const QString notes = dir.filePath(QStringLiteral("Notizen.txt"));
    const QString notesZip = dir.filePath(QStringLiteral("Notizen.zip"));
    writeFile(notes, "n");
    writeFile(notesZip, "meine Daten");
    // One answer for each of the two refusals below; the successful call above asked nothing.
    user.answer(vbOK).answer(vbOK);
    ZipFiles(notes, 0);
    EXPECT_EQ(readFile(notesZip), QByteArray("meine Daten"));
    // The archive name made from "Küche.zip" is "Küche.zip" itself, so source and target are the
    // same file.
    ZipFiles(archive, 0);
    ASSERT_EQ(user.asked().size(), 2);
    EXPECT_TRUE(user.asked()[0].text.startsWith(
        QStringLiteral("Fehler beim Packen oder Entpacken (ZIP-Fehler -1)")));
    EXPECT_EQ(user.asked()[0].icon(), vbCritical);
    EXPECT_EQ(check.LoadZIPFile(archive), 1);
}

// PrepareInitFiles returns true when the files could not be provided and false when they are
// ready, so the expectations here read the other way round from the other tests.
TEST(ClsZip, PrepareInitFiles)
{
    exchange::registerZipArchive();
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("prog"));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(program);
    QDir().mkpath(temp);
    ScriptedAnswerer user;
    // The context is global, so it is reset to keep values set by other tests out of this one.
    appContext() = AppContext {};
    appContext().TempFolder = temp + QLatin1Char('/');
    bool templateOnly = false;

    user.answer(vbOK);
    EXPECT_TRUE(PrepareInitFiles(templateOnly, program));
    EXPECT_EQ(user.last().text,
        QStringLiteral("Die Datenbank-Initialisierung kann nicht durchgeführt werden, da die "
                       "folgenden Dateien fehlen:\nINIT.ZIP"));

    const QString initZip = program + QStringLiteral("/INIT.ZIP");
    // "INIT.CSV" is not in this archive and the call still succeeds with "init.alx" present. That
    // entry is looked for below under its name in capitals, and "README" stays packed.
    makeArchive(initZip, {{"INIT.db", "t"}, {"init.alx", "a"}, {"README", "r"}});
    RecordingStatus status;
    // The display is a local object, so the previous one has to be put back before the test ends.
    StatusDisplay *previous = setStatusDisplay(&status);
    appContext().MainWindowLoaded = true;
    EXPECT_FALSE(PrepareInitFiles(templateOnly, program));
    setStatusDisplay(previous);
    appContext().MainWindowLoaded = false;
    EXPECT_EQ(status.shown,
        QStringList({QStringLiteral("begin"),
            QStringLiteral(" Bereitstellen der temporären INIT-Dateien"), QStringLiteral("end")}));
    EXPECT_TRUE(QFile::exists(temp + QStringLiteral("/INIT.ALX")));
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("/README")));

    makeArchive(initZip, {{"INIT.db", "t"}, {"INIT.CSV", "c"}, {"INIT.ALX", "a"}});
    // The folder is emptied so that files from the run before cannot pass for newly unpacked ones.
    QDir(temp).removeRecursively();
    QDir().mkpath(temp);
    templateOnly = true;
    EXPECT_FALSE(PrepareInitFiles(templateOnly, program));
    // With templateOnly set, just the database is unpacked, although the archive also holds the
    // CSV and ALX files.
    EXPECT_EQ(QDir(temp).entryList(QDir::Files), QStringList({QStringLiteral("INIT.db")}));

    makeArchive(initZip, {{"other.txt", "x"}});
    templateOnly = false;
    user.answer(vbOK);
    EXPECT_TRUE(PrepareInitFiles(templateOnly, program));
    // Everything after the first line of the message is compared: the full paths of both missing
    // files, joined by "und".
    EXPECT_EQ(user.last().text.section(QLatin1Char('\n'), 1),
        QDir::toNativeSeparators(temp + QStringLiteral("/INIT.CSV")) + QStringLiteral(" und ")
            + QDir::toNativeSeparators(temp + QStringLiteral("/INIT.db")));
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("/other.txt")));

    // A full temporary folder: the files cannot be unpacked, and that is what one message says,
    // in German; no file is called missing from the archive.
    makeArchive(initZip, {{"INIT.db", QByteArray(64 * 1024, 't')}, {"INIT.CSV", "c"}});
    QDir(temp).removeRecursively();
    QDir().mkpath(temp);
    // Counting the questions before and after shows that the failure leads to exactly one message,
    // not one for each file.
    const qsizetype before = user.asked().size();
    user.answer(vbOK);
    {
        testing_support::FileSizeLimit full(4096);
        EXPECT_TRUE(PrepareInitFiles(templateOnly, program));
    }
    ASSERT_EQ(user.asked().size(), before + 1);
    const QString text = user.last().text;
    EXPECT_TRUE(text.contains(QStringLiteral("konnten nicht in den temporären Ordner")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Der Datenträger ist voll"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("fehlen"))) << text.toStdString();
    // The wording of the system's own error must not reach the user.
    EXPECT_FALSE(text.contains(QStringLiteral("too large"), Qt::CaseInsensitive));
}

TEST(ClsZip, EncryptedEntriesAskForThePasswordOnce)
{
    // The 1 asks whether libzip can encrypt with this method, which is needed to build the
    // archive, not merely decrypt.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
        GTEST_SKIP() << "libzip built without AES";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("geheim.zip"));
    makeArchive(path, {{"a.txt", "A"}, {"b.txt", "B"}});
    {
        int err = 0;
        // Opened without ZIP_CREATE or ZIP_TRUNCATE, the archive keeps its entries; zip_close then
        // writes them encrypted.
        zip_t *za = zip_open(QFile::encodeName(path).constData(), 0, &err);
        ASSERT_NE(za, nullptr);
        for (zip_uint64_t i = 0; i < 2; ++i)
            ASSERT_EQ(zip_file_set_encryption(za, i, ZIP_EM_AES_256, "Kümmel"), 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    ScriptedAnswerer user;
    // A single answer is queued for two encrypted entries, so the password has to be reused within
    // the run.
    user.answerText(QStringLiteral("Kümmel"));
    clsZIP zip;
    ASSERT_EQ(zip.LoadZIPFile(path), 2);
    EXPECT_EQ(zip.Expand(dir.filePath(QStringLiteral("x")), false), 0);
    EXPECT_EQ(user.asked().size(), 1);
    EXPECT_EQ(user.last().text, QStringLiteral("Please Enter The Password!"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("x/a.txt"))), QByteArray("A"));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("x/b.txt"))), QByteArray("B"));

    // Declined once, the run asks no more and reports the entries it could not read.
    user.cancel();
    EXPECT_EQ(zip.Expand(dir.filePath(QStringLiteral("y")), false), ZIP_ER_NOPASSWD);
    // The second run asks once more, so the password is not carried over between runs, and after
    // the refusal the second entry raises no further question.
    EXPECT_EQ(user.asked().size(), 2);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("y/a.txt"))));
}

// Archives built to fill the disk or to write where they should not are refused entry by
// entry, each refusal named in LastResult; the other entries are unpacked.
TEST(ClsZip, ExtractionRefusesHostileEntries)
{
    QTemporaryDir dir;
    // The file and the folder behind the links lie outside the target, so anything written through
    // a link would show up here.
    const QString outside = dir.filePath(QStringLiteral("draussen"));
    writeFile(outside + QStringLiteral("/opfer.txt"), "unberührt");
    const QString target = dir.filePath(QStringLiteral("ziel"));
    QDir().mkpath(target);
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("/opfer.txt"), target + QStringLiteral("/link.txt")));
    ASSERT_TRUE(QFile::link(outside, target + QStringLiteral("/linkdir")));

    const QString path = dir.filePath(QStringLiteral("feind.zip"));
    const QByteArray zeros(20 << 20, '\0');
    // A picture that does not pack keeps the archive as a whole believable.
    QByteArray picture(300000, '\0');
    // The fixed seed gives the same bytes on each run, so the packed size does not vary.
    QRandomGenerator noise(7);
    for (char &c : picture)
        c = char(noise.generate());
    makeArchive(path,
        {{"ok.txt", "gut"}, {"bild.jpg", picture}, {"link.txt", "böse"}, {"linkdir/x.txt", "böse"},
            {"bombe.bin", zeros}, {"lang.bin", QByteArray(100000, 'a')}, {"a/doppelt.txt", "1"},
            {"b/doppelt.txt", "2"}, {"dup1.txt", "erst"}, {"dup2.txt", "dann"}});
    // The entry really holds 100000 bytes but now declares 1000, so the excess shows only while it
    // is being unpacked.
    patchEntry(path, "lang.bin", 1000);
    // libzip does not add a second entry under an existing name, so the duplicate is made by
    // renaming. The first one is expected to win, leaving "erst" in the file.
    patchEntry(path, "dup2.txt", std::nullopt, "dup1.txt");

    clsZIP zip;
    ASSERT_EQ(zip.LoadZIPFile(path), 10);
    EXPECT_NE(zip.Expand(target, true), 0);
    const QString report = zip.LastResult();
    const struct {
        const char *entry;
        const char16_t *says;
    } refused[] = {
        {"link.txt", u"symbolische Verknüpfung"},
        {"linkdir/x.txt", u"symbolische Verknüpfung"},
        {"bombe.bin", u"unglaubwürdig"},
        {"lang.bin", u"mehr Daten als die angegebenen 1000 Bytes"},
        {"dup1.txt", u"doppelt"},
    };
    const QStringList lines = report.split(QStringLiteral("\r\n"));
    for (const auto &r : refused) {
        const QString start = QString::fromUtf8(r.entry) + QStringLiteral(": ");
        // The refusals may come in any order, but each must have a line that begins with the
        // entry's name and gives the reason.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
            [&](const QString &l) {
                return l.startsWith(start) && l.contains(QString::fromUtf16(r.says));
            }))
            << r.entry << " in:\n"
            << report.toStdString();
    }
    EXPECT_EQ(readFile(target + QStringLiteral("/ok.txt")), QByteArray("gut"));
    EXPECT_EQ(readFile(target + QStringLiteral("/bild.jpg")), picture);
    EXPECT_EQ(readFile(outside + QStringLiteral("/opfer.txt")), QByteArray("unberührt"));
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/x.txt")));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/bombe.bin")));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/lang.bin")));
    EXPECT_EQ(readFile(target + QStringLiteral("/dup1.txt")), QByteArray("erst"));

    // Without folders two entries land on one file: the second is named, not written over.
    const QString flat = dir.filePath(QStringLiteral("flach"));
    // These two did not collide in the run before, because their folders were kept. Selecting them
    // alone leaves the other refusals out of this report.
    zip.ZipSelectName(QStringLiteral("a/doppelt.txt"));
    zip.ZipSelectName(QStringLiteral("b/doppelt.txt"));
    EXPECT_EQ(zip.Expand(flat, false), ZIP_ER_EXISTS);
    EXPECT_TRUE(zip.LastResult().startsWith(QStringLiteral("b/doppelt.txt: ")));
    EXPECT_EQ(readFile(flat + QStringLiteral("/doppelt.txt")), QByteArray("1"));
}

// An archive whose entries together declare more than any extraction may write is not
// unpacked at all, and says why; the listing shows such sizes with every digit.
TEST(ClsZip, AbsurdTotalSizeRefusedAndListedUncut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("riesig.zip"));
    makeArchive(path, {{"a.bin", "a"}, {"b.bin", "b"}, {"klein.txt", "k"}});
    {
        int err = 0;
        zip_t *za = zip_open(QFile::encodeName(path).constData(), 0, &err);
        ASSERT_NE(za, nullptr);
        for (zip_uint64_t i = 0; i < 3; ++i)
            zip_set_file_compression(za, i, ZIP_CM_STORE, 0);
        ASSERT_EQ(zip_close(za), 0);
    }
    // 3000000000 fits into the 32-bit header field but not into a signed 32-bit number. Both
    // together with the one byte of "klein.txt" make 6000000001, which needs 64 bits.
    patchEntry(path, "a.bin", 3000000000U);
    patchEntry(path, "b.bin", 3000000000U);

    clsZIP zip;
    ASSERT_EQ(zip.LoadZIPFile(path), 3);
    const QStringList lines = zip.LastResult().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    // A size of ten digits starts at column 47 instead of 50 and still ends at 56: the number
    // grows to the left and keeps its right edge.
    EXPECT_EQ(lines[1].left(57),
        QStringLiteral("a.bin").leftJustified(47) + QStringLiteral("3000000000"));
    EXPECT_EQ(lines[3].mid(50, 7), QStringLiteral("      1"));

    const QString target = dir.filePath(QStringLiteral("ziel"));
    EXPECT_EQ(zip.Expand(target, false), ZIP_ER_INCONS);
    EXPECT_TRUE(zip.LastResult().contains(QStringLiteral("6000000001 Bytes")))
        << zip.LastResult().toStdString();
    EXPECT_TRUE(zip.LastResult().contains(QDir::toNativeSeparators(path)));
    // The total is checked before the first entry is written, so even the small ordinary one is
    // absent.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/klein.txt")));
}

// Many entries, each too small for the check of a single entry, that together expand a small
// archive absurdly: nothing is unpacked.
TEST(ClsZip, ManySmallBombsTogetherAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("viele.zip"));
    const QByteArray zeros(1 << 20, '\0');
    std::vector<std::pair<QByteArray, QByteArray>> entries;
    for (int i = 0; i < 40; ++i)
        entries.emplace_back("teil" + QByteArray::number(i) + ".bin", zeros);
    makeArchive(path, entries);
    // The 40 entries unpack to 40 * 1048576 = 41943040 bytes, so an archive below 200000 bytes
    // means an expansion of more than 200 times.
    ASSERT_LT(QFileInfo(path).size(), 200000);

    clsZIP zip;
    ASSERT_EQ(zip.LoadZIPFile(path), 40);
    const QString target = dir.filePath(QStringLiteral("ziel"));
    EXPECT_EQ(zip.Expand(target, false), ZIP_ER_INCONS);
    EXPECT_TRUE(zip.LastResult().contains(QStringLiteral("41943040 Bytes")))
        << zip.LastResult().toStdString();
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/teil0.bin")));
}

// Every failure of ZipFiles says what failed and on which file.
TEST(ClsZip, ZipFilesFailuresNameTheFile)
{
    QTemporaryDir dir;
    ScriptedAnswerer user;
    const QString missingFolder = dir.filePath(QStringLiteral("fehlt/Küche.db"));
    const QString missingFile = dir.filePath(QStringLiteral("Küche.db"));
    // Each case gives the file to pack, whether an archive factory is registered, the path the
    // message must name and the reason it must give. For a missing folder the path is the folder,
    // not the file.
    const struct {
        QString file;
        bool withFactory;
        QString named;
        const char16_t *says;
    } cases[] = {
        {missingFolder, true, QDir::toNativeSeparators(dir.filePath(QStringLiteral("fehlt"))),
            u"kann in diesem Ordner nicht angelegt werden"},
        {missingFile, true, QDir::toNativeSeparators(missingFile), u"nicht vorhanden"},
        {missingFile, false, QDir::toNativeSeparators(missingFile), u"Keine ZIP-Unterstützung"},
    };
    for (const auto &c : cases) {
        // The last two cases use the same missing file and differ only in the factory, so missing
        // ZIP support is reported ahead of the missing file.
        if (c.withFactory)
            exchange::registerZipArchive();
        else
            SetZipArchiveFactory(nullptr);
        user.answer(vbOK);
        ZipFiles(c.file, 0);
        ASSERT_FALSE(user.asked().isEmpty());
        const QString text = user.last().text;
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("Fehler beim Packen oder Entpacken (ZIP-Fehler ")));
        EXPECT_TRUE(text.contains(c.named)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf16(c.says))) << text.toStdString();
    }
    // The last case leaves the process without a factory, so it is registered again for whatever
    // runs next.
    exchange::registerZipArchive();
}
