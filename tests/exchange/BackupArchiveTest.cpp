#include "exchange/BackupArchive.h"
#include "common/PrivateFolder.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/TestFiles.h"
#include "database/DatabaseTemplate.h"
#include "database/DatabaseVersion.h"
#include "database/RestoreRecovery.h"
#include "database/WorkDatabase.h"
#include "dbopen/DbOpenFixture.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"

#include <QLockFile>
#include <QProcess>
#include <zip.h>

using testing_support::readFile;
using testing_support::ScriptedAnswerer;
using testing_support::writeFile;

namespace {

// One database from the template for the whole suite; each test works on its own copy.
class BackupArchive : public testing_support::DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        static QTemporaryDir shared;
        static QString templateCopy;
        if (templateCopy.isEmpty()) {
            templateCopy = shared.filePath(QStringLiteral("template.db"));
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(templateCopy, false, QString(), false,
                QStringLiteral("Test"), QStringLiteral(TELLARON_INIT_DIR)));
            auto made = dao::OpenDatabase(templateCopy);
            made->Execute(
                QStringLiteral("INSERT INTO T_REZ_KOPF (ID, RezTitle) VALUES (1, 'Suppe')"),
                dao::dbFailOnError);
        }
        QDir().mkpath(path(QStringLiteral("DB")));
        work = path(QStringLiteral("DB/Tellaron.db"));
        ASSERT_TRUE(QFile::copy(templateCopy, work));
        QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
        open();
    }
    void TearDown() override
    {
        db.reset();
        DbOpenFixture::TearDown();
    }

    void open() { db = dao::OpenDatabase(work); }
    QString title()
    {
        auto rs = db->OpenRecordset(
            QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID = 1"), dao::dbOpenSnapshot);
        return rs->EOF() ? QString() : rs->Fields(0).Value().toString();
    }
    void setTitle(const QString &text)
    {
        db->Execute(QStringLiteral("UPDATE T_REZ_KOPF SET RezTitle = '%1' WHERE ID = 1").arg(text),
            dao::dbFailOnError);
    }
    exchange::RestoreSteps steps()
    {
        exchange::RestoreSteps s;
        s.closeDatabase = [this] {
            ++closed;
            db.reset();
        };
        s.reopenDatabase = [this] {
            ++reopened;
            open();
        };
        return s;
    }
    // Files a restore or backup may leave behind in a folder, besides the expected ones.
    static QStringList leftovers(const QString &folder)
    {
        return QDir(folder).entryList({QStringLiteral(".BACKUP-*"), QStringLiteral(".RESTORE-*")},
            QDir::AllEntries | QDir::Hidden);
    }

    QString work;
    std::unique_ptr<dao::Database> db;
    int closed = 0;
    int reopened = 0;
    const QDateTime when {QDate(2018, 12, 28), QTime(14, 5, 31)};
};

} // namespace

TEST_F(BackupArchive, BackupPacksACheckedCopyAndASecondOneInTheSameMinuteGetsASuffix)
{
    EXPECT_EQ(exchange::BackupBaseName(when), QStringLiteral("BACKUP_181228-1405"));
    const QString folder = path(QStringLiteral("Sich"));
    setTitle(QStringLiteral("Suppe vom Dienstag"));

    const exchange::BackupOutcome first = exchange::MakeBackup(work, folder, when);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_TRUE(first.error.isEmpty());
    EXPECT_EQ(first.file, QDir(folder).filePath(QStringLiteral("BACKUP_181228-1405.zip")));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(QStringLiteral("BACKUP_181228-1405.db"))));
    EXPECT_TRUE(leftovers(folder).isEmpty()) << leftovers(folder).join(u' ').toStdString();
    clsZIP zip;
    ASSERT_EQ(zip.LoadZIPFile(first.file), 1);
    EXPECT_EQ(zip.ZIPFilename(1), QStringLiteral("BACKUP_181228-1405.db"));
    // The open database stays open and usable while the copy is made.
    EXPECT_EQ(title(), QStringLiteral("Suppe vom Dienstag"));

    const QByteArray firstBytes = readFile(first.file);
    const exchange::BackupOutcome second = exchange::MakeBackup(work, folder, when);
    ASSERT_TRUE(second.ok) << second.error.toStdString();
    EXPECT_EQ(second.file, QDir(folder).filePath(QStringLiteral("BACKUP_181228-1405-2.zip")));
    EXPECT_EQ(readFile(first.file), firstBytes);
    EXPECT_EQ(exchange::FreeBackupBaseName(folder, when), QStringLiteral("BACKUP_181228-1405-3"));

    // The copy in the archive is the database as it was, the change included.
    const QString unpacked = path(QStringLiteral("unpacked"));
    ASSERT_EQ(zip.Expand(unpacked, false), 0) << zip.LastResult().toStdString();
    auto copy = dao::OpenDatabase(QDir(unpacked).filePath(QStringLiteral("BACKUP_181228-1405.db")));
    auto rs = copy->OpenRecordset(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID = 1"));
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Suppe vom Dienstag"));
}

TEST_F(BackupArchive, ListShowsBackupArchivesAndCopiesAndDeletingRemovesOnlyTheNamedFile)
{
    const QString folder = path(QStringLiteral("BACKUP"));
    for (const char *name : {"BACKUP_181228-1405.zip", "BACKUP_181228-1405.db",
             "BACKUP_190101-0900.ZIP", "BACKUP_181228-1405.zip.txt", "backup_181228-1405.zip",
             "Rezepte.zip", "BACKUP_notes.txt"})
        writeFile(QDir(folder).filePath(QString::fromLatin1(name)), "x");

    const QList<exchange::BackupListEntry> list = exchange::ListBackups(folder);
    QStringList names, texts;
    for (const exchange::BackupListEntry &e : list) {
        names << e.fileName;
        texts << e.text;
        EXPECT_TRUE(e.modified.isValid());
    }
    EXPECT_EQ(names,
        QStringList({QStringLiteral("BACKUP_181228-1405.db"),
            QStringLiteral("BACKUP_181228-1405.zip"), QStringLiteral("BACKUP_190101-0900.ZIP")}));
    EXPECT_EQ(texts,
        QStringList({QStringLiteral("181228-1405"), QStringLiteral("181228-1405"),
            QStringLiteral("190101-0900")}));

    QString error;
    EXPECT_TRUE(exchange::DeleteBackup(folder, QStringLiteral("BACKUP_181228-1405.zip"), &error));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("BACKUP_181228-1405.db"))));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("BACKUP_181228-1405.zip.txt"))));
    EXPECT_EQ(exchange::ListBackups(folder).size(), 2);

    // A second backup in the same minute is told apart from the first.
    writeFile(QDir(folder).filePath(QStringLiteral("BACKUP_190101-0900-2.zip")), "x");
    QStringList sameMinute;
    for (const exchange::BackupListEntry &e : exchange::ListBackups(folder))
        if (e.fileName.startsWith(QStringLiteral("BACKUP_190101")))
            sameMinute << e.text;
    EXPECT_EQ(sameMinute.size(), 2);
    EXPECT_TRUE(sameMinute.contains(QStringLiteral("190101-0900-2")))
        << sameMinute.join(u' ').toStdString();
    EXPECT_TRUE(sameMinute.contains(QStringLiteral("190101-0900")));
    QFile::remove(QDir(folder).filePath(QStringLiteral("BACKUP_190101-0900-2.zip")));
    // Names that are no backup of this folder are refused.
    for (const char *bad : {"../DB/Tellaron.db", "BACKUP_181228-1405.zip.txt", "", "Rezepte.zip"})
        EXPECT_FALSE(exchange::DeleteBackup(folder, QString::fromLatin1(bad), &error)) << bad;
    EXPECT_TRUE(QFile::exists(work));
    EXPECT_FALSE(exchange::DeleteBackup(folder, QStringLiteral("BACKUP_181228-1405.zip"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(BackupArchive, RestoreBringsBackTheBackupAndKeepsTheReplacedFileAsBak)
{
    const QString folder = path(QStringLiteral("BACKUP"));
    const exchange::BackupOutcome backup = exchange::MakeBackup(work, folder, when);
    ASSERT_TRUE(backup.ok) << backup.error.toStdString();
    setTitle(QStringLiteral("Suppe, versalzen"));
    writeFile(work + QStringLiteral(".BAK"), "older safety copy");

    QStringList shown;
    exchange::RestoreSteps s = steps();
    s.status = [&](const QString &text) { shown << text; };
    const exchange::RestoreOutcome out = exchange::RestoreBackup(backup.file, work, s);
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(title(), QStringLiteral("Suppe"));
    EXPECT_EQ(shown,
        QStringList({QStringLiteral("Entpacken der Kochbuchdatenbank (Unzip)"),
            QStringLiteral("Datensicherung wird zurückgeladen ...")}));
    // The replaced database is the new safety copy; the older one is gone.
    {
        auto bak = dao::OpenDatabase(work + QStringLiteral(".BAK"), false, true);
        auto rs
            = bak->OpenRecordset(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID = 1"));
        EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Suppe, versalzen"));
    }
    EXPECT_TRUE(leftovers(QFileInfo(work).absolutePath()).isEmpty());
    EXPECT_TRUE(QFile::exists(backup.file));

    // A plain database file serves as source as well, and stays where it was.
    const QString plain = path(QStringLiteral("elsewhere/Kochbuch.db"));
    QDir().mkpath(QFileInfo(plain).absolutePath());
    db.reset();
    ASSERT_TRUE(QFile::copy(work + QStringLiteral(".BAK"), plain));
    open();
    ASSERT_TRUE(exchange::RestoreBackup(plain, work, steps()).ok());
    EXPECT_EQ(title(), QStringLiteral("Suppe, versalzen"));
    EXPECT_TRUE(QFile::exists(plain));
}

TEST_F(BackupArchive, FailedRestoresLeaveTheWorkDatabaseAsItWasAndOpen)
{
    const QString folder = path(QStringLiteral("BACKUP"));
    const exchange::BackupOutcome backup = exchange::MakeBackup(work, folder, when);
    ASSERT_TRUE(backup.ok) << backup.error.toStdString();
    setTitle(QStringLiteral("Suppe, heute"));
    writeFile(work + QStringLiteral(".BAK"), "older safety copy");

    // A backup of a newer program.
    const QString newer = path(QStringLiteral("newer.db"));
    db.reset();
    ASSERT_TRUE(QFile::copy(work, newer));
    open();
    {
        auto n = dao::OpenDatabase(newer);
        database::AppendVersionRow(*n, QStringLiteral("999.99.999"), QStringLiteral("Zukunft"));
    }
    // A damaged copy: the second half of the file is gone.
    const QString damaged = path(QStringLiteral("damaged.db"));
    {
        db.reset();
        QByteArray bytes = readFile(work);
        open();
        bytes.truncate(bytes.size() / 2);
        writeFile(damaged, bytes);
    }
    const QString text = path(QStringLiteral("notes.db"));
    writeFile(text, "Dies ist keine Datenbank, nur ein Text mit Rezeptnotizen.\n");
    const QString foreign = path(QStringLiteral("foreign.db"));
    testing_support::writeForeignSqliteFile(foreign);
    const QString noDatabase = path(QStringLiteral("BACKUP_181228-1405.zip"));
    {
        clsZIP zip;
        writeFile(path(QStringLiteral("liesmich.txt")), "Rezepte");
        ASSERT_TRUE(zip.NewZIPFile(noDatabase));
        ASSERT_TRUE(zip.AddFile(path(QStringLiteral("liesmich.txt"))));
        ASSERT_EQ(zip.Add(false), 0);
    }

    struct Case {
        const char *what;
        QString source;
        exchange::RestoreFailure failure;
        QString message; // part of the reason shown
        bool failFinalRename = false;
    };
    const Case cases[] = {
        {"newer schema", newer, exchange::RestoreFailure::NewerSchema,
            QStringLiteral("neueren Programmversion")},
        {"damaged", damaged, exchange::RestoreFailure::NotUsable, QString()},
        {"not a database", text, exchange::RestoreFailure::NotUsable,
            QStringLiteral("keine Tellaron-Datenbank")},
        {"another program's database", foreign, exchange::RestoreFailure::NotUsable,
            QStringLiteral("keine Tellaron-Datenbank")},
        {"archive without database", noDatabase, exchange::RestoreFailure::NoDatabaseInArchive,
            QStringLiteral("Die ZIP-Datei scheint keine Datenbank zu enthalten")},
        {"missing archive", path(QStringLiteral("fehlt.zip")), exchange::RestoreFailure::Unpack,
            QStringLiteral("nicht vorhanden")},
        {"final rename fails", backup.file, exchange::RestoreFailure::Replace,
            QStringLiteral("unverändert"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        closed = reopened = 0;
        exchange::RestoreSteps s = steps();
        if (c.failFinalRename)
            s.renameFile = [this](const QString &from, const QString &to) {
                // Only the candidate's move into place fails; putting files back works.
                if (to == work && from.contains(QStringLiteral(".RESTORE-")))
                    return false;
                return QFile::rename(from, to);
            };
        const exchange::RestoreOutcome out = exchange::RestoreBackup(c.source, work, s);
        EXPECT_EQ(out.failure, c.failure) << out.error.toStdString();
        EXPECT_FALSE(out.error.isEmpty());
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(out.error.contains(c.message)) << out.error.toStdString();
        }
        // Closed only to swap the files, and then opened again.
        EXPECT_EQ(closed, reopened);
        ASSERT_TRUE(db && db->IsOpen());
        EXPECT_EQ(title(), QStringLiteral("Suppe, heute"));
        EXPECT_EQ(readFile(work + QStringLiteral(".BAK")), QByteArray("older safety copy"));
        EXPECT_TRUE(leftovers(QFileInfo(work).absolutePath()).isEmpty());
    }
}

TEST_F(BackupArchive, FilesThatCannotBePutBackAreNamedAndKept)
{
    const exchange::BackupOutcome backup
        = exchange::MakeBackup(work, path(QStringLiteral("BACKUP")), when);
    ASSERT_TRUE(backup.ok);
    setTitle(QStringLiteral("Suppe, heute"));
    writeFile(work + QStringLiteral(".BAK"), "older safety copy");
    exchange::RestoreSteps s = steps();
    s.reopenDatabase = [this] {
        ++reopened;
        try {
            open();
        } catch (const dao::Error &) {
            db.reset();
        }
    };
    // Nothing may take the work database's name, the way back included.
    s.renameFile = [this](const QString &from, const QString &to) {
        return to != work && QFile::rename(from, to);
    };
    const exchange::RestoreOutcome out = exchange::RestoreBackup(backup.file, work, s);
    EXPECT_EQ(out.failure, exchange::RestoreFailure::Replace);
    EXPECT_TRUE(out.error.contains(QStringLiteral("liegt unter"))) << out.error.toStdString();
    // Nothing is lost: the work database is the new .BAK, the older one stays in the kept folder.
    {
        auto bak = dao::OpenDatabase(work + QStringLiteral(".BAK"), false, true);
        auto rs
            = bak->OpenRecordset(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID = 1"));
        EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Suppe, heute"));
    }
    const QStringList kept = leftovers(QFileInfo(work).absolutePath());
    ASSERT_EQ(kept.size(), 1);
    const QString keptFolder = QFileInfo(work).dir().filePath(kept.first());
    EXPECT_EQ(
        readFile(keptFolder + QStringLiteral("/previous.BAK")), QByteArray("older safety copy"));
    QDir(keptFolder).removeRecursively();
}

// Changes 64 bytes of the first entry's packed data of a backup archive, 200 bytes in.
static void garblePackedData(QByteArray &archive)
{
    const qsizetype at = 30 + QByteArray("BACKUP_181228-1405.db").size() + 200;
    for (qsizetype i = at; i < at + 64; ++i)
        archive[i] = char(archive[i] ^ 0x55);
}

TEST_F(BackupArchive, CheckEntryFindsADamagedArchiveEntry)
{
    const QString folder = path(QStringLiteral("BACKUP"));
    const exchange::BackupOutcome backup = exchange::MakeBackup(work, folder, when);
    ASSERT_TRUE(backup.ok);
    clsZIP zip;
    ASSERT_EQ(zip.LoadZIPFile(backup.file), 1);
    EXPECT_EQ(zip.CheckEntry(1), 0) << zip.LastResult().toStdString();
    // A run of the packed data changed: the CRC no longer fits (or the data cannot be
    // unpacked at all). A single byte can land where inflating does not look (an unused code
    // length), and which bytes those are changes with the database packed.
    QByteArray bytes = readFile(backup.file);
    garblePackedData(bytes);
    writeFile(backup.file, bytes);
    ASSERT_EQ(zip.LoadZIPFile(backup.file), 1);
    EXPECT_NE(zip.CheckEntry(1), 0);
    EXPECT_FALSE(zip.LastResult().isEmpty());
    // And the restore refuses it.
    const exchange::RestoreOutcome out = exchange::RestoreBackup(backup.file, work, steps());
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(db && db->IsOpen());
}

// A damaged and a cut-short backup are told for what they are, in German, never with the
// library's English words, and the work database stays.
TEST_F(BackupArchive, DamagedAndTruncatedBackupsAreToldInGerman)
{
    const exchange::BackupOutcome backup
        = exchange::MakeBackup(work, path(QStringLiteral("BACKUP")), when);
    ASSERT_TRUE(backup.ok);
    const QByteArray bytes = readFile(backup.file);
    QByteArray damaged = bytes;
    garblePackedData(damaged);
    const struct {
        const char *what;
        QByteArray content;
        const char16_t *says;
    } cases[] = {
        {"damaged", damaged, u"beschädigt"},
        {"truncated", bytes.left(bytes.size() / 2), u"kein vollständiges ZIP-Archiv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("BACKUP/%1.zip").arg(QLatin1String(c.what)));
        writeFile(file, c.content);
        const exchange::RestoreOutcome out = exchange::RestoreBackup(file, work, steps());
        EXPECT_EQ(out.failure, exchange::RestoreFailure::Unpack) << out.error.toStdString();
        EXPECT_TRUE(out.error.contains(QString::fromUtf16(c.says))) << out.error.toStdString();
        for (const char *english : {"Zlib", "error", "Not a zip", "CRC"})
            EXPECT_FALSE(out.error.contains(QLatin1String(english))) << out.error.toStdString();
        EXPECT_EQ(title(), QStringLiteral("Suppe"));
    }
}

// A restore while another program still has the work database open (here the sqlite3 tool in
// a process of its own) is refused before the work database is closed: that program would go
// on writing into the renamed file. Once it has ended, the same restore goes through.
TEST_F(BackupArchive, RestoreIsRefusedWhileAnotherProgramHasTheDatabaseOpen)
{
    const exchange::BackupOutcome backup
        = exchange::MakeBackup(work, path(QStringLiteral("BACKUP")), when);
    ASSERT_TRUE(backup.ok);
    setTitle(QStringLiteral("Suppe, heute"));
    QProcess other;
    other.start(QStringLiteral("sqlite3"), {work});
    if (!other.waitForStarted())
        GTEST_SKIP() << "the sqlite3 tool is not installed";
    other.write("SELECT RezTitle FROM T_REZ_KOPF WHERE ID = 1;\n");
    ASSERT_TRUE(other.waitForReadyRead(10000));
    EXPECT_EQ(other.readAll().trimmed(), QByteArray("Suppe, heute"));

    exchange::RestoreOutcome out = exchange::RestoreBackup(backup.file, work, steps());
    EXPECT_EQ(out.failure, exchange::RestoreFailure::InUse) << out.error.toStdString();
    EXPECT_TRUE(out.error.contains(QStringLiteral("in einem anderen Tellaron-Programm")))
        << out.error.toStdString();
    EXPECT_EQ(closed, 0) << "the work database was closed for nothing";
    EXPECT_EQ(reopened, 0);
    ASSERT_TRUE(db && db->IsOpen());
    EXPECT_EQ(title(), QStringLiteral("Suppe, heute"));
    EXPECT_FALSE(QFile::exists(work + QStringLiteral(".BAK")));
    EXPECT_TRUE(leftovers(QFileInfo(work).absolutePath()).isEmpty());

    other.write(".quit\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(10000));
    out = exchange::RestoreBackup(backup.file, work, steps());
    ASSERT_TRUE(out.ok()) << out.error.toStdString();
    EXPECT_EQ(title(), QStringLiteral("Suppe"));
    EXPECT_EQ(out.recipes, 1);
}

// A restore that stops at a step (a crash stands in: the rename throws) leaves its journal; the
// next opening of the work database finishes it when it stopped between the two renames,
// undoes it when it stopped before, and never offers an empty database in its place.
TEST_F(BackupArchive, AnInterruptedRestoreIsFinishedOrUndoneByTheNextOpening)
{
    const exchange::BackupOutcome backup
        = exchange::MakeBackup(work, path(QStringLiteral("BACKUP")), when);
    ASSERT_TRUE(backup.ok);
    struct Crash { };
    const struct {
        const char *what;
        bool crashAtCandidate; // between the renames; else when the work file is moved
        QString title; // what the opened work database holds
        const char16_t *says;
        QByteArray bak; // the safety copy afterwards (empty: the replaced database)
    } cases[] = {
        {"between the renames", true, QStringLiteral("Suppe"), u"jetzt abgeschlossen worden",
            QByteArray()},
        {"before the work file moved", false, QStringLiteral("Suppe, heute"), u"unverändert",
            QByteArray("older safety copy")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (!db)
            open();
        setTitle(QStringLiteral("Suppe, heute"));
        writeFile(work + QStringLiteral(".BAK"), "older safety copy");
        exchange::RestoreSteps s = steps();
        s.renameFile = [&](const QString &from, const QString &to) -> bool {
            if (c.crashAtCandidate ? to == work : from == work)
                throw Crash {};
            return QFile::rename(from, to);
        };
        EXPECT_THROW(exchange::RestoreBackup(backup.file, work, s), Crash);
        ASSERT_FALSE(db); // the program is gone with the database closed
        EXPECT_EQ(QFile::exists(work), !c.crashAtCandidate);
        ASSERT_EQ(leftovers(QFileInfo(work).absolutePath()).size(), 1);

        // The next start opens the work database as configured.
        SaveSetting(QString(), QStringLiteral("Database"), work, true);
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        database::OpenWorkDatabase();
        ASSERT_EQ(user.asked().size(), 1);
        EXPECT_TRUE(user.last().text.contains(QString::fromUtf16(c.says)))
            << user.last().text.toStdString();
        ASSERT_TRUE(database::WorkDatabase());
        {
            auto rs = database::WorkDatabase()->OpenRecordset(
                QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID = 1"),
                dao::dbOpenSnapshot);
            EXPECT_EQ(rs->Fields(0).Value().toString(), c.title);
        }
        database::CloseWorkDatabase();
        if (c.bak.isEmpty()) {
            auto bak = dao::OpenDatabase(work + QStringLiteral(".BAK"), false, true);
            auto rs = bak->OpenRecordset(
                QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID = 1"));
            EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Suppe, heute"));
        } else {
            EXPECT_EQ(readFile(work + QStringLiteral(".BAK")), c.bak);
        }
        EXPECT_TRUE(leftovers(QFileInfo(work).absolutePath()).isEmpty());
    }
}

// A missing work database with only its safety copy left: the opening offers the copy back,
// and when the user declines, it shows the chooser rather than offering an empty database.
TEST_F(BackupArchive, AMissingDatabaseWithASafetyCopyIsNeverReplacedByAnEmptyOne)
{
    setTitle(QStringLiteral("Suppe vom Dienstag"));
    db.reset();
    ASSERT_TRUE(QFile::rename(work, work + QStringLiteral(".BAK")));
    SaveSetting(QString(), QStringLiteral("Database"), work, true);
    int chooser = 0;
    database::openingHooks().showDBOpen = [&](bool) { ++chooser; };
    ScriptedAnswerer user;
    // No: the chooser comes (and the program ends, nothing being chosen).
    user.answer(interaction::vbNo).answer(interaction::vbOK);
    EXPECT_THROW(database::OpenWorkDatabase(), database::ProgramEnd);
    EXPECT_TRUE(user.asked()[0].text.contains(QStringLiteral("Sicherungskopie")));
    EXPECT_EQ(chooser, 1);
    for (const auto &asked : user.asked())
        EXPECT_FALSE(asked.text.contains(QStringLiteral("neu angelegt")))
            << asked.text.toStdString();
    EXPECT_FALSE(QFile::exists(work));

    // Yes: the copy is the work database again.
    user.answer(interaction::vbYes);
    database::OpenWorkDatabase();
    ASSERT_TRUE(database::WorkDatabase());
    auto rs = database::WorkDatabase()->OpenRecordset(
        QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF WHERE ID = 1"), dao::dbOpenSnapshot);
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Suppe vom Dienstag"));
    database::CloseWorkDatabase();
    database::openingHooks() = database::OpeningHooks {};
}

// Killed backups and restores leave private folders with a database copy: the next backup
// into the folder, the next restore (or opening) beside the database removes those whose
// program has ended, and those of running programs stay.
TEST_F(BackupArchive, LeftoversOfKilledBackupsAndRestoresGoWhenNobodyOwnsThem)
{
    const QString folder = path(QStringLiteral("BACKUP"));
    const QString dbFolder = QFileInfo(work).absolutePath();
    const auto leaveEnded = [&](const QString &ended) {
        writeFile(QDir(ended).filePath(QStringLiteral("copy.db")), "a copy");
        testing_support::writeEndedLockFile(QDir(ended).filePath(PrivateFolder::markName()));
    };
    leaveEnded(QDir(folder).filePath(QStringLiteral(".BACKUP-aaaaaa")));
    leaveEnded(QDir(dbFolder).filePath(QStringLiteral(".RESTORE-bbbbbb")));
    const QString olderTemporary
        = QDir(folder).filePath(QStringLiteral("BACKUP_181227-0900.zip.Q1w2E3"));
    writeFile(olderTemporary, "PK");
    {
        QFile f(olderTemporary);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(
            QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    PrivateFolder runningBackup(folder, QStringLiteral(".BACKUP-"));
    PrivateFolder runningRestore(dbFolder, database::RestoreFolderPrefix());

    ASSERT_TRUE(exchange::MakeBackup(work, folder, when).ok);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral(".BACKUP-aaaaaa"))));
    EXPECT_FALSE(QFileInfo::exists(olderTemporary));
    EXPECT_TRUE(QFileInfo::exists(runningBackup.path()));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
        QStringList {QStringLiteral("BACKUP_181228-1405.zip")});

    EXPECT_EQ(database::RecoverInterruptedRestore(work).what, database::RestoreRecovery::Nothing);
    EXPECT_FALSE(QFileInfo::exists(QDir(dbFolder).filePath(QStringLiteral(".RESTORE-bbbbbb"))));
    EXPECT_TRUE(QFileInfo::exists(runningRestore.path()));
}

TEST(BackupNetwork, LocalFoldersAreNoNetworkDrives)
{
    QTemporaryDir dir;
    EXPECT_FALSE(exchange::IsOnNetworkFileSystem(dir.filePath(QStringLiteral("Tellaron.db"))));
}
