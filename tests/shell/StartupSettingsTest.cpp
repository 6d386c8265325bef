// Start-up's reading of settings, the recent rings, version checks and command-line switches.
#include "common/AppContext.h"
#include "common/ProgramArguments.h"
#include "common/ProgramGlobals.h"
#include "common/Settings.h"
#include "common/SettingsSandbox.h"
#include "shell/ShellGlobals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shell;

namespace {

// The tests store settings or files, run a start-up function and compare what it leaves in
// programGlobals(), appContext() or the settings themselves. The fixture gives its tests a
// settings sandbox and fresh program globals, so each begins by writing its own input. Order
// matters inside a test: the settings come first, then the loader, then the checks. The plain
// tests work on functions that get their input as arguments, except the command-line test, which
// changes appContext() and puts it back.
class StartupSettings : public ::testing::Test {
protected:
    // The loaders write into process-wide globals; without this reset a ring or option loaded by
    // one test would still be there in the next.
    void SetUp() override { programGlobals() = ProgramGlobals {}; }
    // The last argument of SaveSetting picks the store: false for the user's own settings, true
    // for the shared ones.
    static void user(const char *key, const QString &value)
    {
        SaveSetting(QString(), QString::fromLatin1(key), value, false);
    }
    // Takes a section as well, because tool entries are stored under TOOLS1, TOOLS3 and so on.
    static void shared(const QString &section, const char *key, const QString &value)
    {
        SaveSetting(section, QString::fromLatin1(key), value, true);
    }
    // As a member it is constructed before SetUp runs and destroyed after the test, and gtest
    // builds a new fixture object for every test.
    testing_support::SettingsSandbox sandbox;
};

// Pads with 0, the empty slot, because rings are compared at full length: ring({5, 7}) is 5, 7 and
// eighteen zeros.
QList<qint32> ring(std::initializer_list<qint32> ids, qsizetype size = 20)
{
    QList<qint32> r(ids);
    r.resize(size, 0);
    return r;
}

} // namespace

TEST(RecentRing, PushKeepsOneEntryInFrontAndNoGaps)
{
    QList<qint32> oneToTwenty;
    for (int i = 1; i <= 20; ++i)
        oneToTwenty << i;
    // Pushing 5 moves it from fifth place to the front: 1 to 4 shift back by one, 6 to 20 stay
    // where they are.
    QList<qint32> expected = {5, 1, 2, 3, 4};
    for (int i = 6; i <= 20; ++i)
        expected << i;
    // In the third case both 3s leave 3, 7, 3, 9 before 3 goes in front, which gives 3, 7, 9 and
    // one more empty slot at the end.
    struct Case {
        QList<qint32> before;
        qint32 id;
        QList<qint32> after;
    } cases[] = {
        {oneToTwenty, 5, expected}, {ring({7}), 7, ring({7})},
        {ring({3, 7, 3, 9}), 3, ring({3, 7, 9})},
        {ring({4, 0, 6}), 8, ring({8, 4, 6})}, // an empty slot in the middle closes
        {ring({1, 2}), 0, ring({1, 2})}, // no empty entry is pushed
    };
    // Not const, because PushRing changes the list in place.
    for (Case &c : cases) {
        PushRing(c.before, c.id);
        EXPECT_EQ(c.before, c.after) << "push " << c.id;
    }
    // A full ring drops its oldest id.
    QList<qint32> full = oneToTwenty;
    // 99 is not in the ring yet, so 1 to 20 shift back by one and 20 falls off the end, leaving 19
    // as the last id.
    PushRing(full, 99);
    EXPECT_EQ(full.size(), 20);
    EXPECT_EQ(full.first(), 99);
    EXPECT_EQ(full.last(), 19);
}

TEST_F(StartupSettings, DefaultsWithoutAnySettingsFile)
{
    LoadRecentRings();
    ReadUserSettings();
    ReadToolTable();
    const ProgramGlobals &g = programGlobals();
    EXPECT_EQ(g.RingSize, 25);
    EXPECT_EQ(g.RecipeRing, ring({}, 25));
    EXPECT_EQ(g.MenuRing, ring({}, 25));
    EXPECT_TRUE(g.Settings.ShowTips);
    EXPECT_FALSE(g.Settings.ShowSearch);
    EXPECT_EQ(g.Settings.ExportBreak, 70);
    EXPECT_EQ(g.Settings.DecimalPlaces, 2);
    EXPECT_EQ(appContext().EditFlags, 12);
    EXPECT_TRUE(appContext().ToolDefinitions.isEmpty());
    // The recipe text begins with the ring size, so an empty ring still gives "25"; the menu text
    // has no size and is empty.
    EXPECT_EQ(RecipeRingSettingText(), "25");
    EXPECT_EQ(MenuRingSettingText(), "");
}

TEST_F(StartupSettings, RingsFromTheirSettingsAndBack)
{
    // The first number of EditRing is the size: 12 and 10 come out as 20, while 25 is kept. From
    // "25,5,0,x,5,7" the 0, the x and the second 5 are dropped, leaving 5, 7. EditMenuRing holds
    // ids alone and its ring takes the size of the recipe ring.
    struct Case {
        QString editRing;
        QString menuRing;
        qint32 size;
        QList<qint32> recipes;
        QList<qint32> menus;
        QString storedRing;
    } cases[] = {
        {"12,5,7", "4,9", 20, ring({5, 7}), ring({4, 9}), "20,5,7"},
        {"10,4,2", "", 20, ring({4, 2}), ring({}), "20,4,2"},
        {"25,5,0,x,5,7", "9,,9", 25, ring({5, 7}, 25), ring({9}, 25), "25,5,7"},
    };
    for (const Case &c : cases) {
        user("EditRing", c.editRing);
        user("EditMenuRing", c.menuRing);
        // The globals are not reset between cases, so a load must replace the old rings: the empty
        // menu text of the second case has to clear 4, 9.
        LoadRecentRings();
        const ProgramGlobals &g = programGlobals();
        EXPECT_EQ(g.RingSize, c.size) << qPrintable(c.editRing);
        EXPECT_EQ(g.RecipeRing, c.recipes) << qPrintable(c.editRing);
        EXPECT_EQ(g.MenuRing, c.menus) << qPrintable(c.menuRing);
        EXPECT_EQ(RecipeRingSettingText(), c.storedRing);
    }
    // Thirty ids in a ring of 25 keep the first 25.
    QStringList ids = {"25"};
    for (int i = 1; i <= 30; ++i)
        ids << QString::number(i);
    user("EditRing", ids.join(u','));
    LoadRecentRings();
    EXPECT_EQ(programGlobals().RecipeRing.last(), 25);
    SaveRecentRings();
    // 26 entries are the size and the 25 ids that fitted.
    EXPECT_EQ(GetSetting(QString(), "EditRing", QString(), false), ids.mid(0, 26).join(u','));
}

TEST_F(StartupSettings, UserSettingsKeepUsableValues)
{
    user("EditSortModus", "5");
    user("EditMasse", "2");
    // Out of the accepted range, so the default of 70 is expected below.
    user("ExportBreak", "300");
    user("ShowTips", "0");
    user("EditSaveDel", "WAHR"); // not a number: counts as 0
    ReadUserSettings();
    const UserSettings &s = programGlobals().Settings;
    EXPECT_EQ(s.EditSortModus, 0);
    EXPECT_EQ(s.DecimalPlaces, 4);
    EXPECT_EQ(s.ExportBreak, 70);
    EXPECT_FALSE(s.ShowTips);
    EXPECT_FALSE(s.EditSaveDel);
    EXPECT_FALSE(appContext().SaveToRecycleBin);
    // The stored number is not the number of places: 2 gave four places, 3 gives two. The second
    // read must also overwrite the 4 from the first.
    user("EditMasse", "3");
    ReadUserSettings();
    EXPECT_EQ(programGlobals().Settings.DecimalPlaces, 2);
}

TEST_F(StartupSettings, ToolTableAndSnippets)
{
    shared(QString(), "ToolCount", "3");
    shared("TOOLS1", "Name", "Packer");
    shared("TOOLS1", "Command", "zip &fil");
    shared("TOOLS1", "Action", "3");
    shared("TOOLS1", "ActionType", "16385");
    // TOOLS2 is left out. It still takes its place in the table, with an empty name and action -1,
    // so section TOOLS3 stays at index 2.
    shared("TOOLS3", "Name", "Leser");
    shared("TOOLS3", "Action", "1");
    ReadToolTable();
    const QList<ToolDefinition> &tools = appContext().ToolDefinitions;
    // Stops the test here on a wrong size, since the lines below index the list.
    ASSERT_EQ(tools.size(), 3);
    EXPECT_EQ(tools[0].Command, "zip &fil");
    EXPECT_EQ(tools[0].Action, 3);
    EXPECT_EQ(tools[0].ActionType, 16385);
    EXPECT_TRUE(tools[1].Name.isEmpty());
    EXPECT_EQ(tools[1].Action, -1);
    EXPECT_EQ(tools[2].Action, 1);

    user("Floskel0", "Guten Appetit");
    // This marker stands for an unused snippet and is read as empty text.
    user("Floskel1", "<UNBENUTZT>");
    LoadTextSnippets();
    EXPECT_EQ(appContext().FloskelText[0], "Guten Appetit");
    EXPECT_EQ(appContext().FloskelText[1], "");
}

TEST_F(StartupSettings, UmlautListIsCopiedWhenNewerUnlessEditedAndRead)
{
    QTemporaryDir program;
    const QString programList = program.filePath("Tellaron.UML");
    QString settings = appContext().SettingsFilePath;
    // Swaps the last three characters of the settings path for UML, so the user's copy lies next
    // to the settings file.
    const QString beside = settings.left(settings.size() - 3) + "UML";
    // Sets the modification time back, so that newer and older do not depend on how fast the test
    // runs. ReadWrite keeps the content, which WriteOnly would cut to nothing.
    auto age = [](const QString &path, int ageSeconds) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(
            QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    };
    // The inner block closes the file before its time is set; a later flush of the written text
    // would make it new again.
    auto write = [&age](const QString &path, const QByteArray &text, int ageSeconds) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        age(path, ageSeconds);
    };
    // With neither list present nothing is copied and the exclusion list is empty.
    EXPECT_FALSE(LoadUmlautExclusionList(programList));
    EXPECT_EQ(appContext().UmlautExclusionList, "");
    EXPECT_FALSE(QFile::exists(beside));

    write(programList, "Aktuell\r\nQuelle\n", 100);
    EXPECT_FALSE(LoadUmlautExclusionList(programList));
    EXPECT_EQ(appContext().UmlautExclusionList, "AKTUELL,QUELLE");
    // A newer default replaces a copy the user never edited.
    age(beside, 200);
    // The copy is now 200 seconds old and the default 100, so the default counts as newer.
    write(programList, "Aktuell\r\nFeuer\r\n", 100);
    EXPECT_FALSE(LoadUmlautExclusionList(programList));
    EXPECT_EQ(appContext().UmlautExclusionList, "AKTUELL,FEUER");
    // An edited list stays when a newer default comes; the user is told once.
    write(beside, "Eigen", 10);
    EXPECT_FALSE(LoadUmlautExclusionList(programList));
    EXPECT_EQ(appContext().UmlautExclusionList, "EIGEN");
    // At age 0 the default is newer than the edited copy of 10 seconds, which makes the next call
    // return true, and the one after it false.
    write(programList, "Neu", 0);
    EXPECT_TRUE(LoadUmlautExclusionList(programList));
    EXPECT_EQ(appContext().UmlautExclusionList, "EIGEN");
    EXPECT_FALSE(LoadUmlautExclusionList(programList));
    EXPECT_EQ(appContext().UmlautExclusionList, "EIGEN");
    write(beside, "Aktuell\nQuelle\nSteuer\n", 0); // Linux line ends
    LoadUmlautExclusionList(programList);
    EXPECT_EQ(appContext().UmlautExclusionList, "AKTUELL,QUELLE,STEUER");
    // Windows-1252 of a hand-written file, several words on a line.
    write(beside,
        "Br\xfc"
        "der, Aktuell\r\n\r\n  \r\n",
        0);
    // The byte fc alone is not valid UTF-8 and is ü in Windows-1252. The literal is split after it
    // because d and e are hex digits and would join the escape. Blank lines add no empty words.
    LoadUmlautExclusionList(programList);
    EXPECT_EQ(appContext().UmlautExclusionList, QString::fromUtf8("BRÜDER,AKTUELL"));
}

TEST(ProgramVersions, CompareByNumber)
{
    // Compared as text, 2.9 would come after 2.10, because the character 9 is greater than 1.
    EXPECT_LT(CompareProgramVersions("Tellaron v2.9.100", "Tellaron v2.10.134"), 0);
    EXPECT_GT(CompareProgramVersions("Tellaron v10.00.000", "Tellaron v9.99.999"), 0);
    EXPECT_EQ(CompareProgramVersions("Tellaron v2.10.134", "Tellaron v2.10.134"), 0);
    EXPECT_LT(CompareProgramVersions("Tellaron v2.10.99", "Tellaron v2.10.134"), 0);
    EXPECT_EQ(MakeVersionText(2, 10, 134), "v2.10.134");
    // The middle number is padded to two digits, and a last number of four digits is not cut.
    EXPECT_EQ(MakeVersionText(2, 1, 1234), "v2.01.1234");
}

TEST_F(StartupSettings, InformationFileOncePerNewVersion)
{
    programGlobals().ProgramTitle = "Tellaron v2.10.134";
    // The two older shared values are both raised to the running version, but only 1.99.999 sets
    // the flag. The newer 2.11.000 is not lowered, and on the first start the shared value stays
    // empty.
    struct Case {
        QString shared;
        bool flagged;
        QString sharedAfter;
    } cases[] = {
        {"", true, ""}, // first start: the personal value is new
        {"Tellaron v2.09.100", false, "Tellaron v2.10.134"},
        {"Tellaron v1.99.999", true, "Tellaron v2.10.134"},
        {"Tellaron v2.11.000", false, "Tellaron v2.11.000"}, // a newer program ran here
    };
    for (const Case &c : cases) {
        shared(QString(), "ProgVersion", c.shared);
        // The personal value is current except on the first start.
        user("ProgVersion", c.shared.isEmpty() ? QString() : programGlobals().ProgramTitle);
        EXPECT_EQ(CheckNewProgramVersion(), c.flagged) << qPrintable(c.shared);
        EXPECT_EQ(GetSetting(QString(), "ProgVersion", QString(), true), c.sharedAfter);
        EXPECT_EQ(GetSetting(QString(), "ProgVersion", QString(), false), "Tellaron v2.10.134");
    }
    // The last case left the personal value current, so another call reports nothing new.
    EXPECT_FALSE(CheckNewProgramVersion());
}

TEST(CommandLine, ImportAndSpecialSwitches)
{
    // Without quotes the name ends at the comma, so "a.mmf,b.mmf" gives a.mmf; inside quotes,
    // blanks and commas belong to the name.
    struct Case {
        QString line;
        std::optional<QString> file;
    } cases[] = {
        {"/IMPORT rezepte.mmf", "rezepte.mmf"},
        {"   /import Rezepte.MMF", "Rezepte.MMF"},
        {"/IMPORT \"/home/anna/Meine Rezepte, alt.mmf\"", "/home/anna/Meine Rezepte, alt.mmf"},
        {"/IMPORT a.mmf,b.mmf", "a.mmf"},
        {"/IMPORT ", std::nullopt},
        {"/IMPORTX a", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImportArgument(c.line), c.file) << qPrintable(c.line);

    // The program's arguments as the system hands them over: each file stays whole.
    const struct {
        QStringList arguments;
        std::optional<QString> file;
    } started[] = {
        {{"/IMPORT", "Rezepte/a,b.mmf"}, "Rezepte/a,b.mmf"},
        {{"/import", "Omas \"beste\" Rezepte.mmf"}, "Omas \"beste\" Rezepte.mmf"},
        {{"DATABASE=x.db", "/IMPORT", " a b.mmf", "c.mmf"}, " a b.mmf"},
        {{"/IMPORT"}, std::nullopt},
        {{"/IMPORTX", "a"}, std::nullopt},
    };
    // SetProgramArguments affects the process-wide context, so a copy is kept for the tests that
    // follow.
    const AppContext saved = appContext();
    for (const auto &c : started) {
        SetProgramArguments(c.arguments);
        // With the argument list given as well, commas, quotes and leading blanks stay in the
        // name. Of several files the one right after the switch is taken, here " a b.mmf" and not
        // c.mmf.
        EXPECT_EQ(ImportArgument(appContext().CommandLine, ProgramArguments()), c.file)
            << qPrintable(c.arguments.join(u'|'));
    }
    // Emptied before the context is restored, so that the saved command line is what remains.
    SetProgramArguments({});
    appContext() = saved;

    EXPECT_TRUE(HasSpecialSwitch("/special"));
    EXPECT_TRUE(HasSpecialSwitch("x /SPECIAL y"));
    // The switch has to be a whole word.
    EXPECT_FALSE(HasSpecialSwitch("/SPECIALS"));
    EXPECT_FALSE(HasSpecialSwitch(""));
}

TEST(StatusTexts, UserPanelAndCookbookTooltip)
{
    EXPECT_EQ(UserPanelText("", ""), " Kein Netzwerk ");
    EXPECT_EQ(UserPanelText("", "koch"), " [koch] ");
    EXPECT_EQ(UserPanelText("anna", ""), " Benutzer anna ");
    EXPECT_EQ(UserPanelText("anna", "koch"), " Benutzer anna [koch] ");
    EXPECT_EQ(CookbookPanelTooltip("/kurz/"), "Kochbuch in .../kurz/");
    const QString longPath = "/home/anna/.local/share/Tellaron/DB/Tellaron.db";
    // A long path keeps its last 34 characters; the short one above is shown whole, with the same
    // dots in front.
    EXPECT_EQ(CookbookPanelTooltip(longPath), "Kochbuch in ..." + longPath.right(34));
}

TEST(OldBackup, OfferedFromTheSixtySecondDay)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("Tellaron.db");
    // A fixed day is passed in, so the result does not depend on the clock.
    const QDate today(2026, 3, 20);
    auto backupDated = [&](const QDateTime &when) {
        QFile f(db + ".BAK");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.flush();
        f.setFileTime(when, QFileDevice::FileModificationTime);
    };
    EXPECT_FALSE(OldBackupToOffer(db, today));
    backupDated(QDateTime(today.addDays(-61), QTime(0, 0, 1)));
    EXPECT_FALSE(OldBackupToOffer(db, today));
    backupDated(QDateTime(today.addDays(-61), QTime(0, 0)));
    EXPECT_FALSE(OldBackupToOffer(db, today));
    // Just a minute before the midnight tried above, yet now offered: calendar days count, not
    // hours. From 20 March 2026, 18 January is 61 days back and 17 January is 62.
    backupDated(QDateTime(today.addDays(-62), QTime(23, 59)));
    EXPECT_EQ(OldBackupToOffer(db, today), db + ".BAK");
}
