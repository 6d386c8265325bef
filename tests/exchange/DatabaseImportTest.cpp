// The source of a database import (a private copy of the chosen file or of the database entry of
// an archive, recognised by its content, analysed and upgraded there), the exchange-database
// export (an archive holding "<name>.db", appended to only when it holds that one database), and
// a collection moved through both into a new database arriving as it was stored.
#include "common/PrivateFolder.h"
#include "common/ScriptedAnswerer.h"
#include "common/TestFiles.h"
#include "common/WeekNumber.h"
#include "database/ClFingerprint.h"
#include "database/DatabaseTemplate.h"
#include "database/DatabaseVersion.h"
#include "database/SchemaVersion.h"
#include "dbopen/DbOpenFixture.h"
#include "exchange/DatabaseImportSource.h"
#include "exchange/ExchangeExport.h"
#include "exchange/TransferRun.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetSql.h"

#include <QCryptographicHash>
#include <zip.h>

using testing_support::FileSizeLimit;
using testing_support::readFile;
using testing_support::ScriptedAnswerer;
using testing_support::writeFile;

namespace {

QByteArray hashOf(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

// An archive with the given entries (name inside the archive, bytes).
void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const auto &[name, bytes] : entries) {
        zip_source_t *src = zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

QStringList entriesOf(const QString &archive)
{
    clsZIP zip;
    QStringList names;
    const qint32 count = zip.LoadZIPFile(archive);
    for (qint32 i = 1; i <= count; ++i)
        names << zip.ZIPFilename(i);
    return names;
}

class DatabaseImport : public testing_support::DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        // One database from the template for the whole suite; each test copies it.
        static QTemporaryDir shared;
        static QString templateCopy;
        if (templateCopy.isEmpty()) {
            templateCopy = shared.filePath(QStringLiteral("template.db"));
            ScriptedAnswerer quiet;
            ASSERT_TRUE(database::CreateDatabaseFromTemplate(templateCopy, false, QString(), false,
                QStringLiteral("Austausch"), QStringLiteral(TELLARON_INIT_DIR)));
        }
        templ = templateCopy;
    }

    // A database of the program with recipes 1..n and the given menus.
    QString makeSource(const QString &name, int recipes, const QList<int> &menuTrees = {})
    {
        const QString file = path(name);
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(templ, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        auto db = dao::OpenDatabase(file);
        for (int id = 1; id <= recipes; ++id)
            db->Execute(
                QStringLiteral("INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,"
                               "Fingerprint1,Fingerprint2) VALUES (%1,'Rezept %1',0,0,%2,%3)")
                    .arg(id)
                    .arg(ClFingerprint::PackFingerprint1(QDate(2020, 1, 1), QTime()))
                    .arg(ClFingerprint::PackFingerprint2(7, id)),
                dao::dbFailOnError);
        int menuId = 0;
        for (int tree : menuTrees) {
            ++menuId;
            db->Execute(QStringLiteral("INSERT INTO T_MENU_KOPF (MenuID,MenuTitle,MenuTree,"
                                       "MenuDatum) VALUES (%1,'Menü %1',%2,'2011-01-%3 00:00:00')")
                            .arg(menuId)
                            .arg(tree)
                            .arg(menuId + 1, 2, 10, QLatin1Char('0')),
                dao::dbFailOnError);
        }
        db->Close();
        return file;
    }
    qint64 count(const QString &file, const QString &sql)
    {
        auto db = dao::OpenDatabase(file);
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toLongLong();
    }
    QStringList tempLeftovers()
    {
        return QDir(path(QStringLiteral("tmp")))
            .entryList({QStringLiteral("import-*"), QStringLiteral("export-*")}, QDir::AllEntries);
    }

    QString templ;
};

} // namespace

TEST(DatabaseFiles, AreRecognisedByContentAndEntriesByName)
{
    QTemporaryDir dir;
    const QString sqlite = dir.filePath(QStringLiteral("a.mdb"));
    dao::CreateDatabase(sqlite)->Close();
    EXPECT_EQ(exchange::ReadDatabaseFileKind(sqlite), exchange::DatabaseFileKind::Sqlite);
    const QString jet = dir.filePath(QStringLiteral("b.db"));
    writeFile(jet, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(200, 'x'));
    EXPECT_EQ(exchange::ReadDatabaseFileKind(jet), exchange::DatabaseFileKind::Access);
    const QString ace = dir.filePath(QStringLiteral("c.accdb"));
    writeFile(ace, QByteArray("\x00\x01\x00\x00Standard ACE DB\x00", 20));
    EXPECT_EQ(exchange::ReadDatabaseFileKind(ace), exchange::DatabaseFileKind::Access);
    const QString text = dir.filePath(QStringLiteral("d.db"));
    writeFile(text, "MMMMM----- Meal-Master");
    EXPECT_EQ(exchange::ReadDatabaseFileKind(text), exchange::DatabaseFileKind::Other);
    EXPECT_EQ(exchange::ReadDatabaseFileKind(dir.filePath(QStringLiteral("fehlt.db"))),
        exchange::DatabaseFileKind::Other);

    for (const char *name : {"koch.db", "KOCH.Mdb", "daten.DB", "x.mdb"})
        EXPECT_TRUE(exchange::IsDatabaseEntryName(QString::fromLatin1(name))) << name;
    for (const char *name : {"koch.mdb.bak", "koch.dbx", "bild.png", "mdb", "db"})
        EXPECT_FALSE(exchange::IsDatabaseEntryName(QString::fromLatin1(name))) << name;
}

TEST(WeekNumbers, CountFromSunday)
{
    EXPECT_EQ(SundayWeekNumber(QDate(2011, 1, 1)), 1); // a Saturday
    EXPECT_EQ(SundayWeekNumber(QDate(2011, 1, 2)), 2); // the Sunday after
    EXPECT_EQ(SundayWeekNumber(QDate(2017, 1, 1)), 1); // 1 January a Sunday
    EXPECT_EQ(SundayWeekNumber(QDate(2017, 1, 8)), 2);
    EXPECT_EQ(SundayWeekNumber(QDate(2016, 12, 31)), 53);
}

// The chosen file is never opened: a copy is, analysed and upgraded, and it is gone afterwards.
TEST_F(DatabaseImport, WorksOnAPrivateCopyAndLeavesTheChosenFileAlone)
{
    const QString file = makeSource(QStringLiteral("quelle.db"), 3, {0});
    // An older schema: the upgrade runs on the copy only.
    {
        auto db = dao::OpenDatabase(file);
        db->Execute(QStringLiteral("DELETE FROM T_VERSION"), dao::dbFailOnError);
        db->Execute(QStringLiteral("INSERT INTO T_VERSION (Major,Minor,Build,Desc) VALUES "
                                   "(2,10,100,'alt')"),
            dao::dbFailOnError);
    }
    QFile::setPermissions(file, QFile::ReadOwner); // the user's file may well be read-only
    const QByteArray before = hashOf(file);
    {
        exchange::ImportSource source;
        ASSERT_EQ(source.Open(file), exchange::ImportSource::Outcome::Ready)
            << source.Reason().toStdString();
        EXPECT_NE(source.CopyPath(), file);
        EXPECT_TRUE(source.CopyPath().startsWith(path(QStringLiteral("tmp"))));
        const exchange::ImportSourceInfo info = source.Analyse();
        EXPECT_TRUE(info.HasOrigin);
        EXPECT_EQ(info.RecipeCount, 3);
        EXPECT_EQ(info.MenuCount, 1);
        EXPECT_FALSE(info.WeeklyPlan);
        ScriptedAnswerer quiet;
        ASSERT_TRUE(source.Upgrade()) << source.Reason().toStdString();
        EXPECT_EQ(
            database::ReadDatabaseVersion(*source.Database()), database::ProgramVersionText());
    }
    EXPECT_EQ(hashOf(file), before);
    EXPECT_TRUE(tempLeftovers().isEmpty()) << tempLeftovers().join(u' ').toStdString();
}

// From an archive the first database entry is taken, whatever folder and letter case; other
// entries stay packed.
TEST_F(DatabaseImport, TakesTheFirstDatabaseEntryOfAnArchive)
{
    const QByteArray first = readFile(makeSource(QStringLiteral("eins.db"), 2));
    const QByteArray second = readFile(makeSource(QStringLiteral("zwei.db"), 5));
    const QString archive = path(QStringLiteral("Kochbuch.ZIP"));
    writeZip(archive,
        {{QStringLiteral("bilder/foto.png"), QByteArray("\x89PNG")},
            {QStringLiteral("daten/koch.mdb.bak"), second},
            {QStringLiteral("daten/KOCH.Mdb"), first}, {QStringLiteral("zwei.db"), second}});
    const QByteArray before = hashOf(archive);
    exchange::ImportSource source;
    ASSERT_EQ(source.Open(archive), exchange::ImportSource::Outcome::Ready)
        << source.Reason().toStdString();
    EXPECT_TRUE(source.FromArchive());
    EXPECT_EQ(QFileInfo(source.CopyPath()).fileName(), QStringLiteral("KOCH.Mdb"));
    const QStringList unpacked = QDir(source.FolderPath()).entryList(QDir::Files);
    EXPECT_TRUE(unpacked.contains(QStringLiteral("KOCH.Mdb")));
    for (const char *other : {"foto.png", "koch.mdb.bak", "zwei.db"})
        EXPECT_FALSE(unpacked.contains(QString::fromLatin1(other))) << other;
    EXPECT_EQ(source.Analyse().RecipeCount, 2);
    source.Discard();
    EXPECT_EQ(hashOf(archive), before);
    EXPECT_TRUE(tempLeftovers().isEmpty());

    const QString empty = path(QStringLiteral("bilder.zip"));
    writeZip(empty, {{QStringLiteral("foto.png"), QByteArray("\x89PNG")}});
    EXPECT_EQ(source.Open(empty), exchange::ImportSource::Outcome::NoDatabaseInArchive);
    EXPECT_TRUE(tempLeftovers().isEmpty());
}

// Access files, other files and databases of other programs are refused with a reason.
TEST_F(DatabaseImport, RefusesWhatItCannotRead)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString reasonStart;
    };
    const QString access = QStringLiteral("Die Datei ist eine Access-Datenbank");
    const Case cases[] = {
        {"alt.mdb", QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(100, 0),
            access},
        {"text.db", QByteArray("Kein Datenbankinhalt"),
            QStringLiteral("Die Datei ist keine Datenbank")},
    };
    exchange::ImportSource source;
    for (const Case &c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        writeFile(file, c.bytes);
        EXPECT_EQ(source.Open(file), exchange::ImportSource::Outcome::NotOpened) << c.name;
        EXPECT_TRUE(source.Reason().startsWith(c.reasonStart)) << source.Reason().toStdString();
        EXPECT_EQ(source.Database(), nullptr);
    }
    // A SQLite file without origin and version rows is no recipe database.
    const QString foreign = path(QStringLiteral("fremd.db"));
    dao::CreateDatabase(foreign)->Close();
    EXPECT_EQ(source.Open(foreign), exchange::ImportSource::Outcome::NotOpened);
    EXPECT_EQ(source.Reason(),
        QStringLiteral("Keine Erzeuger-Struktur vorhanden und/oder keine Kochbuchdatenbank"));
    EXPECT_TRUE(exchange::ImportFailureText(source.Reason())
                    .startsWith(QStringLiteral("Die angegebene Datei kann nicht geöffnet werden. "
                                               "Sie ist entweder keine echtes Tellaron Kochbuch "
                                               "oder die Datei hat einen Fehler.\n\n")));
    EXPECT_TRUE(tempLeftovers().isEmpty());
}

// Weekly-plan mode only when every menu is a plan; the date is that of the first plan.
TEST_F(DatabaseImport, WeeklyPlanModeOnlyWhenEveryMenuIsAPlan)
{
    exchange::ImportSource source;
    ASSERT_EQ(source.Open(makeSource(QStringLiteral("plaene.db"), 0, {-3, -3})),
        exchange::ImportSource::Outcome::Ready);
    exchange::ImportSourceInfo info = source.Analyse();
    EXPECT_TRUE(info.WeeklyPlan);
    EXPECT_EQ(info.PlanDate, QDate(2011, 1, 2));
    EXPECT_EQ(info.MenuCount, 2);
    EXPECT_EQ(info.RecipeCount, 0);

    // A menu first and a plan second, and the other way round: menus, no plan.
    for (const QList<int> &trees : {QList<int> {0, -3}, QList<int> {-3, 5}}) {
        ASSERT_EQ(source.Open(makeSource(QStringLiteral("gemischt.db"), 1, trees)),
            exchange::ImportSource::Outcome::Ready);
        info = source.Analyse();
        EXPECT_FALSE(info.WeeklyPlan);
        EXPECT_EQ(info.MenuCount, 2);
    }
}

// An exchange export writes "<name>.zip" holding "<name>.db" and nothing else is left; a
// second export appends into that database.
TEST_F(DatabaseImport, ExportWritesAnArchiveAndAppendsToIt)
{
    const QString workFile = makeSource(QStringLiteral("work.db"), 6);
    auto work = dao::OpenDatabase(workFile);
    ScriptedAnswerer user;
    user.answer(interaction::vbOK).answer(interaction::vbOK).answer(interaction::vbOK);
    exchange::ExchangeExportRequest request;
    QDir().mkpath(path(QStringLiteral("export")));
    request.FileName = path(QStringLiteral("export/Kochbuch"));
    request.RecipeIds = QStringLiteral("1,2,3");
    request.Description = QStringLiteral("Für Oma");
    request.Source = QStringLiteral("Tante Erna");
    auto result = exchange::RunExchangeExport(*work, request);
    ASSERT_TRUE(result.Written) << result.Error.toStdString();
    const QString archive = path(QStringLiteral("export/Kochbuch.zip"));
    EXPECT_EQ(
        QDir(path(QStringLiteral("export"))).entryList(QDir::Files), QStringList {"Kochbuch.zip"});
    EXPECT_EQ(entriesOf(archive), QStringList {"Kochbuch.db"});
    EXPECT_TRUE(tempLeftovers().isEmpty());

    // Appending (the archive's name in another case counts as the same archive).
    QFile::rename(archive, path(QStringLiteral("export/KOCHBUCH.ZIP")));
    request.FileName = path(QStringLiteral("export/kochbuch.zip"));
    request.RecipeIds = QStringLiteral("4,5");
    request.Append = true;
    result = exchange::RunExchangeExport(*work, request);
    ASSERT_TRUE(result.Written) << result.Error.toStdString();
    const QString appended = path(QStringLiteral("export/KOCHBUCH.ZIP"));
    EXPECT_EQ(
        QDir(path(QStringLiteral("export"))).entryList(QDir::Files), QStringList {"KOCHBUCH.ZIP"});
    exchange::ImportSource check;
    ASSERT_EQ(check.Open(appended), exchange::ImportSource::Outcome::Ready);
    const exchange::ImportSourceInfo info = check.Analyse();
    EXPECT_EQ(info.RecipeCount, 5);
    EXPECT_EQ(info.Comment, QStringLiteral("Für Oma"));
    auto rs = check.Database()->OpenRecordset(
        QStringLiteral("SELECT RezQuelle FROM T_REZ_KOPF WHERE ID=4"), dao::dbOpenSnapshot);
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Tante Erna"));
    check.Discard();

    // Replacing starts a new database with only the new records.
    request.Append = false;
    request.RecipeIds = QStringLiteral("6");
    result = exchange::RunExchangeExport(*work, request);
    ASSERT_TRUE(result.Written) << result.Error.toStdString();
    ASSERT_EQ(check.Open(appended), exchange::ImportSource::Outcome::Ready);
    EXPECT_EQ(check.Analyse().RecipeCount, 1);
}

// An archive that holds more than the one database is never appended to nor replaced, and
// ids that are no numbers never reach SQL.
TEST_F(DatabaseImport, ExportRefusesArchivesAndIdsItCannotUse)
{
    const QString workFile = makeSource(QStringLiteral("work.db"), 2);
    auto work = dao::OpenDatabase(workFile);
    const QString db = makeSource(QStringLiteral("alt.db"), 1);
    const QString archive = path(QStringLiteral("Sammlung.zip"));
    writeZip(archive,
        {{QStringLiteral("alt.db"), readFile(db)},
            {QStringLiteral("liesmich.txt"), QByteArray("Hallo")}});
    const QByteArray before = hashOf(archive);
    exchange::ExchangeExportRequest request;
    request.FileName = path(QStringLiteral("Sammlung.zip"));
    request.RecipeIds = QStringLiteral("1");
    request.Append = true;
    auto result = exchange::RunExchangeExport(*work, request);
    EXPECT_FALSE(result.Written);
    EXPECT_TRUE(result.Error.contains(QStringLiteral("nicht genau eine Datenbank")))
        << result.Error.toStdString();
    EXPECT_EQ(hashOf(archive), before);

    request.Append = false;
    request.RecipeIds = QStringLiteral("1) OR (1=1");
    result = exchange::RunExchangeExport(*work, request);
    EXPECT_FALSE(result.Written);
    EXPECT_TRUE(result.Error.startsWith(QStringLiteral("Ungültige Rezeptnummern")));
    EXPECT_EQ(hashOf(archive), before);
    EXPECT_TRUE(tempLeftovers().isEmpty());
}

// The export checks its target before a recipe is transferred, says the transfer is complete
// only once the archive is (and says so with the archive), and a packing that fails (a full
// disk) is told in German with the former archive kept and nothing left behind.
TEST_F(DatabaseImport, ExportChecksTheTargetFirstAndReportsOnlyAWholeArchive)
{
    const QString workFile = makeSource(QStringLiteral("work.db"), 3);
    auto work = dao::OpenDatabase(workFile);
    exchange::ExchangeExportRequest request;
    request.RecipeIds = QStringLiteral("1,2,3");

    // A folder that does not exist: refused at once, not a word from the transfer.
    {
        ScriptedAnswerer quiet;
        request.FileName = path(QStringLiteral("fehlt/Kochbuch"));
        const auto result = exchange::RunExchangeExport(*work, request);
        EXPECT_FALSE(result.Written);
        EXPECT_TRUE(result.Error.contains(QStringLiteral("existiert nicht")))
            << result.Error.toStdString();
        EXPECT_TRUE(result.Transfer.WrittenRecipes.isEmpty());
        EXPECT_TRUE(quiet.asked().isEmpty());
    }

    QDir().mkpath(path(QStringLiteral("export")));
    request.FileName = path(QStringLiteral("export/Kochbuch"));
    const QString archive = path(QStringLiteral("export/Kochbuch.zip"));
    {
        ScriptedAnswerer user;
        bool archiveThere = false;
        user.whenAsked
            = [&](const interaction::Question &) { archiveThere = QFileInfo::exists(archive); };
        user.answer(interaction::vbOK);
        const auto result = exchange::RunExchangeExport(*work, request);
        ASSERT_TRUE(result.Written) << result.Error.toStdString();
        ASSERT_EQ(user.asked().size(), 1);
        EXPECT_TRUE(
            user.last().text.contains(QStringLiteral("Der Transfer-Vorgang ist abgeschlossen")));
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("vollständig geschrieben")));
        EXPECT_TRUE(archiveThere) << "complete said before the archive existed";
    }
    const QByteArray before = hashOf(archive);

    // The disk fills up while the archive is packed.
    ScriptedAnswerer quiet;
    exchange::ExchangeExport job(request);
    ASSERT_TRUE(job.Prepare()) << job.Error().toStdString();
    exchange::TransferResult transfer;
    {
        auto rows = job.OpenRecipes(*work);
        exchange::TransferRun run(*work, job.Target());
        run.OrgSet = rows.get();
        transfer = run.Start(job.Parameters());
    }
    ASSERT_TRUE(transfer.Error.isEmpty()) << transfer.Error.toStdString();
    EXPECT_TRUE(quiet.asked().isEmpty()) << "the transfer spoke before the packing";
    bool written = true;
    {
        FileSizeLimit full(4096);
        written = job.Finish(transfer);
    }
    EXPECT_FALSE(written);
    const QString error = job.Error();
    EXPECT_TRUE(error.contains(QStringLiteral("Der Datenträger ist voll"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("bisherige Archiv ist unverändert")))
        << error.toStdString();
    for (const char *english : {"ZIP Error", "No space", "File too large", "Write error"})
        EXPECT_FALSE(error.contains(QLatin1String(english))) << error.toStdString();
    EXPECT_TRUE(job.ClosingMessage(transfer, written).isEmpty());
    EXPECT_EQ(hashOf(archive), before);
}

// What killed exports left beside the archive (the private packing folder of an ended run, an
// older version's temporary archive) goes with the next export into that folder; the folder
// of an export still running stays.
TEST_F(DatabaseImport, TheNextExportRemovesWhatKilledExportsLeft)
{
    const QString workFile = makeSource(QStringLiteral("work.db"), 1);
    auto work = dao::OpenDatabase(workFile);
    const QString folder = path(QStringLiteral("export"));
    QDir().mkpath(folder);
    // An ended run's folder: its mark names a process that is gone.
    writeFile(path(QStringLiteral("export/.EXPORT-abc123/Kochbuch.zip")), "halb");
    testing_support::writeEndedLockFile(
        path(QStringLiteral("export/.EXPORT-abc123/") + PrivateFolder::markName()));
    // A running one's.
    PrivateFolder running(folder, QStringLiteral(".EXPORT-"));
    ASSERT_TRUE(running.isValid());
    // libzip's temporary archive of a killed older run, written an hour ago.
    const QString temporary = path(QStringLiteral("export/Kochbuch.zip.Xy12Ab"));
    writeFile(temporary, "PK");
    {
        QFile f(temporary);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(
            QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    }
    ScriptedAnswerer user;
    user.answer(interaction::vbOK);
    exchange::ExchangeExportRequest request;
    request.FileName = path(QStringLiteral("export/Kochbuch"));
    request.RecipeIds = QStringLiteral("1");
    ASSERT_TRUE(exchange::RunExchangeExport(*work, request).Written);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("export/.EXPORT-abc123"))));
    EXPECT_FALSE(QFileInfo::exists(temporary));
    EXPECT_TRUE(QFileInfo::exists(running.path()));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"Kochbuch.zip"});
}

namespace {

// Every row of a database's recipe tables as text, a row a line: the columns by name, the
// categories and cookbooks by name (a new database numbers what it creates itself).
QStringList recipeRows(dao::Database &db)
{
    QStringList rows;
    const auto dump = [&](const QString &table, const QString &sql) {
        auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->Fields().Count(); ++i) {
                const QVariant v = rs->Fields(i).Value();
                fields << rs->Fields(i).Name() + u'='
                        + (v.isNull()
                                ? QStringLiteral("<null>")
                                : u'[' + v.toString().replace(u'\n', QStringLiteral("\\n")) + u']');
            }
            rows << table + u' ' + fields.join(u' ');
        }
    };
    dump(QStringLiteral("head"), QStringLiteral("SELECT * FROM T_REZ_KOPF ORDER BY ID"));
    dump(QStringLiteral("line"), QStringLiteral("SELECT * FROM T_REZ_ZUTAT ORDER BY ID, [No]"));
    dump(QStringLiteral("text"), QStringLiteral("SELECT * FROM T_REZ_ANWEIS ORDER BY ID, [No]"));
    dump(QStringLiteral("category"),
        QStringLiteral("SELECT n.ID, n.[No], n.CatPrimary, c.CatNameD, p.CatNameD AS Parent "
                       "FROM (T_REZ_CAT_NDX AS n LEFT JOIN T_CAT AS c ON n.CatID = c.ID) "
                       "LEFT JOIN T_CAT AS p ON c.CatParent = p.ID ORDER BY n.ID, n.[No]"));
    dump(QStringLiteral("cookbook"),
        QStringLiteral("SELECT k.RezID, b.BuchTitel FROM T_REZ_KOCHBUCH AS k LEFT JOIN T_BUCH "
                       "AS b ON k.BuchID = b.ID ORDER BY k.RezID, b.BuchTitel"));
    return rows;
}

QStringList recipeRows(const QString &file)
{
    return recipeRows(*dao::OpenDatabase(file));
}

// The rows that differ, stored beside arrived ("" where one side has no row).
QString differences(const QStringList &stored, const QStringList &arrived)
{
    QString out;
    for (qsizetype i = 0; i < std::max(stored.size(), arrived.size()); ++i) {
        const QString a = stored.value(i);
        const QString b = arrived.value(i);
        if (a != b)
            out += QStringLiteral("\nstored:  %1\narrived: %2").arg(a, b);
    }
    return out;
}

} // namespace

// A collection moved into a new database through an exchange archive arrives as it was stored:
// headings without text stay headings, the generic flag is neither set nor cleared, texts keep
// their blanks at either end and their semicolons, and every other field is as read.
TEST_F(DatabaseImport, ExportAndImportIntoANewDatabaseKeepEveryField)
{
    constexpr int recipes = 24;
    const QString workFile = makeSource(QStringLiteral("work.db"), 0);
    {
        auto work = dao::OpenDatabase(workFile);
        const auto exec = [&](const QString &sql) { work->Execute(sql, dao::dbFailOnError); };
        exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatParent) VALUES "
                            "(9001,'Sammlung',0,0)"));
        exec(QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,LaenderCode,CatParent) VALUES "
                            "(9002,'Kuchen',0,9001)"));
        exec(QStringLiteral("INSERT INTO T_BUCH (ID,BuchTitel) VALUES (9001,'Familie')"));
        // The lines every recipe draws from: heading, ZutText, amount, unit, processing,
        // preparation, and a sub-recipe reference.
        const struct {
            bool heading;
            const char *text;
            double amount;
            int unit;
            const char *processing;
            const char *preparation;
            bool subRecipe;
        } lines[] = {
            {true, "Teig", 0, 0, "", "", false},
            {true, "", 0, 0, "", "", false},
            {true, "   ", 0, 0, "", "", false},
            {false, "Mehl  ", 250, 1, "gesiebt ", "", false},
            {false, "Salz; eine Prise", 0, 0, "", "", false},
            {false, "  Zucker", 1.5, 2, "", " in Milch gelöst ", false},
            {false, "", 0, 0, "fein gehackt", "", false},
            {false, "Grundteig", 1, 0, "", "", true},
        };
        const qint32 fp1 = ClFingerprint::PackFingerprint1(QDate(2021, 3, 4), QTime(12, 0));
        for (int id = 1; id <= recipes; ++id) {
            // Complete or not, flagged generic or not, in every combination.
            const bool complete = id % 2 == 0;
            const bool flagged = id % 4 < 2;
            exec(QStringLiteral(
                "INSERT INTO T_REZ_KOPF (ID,RezTitle,RezMenuCard,RezYield,RezYieldEinh,"
                "RezNotizen,RezQuelle,RezWeinTipp,RezImportDate,RezImportSource,RezZeitVorher,"
                "RezZeitKochen,Template,Generic,FlagDeleted,RezParent,WPExclude,Fingerprint1,"
                "Fingerprint2) VALUES (%1,%2,%3,%4,1,%5,'Oma ',' trocken ','2021-03-04 12:00:00',"
                "2,'1899-12-30 00:45:00','1899-12-30 00:00:00',0,%6,0,%7,0,%8,%9)")
                     .arg(id)
                     .arg(dao::SqlQuote(QStringLiteral("Kuchen Nr. %1 ").arg(id)),
                         dao::SqlQuote(QStringLiteral(" Kuchen %1").arg(id)))
                     .arg(complete ? 4 : 0)
                     .arg(dao::SqlQuote(QStringLiteral("Notiz  \n")))
                     .arg(flagged ? -1 : 0)
                     .arg(id > 1 && id % 5 == 0 ? id - 1 : 0)
                     .arg(fp1)
                     .arg(ClFingerprint::PackFingerprint2(7, id)));
            if (complete) {
                exec(QStringLiteral("INSERT INTO T_REZ_ANWEIS (ID,[No],AnwText) VALUES "
                                    "(%1,0,'Alles verrühren.  ')")
                         .arg(id));
                exec(QStringLiteral("INSERT INTO T_REZ_CAT_NDX (ID,CatID,CatPrimary,[No]) VALUES "
                                    "(%1,9002,-1,1)")
                         .arg(id));
            }
            exec(QStringLiteral("INSERT INTO T_REZ_KOCHBUCH (RezID,BuchID) VALUES (%1,9001)")
                     .arg(id));
            int no = 0;
            for (size_t k = 0; k < std::size(lines); ++k) {
                const auto &l = lines[(size_t(id) + k) % std::size(lines)];
                if (k >= size_t(3 + id % 6) || (l.subRecipe && id == 1))
                    continue;
                exec(QStringLiteral("INSERT INTO T_REZ_ZUTAT (ID,[No],ZutTrenner,ZutAnz,ZutEinh,"
                                    "ZutText,ZutRezept,ZutBLSID,ZutVerarbeitung,ZutZubereitung) "
                                    "VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10)")
                         .arg(id)
                         .arg(++no)
                         .arg(l.heading ? -1 : 0)
                         .arg(l.amount)
                         .arg(l.unit)
                         .arg(dao::SqlQuote(QString::fromUtf8(l.text)))
                         .arg(l.subRecipe ? -1 : 0)
                         .arg(l.subRecipe ? 1 : 0)
                         .arg(dao::SqlQuote(QString::fromUtf8(l.processing)),
                             dao::SqlQuote(QString::fromUtf8(l.preparation))));
            }
        }
    }
    const QStringList stored = recipeRows(workFile);
    ASSERT_GT(stored.size(), 100);

    ScriptedAnswerer user;
    user.answer(interaction::vbOK).answer(interaction::vbOK);
    QDir().mkpath(path(QStringLiteral("export")));
    exchange::ExchangeExportRequest request;
    request.FileName = path(QStringLiteral("export/Sammlung"));
    QStringList ids;
    for (int id = 1; id <= recipes; ++id)
        ids << QString::number(id);
    request.RecipeIds = ids.join(u',');
    {
        auto work = dao::OpenDatabase(workFile);
        const auto exported = exchange::RunExchangeExport(*work, request);
        ASSERT_TRUE(exported.Written) << exported.Error.toStdString();
    }

    // Into a new database as the import dialog hands it on.
    const QString newFile = makeSource(QStringLiteral("neu.db"), 0);
    {
        exchange::ImportSource source;
        ASSERT_EQ(source.Open(path(QStringLiteral("export/Sammlung.zip"))),
            exchange::ImportSource::Outcome::Ready);
        source.Analyse();
        ASSERT_TRUE(source.Upgrade());
        EXPECT_EQ(differences(stored, recipeRows(*source.Database())).toStdString(), "");
        auto target = dao::OpenDatabase(newFile);
        auto rows = exchange::OpenTransferRows(*source.Database(), 0);
        exchange::TransferRun run(*source.Database(), *target);
        run.OrgSet = rows.get();
        exchange::TransferParameters p;
        p.DupeModus = 1;
        p.KochbuchID = -1;
        p.ShowResult = true;
        const exchange::TransferResult result = run.Start(p);
        EXPECT_EQ(result.WrittenRecipes.size(), recipes) << result.Error.toStdString();
        source.Discard();
    }
    EXPECT_EQ(differences(stored, recipeRows(newFile)).toStdString(), "");
}
