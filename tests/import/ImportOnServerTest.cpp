// An import into a database on a server whose connection is cut: at a batch's COMMIT the
// run counts the batch as the server holds it; when the server goes away and does not come
// back, the run stops with one message that says how many recipes are stored and where to go
// on. Skipped, visibly, without a server.
#include "common/ServerProxy.h"
#include "common/ServerTestSupport.h"
#include "common/TestFiles.h"
#include "database/SchemaBuilder.h"
#include "exchange/clsZIP.h"
#include "import/ImportLookup.h"
#include "import/ImportRun.h"
#include "import/ImportSave.h"
#include "platform/dao/Dao.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

// Named, so its helpers stay apart from the folder's other tests when they build as one unit.
namespace import_on_server {

using Cut = ServerProxy::Cut;

namespace {

QByteArray recipes(const QStringList &titles)
{
    QByteArray out;
    for (const QString &t : titles)
        out += "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: " + t.toUtf8()
            + "\r\n      Yield: 2 Portionen\r\n\r\n      1    Ei\r\n\r\n  "
              "Kochen.\r\n\r\nMMMMM\r\n\r\n";
    return out;
}

class ImportOnServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!serverConfigured())
            GTEST_SKIP() << kNoServerMessage;
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(proxy.listening());
        scratch = std::make_unique<ServerScratch>(ServerScratch::Schema, QStringLiteral("import"));
        auto setup = open(dao::ServerLoginFromEnvironment());
        database::CreateWorkSchema(*setup);
        setup->Execute(QStringLiteral(
            "INSERT INTO T_REZ_KOPFEINHEIT (ID,NameD,NameE) VALUES (1,'Portionen','servings')"));
        db = open(proxy.login());
    }
    std::unique_ptr<dao::Database> open(dao::ServerLogin login)
    {
        login.schema = scratch->name();
        return dao::OpenServerDatabase(login);
    }
    // The titles the server holds, read past the proxy.
    QStringList stored()
    {
        auto look = open(dao::ServerLoginFromEnvironment());
        QStringList titles;
        for (auto rs
             = look->OpenRecordset(QStringLiteral("SELECT RezTitle FROM T_REZ_KOPF ORDER BY ID"),
                 dao::dbOpenSnapshot);
             !rs->EOF(); rs->MoveNext())
            titles << rs->Fields(0).Value().toString();
        return titles;
    }
    struct Run {
        ImportRunResult result;
        ImportSaveCounters counted;
    };
    Run import(const QStringList &files)
    {
        DatabaseImportLookup lookup(*db);
        ImportSession session(lookup);
        session.AutoImport = true;
        ImportSaver saver(session, *db, ImportSaveOptions {});
        ImportRun run(session, *db, SavingHooks(saver));
        Run done;
        done.result = run.Run(files);
        done.counted = saver.Counters();
        return done;
    }
    QString file(const QString &name, const QStringList &titles)
    {
        const QString path = dir.filePath(name);
        writeFile(path, recipes(titles));
        return path;
    }

    QTemporaryDir dir;
    ServerProxy proxy;
    std::unique_ptr<ServerScratch> scratch;
    std::unique_ptr<dao::Database> db;
};

// The batch's COMMIT is cut before the server has it, on the program's side only (the server
// keeps waiting in the transaction), or after the server stored it: the result, the saver's
// counts and the messages say what the server holds.
TEST_F(ImportOnServer, ABatchCutAtItsCommitIsCountedAsTheServerHoldsIt)
{
    const struct {
        Cut cut;
        bool stored;
    } cases[]
        = {{Cut::BeforeServer, false}, {Cut::ProgramSideOnly, false}, {Cut::AfterCommit, true}};
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.cut));
        const QStringList titles {QStringLiteral("Suppe %1").arg(++round),
            QStringLiteral("Salat %1").arg(round), QStringLiteral("Torte %1").arg(round)};
        const QStringList before = stored();
        proxy.cutNextCommit(c.cut, false, "INSERT INTO \"T_REZ_KOPF\"");
        const Run r = import({file(QStringLiteral("r%1.mmf").arg(round), titles)});
        EXPECT_TRUE(proxy.cutDone());
        EXPECT_TRUE(r.result.Error.isEmpty()) << r.result.Error.toStdString();
        EXPECT_EQ(stored(), c.stored ? before + titles : before);
        EXPECT_EQ(r.result.Imported, c.stored ? 3 : 0);
        EXPECT_EQ(r.counted.Imported, c.stored ? 3 : 0);
        EXPECT_EQ(r.result.Failed, c.stored ? 0 : 3);
        const QString told = r.result.Messages.join(u'\n');
        EXPECT_EQ(told.contains(QStringLiteral("3 Rezepte nicht gespeichert")), !c.stored)
            << told.toStdString();
        EXPECT_EQ(
            told.contains(QStringLiteral("\"Salat %1\" nicht gespeichert").arg(round)), !c.stored)
            << told.toStdString();
    }
}

// CookML lines that use a recipe of the file, one further down and one above, are stored as
// links to those recipes on the server too.
TEST_F(ImportOnServer, CookMLRecipeLinksAreStoredOnTheServer)
{
    const QString path = dir.filePath(QStringLiteral("links.cml"));
    const auto recipe = [](const char *title, const char *rid, const char *uses) {
        return QByteArray("<recipe lang=\"DE\"><head title=\"") + title
            + "\" servingqty=\"2\" rid=\"" + rid + "\"/><part><ingredient qty=\"1\" unit=\"\" "
            + "item=\"Teil\" rid=\"" + uses + "\"/></part><preparation><step>Mischen.</step>"
            + "</preparation></recipe>\r\n";
    };
    writeFile(path,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cookml version=\"1.1.3\" "
        "prog=\"Tellaron\">\r\n"
            + recipe("Vorne", "11,12", "21,22") + recipe("Hinten", "21,22", "11,12")
            + "</cookml>\r\n");
    const Run r = import({path});
    EXPECT_EQ(r.result.Imported, 2) << r.result.Messages.join(u'\n').toStdString();
    auto look = open(dao::ServerLoginFromEnvironment());
    QStringList links;
    for (auto rs = look->OpenRecordset(
             QStringLiteral("SELECT K.RezTitle, U.RezTitle FROM (T_REZ_ZUTAT Z INNER JOIN "
                            "T_REZ_KOPF K ON Z.ID=K.ID) INNER JOIN T_REZ_KOPF U ON "
                            "Z.ZutBLSID=U.ID WHERE Z.ZutRezept<>0 ORDER BY K.RezTitle"),
             dao::dbOpenSnapshot);
         !rs->EOF(); rs->MoveNext())
        links << rs->Fields(0).Value().toString() + QStringLiteral(" > ")
                + rs->Fields(1).Value().toString();
    EXPECT_EQ(
        links, (QStringList {QStringLiteral("Hinten > Vorne"), QStringLiteral("Vorne > Hinten")}));
}

// A recipe skipped as the duplicate of one saved in the same batch is skipped only when the
// server stores that batch: otherwise it is not stored either, and the result says so (or,
// with the server away, leaves it to the one message that says where to go on).
TEST_F(ImportOnServer, ASkipBecauseOfARecipeOfACutBatchIsNotReportedAsSkipped)
{
    const struct {
        Cut cut;
        bool away;
        bool stored;
    } cases[] = {{Cut::AfterCommit, false, true}, {Cut::BeforeServer, false, false},
        {Cut::AfterCommit, true, true}, {Cut::BeforeServer, true, false}};
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("cut %1, away %2").arg(int(c.cut)).arg(c.away).toStdString());
        proxy.setAway(false);
        if (db->CommitInDoubt()) // the round before left it so
            db->SettleCommit(db->DoubtfulCommit());
        ++round;
        const QString soup = QStringLiteral("Suppe %1").arg(round);
        const QString salad = QStringLiteral("Salat %1").arg(round);
        const QStringList before = stored();
        proxy.cutNextCommit(c.cut, c.away, "INSERT INTO \"T_REZ_KOPF\"");
        const Run r = import({file(QStringLiteral("d%1.mmf").arg(round), {soup, salad, soup})});
        ASSERT_TRUE(proxy.cutDone());
        const QStringList expected = c.stored ? before + QStringList {soup, salad} : before;
        EXPECT_EQ(stored(), expected);
        const QString told = r.result.Messages.join(u'\n');
        const bool skipTold = told.contains(QStringLiteral("übersprungen: Doppelt zu Rezept"));
        EXPECT_EQ(r.result.Skipped, c.stored && !c.away ? 1 : 0);
        EXPECT_EQ(skipTold, c.stored && !c.away) << told.toStdString();
        EXPECT_EQ(r.result.Error.isEmpty(), !c.away) << r.result.Error.toStdString();
        if (c.away) {
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
            EXPECT_TRUE(r.result.Error.endsWith(QStringLiteral("Zeile 1: \"%1\"").arg(soup)))
                << r.result.Error.toStdString();
            EXPECT_EQ(r.result.Failed, 0);
        } else if (!c.stored) {
            EXPECT_EQ(r.result.Failed, 3);
            EXPECT_TRUE(told.contains(QStringLiteral("3 Rezepte nicht gespeichert")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(
                QStringLiteral("\"%1\" nicht gespeichert: doppelt zu \"%1\" aus diesem Import, das "
                               "nicht gespeichert wurde")
                    .arg(soup)))
                << told.toStdString();
        }
    }
}

// The server goes away in the middle of the second input and does not come back: the run
// stops there with one message, and nothing after is tried or named. Or the server stores a
// batch and goes away before its answer arrives: then the message says that it is not known
// whether that batch is stored.
TEST_F(ImportOnServer, AServerThatStaysAwayStopsTheRunWithOneMessage)
{
    const QString first = file(QStringLiteral("m1.mmf"), {"Eins", "Zwei"});
    const QString second = file(QStringLiteral("m2.mmf"), {"Drei", "Vier", "Fünf"});
    const QString zip = dir.filePath(QStringLiteral("pack.ZIP"));
    clsZIP packer;
    ASSERT_TRUE(packer.NewZIPFile(zip));
    ASSERT_TRUE(packer.AddFile(first));
    ASSERT_TRUE(packer.AddFile(second));
    ASSERT_EQ(packer.Add(true), 0);

    const QString server = db->Name();
    proxy.goAwayAt("Vier");
    Run r = import({zip, first});
    EXPECT_EQ(r.result.Error,
        QStringLiteral("Import abgebrochen: Die Verbindung zum Datenbank-Server '%1' ist "
                       "unterbrochen und ließ sich nicht wieder herstellen. 2 Rezepte dieses "
                       "Imports sind gespeichert. Bitte importieren Sie, sobald der Server "
                       "wieder erreichbar ist, ab diesem Rezept erneut: %2 (ZIP: m2.mmf), "
                       "Zeile 1: \"Drei\"")
            .arg(server, zip))
        << r.result.Error.toStdString();
    EXPECT_TRUE(r.result.Messages.isEmpty()) << r.result.Messages.join(u'\n').toStdString();
    EXPECT_EQ(r.result.Imported, 2);
    EXPECT_EQ(r.counted.Imported, 2);
    EXPECT_EQ(r.result.Failed, 0);
    EXPECT_EQ(r.result.Inputs, 2); // the file listed after the archive is not read
    EXPECT_EQ(stored(), QStringList({"Eins", "Zwei"}));

    proxy.setAway(false);
    proxy.cutNextCommit(Cut::AfterCommit, true, "INSERT INTO \"T_REZ_KOPF\"");
    r = import({file(QStringLiteral("m3.mmf"), {"Sechs", "Sieben"})});
    EXPECT_EQ(r.result.Error,
        QStringLiteral("Import abgebrochen: Die Verbindung zum Datenbank-Server '%1' ist "
                       "unterbrochen und ließ sich nicht wieder herstellen. 0 Rezepte dieses "
                       "Imports sind gespeichert. Ob die 2 Rezepte danach gespeichert sind, ist "
                       "nicht bekannt: die Verbindung brach ab, als der Server sie speicherte. "
                       "Bitte importieren Sie, sobald der Server wieder erreichbar ist, ab diesem "
                       "Rezept erneut: %2, Zeile 1: \"Sechs\"")
            .arg(server, dir.filePath(QStringLiteral("m3.mmf"))))
        << r.result.Error.toStdString();
    EXPECT_TRUE(r.result.Messages.isEmpty()) << r.result.Messages.join(u'\n').toStdString();
    EXPECT_TRUE(db->CommitInDoubt());
    EXPECT_EQ(stored(), QStringList({"Eins", "Zwei", "Sechs", "Sieben"}));
}

} // namespace

} // namespace import_on_server
