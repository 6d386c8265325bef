#include "OldVersionDatabase.h"
#include "UpgradeTestSupport.h"

#include "common/AppContext.h"
#include "database/DatabaseTemplate.h"
#include "database/DatabaseVersion.h"
#include "database/ReplaceGuard.h"
#include "database/SchemaBuilder.h"
#include "exchange/clsZIP.h"
#include "platform/dao/Dao.h"

#include <QDir>
#include <QFile>

using namespace database;
using namespace testing_support;

namespace {

class TemplateTarget : public UpgradeFixture {
protected:
    void SetUp() override
    {
        UpgradeFixture::SetUp();
        prepareTemplateWork();
        // The data source stands for a server database: here a file in the test folder.
        SetOdbcOpener([this](const QString &dataSource, const QString &) {
            return dao::OpenDatabase(path(dataSource), false, false);
        });
        // A template of the current schema, packed as the program ships it.
        QDir().mkpath(path(QStringLiteral("program")));
        const QString templ = path(QStringLiteral("program/INIT.db"));
        {
            auto db = dao::CreateDatabase(templ);
            CreateWorkSchema(*db);
            WriteCreationRow(*db);
        }
        clsZIP zip;
        ASSERT_TRUE(zip.NewZIPFile(path(QStringLiteral("program/INIT.ZIP"))));
        ASSERT_TRUE(zip.AddFile(templ));
        ASSERT_EQ(zip.Add(false), 0);
    }
    void TearDown() override
    {
        SetOdbcOpener(nullptr);
        replaceGuardHooks() = ReplaceGuardHooks {};
        UpgradeFixture::TearDown();
    }
};

} // namespace

TEST_F(TemplateTarget, KeepingTheDataOfAnOlderSourceOnlyUpgradesIt)
{
    {
        auto db = CreateDatabaseAtVersion(path(QStringLiteral("Server.db")), "001.19.103");
        FillSampleRows(*db);
    }
    // What the version check alone makes of the same database.
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("Server.db")), path(QStringLiteral("Copy.db"))));
    auto expected = dao::OpenDatabase(path(QStringLiteral("Copy.db")));
    ASSERT_TRUE(CheckDatabaseVersion(expected, false));

    // The source has users: its supervisor logs in to it first.
    replaceGuardHooks().supervisorLogin = [](dao::Database &, const QString &) { return true; };
    user.answerFor(QStringLiteral("enthält bereits Tellaron-Daten"), interaction::vbNo);
    QString source = QStringLiteral("Server.db");
    EXPECT_TRUE(CreateDatabaseFromTemplate(source, true, QStringLiteral("ODBC;DSN=Server"), true,
        QString(), path(QStringLiteral("program"))));
    EXPECT_TRUE(user.saw(QStringLiteral("Fortfahren und Daten löschen")));

    auto db = dao::OpenDatabase(path(QStringLiteral("Server.db")));
    EXPECT_EQ(ReadDatabaseVersion(*db), ProgramVersionText());
    auto rs = db->OpenRecordset(
        QStringLiteral("SELECT COUNT(*) FROM T_VERSION WHERE Desc=\"DB Created\""));
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 0);
    const Snapshot got = TakeSnapshot(*db);
    const Snapshot want = TakeSnapshot(*expected);
    ASSERT_EQ(got.keys(), want.keys());
    for (const QString &table : want.keys())
        EXPECT_EQ(Canonical(got[table]), Canonical(want[table])) << table.toStdString();
}
