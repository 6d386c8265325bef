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

} // namespace

} // namespace unattended_import_on_server
