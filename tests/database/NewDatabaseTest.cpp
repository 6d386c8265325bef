/*
 * These tests create databases from the INIT.ZIP template and check what ends up on disk, in the
 * schema and in the base data. Dialogs are played by a ScriptedAnswerer: its answers are queued
 * before the call under test, and the questions asked are read back from it afterwards. Creation
 * runs through CreateDatabaseFromTemplate or CreateNewDatabase, and the result is then reopened
 * through the dao layer, so the checks see the stored state. Further tests cover the base-data
 * export and import, the origin record in T_LICENSE, and the copy of template tables to another
 * database. Two tests need a special environment, the right to mount a file system or a configured
 * server, and skip themselves without it.
 */
#include "database/NewDatabase.h"
#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ScriptedAnswerer.h"
#include "common/ServerTestSupport.h"
#include "common/TestFiles.h"
#include "database/BaseDataTransfer.h"
#include "database/DatabaseOrigin.h"
#include "database/DatabaseTemplate.h"
#include "database/OdbcPassword.h"
#include "database/SchemaBuilder.h"
#include "database/ServerDatabase.h"
#include "database/WorkSchema.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace database;
using testing_support::readFile;
using testing_support::ScriptedAnswerer;
using testing_support::writeFile;

namespace {

// The macro has to expand to a string literal, because QStringLiteral builds its data at compile
// time. The tests pass this folder as the last argument of the creation functions, which look
// there for INIT.ZIP.
const QString kInitDir = QStringLiteral(TELLARON_INIT_DIR);

// Reads a whole recordset into memory, each row as its values in column order. The argument may be
// a table name or a SELECT statement, since OpenRecordset takes both; only a statement with ORDER
// BY gives an order to rely on. An empty table gives an empty list, because EOF is then true
// before the first pass.
QList<QVariantList> rowsOf(dao::Database &db, const QString &table)
{
    QList<QVariantList> rows;
    auto rs = db.OpenRecordset(table, dao::dbOpenSnapshot, dao::dbReadOnly);
    while (!rs->EOF()) {
        QVariantList row;
        for (int i = 0; i < rs->Fields().Count(); ++i)
            row << rs->Fields(i).Value();
        rows << row;
        rs->MoveNext();
    }
    return rows;
}

// Counts by loading every row through rowsOf, so a SELECT statement works here as well as a table
// name.
qint64 count(dao::Database &db, const QString &table)
{
    return rowsOf(db, table).size();
}

// Gives an open database with the work schema but without the template's base data; tests insert
// the rows they need. The caller owns it, and the file stays in use until the pointer is released.
std::unique_ptr<dao::Database> schemaDatabase(const QString &path)
{
    auto db = dao::CreateDatabase(path);
    CreateWorkSchema(*db);
    return db;
}

// An INIT.ZIP in folder holding the given files.
void makeArchive(const QString &folder, const QStringList &files)
{
    // The ASSERT macros leave a function with a plain return, so this helper has to return void.
    clsZIP zip;
    ASSERT_TRUE(zip.NewZIPFile(folder + QStringLiteral("/INIT.ZIP")));
    for (const QString &f : files)
        ASSERT_TRUE(zip.AddFile(f));
    // Add returns 0 on success; for another code LastResult supplies the text shown with the
    // failure.
    ASSERT_EQ(zip.Add(false), 0) << zip.LastResult().toStdString();
}

// Gives each test its own folder: googletest builds a new fixture object per test, and
// QTemporaryDir deletes the folder when that object goes. dir has to stay declared before temp,
// because members are initialised in declaration order and temp is computed from dir.
class NewDatabase : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString temp = dir.filePath(QStringLiteral("tmp"));
    void SetUp() override
    {
        QDir().mkpath(temp);
        // The context is shared by the whole process, so it is reset first; otherwise settings
        // left by an earlier test would reach this one. TempFolder is set after the reset, which
        // would wipe it, and it carries a trailing separator.
        appContext() = AppContext {};
        appContext().TempFolder = temp + QDir::separator();
        exchange::registerZipArchive();
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

// Uses the export variant (fourth argument true) on a target that already exists and is not even a
// database. The old file must be replaced without a question, and the result is compared with
// WorkSchema() table by table.
TEST_F(NewDatabase, TemplateGivesFullSchemaOriginAndOneCreationRow)
{
    ScriptedAnswerer user;
    QString target = path("Export.db");
    writeFile(target, "an older file");
    ASSERT_TRUE(CreateDatabaseFromTemplate(
        target, false, QString(), true, QStringLiteral("Kochbuch-Export"), kInitDir));
    EXPECT_TRUE(user.asked().isEmpty());
    // The template is unpacked to the temporary folder on the way; the unpacked copy must be gone
    // once creation has succeeded.
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral("/INIT.db")));

    auto db = dao::OpenDatabase(target);
    dao::TableDefs tables = db->TableDefs();
    for (const TableSchema &t : WorkSchema()) {
        dao::TableDef *def = tables.find(t.name);
        // A fatal check, because def is dereferenced right below and find gives null for a missing
        // table. The same holds for the index lookup further down.
        ASSERT_NE(def, nullptr) << t.name.toStdString();
        // T_BLS_DAT has a column per nutrient beside its fixed ones.
        if (t.name == QLatin1String("T_BLS_DAT"))
            ASSERT_GE(def->Fields().Count(), int(t.columns.size()));
        else
            ASSERT_EQ(def->Fields().Count(), int(t.columns.size())) << t.name.toStdString();
        for (const ColumnDef &c : t.columns) {
            // Columns are looked up by name, so their order in the table is not tested, only
            // presence, type, size and the required flag.
            const dao::Field &f = def->Fields()(c.name);
            EXPECT_EQ(f.Type(), c.type) << t.name.toStdString() << "." << c.name.toStdString();
            // The size is compared for text columns only, the one type here whose length the
            // schema sets.
            if (c.type == jetText) {
                EXPECT_EQ(f.Size(), c.size) << c.name.toStdString();
            }
            EXPECT_EQ(f.Required(), c.required) << c.name.toStdString();
        }
        for (const IndexDef &ix : t.indexes) {
            dao::Index *index = def->Indexes().find(ix.name);
            ASSERT_NE(index, nullptr) << t.name.toStdString() << " " << ix.name.toStdString();
            EXPECT_EQ(index->Primary(), ix.primary);
            // A primary index is unique by nature, so it must report Unique even where the schema
            // entry sets only primary.
            EXPECT_EQ(index->Unique(), ix.unique || ix.primary);
            EXPECT_EQ(index->Fields().Count(), ix.fields.size());
        }
    }

    const auto version = rowsOf(*db, QStringLiteral("T_VERSION"));
    ASSERT_EQ(version.size(), 1);
    // rowsOf gives values by position only; a second recordset is opened to read this column by
    // its name.
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_VERSION"));
    EXPECT_EQ(rs->Fields(QStringLiteral("Desc")).Value().toString(), QStringLiteral("DB Created"));
    rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_LICENSE"));
    // WorkDB is 0 for a database made as an export; the test of CreateNewDatabase expects 1 for a
    // working database.
    EXPECT_EQ(rs->Fields(QStringLiteral("WorkDB")).Value().toInt(), 0);
    EXPECT_EQ(rs->Fields(QStringLiteral("Description")).Value().toString(),
        QStringLiteral("Kochbuch-Export"));
    EXPECT_EQ(count(*db, QStringLiteral("T_LICENSE")), 1);
    // The template carries the base data and the lexicon levels.
    EXPECT_GT(count(*db, QStringLiteral("T_UNIT")), 30);
    EXPECT_GT(count(*db, QStringLiteral("T_INFO_TREE")), 20);

    // One owner holds several attachments.
    for (int n = 1; n <= 3; ++n) {
        // The three rows agree in ID, IDReference and IDType and differ only in IDNum (1, 2, 3),
        // so all of them fit only if IDNum is part of the unique key.
        db->Execute(QStringLiteral("INSERT INTO T_BLOB (ID, IDReference, IDType, IDNum, Property) "
                                   "VALUES (1, 42, 5, %1, 0)")
                        .arg(n),
            dao::dbFailOnError);
    }
    EXPECT_EQ(count(*db, QStringLiteral("T_BLOB")), 3);
    // The new ID 2 does not help: reference 42, type 5, number 3 is already taken by the third row
    // above, so the key has to work without ID. dbFailOnError turns the rejected insert into a
    // dao::Error.
    EXPECT_THROW(db->Execute(QStringLiteral("INSERT INTO T_BLOB (ID, IDReference, IDType, IDNum, "
                                            "Property) VALUES (2, 42, 5, 3, 0)"),
                     dao::dbFailOnError),
        dao::Error);
}

// Runs two failing creations against the same target and compares its bytes only at the end, so
// neither failure may touch it. The content is plain text, which shows that the old file need not
// be a readable database to be kept.
TEST_F(NewDatabase, ExistingTargetSurvivesAFailedCreation)
{
    QString target = path("Tellaron.db");
    writeFile(target, "the user's data");

    {
        // No INIT.ZIP: the missing file is named, nothing is touched.
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        EXPECT_FALSE(CreateDatabaseFromTemplate(
            target, false, QString(), false, QString(), dir.filePath("none")));
        EXPECT_TRUE(user.last().text.contains(QStringLiteral("INIT.ZIP")));
    }
    {
        // A template without the origin table: the failure is reported.
        QTemporaryDir program;
        const QString broken = program.filePath(QStringLiteral("INIT.db"));
        auto db = dao::CreateDatabase(broken);
        dao::TableDefs tables = db->TableDefs();
        // Every table of the schema is built except T_LICENSE, and the creation row is written
        // too, so the missing origin table is the only difference that can make the creation fail.
        for (const TableSchema &t : WorkSchema()) {
            if (t.name != QLatin1String("T_LICENSE"))
                tables.Append(BuildTableDef(*db, t));
        }
        WriteCreationRow(*db);
        // Closed before packing, because a commit can still sit in the -wal file beside the
        // database, and only INIT.db goes into the archive.
        db->Close();
        makeArchive(program.path(), {broken});
        ScriptedAnswerer user;
        // Answers the error handler's question whether to close the window.
        user.answer(interaction::vbNo);
        EXPECT_FALSE(
            CreateDatabaseFromTemplate(target, false, QString(), true, QString(), program.path()));
        EXPECT_EQ(user.last().icon(), interaction::vbCritical);
    }
    EXPECT_EQ(readFile(target), QByteArray("the user's data"));
    // The new database is built under the target's name plus ".new"; a failed run must remove that
    // file as well.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".new")));
}

// A new database whose template does not fit on the disk: the message names the full disk and
// what to do, without the routine's name, and nothing half-written is left behind.
TEST_F(NewDatabase, ATemplateThatDoesNotFitNamesTheFullDisk)
{
    // A file system of 64 KB stands for the full disk; mounting one takes the right to.
    const QString small = path("klein");
    ASSERT_TRUE(QDir().mkpath(small));
    // execute returns the exit code, or a negative value if the program cannot be started.
    // Anything but 0 therefore means there is no small file system, and the test is skipped.
    if (QProcess::execute(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                QStringLiteral("size=64k"), QStringLiteral("tmpfs"), small})
        != 0)
        GTEST_SKIP() << "Hier kann kein kleines Dateisystem eingehängt werden (nur als root).";
    // Set up only after the mount has succeeded, and run on every way out of the test, including
    // the return of a failed ASSERT. The unmount comes before the fixture removes its temporary
    // folder, which could not delete a mount point still in use.
    const auto unmount
        = qScopeGuard([&small] { QProcess::execute(QStringLiteral("umount"), {small}); });
    QString target = small + QStringLiteral("/Tellaron.db");
    ScriptedAnswerer user;
    user.answer(interaction::vbNo); // the error handler asks whether to close the window
    EXPECT_FALSE(CreateDatabaseFromTemplate(target, false, QString(), false, QString(), kInitDir));
    // One question only: the full disk must not be reported a second time by an outer handler. The
    // check is fatal because last() is read next.
    ASSERT_EQ(user.asked().size(), 1);
    const QString text = user.last().text;
    EXPECT_TRUE(text.contains(QStringLiteral("Auf dem Datenträger ist nicht genug Platz für die "
                                             "Vorlage (")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Frei sind nur "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Bitte schaffen Sie Platz"))) << text.toStdString();
    // The handler's usual text can carry the routine's name; for a full disk the user should see
    // only the cause and the remedy.
    EXPECT_FALSE(text.contains(QStringLiteral("CreateDatabaseFromTemplate"))) << text.toStdString();
    EXPECT_FALSE(ShowsInternals(text)) << text.toStdString();
    // Lists the whole small file system instead of testing the target alone, so a leftover ".new"
    // file or log would be found too.
    EXPECT_TRUE(QDir(small).entryList(QDir::Files).isEmpty())
        << QDir(small).entryList(QDir::Files).join(u' ').toStdString();
}

TEST_F(NewDatabase, ReplacingADatabaseKeepsItsLoggedCommitsUntilTheNewOneIsInPlace)
{
    // An old database whose last commit lives only in its log, as a crash leaves it.
    const QString target = path("Tellaron.db");
    {
        // The database is copied while db is still open. Closing the last connection would move
        // the log into the main file and delete it, and the copy would no longer look like the
        // state after a crash.
        const QString live = path("live.db");
        auto db = schemaDatabase(live);
        db->Execute(
            QStringLiteral("INSERT INTO T_CAT (ID, CatNameD) VALUES (99077, \"Testkategorie\")"),
            dao::dbFailOnError);
        // Proves the premise: without a -wal file the commit would already be in the main file and
        // the test would show nothing.
        ASSERT_TRUE(QFile::exists(live + QStringLiteral("-wal")));
        ASSERT_TRUE(QFile::copy(live, target));
        ASSERT_TRUE(QFile::copy(live + QStringLiteral("-wal"), target + QStringLiteral("-wal")));
    }
    // Opens the target afresh on each call, read-only, and releases it on return, so no handle of
    // the test is open while the file is being replaced. The result is 1 while the old database
    // with its log is in place and 0 once the new one is.
    auto catCount = [&] {
        auto db = dao::OpenDatabase(target, false, true);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE ID=99077"));
        return rs->Fields(0).Value().toInt();
    };
    ScriptedAnswerer user;

    // Stopped just before the new file takes the old one's place: the old one is whole.
    SetBeforeReplaceHook([] { throw std::runtime_error("killed"); });
    QString name = target;
    EXPECT_THROW(CreateDatabaseFromTemplate(name, false, QString(), false, QString(), kInitDir),
        std::runtime_error);
    // The hook stays set after the exception; without this reset the second creation would throw
    // as well.
    SetBeforeReplaceHook({});
    // Finding the row needs both the old main file and its -wal: had the log been removed before
    // the swap, the count would be 0 here.
    EXPECT_EQ(catCount(), 1);

    // Run to its end the new database replaces it completely, without the old log.
    ASSERT_TRUE(CreateDatabaseFromTemplate(name, false, QString(), false, QString(), kInitDir));
    // The old log must go together with the old file; left beside the new database it would belong
    // to a file that no longer exists.
    EXPECT_EQ(catCount(), 0);
    auto db = dao::OpenDatabase(target, false, true);
    EXPECT_EQ(count(*db, QStringLiteral("T_LICENSE")), 1);
}

TEST_F(NewDatabase, CreateNewDatabaseFillsBaseDataAndStampsTheDescription)
{
    const QString target = path("Tellaron.db");
    ScriptedAnswerer user;
    // The answers are used in order: Yes to the question whether to create the database, then the
    // description. The blanks around the text are there to show that it is stored trimmed, as
    // "Testküche".
    user.answer(interaction::vbYes).answerText(QStringLiteral(" Testküche "));
    ASSERT_TRUE(CreateNewDatabase(target, false, QString(), kInitDir));
    EXPECT_TRUE(user.asked()[0].text.contains(target));
    // Both the unpacked template and any other working file must be gone from the temporary
    // folder.
    EXPECT_TRUE(QDir(temp).isEmpty());

    auto db = dao::OpenDatabase(target);
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_LICENSE"));
    EXPECT_EQ(
        rs->Fields(QStringLiteral("Description")).Value().toString(), QStringLiteral("Testküche"));
    EXPECT_EQ(rs->Fields(QStringLiteral("WorkDB")).Value().toInt(), 1);
    // The ounce row names the gram as its unit and holds the factor to it, so 1 oz converts to
    // 28.3495 g.
    rs = db->OpenRecordset(
        QStringLiteral("SELECT UnitNameD, ConvMetrisch, NoFractionOnScale FROM T_UNIT WHERE "
                       "UnitShortUK=\"oz\""));
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Gramm"));
    EXPECT_DOUBLE_EQ(rs->Fields(1).Value().toDouble(), 28.3495);
    rs = db->OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE LaenderCode<>0 AND CatNameD=\"Italien\""));
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
    EXPECT_EQ(count(*db, QStringLiteral("T_VERSION")), 1);

    // Declined: nothing happens.
    ScriptedAnswerer again;
    again.answer(interaction::vbNo);
    // A different target name is used, so the missing file shows that declining creates nothing;
    // the first database would exist in any case.
    EXPECT_FALSE(CreateNewDatabase(path("Zweite.db"), false, QString(), kInitDir));
    EXPECT_FALSE(QFile::exists(path("Zweite.db")));
}

// The nutrient keys go into SQL column lists (also joined with T_BLS_KEY), the tree's
// one-letter keys become the food browser's root nodes.
TEST_F(NewDatabase, FoodBaseDataHoldUsableNutrientKeysAndTheMainGroups)
{
    const QString target = path("Tellaron.db");
    ScriptedAnswerer user;
    user.answer(interaction::vbYes).answerText(QStringLiteral("Test"));
    ASSERT_TRUE(CreateNewDatabase(target, false, QString(), kInitDir));
    auto db = dao::OpenDatabase(target);

    // Starts with the fixed columns of both tables and grows by each nutrient key, so a key is
    // refused if it clashes with a fixed column or with an earlier key. Everything is in upper
    // case because SQL column names ignore letter case.
    QStringList taken;
    for (const char *table : {"T_BLS_KEY", "T_BLS_DAT"}) {
        for (const ColumnDef &c : FindSchemaTable(QString::fromLatin1(table))->columns)
            taken << c.name.toUpper();
    }
    // A key must be usable as a column name without quoting: F18_2CN6 and N_ID match, while a
    // leading digit, a blank or a hyphen would not.
    const QRegularExpression plainName(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    const QStringList units {"g", "mg", QString::fromUtf8("µg"), "kJ", "kcal"};
    QHash<QString, QString> unitOf;
    // The indexes must run without a gap from 7. With 138 nutrients the last row has 144, and the
    // counter ends at 145, which the check after the loop compares with 7 + 138.
    int expectedIndex = 7;
    for (const QVariantList &row : rowsOf(*db,
             QStringLiteral("SELECT DINDEX,DKEY,DDESC,DDESCE,DDIM "
                            "FROM T_BLS_FDESC ORDER BY DINDEX"))) {
        const QString key = row[1].toString();
        EXPECT_EQ(row[0].toInt(), expectedIndex++) << key.toStdString();
        EXPECT_TRUE(plainName.match(key.toUpper()).hasMatch()) << key.toStdString();
        EXPECT_FALSE(taken.contains(key.toUpper())) << key.toStdString();
        taken << key.toUpper();
        EXPECT_FALSE(row[2].toString().trimmed().isEmpty()) << key.toStdString();
        EXPECT_FALSE(row[3].toString().trimmed().isEmpty()) << key.toStdString();
        EXPECT_TRUE(units.contains(row[4].toString())) << key.toStdString();
        unitOf.insert(key, row[4].toString());
    }
    EXPECT_EQ(expectedIndex, 7 + 138);
    // The main constituents, which add up to the weight of a food, in grams.
    for (const char *key : {"ZW", "ZE", "ZF", "ZK", "ZB", "ZM", "ZO", "ZA"})
        EXPECT_EQ(unitOf.value(QString::fromLatin1(key)), "g") << key;
    EXPECT_EQ(unitOf.value(QStringLiteral("VITB12")), QString::fromUtf8("µg"));

    // Every component has its values: how many foods the food table gives a value (a number
    // or a trace) for.
    const QStringList keys = unitOf.keys();
    QStringList counts;
    for (const QString &key : keys)
        counts << QStringLiteral("COUNT(%1)").arg(key);
    // COUNT(column) skips nulls, so each figure is the number of foods with a stored value. The
    // star is the wildcard of the Jet dialect; the condition leaves out the grape varieties.
    // value(0) takes the single result row, or an empty one if the query gives none, in which case
    // the known counts below fail.
    const QVariantList counted = rowsOf(*db,
        QStringLiteral("SELECT %1 FROM T_BLS_DAT INNER JOIN T_BLS_KEY ON T_BLS_DAT.SBLS="
                       "T_BLS_KEY.SBLS WHERE ST NOT LIKE 'Rebsorte *'")
            .arg(counts.join(u',')))
                                     .value(0);
    QHash<QString, int> foodsWith;
    for (int i = 0; i < counted.size(); ++i)
        foodsWith.insert(keys.value(i), counted[i].toInt());
    for (auto it = foodsWith.cbegin(); it != foodsWith.cend(); ++it)
        EXPECT_GT(it.value(), 0) << it.key().toStdString();
    const struct {
        const char *key;
        int foods;
    } known[] = {{"ENERCJ", 7140}, {"ZB", 7126}, {"VITC", 6976}, {"CA", 7126}, {"FE", 7118},
        {"N_ID", 6288}, {"F18_2CN6", 6919}, {"OLSAC", 433}, {"NT", 7133}};
    // value() gives 0 for an unknown key, so a nutrient that has disappeared fails here just like
    // a wrong count.
    for (const auto &k : known)
        EXPECT_EQ(foodsWith.value(QString::fromLatin1(k.key)), k.foods) << k.key;

    QString letters;
    for (const QVariantList &row : rowsOf(*db,
             QStringLiteral("SELECT BLSKEY,BLSDesc,BLSDescE "
                            "FROM T_BLS_TREE ORDER BY BLSKEY"))) {
        letters += row[0].toString();
        EXPECT_FALSE(row[1].toString().isEmpty()) << row[0].toString().toStdString();
        EXPECT_FALSE(row[2].toString().isEmpty()) << row[0].toString().toStdString();
    }
    // The rows come sorted by key, so one comparison finds a missing, additional or doubled group:
    // each would change the joined string.
    EXPECT_EQ(letters, "BCDEFGHKMNPQRSTUVWXY");
}

// Adds rows with awkward content to a template database, exports all areas to a file, imports it
// into an empty schema and compares the tables row by row.
TEST_F(NewDatabase, ExportAndImportRoundTripEveryRow)
{
    ScriptedAnswerer user;
    QString source = path("Quelle.db");
    ASSERT_TRUE(CreateDatabaseFromTemplate(source, false, QString(), true, QString(), kInitDir));
    auto db = dao::OpenDatabase(source);
    // A utensil of its own besides the shipped ones.
    const qint32 id
        = db->OpenRecordset(QStringLiteral("SELECT MAX(ID) FROM T_GERAET"), dao::dbOpenSnapshot)
              ->Fields(0)
              .Value()
              .toInt()
        + 1;
    {
        auto rs = db->OpenRecordset(QStringLiteral("T_GERAET"));
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        // The file separates fields by tabs and puts texts in quotes, so a quote, a tab and a
        // backslash inside a value come back intact only if they are escaped. The euro sign tests
        // the encoding, and the line break in the next field tests that a row is not cut in two.
        rs->Fields(QStringLiteral("KEY")).setValue(QStringLiteral("Schneebesen \"groß\"\t\\ €"));
        rs->Fields(QStringLiteral("GerMerkmalD"))
            .setValue(QStringLiteral("{\\rtf1 Zum Schlagen\r\nvon Sahne}"));
        // The length 7 is given explicitly, because the zero byte after "PNG" would otherwise end
        // the data after 4 bytes.
        rs->Fields(QStringLiteral("GerBild")).setValue(QByteArray("\x89PNG\0\x01\xff", 7));
        rs->Fields(QStringLiteral("Userflag")).setValue(true);
        rs->Fields(QStringLiteral("Language")).setValue(1);
        rs->Update();
        rs = db->OpenRecordset(QStringLiteral("T_INFO_KEY"));
        rs->AddNew();
        rs->Fields(QStringLiteral("ID")).setValue(id);
        rs->Fields(QStringLiteral("KEYTYPE")).setValue(2);
        rs->Fields(QStringLiteral("KEY")).setValue(QStringLiteral("Schneebesen"));
        rs->Fields(QStringLiteral("SprachCode")).setValue(1);
        rs->Fields(QStringLiteral("TREE")).setValue(QStringLiteral("E"));
        rs->Update();
    }
    const QString file = path("basis.csv");
    QString error;
    ASSERT_TRUE(basedata::ExportInitData(
        *db, file, nullptr, basedata::areaAll, 0, QDate(), QDate(), &error))
        << error.toStdString();

    auto fresh = schemaDatabase(path("Neu.db"));
    basedata::ImportOptions options;
    // Keeps the import from asking for a description; no answer is queued for it in this test.
    options.askDescription = false;
    ASSERT_TRUE(basedata::ImportInitData(*fresh, file, nullptr, options, &error))
        << error.toStdString();
    // The lists are compared with their order, so the import must also keep the sequence in which
    // the rows were exported.
    for (const QString &table : basedata::ExportTables(basedata::areaAll))
        EXPECT_EQ(rowsOf(*fresh, table), rowsOf(*db, table)) << table.toStdString();
    EXPECT_EQ(count(*fresh, QStringLiteral("T_GERAET")), count(*db, QStringLiteral("T_GERAET")));
    // Two empty tables would compare equal as well; this makes sure there was something to carry
    // over.
    EXPECT_GT(count(*fresh, QStringLiteral("T_GERAET")), 1);

    // A failed export is reported as failed.
    EXPECT_FALSE(basedata::ExportInitData(*db, path("kein/Ordner/basis.csv"), nullptr,
        basedata::areaAll, 0, QDate(), QDate(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The two rows inserted first serve as markers: the T_USER row must never be touched by an import,
// and unit 99 shows whether the old contents of T_UNIT are still there or have been replaced.
TEST_F(NewDatabase, ImportWritesOnlyBaseDataTablesByNameInOneTransaction)
{
    auto db = schemaDatabase(path("Ziel.db"));
    db->Execute(QStringLiteral("INSERT INTO T_USER (ID, Username) VALUES (1, \"admin\")"));
    db->Execute(QStringLiteral("INSERT INTO T_UNIT (ID, UnitShortD) VALUES (99, \"ALT\")"));
    // The first line names the columns and the second holds the values, both led by the table
    // name. Fields are separated by tabs and lines end in CRLF; the table blocks of the cases
    // follow in the same form.
    const QByteArray header = "VERSION\tProgVer\tDATE\r\nVERSION\t000.01.000\t2026-12-14\r\n";
    basedata::ImportOptions options;
    options.askDescription = false;

    struct Case {
        const char *name;
        QByteArray body;
    };
    // Both bodies begin with a valid T_UNIT row and go wrong only afterwards, so part of the work
    // may already be done when the import fails. Only a rollback of everything can bring unit 99
    // back.
    const Case refused[] = {
        {"another table",
            "T_UNIT\tID\tUnitShortD\r\nT_UNIT\t1\t\"GR\"\r\n"
            "T_USER\tID\r\nT_USER\t2\r\n"},
        {"duplicate key", "T_UNIT\tID\tUnitShortD\r\nT_UNIT\t1\t\"GR\"\r\nT_UNIT\t1\t\"KG\"\r\n"},
    };
    for (const Case &c : refused) {
        const QString file = path("fehler.csv");
        writeFile(file, header + c.body);
        ScriptedAnswerer user;
        user.answer(interaction::vbOK);
        EXPECT_FALSE(basedata::ImportInitData(*db, file, nullptr, options)) << c.name;
        EXPECT_EQ(user.last().title, QStringLiteral("Fehler beim Erstellen einer neuen Datenbank"));
        // The database is as it was.
        EXPECT_EQ(count(*db, QStringLiteral("T_USER")), 1) << c.name;
        auto rs = db->OpenRecordset(QStringLiteral("SELECT ID FROM T_UNIT"));
        ASSERT_FALSE(rs->EOF()) << c.name;
        // A successful import replaces the contents of T_UNIT, as the last part of this test
        // shows; finding 99 means that the clearing of the table was undone too.
        EXPECT_EQ(rs->Fields(0).Value().toInt(), 99) << c.name;
    }

    // Not a base-data file: false without a question, nothing touched.
    const QString notBase = path("anders.csv");
    // The first word is "Version" instead of "VERSION", so the file is not taken for base data
    // although a well-formed T_UNIT block follows.
    writeFile(notBase, "Version\tProgVer\tDATE\r\nVERSION\tx\r\nT_UNIT\tID\r\nT_UNIT\t5\r\n");
    {
        ScriptedAnswerer user;
        EXPECT_FALSE(basedata::ImportInitData(*db, notBase, nullptr, options));
    }
    EXPECT_EQ(count(*db, QStringLiteral("T_UNIT")), 1);

    // Values go to the columns the column line names, in any order; unknown names are passed
    // over, columns left out keep their defaults.
    const QString good = path("gut.csv");
    // Matched by position with the column line, "Gramm" goes to UnitNameD, x to the unknown
    // GibtsNicht and is dropped, 1 to ID, 1.5 to ConvMetrisch and the German word Wahr becomes
    // true in Unscaled. AutoScaleValue is not named and stays 0. The comment line and the empty
    // line at the end are skipped.
    writeFile(good,
        header
            + "# comment\r\nT_UNIT\tUnitNameD\tGibtsNicht\tID\tConvMetrisch\tUnscaled\r\n"
              "T_UNIT\t\"Gramm\"\tx\t1\t1.5\tWahr\r\n\r\n");
    {
        ScriptedAnswerer user;
        ASSERT_TRUE(basedata::ImportInitData(*db, good, nullptr, options));
    }
    auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_UNIT"));
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(QStringLiteral("ID")).Value().toInt(), 1);
    EXPECT_EQ(rs->Fields(QStringLiteral("UnitNameD")).Value().toString(), QStringLiteral("Gramm"));
    EXPECT_DOUBLE_EQ(rs->Fields(QStringLiteral("ConvMetrisch")).Value().toDouble(), 1.5);
    EXPECT_TRUE(rs->Fields(QStringLiteral("Unscaled")).Value().toBool());
    EXPECT_DOUBLE_EQ(rs->Fields(QStringLiteral("AutoScaleValue")).Value().toDouble(), 0);
    // There must be no second row: the import has replaced the old contents, unit 99 included, and
    // not added to them.
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF());
}

TEST_F(NewDatabase, OriginRecordIsReplacedAsAWholeAndShownInTheStatistics)
{
    auto db = schemaDatabase(path("Herkunft.db"));
    // Two rows are put in on purpose, since the write must leave exactly one whatever was there
    // before.
    db->Execute(QStringLiteral("INSERT INTO T_LICENSE (WorkDB, Description) VALUES (1, \"a\")"));
    db->Execute(QStringLiteral("INSERT INTO T_LICENSE (WorkDB, Description) VALUES (1, \"b\")"));
    SetOwnerName(QStringLiteral("Zemu"));
    // An empty description is replaced by "Export", while one of two blanks is stored as given:
    // WriteDatabaseOrigin neither trims nor treats blanks as empty.
    const struct {
        QString given;
        QString stored;
    } cases[]
        = {{QString(), QStringLiteral("Export")}, {QStringLiteral("  "), QStringLiteral("  ")}};
    for (const auto &c : cases) {
        WriteDatabaseOrigin(*db, true, c.given);
        const auto rows = rowsOf(*db, QStringLiteral("T_LICENSE"));
        ASSERT_EQ(rows.size(), 1);
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_LICENSE"));
        EXPECT_EQ(rs->Fields(QStringLiteral("Description")).Value().toString(), c.stored);
        EXPECT_EQ(
            rs->Fields(QStringLiteral("Exporter")).Value().toString(), QStringLiteral("Zemu"));
        EXPECT_EQ(rs->Fields(QStringLiteral("WorkDB")).Value().toInt(), 0);
    }
    // The owner name is kept outside the database and would reach later tests; the statistics
    // below still show "Zemu" because they read it from the stored record.
    SetOwnerName(QString());

    QString statistics, description, owner;
    QDateTime created;
    // Of these three recipes only the first counts: number 2 is a template and number 3 is marked
    // as deleted (-1 is true in Jet), hence "Rezepte: 1".
    db->Execute(
        QStringLiteral("INSERT INTO T_REZ_KOPF (ID, Template, FlagDeleted) VALUES (1, 0, 0)"));
    db->Execute(
        QStringLiteral("INSERT INTO T_REZ_KOPF (ID, Template, FlagDeleted) VALUES (2, 1, 0)"));
    db->Execute(
        QStringLiteral("INSERT INTO T_REZ_KOPF (ID, Template, FlagDeleted) VALUES (3, 0, -1)"));
    GetDatabaseStatisticsText(*db, statistics, description, owner, created);
    EXPECT_EQ(statistics,
        QStringLiteral("Lexikon: 0 Texte, 0 Suchbegriffe, Nahrungsmittel: 0, Rezepte: 1"));
    // The text of the last case in the loop above, since each write replaced the record before it.
    EXPECT_EQ(description, QStringLiteral("  "));
    EXPECT_EQ(owner, QStringLiteral("Zemu"));
    EXPECT_EQ(created.date(), QDate::currentDate());
    // Without lexicon tables the counts are 0 and the rest still counts.
    dao::TableDefs tables = db->TableDefs();
    tables.Delete(QStringLiteral("T_LEXIKON"));
    tables.Delete(QStringLiteral("T_LICENSE"));
    GetDatabaseStatisticsText(*db, statistics, description, owner, created);
    EXPECT_TRUE(statistics.endsWith(QStringLiteral("Rezepte: 1")));
    EXPECT_TRUE(owner.isEmpty());
    // Without T_LICENSE there is no creation date, and the result is day zero of the OLE date
    // type, 30 December 1899. The owner read by the earlier call must be cleared as well.
    EXPECT_EQ(created.date(), QDate(1899, 12, 30));
}

// Copies one small table to a database that already holds one of the same name, and checks what
// the copy changes (the letter case of the name, the type of an indexed Boolean) and what it
// keeps.
TEST_F(NewDatabase, TemplateTablesCopiedToAnotherDatabase)
{
    auto templ = dao::CreateDatabase(path("Vorlage.db"));
    {
        dao::TableDef def = templ->CreateTableDef(QStringLiteral("T_WPLevel"));
        dao::Field id = def.CreateField(QStringLiteral("ID"), dao::dbLong);
        id.setRequired(true);
        def.Fields().Append(id);
        def.Fields().Append(def.CreateField(QStringLiteral("WPName"), dao::dbText, 32));
        // Two Boolean columns of which only Flag gets an index: the copy has to turn Flag into an
        // integer and leave Other as it is.
        def.Fields().Append(def.CreateField(QStringLiteral("Flag"), dao::dbBoolean));
        def.Fields().Append(def.CreateField(QStringLiteral("Other"), dao::dbBoolean));
        dao::Index ix = def.CreateIndex(QStringLiteral("FlagIndex"));
        ix.Fields().Append(ix.CreateField(QStringLiteral("Flag")));
        def.Indexes().Append(ix);
        dao::TableDefs tables = templ->TableDefs();
        // Appended last, because the fields and the index have to be in the definition when the
        // table is created from it.
        tables.Append(def);
    }
    auto target = dao::CreateDatabase(path("Server.db"));
    {
        // A table of the same name in other letter case is replaced.
        dao::TableDef old = target->CreateTableDef(QStringLiteral("t_wplevel"));
        old.Fields().Append(old.CreateField(QStringLiteral("x"), dao::dbLong));
        dao::TableDefs tables = target->TableDefs();
        tables.Append(old);
    }
    CopyTemplateTables(*templ, *target);
    dao::TableDefs tables = target->TableDefs();
    dao::TableDef *def = tables.find(QStringLiteral("T_WPLEVEL"));
    ASSERT_NE(def, nullptr);
    // T_WPLevel has become T_WPLEVEL. The four columns checked next show that the old table, which
    // had only x, was replaced and not extended.
    EXPECT_EQ(def->Name(), QStringLiteral("T_WPLEVEL"));
    EXPECT_EQ(def->Fields().Count(), 4);
    EXPECT_EQ(def->Fields()(QStringLiteral("WPName")).Size(), 32);
    EXPECT_TRUE(def->Fields()(QStringLiteral("ID")).Required());
    EXPECT_EQ(def->Fields()(QStringLiteral("Flag")).Type(), dao::dbInteger);
    EXPECT_EQ(def->Fields()(QStringLiteral("Other")).Type(), dao::dbBoolean);
    EXPECT_NE(def->Indexes().find(QStringLiteral("FlagIndex")), nullptr);
}

namespace {

// The keyring of the test: empty, so nothing reaches the desktop's keyring.
class NoSecrets final : public SecretStore {
public:
    // Reading finds no stored password, while write and remove report success without keeping
    // anything, so callers carry on as with a working keyring.
    std::optional<QString> read(const QString &) override { return std::nullopt; }
    bool write(const QString &, const QString &) override { return true; }
    bool remove(const QString &) override { return true; }
};

} // namespace

// The shared database on a server is made from the same template and base data as a file.
TEST_F(NewDatabase, ServerDatabaseFromTheTemplateEqualsAFileDatabase)
{
    if (!testing_support::serverConfigured())
        GTEST_SKIP() << testing_support::kNoServerMessage;
    // Provides the name of the server database that the data source below points to; it has to
    // stay alive until the end of the test.
    testing_support::ServerScratch scratch(
        testing_support::ServerScratch::Database, QStringLiteral("new"));
    const QString name = scratch.name();
    // Private ODBC configuration in the test folder: odbcinst.ini names the driver, and odbc.ini
    // ties the data source Kochen to the scratch database, with host, port and user taken from the
    // PG variables.
    writeFile(path("etc/odbcinst.ini"), "[PostgreSQL Unicode]\nDriver = psqlodbcw.so\n");
    writeFile(path("odbc.ini"),
        QStringLiteral("[Kochen]\nDriver = PostgreSQL Unicode\nServername = %1\nPort = %2\n"
                       "Database = %3\nUsername = %4\n")
            .arg(qEnvironmentVariable("PGHOST"), qEnvironmentVariable("PGPORT"), name,
                qEnvironmentVariable("PGUSER"))
            .toUtf8());
    // ODBCINI names the file with the data sources, ODBCSYSINI the folder holding odbcinst.ini.
    // Both must be set before the first connection, or the driver manager would look in the places
    // configured on the machine.
    qputenv("ODBCINI", path("odbc.ini").toUtf8());
    qputenv("ODBCSYSINI", path("etc").toUtf8());
    NoSecrets secrets;
    // The previous store is remembered because secrets is a local object: the global pointer has
    // to be put back before it goes out of scope.
    SecretStore *previous = setSecretStore(&secrets);
    InstallServerOpener();
    {
        ScriptedAnswerer user;
        // Two pairs of answers, one for each creation below. The description is the same in both,
        // so the two databases are made from equal input.
        user.answer(interaction::vbYes).answerText(QStringLiteral("Küche"));
        user.answer(interaction::vbYes).answerText(QStringLiteral("Küche"));
        // With true as second argument the first one is the name of a data source, not a file
        // path.
        ASSERT_TRUE(CreateNewDatabase(QStringLiteral("Kochen"), true, QString(), kInitDir));
        ASSERT_TRUE(CreateNewDatabase(path("Tellaron.db"), false, QString(), kInitDir));
    }
    auto server = OpenServerWorkDatabase(QStringLiteral("Kochen"));
    auto file = dao::OpenDatabase(path("Tellaron.db"));
    QStringList serverTables, fileTables;
    for (dao::TableDef &t : server->TableDefs())
        serverTables << t.Name();
    for (dao::TableDef &t : file->TableDefs())
        fileTables << t.Name();
    // The server's tables are named in capitals, as the template copy names them.
    EXPECT_EQ(serverTables.join(' ').toUpper().toStdString(),
        fileTables.join(' ').toUpper().toStdString());
    for (const QString &t : fileTables) {
        EXPECT_EQ(count(*server, t), count(*file, t)) << t.toStdString();
        EXPECT_EQ(server->TableDefs()(t).Fields().Count(), file->TableDefs()(t).Fields().Count())
            << t.toStdString();
    }
    // The file test asks for this unit as "oz"; here it is asked for in capitals, so the
    // comparison must not depend on letter case.
    auto rs = server->OpenRecordset(
        QStringLiteral("SELECT UnitNameD FROM T_UNIT WHERE UnitShortUK=\"OZ\""));
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(0).Value().toString(), QStringLiteral("Gramm"));
    // Closed before the store and the environment are reset, so the connection ends under the
    // settings it was opened with.
    server->Close();
    setSecretStore(previous);
    qunsetenv("ODBCINI");
    qunsetenv("ODBCSYSINI");
}
