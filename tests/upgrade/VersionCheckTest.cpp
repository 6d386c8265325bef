/*
 * Runs CheckDatabaseVersion against temporary database files stamped with a chosen version,
 * together with the functions around it: compaction, the safety copy and the /UpgradeVersion
 * command. A typical test creates a database, adds rows, runs the check and then reads back the
 * rows of T_VERSION, the table layout, the data or the recorded message texts. The fixture's hook
 * returns its answer member to the upgrade question, so a test sets answer, and any scripted box
 * reply, before it calls the check. The second argument of the check says whether the database is
 * the interactive work database; there a refusal ends the program by throwing ProgramEnd. Tests of
 * data fixes delete the newer version rows afterwards and upgrade again, to show that a repeated
 * step changes nothing more.
 */
#include "OldVersionDatabase.h"
#include "UpgradeTestSupport.h"

#include "database/DatabaseMaintenance.h"
#include "database/DatabaseVersion.h"
#include "database/UpgradeCommand.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

using namespace database;
using namespace testing_support;

namespace {

// Gives the first column of the first row as a number, and 0 when the query returns no row. It is
// meant for SELECT COUNT(*) queries; the snapshot type is enough because nothing is written
// through the recordset.
int count(dao::Database &db, const QString &sql)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    return rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
}

// A recorded upgrade step adds a row to T_VERSION, so this count shows whether an upgrade left a
// trace. A database created at a version the check accepts starts with 1.
int versionRowCount(dao::Database &db)
{
    return count(db, QStringLiteral("SELECT COUNT(*) FROM T_VERSION"));
}

// A missing table gives false just as a missing column does. An EXPECT_FALSE on this therefore
// does not prove that the table itself is still there.
bool hasColumn(dao::Database &db, const QString &table, const QString &column)
{
    // The collection stays in a local variable because t is a pointer obtained from it and is
    // still used in the return line.
    dao::TableDefs defs = db.TableDefs();
    dao::TableDef *t = defs.find(table);
    return t && t->Fields().find(column);
}

// Lists the fields in the order the index holds them, which the callers compare as well, since the
// order decides which sorting an index can serve. An index that does not exist gives an empty
// list.
QStringList indexFields(dao::Database &db, const QString &table, const QString &index)
{
    dao::TableDefs defs = db.TableDefs();
    QStringList out;
    if (const dao::Index *ix = defs(table).Indexes().find(index)) {
        for (const dao::Field &f : ix->Fields())
            out << f.Name();
    }
    return out;
}

// SQLite's plan for a query on the database file, one line per step.
QString queryPlan(const QString &file, const QString &sql)
{
    // The file is opened directly through SQLite, past the dao layer, because the plan is wanted
    // exactly as SQLite words it. Read-only access makes sure that asking for a plan cannot change
    // the database under test.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // A new SQLite connection knows only SQLite's built-in functions, so the program's own are
    // registered before the statement is prepared.
    dao::RegisterJetFunctions(db);
    sqlite3_stmt *st = nullptr;
    QString plan;
    const QByteArray query = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    // When the statement cannot be prepared, the error text takes the place of the plan. The
    // caller's search for an index name then fails and prints the reason. st stays null in that
    // case, so the loop below is skipped, and finalizing a null statement does nothing.
    if (sqlite3_prepare_v2(db, query.constData(), -1, &st, nullptr) != SQLITE_OK)
        plan = QString::fromUtf8(sqlite3_errmsg(db));
    // Column 3 of EXPLAIN QUERY PLAN is the readable description of a step; the columns before it
    // hold only numbers for the tree of steps.
    while (st && sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)))
            + u'\n';
    sqlite3_finalize(st);
    sqlite3_close(db);
    return plan;
}

using VersionCheck = UpgradeFixture;

} // namespace

// With equal versions on both sides the check must be silent: the single row is the stamp from
// creation, and neither the question hook nor a message box is reached.
TEST_F(VersionCheck, CurrentDatabaseIsOnlyRead)
{
    auto db = CreateDatabaseAtVersion(path(), kProgramVersion);
    EXPECT_TRUE(CheckDatabaseVersion(db, true));
    EXPECT_EQ(versionRowCount(*db), 1);
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(user.texts().isEmpty());
    EXPECT_TRUE(db->Updatable());
}

TEST_F(VersionCheck, NewerDatabaseIsWarnedAboutAndOpenedReadOnly)
{
    // One build above the pretended program version: 150 against 149. The check still returns
    // true, because a newer database is usable, though only for reading.
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("002.10.150"));
    EXPECT_TRUE(CheckDatabaseVersion(db, true));
    ASSERT_EQ(user.texts().size(), 1);
    EXPECT_EQ(user.texts().front(),
        QStringLiteral("Die aktuelle Software-Version ist älter (002.10.149) als der Stand der "
                       "Datenbank (002.10.150). Dies könnte zu Problemen führen !"));
    // The database was created writable, so the false from Updatable shows that the check changed
    // the way db is open. The handle must still be valid and open, or the lines below could not
    // use it.
    ASSERT_TRUE(db && db->IsOpen());
    EXPECT_FALSE(db->Updatable());
    // dbFailOnError makes the refused write raise an error instead of passing unnoticed. The row
    // count after it confirms that the row was not deleted.
    EXPECT_THROW(
        db->Execute(QStringLiteral("DELETE FROM T_VERSION"), dao::dbFailOnError), dao::Error);
    EXPECT_EQ(versionRowCount(*db), 1);
    EXPECT_EQ(questions, 0);
}

TEST_F(VersionCheck, DatabaseWithoutVersionTableIsRefused)
{
    // A valid database file with one foreign table and no T_VERSION. The refusal is a plain false
    // even with the interactive flag set, not a ProgramEnd as after a declined upgrade.
    auto db = dao::CreateDatabase(path());
    dao::TableDef t = db->CreateTableDef(QStringLiteral("T_OTHER"));
    t.Fields().Append(t.CreateField(QStringLiteral("ID"), dao::dbLong));
    db->TableDefs().Append(t);
    // The expected message contains the application title, so it is set before the check builds
    // the text.
    interaction::setApplicationTitle(QStringLiteral("Tellaron"));
    EXPECT_FALSE(CheckDatabaseVersion(db, true));
    ASSERT_EQ(user.texts().size(), 1);
    EXPECT_EQ(user.texts().front(),
        QStringLiteral("Die vorliegende Datenbank sieht nicht wie eine Tellaron-Datenbank aus !"));
}

TEST_F(VersionCheck, TooOldDatabaseRefusedEndsWithoutChange)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("000.50.036"));
    // The answerer would say Yes to this box by default, and the upgrade would go on. The rule
    // must exist before the check because the box is answered during the call.
    user.answerFor(QStringLiteral("wahrscheinlich zu alt"), interaction::vbNo);
    EXPECT_THROW(CheckDatabaseVersion(db, true), ProgramEnd);
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(questions, 0);
    // The count is 0 here, not 1 as in the other tests: a database of this age has no version row
    // to start with. Together with the absent column it shows that no upgrade step has run.
    EXPECT_EQ(versionRowCount(*db), 0);
    EXPECT_FALSE(hasColumn(*db, QStringLiteral("T_REZ_ZUTAT"), QStringLiteral("ZutVerarbeitung")));
    EXPECT_TRUE(user.texts().front().startsWith(
        QStringLiteral("Der Stand der Datenbank ist mit Version 000.50.036 wahrscheinlich")));

    CheckDatabaseVersion(db, false); // an import source: refused, the program goes on
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(versionRowCount(*db), 0);
}

TEST_F(VersionCheck, IgnoreLeavesTheDatabaseAndAsksAgainNextTime)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("002.00.126"));
    answer.answer = UpgradeAnswer::Ignore;
    // Ignoring counts as success, so the caller may go on with the old database. The choice is not
    // remembered: the second call asks again, which makes questions 2, while T_VERSION keeps its
    // one row.
    EXPECT_TRUE(CheckDatabaseVersion(db, true));
    EXPECT_EQ(versionRowCount(*db), 1);
    EXPECT_TRUE(CheckDatabaseVersion(db, true));
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(lastQuestion.databaseVersion, QStringLiteral("002.00.126"));
    EXPECT_EQ(versionRowCount(*db), 1);
}

TEST_F(VersionCheck, CancelEndsTheProgramBeforeAnyStep)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("001.19.111"));
    answer.answer = UpgradeAnswer::Cancel;
    // Two things are expected of a cancelled upgrade: the exception that unwinds the caller, and
    // one call of the program-end handler that the fixture counts.
    EXPECT_THROW(CheckDatabaseVersion(db, true), ProgramEnd);
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(ReadDatabaseVersion(*db), QStringLiteral("001.19.111"));
}

// A later build with no step of its own: the database is stamped with it without a question.
TEST_F(VersionCheck, NewerBuildIsRecordedWithoutQuestion)
{
    auto db = CreateDatabaseAtVersion(path(), kProgramVersion);
    // The version is raised only after the database was created at 149, so the database is one
    // build behind with no upgrade step between the two. TearDown resets the version text for the
    // next test.
    SetProgramVersionText(QStringLiteral("002.10.150"));
    EXPECT_TRUE(CheckDatabaseVersion(db, true));
    EXPECT_EQ(questions, 0);
    // The stamp from creation stays and the new build is added as a second row, so T_VERSION keeps
    // the history. The new row's Desc names the version the database came from.
    EXPECT_EQ(versionRowCount(*db), 2);
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT * FROM T_VERSION WHERE Build=150"), dao::dbOpenSnapshot);
    ASSERT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields(QStringLiteral("Desc")).Value().toString(),
        QStringLiteral("Migration from 002.10.149"));
}

// A build older than a step leaves that step for the build that brings it.
TEST_F(VersionCheck, StepsAboveTheProgramVersionDoNotRun)
{
    // Only the step for 135 lies above the database's 134 and not above the program's 135. Those
    // from 136 on must wait, so the version read back is 135 and not the 149 of the last step.
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("002.10.134"));
    SetProgramVersionText(QStringLiteral("002.10.135"));
    EXPECT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_EQ(ReadDatabaseVersion(*db), QStringLiteral("002.10.135"));
    EXPECT_TRUE(db->Updatable());
}

TEST_F(VersionCheck, OneQuestionAndOneSafetyCopyForAllSteps)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("001.19.111"));
    FillSampleRows(*db);
    // Copies of earlier, interrupted upgrades give way to the new one.
    for (const char *name : {".BAK", ".BAK.20240101-101010"}) {
        QFile older(path() + QLatin1String(name));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older copy");
    }
    // The default answer asks for no copy, so the backup has to be requested before the check
    // runs.
    answer.backup = true;
    EXPECT_TRUE(CheckDatabaseVersion(db, true));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(lastQuestion.databaseVersion, QStringLiteral("001.19.111"));
    // One row for each step that ran plus the one from creation: 1 + 3 + 6 + 6 = 16. A new upgrade
    // step that records itself raises this number.
    EXPECT_EQ(versionRowCount(*db), 16); // the start, 112, 114, 126, 135-140, 144-149
    ASSERT_TRUE(db->IsOpen());
    EXPECT_TRUE(db->Updatable());

    // The new copy is the database as it was before the upgrade.
    auto copy = dao::OpenDatabase(path() + QStringLiteral(".BAK"), false, true);
    EXPECT_EQ(ReadDatabaseVersion(*copy), QStringLiteral("001.19.111"));
    // The copy is closed before the folder is listed. The pattern needs a dot after .BAK, so it
    // finds only dated copies such as the one made above and not the new .BAK, and the list must
    // be empty.
    copy.reset();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Tellaron.db.BAK.*")}), QStringList());
}

TEST_F(VersionCheck, OptimiseAfterTheUpgradeCompactsTheFile)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("001.19.103"));
    FillSampleRows(*db);
    answer.backup = true;
    // Compaction follows the upgrade and replaces the file, so the test checks that db is open and
    // writable afterwards, that the three sample recipes survived and that the work file ending in
    // .$$$ is gone.
    answer.optimise = true;
    EXPECT_TRUE(CheckDatabaseVersion(db, true));
    ASSERT_TRUE(db && db->IsOpen());
    EXPECT_TRUE(db->Updatable());
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")), 3);
    EXPECT_FALSE(QFileInfo::exists(path() + QStringLiteral(".$$$")));
    // No advice to optimise after an optimisation.
    EXPECT_FALSE(user.saw(QStringLiteral("Grösse gewachsen")));
}

TEST_F(VersionCheck, CompactionLetsTheCallerCloseItsWindowsWhileTheDatabaseIsOpen)
{
    auto db = CreateDatabaseAtVersion(path(), kProgramVersion);
    int calls = 0;
    bool openAtCall = false;
    // The lambda captures db by reference, so it sees the caller's handle as it is at the moment
    // of the call. It must run exactly once and before the file is closed, because windows may
    // still need the database while they shut.
    CompactDatabase(db, [&] {
        ++calls;
        openAtCall = db && db->IsOpen();
    });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(openAtCall);
    ASSERT_TRUE(db && db->IsOpen());
}

TEST_F(VersionCheck, WriteProtectedDatabaseIsNamedNotUpgraded)
{
    // The returned handle is dropped at once, which closes the database, so that the loop can open
    // the same file read-only.
    CreateDatabaseAtVersion(path(), QStringLiteral("001.19.111"));
    // An import source comes first: the check returns true and the old version stays usable. The
    // work database comes second and ends the program. The order matters to the totals after the
    // loop, which cover both passes.
    for (const bool interactive : {false, true}) {
        auto db = dao::OpenDatabase(path(), false, true);
        if (interactive)
            EXPECT_THROW(CheckDatabaseVersion(db, interactive), ProgramEnd);
        else
            EXPECT_TRUE(CheckDatabaseVersion(db, interactive));
        EXPECT_EQ(ReadDatabaseVersion(*db), QStringLiteral("001.19.111"));
        // The texts pile up over both passes, so last() picks the box of the current one. The
        // assertion before it guards against calling last() on an empty list.
        ASSERT_FALSE(user.texts().isEmpty());
        EXPECT_TRUE(user.texts().last().startsWith(
            QStringLiteral("Die Datenbank ist schreibgeschützt und kann nicht verändert werden.")));
        EXPECT_TRUE(user.texts().last().endsWith(path()));
    }
    // Only the work database (interactive) cannot go on without the upgrade.
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(questions, 1);
}

TEST_F(VersionCheck, GrownFileAdvisesTheOptimisation)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("001.19.103"));
    FillSampleRows(*db);
    // Long notes in a table that a later step rebuilds: the file grows by their size.
    db->Execute(QStringLiteral("UPDATE T_MENU_GANG SET GangDesc=\"") + QString(100000, u'x')
        + QStringLiteral("\""));
    // The update above has no WHERE clause, so every sample row of T_MENU_GANG carries 100,000
    // characters. Without the sample rows there would be nothing to enlarge. The default answer
    // asks for no compaction, so the advice can appear.
    EXPECT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_TRUE(
        user.saw(QStringLiteral("Durch die Anpassung der Datenbank ist die Grösse gewachsen")));
    ASSERT_TRUE(db && db->IsOpen());
    EXPECT_TRUE(db->Updatable());
}

TEST_F(VersionCheck, FailedStepIsReportedNotRecordedAndKeepsThePictures)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("001.19.108"));
    FillSampleRows(*db);
    // Pictures that the earlier move left behind, and an attachment table that refuses every
    // new row: they cannot move now either.
    {
        // No snapshot type is given here because the rows are edited. Edit must come before the
        // value is set and Update after it, or the change is not stored. ID<3 picks two recipes,
        // the 2 expected further down. The inner block releases the recordset before the check
        // runs.
        auto rs = db->OpenRecordset(QStringLiteral("SELECT * FROM T_REZ_KOPF WHERE ID<3"));
        for (; !rs->EOF(); rs->MoveNext()) {
            rs->Edit();
            rs->Fields(QStringLiteral("RezBild")).setValue(QByteArray("Bild"));
            rs->Update();
        }
    }
    // Rows already in the table would have no value for the required column added below, so the
    // table is emptied first.
    db->Execute(QStringLiteral("DELETE FROM T_BLOB"));
    {
        dao::TableDefs defs = db->TableDefs();
        dao::TableDef &blob = defs(QStringLiteral("T_BLOB"));
        dao::Field extra = blob.CreateField(QStringLiteral("Extra"), dao::dbLong);
        extra.setRequired(true);
        blob.Fields().Append(extra);
    }
    // A failed step does not make the check return false: the database stays usable at its old
    // version. The version must remain 108, since a recorded step would not be tried again, and
    // the column RezBild must stay with both pictures, since they were not moved anywhere.
    EXPECT_TRUE(CheckDatabaseVersion(db, true));
    EXPECT_EQ(ReadDatabaseVersion(*db), QStringLiteral("001.19.108"));
    EXPECT_TRUE(hasColumn(*db, QStringLiteral("T_REZ_KOPF"), QStringLiteral("RezBild")));
    EXPECT_EQ(
        count(*db, QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezBild Is Not Null")), 2);
    EXPECT_FALSE(hasColumn(*db, QStringLiteral("T_LITERATUR"), QStringLiteral("Lagerort")));
    EXPECT_TRUE(user.saw(QStringLiteral("Der aufgetretene Fehler könnte verhindern")));
}

TEST_F(VersionCheck, MissingIsbnDoesNotBlockTheUpgrade)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("001.10.093"));
    // The column is removed by hand to imitate a database that never had it. All steps from 093 up
    // to the program version must still run and be recorded.
    db->TableDefs()(QStringLiteral("T_LITERATUR")).Fields().Delete(QStringLiteral("ISBN"));
    EXPECT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
}

TEST_F(VersionCheck, MisspeltWineTipKeepsItsText)
{
    OldDatabaseOptions options;
    options.wineTipMisspelt = true;
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("001.10.090"), options);
    FillSampleRows(*db);
    EXPECT_TRUE(CheckDatabaseVersion(db, false));
    // Both checks are needed: the misspelt column must be gone, and its text must be found under
    // the correct name. The first alone would also pass if the text had been lost. The asterisk is
    // the Jet wildcard for any run of characters.
    EXPECT_FALSE(hasColumn(*db, QStringLiteral("T_REZ_KOPF"), QStringLiteral("RezWeinTip")));
    EXPECT_EQ(
        count(*db,
            QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE RezWeinTipp LIKE \"Riesling*\"")),
        2);
}

TEST_F(VersionCheck, OldGuestTableBelowTheRenameKeepsItsName)
{
    OldDatabaseOptions options;
    options.oldGuestTable = true;
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("001.10.088"), options);
    FillSampleRows(*db);
    EXPECT_TRUE(CheckDatabaseVersion(db, false));
    // MenuID present and Anlass absent identify the old guest layout. The three rows must stay
    // where they are, and T_MENU_GAST must exist but be empty, so the rows were neither moved nor
    // copied.
    EXPECT_TRUE(hasColumn(*db, QStringLiteral("T_REZ_GAST"), QStringLiteral("MenuID")));
    EXPECT_FALSE(hasColumn(*db, QStringLiteral("T_REZ_GAST"), QStringLiteral("Anlass")));
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM T_REZ_GAST")), 3);
    EXPECT_EQ(count(*db, QStringLiteral("SELECT COUNT(*) FROM T_MENU_GAST")), 0);
}

TEST_F(VersionCheck, UpgradeVersionSwitch)
{
    // Another switch gives no value at all. The next two cases show that upper and lower case do
    // not matter, that text may stand before the switch, that an unquoted path runs to the end
    // with its spaces, and that quotes around a path are removed.
    EXPECT_FALSE(UpgradeVersionArgument(QStringLiteral("/IMPORT x.mmf")).has_value());
    EXPECT_EQ(UpgradeVersionArgument(QStringLiteral("/upgradeversion /data/Mein Kochbuch.db")),
        QStringLiteral("/data/Mein Kochbuch.db"));
    EXPECT_EQ(UpgradeVersionArgument(QStringLiteral("x=1 /UPGRADEVERSION \"/d/a b.db\"")),
        QStringLiteral("/d/a b.db"));
    // The arguments one by one: a path with quotes or commas stays whole.
    const QStringList arguments {
        QStringLiteral("/UpgradeVersion"), QStringLiteral("\"Alt\", \"neu\"")};
    // With the separate arguments at hand, the one after the switch is returned untouched, quotes
    // included. From the joined text alone, quotes that belong to the name could not be told from
    // quotes around it.
    EXPECT_EQ(UpgradeVersionArgument(arguments.join(u' '), arguments),
        QStringLiteral("\"Alt\", \"neu\""));

    // The handle is released at once because RunUpgradeVersion opens the file itself from its
    // path. For the same reason the version is read through a newly opened database afterwards.
    CreateDatabaseAtVersion(path(), QStringLiteral("001.19.111"));
    EXPECT_TRUE(RunUpgradeVersion(path()));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(ReadDatabaseVersion(*dao::OpenDatabase(path())), kProgramVersion);

    // A file that does not exist gives false and a message that names it, so the user can see
    // which path was meant.
    EXPECT_FALSE(RunUpgradeVersion(dir.filePath(QStringLiteral("fehlt.db"))));
    EXPECT_TRUE(user.saw(QStringLiteral("fehlt.db")));
}

TEST_F(VersionCheck, SafetyCopyKeepsOnlyTheNewest)
{
    QFile db(path());
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.write("new state");
    // Closing writes the buffered text to disk; the copy is made from the file by its path and
    // would otherwise miss it.
    db.close();
    QFile bak(path() + QStringLiteral(".BAK"));
    ASSERT_TRUE(bak.open(QIODevice::WriteOnly));
    bak.write("first");
    bak.close();
    // The first call replaces the copy that holds "first", the second replaces the one just made.
    // Two files must remain, the database and one copy, both with "new state".
    ASSERT_TRUE(MakeSafetyCopy(path()));
    ASSERT_TRUE(MakeSafetyCopy(path()));
    QStringList contents;
    // The files are compared by content and not by name, so a surplus copy is noticed whatever it
    // is called. Sorting then makes the result independent of the file names.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::ReadOnly);
        contents << QString::fromLatin1(f.readAll());
    }
    contents.sort();
    EXPECT_EQ(contents, (QStringList {QStringLiteral("new state"), QStringLiteral("new state")}));
}

TEST_F(VersionCheck, UpgradeCommandRemovesLeftoversOfAKilledRun)
{
    CreateDatabaseAtVersion(path(), QStringLiteral("001.19.111"))->Close();
    // Half-written files as an interrupted compaction or copy leaves them. Only a backup is
    // requested below, no compaction, so the .$$$ files must be removed without a new compaction
    // run replacing them.
    for (const char *name : {".$$$", ".$$$-journal", ".BAK.part"}) {
        QFile leftover(path() + QLatin1String(name));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("half");
    }
    answer.backup = true;
    EXPECT_TRUE(RunUpgradeVersion(path()));
    // The pattern needs a dot after the database name, so the database itself is not listed and
    // the finished copy must be the only match.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("Tellaron.db.*")}),
        QStringList {QStringLiteral("Tellaron.db.BAK")});
}

// Databases this program made before the base data was mended are stamped 002.10.134 and
// hold the base data's category levels under the numbers of the fixed levels 1 to 3, and no
// unit for most Meal-Master codes. The steps after that stamp reach them: the level rows move
// to free numbers with the base categories of each level (categories the user or an import
// filed under a fixed level stay), the units are added, and running the steps again changes
// nothing more.
TEST_F(VersionCheck, DatabaseOfThePreviousBuildGetsTheDataFixesOnce)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("002.10.134"));
    // Categories 1 to 3 form a chain: Menüfolge, Vorspeise below it and Kalt below that.
    // Categories 4 and 6 stand at the top of fixed levels 1 and 2 and belong to the user or an
    // import. Level 4 is already outside the fixed range and keeps its number.
    const char *statements[] = {
        "INSERT INTO T_CAT_TYPE (CatTypeID,CatTypeName,CatParentID,CatClassified) "
        "VALUES (1,'Menüfolge',0,True)",
        "INSERT INTO T_CAT_TYPE (CatTypeID,CatTypeName,CatParentID,CatClassified) "
        "VALUES (2,'Hauptzutat',0,True)",
        "INSERT INTO T_CAT_TYPE (CatTypeID,CatTypeName,CatParentID,CatClassified) "
        "VALUES (4,'Anlass',0,False)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (1,'Menüfolge',0,0,1,0)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (2,'Vorspeise',-1,0,1,1)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (3,'Kalt',-1,0,1,2)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (4,'Meine Lieblinge',-1,0,1,0)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (5,'Hauptzutat',0,0,2,0)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (6,'Aus Datei',0,0,2,0)",
        "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitShortUS) "
        "VALUES (1,'TL','Teelöffel','ts','ts')",
        "INSERT INTO T_UNIT (ID,UnitShortD,UnitNameD,UnitShortUK,UnitShortUS) "
        "VALUES (2,'','etwas','sm','sm')",
    };
    for (const char *sql : statements)
        db->Execute(QString::fromUtf8(sql), dao::dbFailOnError);

    // Turns each row of a two-column query into "first:second", so a whole table can be compared
    // with a list of strings. The queries sort by their key, because the comparison depends on the
    // order.
    auto list = [&](const QString &sql) {
        QStringList out;
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString() + QLatin1Char(':')
                    + rs->Fields(1).Value().toString();
        return out;
    };
    const QString levels
        = QStringLiteral("SELECT CatTypeID, CatTypeName FROM T_CAT_TYPE ORDER BY CatTypeID");
    const QString categories = QStringLiteral("SELECT ID, CatType FROM T_CAT ORDER BY ID");
    const QString units = QStringLiteral("SELECT UnitShortUK, UnitNameD FROM T_UNIT ORDER BY ID");
    // The first unit is already right. The second gives up the code sm and becomes some, which
    // frees sm for "klein". The other 13 entries are added by the upgrade.
    const QStringList wantedUnits {"ts:Teelöffel", "some:etwas", "x:pro Portion", "sm:klein",
        "md:mittelgroß", "lg:groß", "ct:Becher", "t:Teelöffel", "T:Esslöffel", "tb:Esslöffel",
        "fl:Milliliter", "ga:Milliliter", "cb:Milliliter", "cg:Milligramm", "dg:Milligramm"};

    ASSERT_TRUE(CheckDatabaseVersion(db, true));
    EXPECT_EQ(questions, 1); // the user is asked, as for every step
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    // Level 1 moves to 5 and level 2 to 6, the first numbers above the 4 already in use. The
    // categories of the base data follow: 1 and 3 to level 5, and 5 to level 6, while 4 and 6
    // stay.
    EXPECT_EQ(list(levels), (QStringList {"4:Anlass", "5:Menüfolge", "6:Hauptzutat"}));
    // Vorspeise, as shipped below "Menüfolge", becomes a top-level plan category of "Eigene".
    EXPECT_EQ(list(categories), (QStringList {"1:5", "2:1", "3:5", "4:1", "5:6", "6:2"}));
    EXPECT_EQ(list(units), wantedUnits);

    // As after an interruption that lost the version rows of both steps.
    db->Execute(QStringLiteral("DELETE FROM T_VERSION WHERE Build>134"), dao::dbFailOnError);
    ASSERT_TRUE(CheckDatabaseVersion(db, false));
    EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
    EXPECT_EQ(list(levels), (QStringList {"4:Anlass", "5:Menüfolge", "6:Hauptzutat"}));
    EXPECT_EQ(list(categories), (QStringList {"1:5", "2:1", "3:5", "4:1", "5:6", "6:2"}));
    EXPECT_EQ(list(units), wantedUnits);
}

// The previous build filed the base data's levels at the top of the level tree, so no base
// category could be assigned to a recipe. The upgrade files them below "Eigene" and enables
// each level's root category for data entry; a level the user made stays where it is, and so
// do the country roots, imported categories and a second run.
TEST_F(VersionCheck, PreviousBuildFilesTheBaseLevelsBelowTheOwnLevel)
{
    // At 137 the levels already have free numbers such as 8, but still hang at the top with parent
    // 0. Category 4 shares its name with a base category but is filed under fixed level 2, so a
    // match by name alone would be wrong.
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("002.10.137"));
    const char *statements[] = {
        "INSERT INTO T_CAT_TYPE (CatTypeID,CatTypeName,CatParentID,CatClassified) "
        "VALUES (8,'Menüfolge',0,True)",
        "INSERT INTO T_CAT_TYPE (CatTypeID,CatTypeName,CatParentID,CatClassified) "
        "VALUES (6,'Region',0,False)",
        "INSERT INTO T_CAT_TYPE (CatTypeID,CatTypeName,CatParentID,CatClassified) "
        "VALUES (7,'Land',6,False)",
        "INSERT INTO T_CAT_TYPE (CatTypeID,CatTypeName,CatParentID,CatClassified) "
        "VALUES (11,'Meine Ebene',0,False)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (1,'Menüfolge',0,0,8,0)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (2,'Vorspeise',-1,0,8,1)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (3,'Herkunft',0,-1,6,0)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (4,'Menüfolge',0,0,2,0)",
        "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent) "
        "VALUES (5,'Meine Ebene',0,0,11,0)",
    };
    for (const char *sql : statements)
        db->Execute(QString::fromUtf8(sql), dao::dbFailOnError);
    auto list = [&](const QString &sql) {
        QStringList out;
        auto rs = db->OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString() + QLatin1Char(':')
                    + rs->Fields(1).Value().toString();
        return out;
    };
    const QString levels
        = QStringLiteral("SELECT CatTypeID, CatParentID FROM T_CAT_TYPE ORDER BY CatTypeID");
    const QString entry = QStringLiteral("SELECT ID, ErfassungsFlag FROM T_CAT ORDER BY ID");
    for (const bool rerun : {false, true}) {
        SCOPED_TRACE(rerun ? "rerun" : "first run");
        // Deleting the newer rows sets the version back to 137 but leaves the data as upgraded, so
        // the steps meet their own result. Both passes must end with the same lists.
        if (rerun)
            db->Execute(
                QStringLiteral("DELETE FROM T_VERSION WHERE Build>137"), dao::dbFailOnError);
        ASSERT_TRUE(CheckDatabaseVersion(db, rerun ? false : true));
        EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
        // Levels 6 and 8 move from parent 0 to parent 1. Level 7 keeps its parent 6 and so comes
        // along below it, and level 11, made by the user, stays at 0. In the next list only
        // category 1 changes, from 0 to -1.
        EXPECT_EQ(list(levels), (QStringList {"6:1", "7:6", "8:1", "11:0"}));
        EXPECT_EQ(list(entry), (QStringList {"1:-1", "2:-1", "3:0", "4:0", "5:0"}));
    }
}

// The previous build shipped no category that weekly plans can use. The upgrade makes the
// base data's course categories top-level plan categories, but only those the user left as
// shipped, only while no category carries plan levels yet and the default levels are the
// shipped ones; a second run changes nothing.
TEST_F(VersionCheck, PreviousBuildGetsThePlanCategoriesWhereNothingWasChanged)
{
    // Builds one database per case. planned gives the user's own category 9 the plan level 4
    // instead of 0, and lastLevel names the sixth default level, so a case can break one condition
    // and leave the other intact.
    const auto make = [&](const QString &file, bool planned, const char *lastLevel) {
        auto db = CreateDatabaseAtVersion(file, QStringLiteral("002.10.144"));
        QStringList statements {
            "INSERT INTO T_CAT_TYPE (CatTypeID,CatTypeName,CatParentID,CatClassified) "
            "VALUES (8,'Menüfolge',1,True)",
            "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent,"
            "CatWPLevel,CatWPRepeat) VALUES (1,'Menüfolge',-1,0,8,0,0,0)",
            "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent,"
            "CatWPLevel,CatWPRepeat) VALUES (2,'Vorspeise',-1,0,8,1,0,0)",
            // moved by the user below a category of their own
            "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent,"
            "CatWPLevel,CatWPRepeat) VALUES (3,'Suppe',-1,0,8,9,0,0)",
            "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent,"
            "CatWPLevel,CatWPRepeat) VALUES (4,'Salat',-1,0,8,1,0,0)",
            "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent,"
            "CatWPLevel,CatWPRepeat) VALUES (5,'Hauptgericht',-1,0,8,1,0,0)",
            "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent,"
            "CatWPLevel,CatWPRepeat) VALUES (6,'Beilage',-1,0,8,1,0,0)",
            // deactivated by the user
            "INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,CatParent,"
            "CatWPLevel,CatWPRepeat) VALUES (7,'Dessert',0,0,8,1,0,0)",
            QStringLiteral("INSERT INTO T_CAT (ID,CatNameD,ErfassungsFlag,LaenderCode,CatType,"
                           "CatParent,CatWPLevel,CatWPRepeat) VALUES (9,'Meine',-1,0,1,0,%1,0)")
                .arg(planned ? 4 : 0),
        };
        const QStringList names {"Tagesdessert", "Tagessuppe", "Tagesteller 1", "Tagesteller 2",
            "Vegetarisch", QString::fromUtf8(lastLevel)};
        // arg replaces every occurrence of the lowest marker, so %1 fills both ID and WPOrder: for
        // i = 0 both become 1. Only the sixth level, i = 5, is marked as repeating.
        for (int i = 0; i < names.size(); ++i)
            statements << QStringLiteral("INSERT INTO T_WPLevel (ID,WPOrder,WPName,WPCost,WPPrint,"
                                         "WPRepeat) VALUES (%1,%1,'%2',0,True,%3)")
                              .arg(i + 1)
                              .arg(names[i])
                              .arg(i == 5 ? "True" : "False");
        for (const QString &sql : statements)
            db->Execute(sql, dao::dbFailOnError);
        return db;
    };
    // Writes a category as ID/CatType/CatParent/CatWPLevel/CatWPRepeat. ID<9 leaves out the user's
    // own category 9, whose plan level differs between the cases and would spoil the comparison
    // with one common list.
    const auto rows = [](dao::Database &db) {
        QStringList out;
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT ID, CatType, CatParent, CatWPLevel, CatWPRepeat FROM T_CAT "
                           "WHERE ID<9 ORDER BY ID"),
            dao::dbOpenSnapshot);
        for (; !rs->EOF(); rs->MoveNext()) {
            QStringList f;
            for (int i = 0; i < 5; ++i)
                f << rs->Fields(i).Value().toString();
            out << f.join(u'/');
        }
        return out;
    };
    const QStringList untouched {
        "1/8/0/0/0", "2/8/1/0/0", "3/8/9/0/0", "4/8/1/0/0", "5/8/1/0/0", "6/8/1/0/0", "7/8/1/0/0"};

    auto db = make(path(), false, "Wochenteller");
    for (const bool rerun : {false, true}) {
        SCOPED_TRACE(rerun ? "rerun" : "first run");
        if (rerun)
            db->Execute(
                QStringLiteral("DELETE FROM T_VERSION WHERE Build>144"), dao::dbFailOnError);
        ASSERT_TRUE(CheckDatabaseVersion(db, false));
        EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
        // Vorspeise, Hauptgericht and Beilage (2, 5 and 6) move to level 1 with parent 0 and
        // receive plan values. Suppe was moved by the user and Dessert deactivated, so both stay
        // as inserted.
        EXPECT_EQ(rows(*db),
            (QStringList {"1/8/0/0/0", "2/1/0/2/2", "3/8/9/0/0", "4/8/1/0/0", "5/1/0/60/2",
                "6/1/0/60/1", "7/8/1/0/0"}));
    }

    // A user who plans with categories of their own, or renamed a level, keeps everything.
    struct Guard {
        bool planned;
        const char *lastLevel;
    };
    // Each case breaks exactly one condition: the first has a category with a plan level, the
    // second a default level with another name. Either must be enough to keep every row. The files
    // get names of their own because db still has the default one open.
    for (const Guard &g : {Guard {true, "Wochenteller"}, Guard {false, "Kantine"}}) {
        SCOPED_TRACE(g.lastLevel);
        const QString file = path(g.planned ? QStringLiteral("a.db") : QStringLiteral("b.db"));
        auto other = make(file, g.planned, g.lastLevel);
        ASSERT_TRUE(CheckDatabaseVersion(other, false));
        EXPECT_EQ(rows(*other), untouched);
    }
}

// Result lists read id, title, parent and the two flags in title order, then by id. The
// previous build's title index holds the title only, so every row cost a look-up in the table;
// the upgrade widens it, and running the step again changes nothing.
TEST_F(VersionCheck, PreviousBuildGetsTheTitleIndexThatListingsReadAlone)
{
    auto db = CreateDatabaseAtVersion(path(), QStringLiteral("002.10.136"));
    const QString table = QStringLiteral("T_REZ_KOPF");
    const QString title = QStringLiteral("RezTitle");
    // Makes sure that the index starts with the title alone; otherwise the test could pass without
    // the upgrade having widened anything.
    ASSERT_EQ(indexFields(*db, table, title), QStringList {title});
    // Recipe 3 is deleted and 5 is a template, so the listing must drop both. Recipe 4 has a
    // parent and is listed all the same. Recipes 4 and 6 differ only in case, so their IDs decide
    // the order.
    const char *statements[] = {
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,RezParent) "
        "VALUES (1,'Zwiebelkuchen',0,0,0)",
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,RezParent) "
        "VALUES (2,'äpfel im Schlafrock',0,0,0)",
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,RezParent) "
        "VALUES (3,'Apfelmus',-1,0,0)",
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,RezParent) "
        "VALUES (4,'Apfelmus',0,0,1)",
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,RezParent) "
        "VALUES (5,'Vorlage',0,-1,0)",
        "INSERT INTO T_REZ_KOPF (ID,RezTitle,FlagDeleted,Template,RezParent) "
        "VALUES (6,'APFELMUS',0,0,0)",
    };
    for (const char *sql : statements)
        db->Execute(QString::fromUtf8(sql), dao::dbFailOnError);
    auto listing = [&] {
        QStringList out;
        auto rs = db->OpenRecordset(QStringLiteral("SELECT ID, RezTitle, RezParent FROM "
                                                   "T_REZ_KOPF WHERE FlagDeleted=0 AND "
                                                   "Template=0 ORDER BY RezTitle, ID"),
            dao::dbOpenForwardOnly);
        for (; !rs->EOF(); rs->MoveNext())
            out << rs->Fields(0).Value().toString() + u':' + rs->Fields(1).Value().toString() + u':'
                    + rs->Fields(2).Value().toString();
        return out;
    };
    // The program's title order: "äpfel im" before "Apfelmus", titles equal but for case by id.
    const QStringList wantedRows {
        "2:äpfel im Schlafrock:0", "4:Apfelmus:1", "6:APFELMUS:0", "1:Zwiebelkuchen:0"};
    // The title leads so that the index is in listing order, ID follows to settle equal titles,
    // and the remaining fields let the filter and the parent be read without visiting the table.
    const QStringList wantedFields {title, "ID", "FlagDeleted", "Template", "RezParent"};
    // The listing is checked before the upgrade too, so the same comparison after it proves that
    // the wider index changed the cost and not the result.
    ASSERT_EQ(listing(), wantedRows);

    for (const bool rerun : {false, true}) {
        SCOPED_TRACE(rerun ? "rerun" : "first run");
        if (rerun) {
            db->Execute(
                QStringLiteral("DELETE FROM T_VERSION WHERE Build>136"), dao::dbFailOnError);
        }
        ASSERT_TRUE(CheckDatabaseVersion(db, false));
        EXPECT_EQ(ReadDatabaseVersion(*db), kProgramVersion);
        EXPECT_EQ(indexFields(*db, table, title), wantedFields);
        EXPECT_EQ(listing(), wantedRows);
        EXPECT_EQ(
            count(*db, QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted<>0")), 1);
    }
    // queryPlan opens the file through a connection of its own, so the database is closed first
    // and the upgraded state is complete on disk.
    db->Close();

    // The listing walks the index alone, in its order; the recycle-bin count reads the
    // narrow index, not the table rows.
    const QString listingPlan = queryPlan(path(),
        QStringLiteral("SELECT ID, RezTitle, RezParent FROM T_REZ_KOPF WHERE FlagDeleted=0 AND "
                       "Template=0 ORDER BY RezTitle, ID"));
    // SQLite says COVERING INDEX when all needed columns come from the index, and mentions a TEMP
    // B-TREE when it has to sort the rows itself. The first must appear and the second must not;
    // on failure the whole plan is printed.
    EXPECT_TRUE(listingPlan.contains(QStringLiteral("COVERING INDEX T_REZ_KOPF.RezTitle")))
        << listingPlan.toStdString();
    EXPECT_FALSE(listingPlan.contains(QStringLiteral("TEMP B-TREE"))) << listingPlan.toStdString();
    const QString countPlan
        = queryPlan(path(), QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF WHERE FlagDeleted<>0"));
    EXPECT_TRUE(countPlan.contains(QStringLiteral("COVERING INDEX"))) << countPlan.toStdString();
}
