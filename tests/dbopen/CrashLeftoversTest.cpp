#include "database/CrashLeftovers.h"
#include "DbOpenFixture.h"
#include "TestDatabases.h"
#include "common/Settings.h"
#include "database/WorkDatabase.h"

#include "common/TestFiles.h"

#include <QLockFile>
#include <QSysInfo>

using namespace database;

namespace {

class CrashLeftovers : public testing_support::DbOpenFixture {
protected:
    void TearDown() override
    {
        CloseWorkDatabase();
        openingHooks() = OpeningHooks {};
        DbOpenFixture::TearDown();
    }
    // Files named relative to the temporary folder.
    void touchAll(const QStringList &names) const
    {
        for (const QString &n : names)
            touch(n);
    }
    bool exists(const QString &relative) const { return QFileInfo::exists(path(relative)); }
};

TEST_F(CrashLeftovers, CompactionAndCreationRemainsGoWhenTheDatabaseOpens)
{
    const QString good = path("good.db");
    testing_support::makeTestDatabase(good);
    touchAll({"good.db.$$$", "good.db.$$$-wal", "good.db.new", "good.db.new-journal", "good.db.rep",
        "good.db.rep-wal", "good.db.BAK.part", "good.db.bak", "good.db.BAK"});
    SaveSetting(QString(), QStringLiteral("Database"), good, true);
    OpenWorkDatabase();
    ASSERT_NE(WorkDatabase(), nullptr);
    for (const char *gone : {"good.db.$$$", "good.db.$$$-wal", "good.db.new", "good.db.new-journal",
             "good.db.rep", "good.db.rep-wal", "good.db.BAK.part"})
        EXPECT_FALSE(exists(gone)) << gone;
    // A repair's copy of the damaged original and a finished safety copy are the user's.
    EXPECT_TRUE(exists("good.db.bak"));
    EXPECT_TRUE(exists("good.db.BAK"));
}

TEST_F(CrashLeftovers, InitFilesOfThisAndEndedRunsWithTheirFoldersGoAtStartUp)
{
    appContext().TempFolder = path("base/Tellaron-own") + u'/';
    const QStringList init {"INIT.db", "INIT.db-wal", "INIT.CSV", "INIT.ALX"};
    for (const char *folder : {"base/Tellaron-own/", "base/Tellaron-ended/", "base/Tellaron-live/",
             "base/Tellaron-unmarked/", "base/Other-1/"})
        for (const QString &f : init)
            touch(QString::fromLatin1(folder) + f);
    touch("base/Tellaron-own/recipe.tmp");
    // Killed exports and imports leave their copy of a database in a folder of their own.
    touch("base/Tellaron-ended/export-a1b2c3/Kochbuch.db");
    touch("base/Tellaron-live/export-d4e5f6/Kochbuch.db");
    // Another instance that is still running holds its folder's mark.
    QLockFile live(path("base/Tellaron-live/instance.lock"));
    ASSERT_TRUE(live.tryLock(0));
    // An ended run left its mark behind, naming a process that is gone.
    touch("base/Tellaron-ended/instance.lock");
    testing_support::writeFile(path("base/Tellaron-ended/instance.lock"),
        "2147483646\ntellaron\n" + QSysInfo::machineHostName().toUtf8() + "\n");

    RemoveTemporaryLeftovers();

    for (const QString &f : init) {
        EXPECT_FALSE(exists("base/Tellaron-own/" + f)) << f.toStdString();
        EXPECT_TRUE(exists("base/Tellaron-live/" + f)) << f.toStdString();
        EXPECT_TRUE(exists("base/Other-1/" + f)) << f.toStdString();
        // A run that has not marked its folder yet keeps its files.
        EXPECT_TRUE(exists("base/Tellaron-unmarked/" + f)) << f.toStdString();
    }
    EXPECT_TRUE(exists("base/Tellaron-own/recipe.tmp"));
    EXPECT_FALSE(exists("base/Tellaron-ended"));
    EXPECT_TRUE(exists("base/Tellaron-live/export-d4e5f6/Kochbuch.db"));
}

} // namespace
