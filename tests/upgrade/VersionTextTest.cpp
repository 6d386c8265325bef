#include "database/LevelSetRewrite.h"
#include "database/SchemaVersion.h"
#include "database/UpgradeHooks.h"
#include "database/UpgradeSteps.h"

#include <gtest/gtest.h>

using namespace database;

TEST(VersionText, FixedWidthTextsCompareInVersionOrder)
{
    EXPECT_EQ(FormatVersionText(2, 10, 134), QStringLiteral("002.10.134"));
    EXPECT_EQ(FormatVersionText(1, 0, 5), QStringLiteral("001.00.005"));
    EXPECT_EQ(FormatVersionText(1, 0, 1234), QStringLiteral("001.00.1234"));
    // Text order is version order only because every field has its fixed width.
    EXPECT_LT(FormatVersionText(1, 19, 111), FormatVersionText(1, 99, 114));
    EXPECT_LT(FormatVersionText(0, 50, 73), FormatVersionText(1, 10, 90));
    EXPECT_LT(FormatVersionText(1, 10, 99), FormatVersionText(1, 19, 103));

    const VersionParts p = SplitVersionText(QStringLiteral("001.19.108"));
    EXPECT_EQ(p.major, 1);
    EXPECT_EQ(p.minor, 19);
    EXPECT_EQ(p.build, 108);
}

TEST(VersionText, DisplayForm)
{
    EXPECT_EQ(ViewVersion(QStringLiteral("002.10.134")), QStringLiteral("2.10 Build 134"));
    EXPECT_EQ(ViewVersion(QStringLiteral("001.19.103")), QStringLiteral("1.19 Build 103"));
    EXPECT_EQ(ViewVersion(QStringLiteral("000.50.036")), QStringLiteral("0.50 Build 36"));
}

TEST(VersionText, ProgramVersionComesFromTheBuildUnlessOverridden)
{
    const QString built = ProgramVersionText();
    EXPECT_EQ(built.size(), 10);
    // Every step reaches the databases this build makes and reads: none lies above the build.
    EXPECT_GE(built, QLatin1String(UpgradeSteps().back().version));
    SetProgramVersionText(QStringLiteral("002.10.134"));
    EXPECT_EQ(ProgramVersionText(), QStringLiteral("002.10.134"));
    SetProgramVersionText(QString());
    EXPECT_EQ(ProgramVersionText(), built);
}

TEST(UpgradeQuestionDefaults, BackupTickedWhenTheMajorVersionDiffers)
{
    struct Case {
        const char *db;
        const char *prog;
        bool file;
        bool optimiseFlag;
        bool backup;
        bool optimise;
    };
    const Case cases[] = {
        {"001.19.103", "002.00.126", true, false, true, false},
        {"002.10.130", "002.10.134", true, true, false, true},
        {"002.00.126", "002.10.134", true, false, true, false}, // "2.0" against "2.1"
        {"001.19.103", "002.00.126", false, true, false, false}, // ODBC: no copy, no compaction
    };
    for (const Case &c : cases) {
        UpgradeQuestion q;
        q.databaseVersion = QString::fromLatin1(c.db);
        q.programVersion = QString::fromLatin1(c.prog);
        q.isDatabaseFile = c.file;
        q.optimiseFlag = c.optimiseFlag;
        const UpgradeAnswer a = DefaultUpgradeAnswer(q);
        EXPECT_EQ(a.answer, UpgradeAnswer::Update) << c.db;
        EXPECT_EQ(a.backup, c.backup) << c.db << " " << c.prog;
        EXPECT_EQ(a.optimise, c.optimise) << c.db;
    }
}

TEST(LevelSetRewrite, OldFormBecomesCurrentForm)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("\"Frühstück\",5,0,\"Mittag\",10,1"),
            QStringLiteral("\"Frühstück;5;0\",\"Mittag;10;1\"")},
        // A comma inside a name stays a comma.
        {QStringLiteral("\"Brot, Butter\",2,0"), QStringLiteral("\"Brot, Butter;2;0\"")},
        // Already current, empty, or without a closing quote: left as it is (and the rewrite
        // ends).
        {QStringLiteral("\"Mittag;10;1\""), QStringLiteral("\"Mittag;10;1\"")},
        {QString(), QString()},
        {QStringLiteral("Mittag,10,1"), QStringLiteral("Mittag,10,1")},
        {QStringLiteral("\"Mittag,10,1"), QStringLiteral("\"Mittag,10,1")},
        {QStringLiteral("\"A,\"B\",1,0"), QStringLiteral("\"A,\"B\",1,0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RewriteLevelSet(c.in), c.out) << c.in.toStdString();
    // A second pass changes nothing.
    const QString once = RewriteLevelSet(cases[0].in);
    EXPECT_EQ(RewriteLevelSet(once), once);
}
