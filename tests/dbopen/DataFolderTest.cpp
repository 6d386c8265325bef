#include "database/DataFolder.h"
#include "DbOpenFixture.h"
#include "common/Settings.h"
#include "database/RecentDatabases.h"

#include <QFileInfo>

using namespace database;

namespace {

class DataFolder : public testing_support::DbOpenFixture { };

TEST_F(DataFolder, ModesPickAndCreateTheFolder)
{
    const QString xdgFolder = dataHome() + QStringLiteral("/Tellaron");
    SaveSetting(QString(), QStringLiteral("BASEDIR"), path("mine"), false);

    dbGlobals().BaseFolderMode = 0;
    InitDataFolder();
    EXPECT_EQ(dbGlobals().DataFolder, xdgFolder);
    EXPECT_TRUE(QFileInfo(xdgFolder).isDir());
    EXPECT_EQ(DefaultDatabaseFile(), xdgFolder + QStringLiteral("/DB/Tellaron.db"));

    dbGlobals().BaseFolderMode = 1;
    InitDataFolder();
    EXPECT_EQ(dbGlobals().DataFolder, path("prog") + u'/');
    EXPECT_EQ(DefaultDatabaseFile(), path("prog") + QStringLiteral("/DB/Tellaron.db"));

    dbGlobals().BaseFolderMode = 2;
    InitDataFolder();
    EXPECT_EQ(dbGlobals().DataFolder, path("mine"));
    EXPECT_TRUE(QFileInfo(path("mine")).isDir());

    dbGlobals().BaseFolderMode = 5;
    InitDataFolder();
    EXPECT_EQ(dbGlobals().DataFolder, path("mine"));
}

TEST_F(DataFolder, ProgramFolderThatCannotBeWrittenMovesToXdg)
{
    QFile::setPermissions(path("prog"), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(path("prog")).isWritable())
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    dbGlobals().BaseFolderMode = 1;
    InitDataFolder();
    QFile::setPermissions(path("prog"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(dbGlobals().DataFolder, dataHome() + QStringLiteral("/Tellaron"));
}

TEST_F(DataFolder, RecentRingHasNoDuplicatesNorGaps)
{
    const auto set = [](int n, const QString &v) {
        SaveSetting(QString(), QStringLiteral("DBLastUse%1").arg(n), v, true);
    };
    set(1, "/a.db");
    set(2, "/b.db");
    set(3, "");
    set(4, "/hidden.db");
    EXPECT_EQ(RecentDatabases(), QStringList({"/a.db", "/b.db"}));

    PushRecentDatabase("/b.db");
    EXPECT_EQ(RecentDatabases(), QStringList({"/b.db", "/a.db"}));
    PushRecentDatabase("");
    PushRecentDatabase("  ");
    EXPECT_EQ(RecentDatabases(), QStringList({"/b.db", "/a.db"}));
    PushRecentDatabase("/x/../a.db");
    EXPECT_EQ(RecentDatabases(), QStringList({"/x/../a.db", "/b.db"}));

    for (int i = 0; i < 12; ++i)
        PushRecentDatabase(QStringLiteral("/n%1.db").arg(i));
    const QStringList ring = RecentDatabases();
    ASSERT_EQ(ring.size(), kRecentDatabaseCount);
    EXPECT_EQ(ring.first(), "/n11.db");
    EXPECT_EQ(ring.last(), "/n3.db");
}

} // namespace
