// /IMPORT into the shared database on a server that goes away in the middle of the run (while
// a recipe is read) and does not come back: the run stops and fails, and what it leaves in the
// error log is one German message naming what is stored and the recipe to import again from.
// Skipped, visibly, without a server.
#include "common/ErrorHandler.h"
#include "common/ServerWorkDatabase.h"
#include "common/TestFiles.h"
#include "exchange/clsZIP.h"
#include "import/ui/FrmMMImport.h"
#include "recipes/RecipeDbFixture.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace testing_support;

// Named, so its helpers stay apart from the folder's other tests when they build as one unit.
namespace unattended_import_on_server {

namespace {

QByteArray mealMaster(const QStringList &titles, const QByteArray &yield = "2 Portionen")
{
    QByteArray out;
    for (const QString &t : titles)
        out += "MMMMM----- Recipe via Meal-Master (tm) v8.06\r\n\r\n      Title: " + t.toUtf8()
            + "\r\n      Yield: " + yield
            + "\r\n\r\n    100 g  Linsen\r\n\r\n  Kochen.\r\n\r\nMMMMM\r\n\r\n";
    return out;
}

class UnattendedImportOnServer : public RecipeDbFixture {
protected:
    void SetUp() override
    {
        RecipeDbFixture::SetUp();
        if (!serverConfigured())
            GTEST_SKIP() << kNoServerMessage;
        openWork(work);
        ASSERT_NE(database::WorkDatabase(), nullptr);
        server = ServerWorkDatabase::replaceWorkDatabase(path(QStringLiteral("odbc")), db());
        ASSERT_TRUE(database::WorkDatabase() && database::WorkDatabase()->IsServer());
    }
    void TearDown() override
    {
        RecipeDbFixture::TearDown();
        server.reset();
    }

    std::unique_ptr<ServerWorkDatabase> server;
};

TEST_F(UnattendedImportOnServer, AServerGoneForGoodStopsTheRunWithOneMessage)
{
    const QString first = path(QStringLiteral("m1.mmf"));
    const QString second = path(QStringLiteral("m2.mmf"));
    writeFile(first, mealMaster({"Eins", "Zwei"}));
    // The second recipe's yield unit is new: the reader adds it, and meets the loss there.
    writeFile(
        second, mealMaster({"Drei"}) + mealMaster({"Vier"}, "3 Schälchen") + mealMaster({"Fünf"}));
    const QString zip = path(QStringLiteral("Rezepte.ZIP"));
    clsZIP packer;
    ASSERT_TRUE(packer.NewZIPFile(zip));
    ASSERT_TRUE(packer.AddFile(first));
    ASSERT_TRUE(packer.AddFile(second));
    ASSERT_EQ(packer.Add(true), 0);
    const QString label = database::WorkDatabase()->Name();
    QFile log(ErrorLogPath());
    const qint64 logged = log.exists() ? log.size() : 0;

    server->proxy().goAwayAt("Schälchen");
    EXPECT_FALSE(import::ui::ImportFileUnattended(nullptr, zip, 0));

    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    log.seek(logged);
    const QStringList lines
        = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].contains(
        QStringLiteral("#0:Import abgebrochen: Die Verbindung zum Datenbank-Server '%1' ist "
                       "unterbrochen und ließ sich nicht wieder herstellen. 2 Rezepte dieses "
                       "Imports sind gespeichert. Bitte importieren Sie, sobald der Server "
                       "wieder erreichbar ist, ab diesem Rezept erneut: %2 (ZIP: m2.mmf), "
                       "Zeile 1: \"Drei\"/Import")
            .arg(label, zip)))
        << lines[0].toStdString();
    EXPECT_EQ(server->value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")).toInt(), 2);
}

// The import window's result page after a run whose batch was cut at its COMMIT, a recipe of
// the file a duplicate of one before it: the page counts and names what the server holds,
// and skips nothing because of a recipe that was never stored.
TEST_F(UnattendedImportOnServer, TheResultPageOfARunCutAtItsCommitMatchesTheServer)
{
    using Cut = ServerProxy::Cut;
    const struct {
        Cut cut;
        bool away;
        const char *imported;
        const char *failed;
        int stored;
    } cases[] = {{Cut::BeforeServer, false, "0", "3", 0}, {Cut::AfterCommit, false, "2", "0", 2},
        {Cut::AfterCommit, true, "0", "0", 2}};
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(++round);
        server->proxy().setAway(false);
        dao::Database &shared = *database::WorkDatabase();
        if (shared.CommitInDoubt())
            shared.SettleCommit(shared.DoubtfulCommit());
        const QString soup = QStringLiteral("Erbsensuppe %1").arg(round);
        const QString file = path(QStringLiteral("cut%1.mmf").arg(round));
        writeFile(file, mealMaster({soup, QStringLiteral("Linsensalat %1").arg(round), soup}));
        const int before = server->value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")).toInt();
        server->proxy().cutNextCommit(c.cut, c.away, "INSERT INTO \"T_REZ_KOPF\"");
        import::ui::FrmMMImport w(nullptr, &shared);
        w.AutoImport = true;
        w.AddFile(file);
        w.Setframe(0);
        w.show();
        w.findChild<QPushButton *>(QStringLiteral("cmdStart"))->click();
        ASSERT_TRUE(w.ImportDone());
        EXPECT_TRUE(server->proxy().cutDone());
        EXPECT_EQ(server->value(QStringLiteral("SELECT COUNT(*) FROM T_REZ_KOPF")).toInt(),
            before + c.stored);
        const auto label = [&w](const char *name) {
            return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
        };
        EXPECT_EQ(label("Anzahl"), QString::fromLatin1(c.imported));
        EXPECT_EQ(label("lblFailed"), QString::fromLatin1(c.failed));
        const QString page
            = w.findChild<QPlainTextEdit *>(QStringLiteral("txtMessages"))->toPlainText();
        // The duplicate is skipped only where its twin is stored and the server said so.
        const bool skipped = c.stored > 0 && !c.away;
        EXPECT_EQ(label("lblSkipped"), skipped ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(page.contains(QStringLiteral("übersprungen")), skipped) << page.toStdString();
        if (c.away) {
            EXPECT_TRUE(w.RunError().contains(QStringLiteral("nicht bekannt")))
                << w.RunError().toStdString();
        }
    }
}

} // namespace

} // namespace unattended_import_on_server
