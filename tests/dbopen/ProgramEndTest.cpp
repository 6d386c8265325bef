#include "database/ProgramEnd.h"
#include "DbOpenFixture.h"
#include "TestDatabases.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"

#include <cstdlib>

using namespace database;

namespace {

class EndOfProgram : public testing_support::DbOpenFixture {
protected:
    void SetUp() override
    {
        DbOpenFixture::SetUp();
        openingHooks() = OpeningHooks {};
        good = path("good.db");
        testing_support::makeTestDatabase(good);
        SaveSetting(QString(), QStringLiteral("Database"), good, true);
    }
    void TearDown() override
    {
        SetProgramEndHandler({});
        CloseWorkDatabase();
        DbOpenFixture::TearDown();
    }
    QString good;
};

TEST_F(EndOfProgram, ClosesTheWorkDatabaseBeforeTheShellLeavesAndUnwinds)
{
    OpenWorkDatabase();
    ASSERT_NE(WorkDatabase(), nullptr);
    int calls = 0;
    bool closedFirst = false;
    SetProgramEndHandler([&] {
        ++calls;
        closedFirst = WorkDatabase() == nullptr;
    });
    EXPECT_THROW(EndProgram(), ProgramEnd);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(closedFirst);
    // The closed file carries no write-ahead log any more.
    EXPECT_FALSE(QFileInfo::exists(good + "-wal"));

    // Without a handler (command-line runs) it still unwinds instead of exiting.
    OpenWorkDatabase();
    SetProgramEndHandler({});
    EXPECT_THROW(EndProgram(), ProgramEnd);
    EXPECT_EQ(WorkDatabase(), nullptr);
}

TEST_F(EndOfProgram, ProgramEndPassesHandlersOfOrdinaryErrors)
{
    bool caughtAsError = false;
    EXPECT_THROW(
        {
            try {
                EndProgram();
            } catch (const std::exception &) {
                caughtAsError = true;
            }
        },
        ProgramEnd);
    EXPECT_FALSE(caughtAsError);
}

// Leaving the process while the work database is still open must not run its close after the
// data-access layer's own statics were destroyed.
TEST(EndOfProgramDeath, ExitWithAnOpenWorkDatabaseEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this body from a fresh start: the work database's holder then exists
    // before the layer's first connection, the order that used to corrupt the heap at exit.
    CloseWorkDatabase();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("open.db");
    testing_support::makeTestDatabase(file);
    EXPECT_EXIT(
        {
            appContext().SettingsFilePath = dir.filePath("Tellaron.INI");
            SaveSetting(QString(), QStringLiteral("Database"), file, true);
            OpenWorkDatabase();
            std::exit(WorkDatabase() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
