// The options dialog's rules without a window: the rights of the pages, the stored forms of
// snippets, import keywords and the tool table, the activity codes and the database tools.
#include "options/OptionPages.h"
#include "options/DatabaseTools.h"

#include "common/AppContext.h"
#include "common/CategoryTestDb.h"
#include "common/ProgramGlobals.h"
#include "common/ScriptedAnswerer.h"
#include "common/Settings.h"
#include "common/SettingsSandbox.h"
#include "database/DataFolder.h"
#include "database/DatabaseGlobals.h"
#include "database/ReplaceGuard.h"
#include "database/WorkDatabase.h"
#include "exchange/clsZIP.h"
#include "platform/registry/PrivateProfile.h"
#include "shell/ShellGlobals.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace options;
using namespace interaction;

namespace {

// Reads the raw text of the settings file, so a test sees what was stored without the program's
// own reader in between. Section and key match without regard to case, and the first match wins.
// The markers "<no file>" and "<missing>" keep those two outcomes apart from a key stored with an
// empty value.
QString iniValue(const QString &section, const QString &key)
{
    QFile f(appContext().SettingsFilePath);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    QString current;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // Trimming also drops the CR that splitting at LF leaves on a CR LF line; without it a
        // section header would lose its CR instead of its closing bracket.
        const QString l = line.trimmed();
        if (l.startsWith(u'['))
            current = l.mid(1, l.size() - 2);
        else if (current.compare(section, Qt::CaseInsensitive) == 0
            && l.section(u'=', 0, 0).compare(key, Qt::CaseInsensitive) == 0)
            return l.section(u'=', 1);
    }
    return QStringLiteral("<missing>");
}

class OptionRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context and the globals outlive a single test, so both start from defaults here. The
        // path has to be set after this reset, which would wipe it.
        appContext() = AppContext {};
        appContext().SettingsFilePath = sandbox.filePath(QStringLiteral("Tellaron.INI"));
        programGlobals() = ProgramGlobals {};
    }
    testing_support::SettingsSandbox sandbox {QString()};
};

} // namespace

TEST_F(OptionRules, GeneralAndToolsPagesNeedTheSupervisorBit)
{
    // A default user stands for nobody logged in, and the loop expects every page to be open to
    // it.
    const CurrentUser nobody {};
    // 2 | 64 is 66, which lacks bit 1, the one that opens the two administrator pages.
    const CurrentUser clerk {QStringLiteral("bert"), 2 | 64};
    const CurrentUser boss {QStringLiteral("anna"), 1};
    // Page numbers run from 1, which leaves 0 free as the second argument of PageStored for "no
    // single-page mode".
    for (int page = 1; page <= kPageCount; ++page) {
        const bool adminPage = page == kGeneralPage || page == kToolsPage;
        EXPECT_TRUE(PageAllowed(page, nobody)) << page;
        EXPECT_TRUE(PageAllowed(page, boss)) << page;
        EXPECT_EQ(PageAllowed(page, clerk), !adminPage) << page;
        // Apply stores a page only when it is open to the user and, in single-page mode, the
        // page itself.
        EXPECT_EQ(PageStored(page, 0, clerk), !adminPage) << page;
        EXPECT_EQ(PageStored(page, kPrintPage, boss), page == kPrintPage) << page;
    }
    // Single-page mode lifts no right: the page asked for is the one shown, yet the clerk still
    // may not store it.
    EXPECT_FALSE(PageStored(kToolsPage, kToolsPage, clerk));
    EXPECT_EQ(PageHelpTopic(6), 537);
    EXPECT_EQ(PageHelpTopic(2), 2025);
}

TEST_F(OptionRules, SnippetsRoundTripWithTheUnusedMarker)
{
    // Only the first and last of the ten are filled; the eight empty ones between them must be
    // stored as the marker and come back as empty strings, not as its text.
    std::array<QString, 10> snippets;
    snippets[0] = QStringLiteral("Guten Appetit{ENTER}");
    snippets[9] = QStringLiteral("%d Prise Salz");
    SaveTextSnippets(snippets);
    EXPECT_EQ(GetSetting(QString(), QStringLiteral("Floskel3"), QString(), false), "<unbenutzt>");
    shell::LoadTextSnippets();
    EXPECT_EQ(appContext().FloskelText, snippets);

    EXPECT_EQ(SnippetListEntry(3, QString()), "ALT-3 - <unbenutzt>");
    EXPECT_EQ(SnippetListEntry(0, snippets[0]), "ALT-0 - Guten Appetit{ENTER}");
    EXPECT_EQ(DeletedSnippetListEntry(3), "ALT-3 - <leer>");
}

TEST_F(OptionRules, ImportKeywordsRoundTripInTheirQuotedForm)
{
    struct Case {
        QStringList words;
        QString stored;
        QStringList readBack;
    } cases[] = {
        {{"SOURCE", "ERFASST"}, R"("SOURCE","ERFASST")", {"SOURCE", "ERFASST"}},
        {{"QUELLE:", "SAY \"HI\""}, R"("QUELLE:","SAY 'HI'")", {"QUELLE:", "SAY 'HI'"}},
        // An item of blanks only is stored empty and skipped when read.
        {{"ERFAßT", "", "VON"}, R"("ERFAßT","","VON")", {"ERFAßT", "VON"}},
        {{"EINZIG"}, R"("EINZIG")", {"EINZIG"}},
    };
    // There is no load between saving and the second check, so saving must also refresh the words
    // in memory. Each case has to replace the words of the one before, as the context is not reset
    // within the loop.
    for (const Case &c : cases) {
        SaveImportSources(c.words);
        EXPECT_EQ(iniValue(QStringLiteral("Tellaron"), QStringLiteral("ImportSource")), c.stored);
        EXPECT_EQ(appContext().ImportSourceWords, c.readBack) << qPrintable(c.stored);
    }
    EXPECT_EQ(ImportSourceWord("  source "), "SOURCE");
    EXPECT_EQ(ImportSourceWord("   "), "");
}

TEST_F(OptionRules, ExportLineWidthStaysWithinItsBounds)
{
    // Typed text and the text kept for it. Both ends, 50 and 255, are allowed; anything outside or
    // without a number falls back to 76. "80x" is judged by its leading number but kept exactly as
    // typed.
    const std::pair<const char *, const char *> cases[] = {{"49", "76"}, {"256", "76"},
        {"abc", "76"}, {"", "76"}, {"50", "50"}, {"76", "76"}, {"255", "255"}, {"80x", "80x"}};
    for (const auto &[typed, kept] : cases)
        EXPECT_EQ(BoundedExportBreak(typed), kept) << typed;
}

TEST_F(OptionRules, ActivitiesCombineBitByBitAndReadBackTheSame)
{
    // Lists the codes the tool page would show as chosen for a stored sum, in the order of the
    // choice table.
    auto shown = [](qint32 stored) {
        QList<qint32> codes;
        for (const ToolChoice &choice : ToolActivityChoices())
            if (ActivityChosen(stored, choice.code))
                codes << choice.code;
        return codes;
    };
    EXPECT_EQ(CombineActivities({1, 128}), 129);
    EXPECT_EQ(shown(129), (QList<qint32> {1, 128}));
    // The entry that covers two others adds nothing twice: no 262144 out of 65536 + 196608.
    EXPECT_EQ(CombineActivities({65536, 196608}), 196608);
    // 196608 is 65536 + 131072, so its bits also satisfy the two single entries and all three show
    // as chosen.
    EXPECT_EQ(shown(196608), (QList<qint32> {65536, 131072, 196608}));
    // Feeding all three back must give the same sum: combined bit by bit they stay 196608, whereas
    // adding them would give 393216.
    EXPECT_EQ(CombineActivities(shown(196608)), 196608);
    // 65536 alone does not show the entry that also needs 131072.
    EXPECT_EQ(shown(65536), (QList<qint32> {65536}));
    EXPECT_EQ(shown(262144), (QList<qint32> {262144}));
    // Every choice chosen alone reads back as itself (or itself with what it covers).
    for (const ToolChoice &choice : ToolActivityChoices())
        EXPECT_EQ(CombineActivities(shown(choice.code)), choice.code) << choice.code;
}

TEST_F(OptionRules, ToolTableIsWrittenAndReadBack)
{
    // A reference to the list in the context, so clearing it here empties the very list that
    // ReadToolTable fills again.
    QList<ToolDefinition> &tools = appContext().ToolDefinitions;
    // The second tool is empty on purpose: it must keep its place in the table, with -1 as its
    // action, so that the third still lands in section TOOLS3.
    tools = {{"Texteditor", "\"/usr/bin/my editor\" &fil", 3, 129, "&~fil.tmp", "%HOME%"},
        {QString(), QString(), -1, 0, QString(), QString()},
        {"Kalender", "cal", 5, 0, QString(), QString()}};
    shell::WriteToolTable();
    EXPECT_EQ(iniValue("Tellaron", "ToolCount"), "3");
    // Sections count from 1 while the list counts from 0, so TOOLS2 holds tools[1], the empty
    // entry.
    EXPECT_EQ(iniValue("TOOLS2", "Action"), "-1");
    EXPECT_EQ(iniValue("TOOLS1", "ActionType"), "129");
    // A copy, not another reference: it has to survive the clear on the next line.
    const QList<ToolDefinition> written = tools;
    tools.clear();
    shell::ReadToolTable();
    // A fatal check, because the loop below indexes three entries.
    ASSERT_EQ(tools.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tools[i].Name, written[i].Name);
        EXPECT_EQ(tools[i].Command, written[i].Command);
        EXPECT_EQ(tools[i].Action, written[i].Action);
        EXPECT_EQ(tools[i].ActionType, written[i].ActionType);
        EXPECT_EQ(tools[i].ActionFilename, written[i].ActionFilename);
        EXPECT_EQ(tools[i].Workingdir, written[i].Workingdir);
    }
    // Fewer tools: the count bounds what is read; the old section stays unread.
    tools.removeLast();
    shell::WriteToolTable();
    EXPECT_EQ(iniValue("Tellaron", "ToolCount"), "2");
    EXPECT_EQ(iniValue("TOOLS3", "Name"), "Kalender");
    shell::ReadToolTable();
    EXPECT_EQ(tools.size(), 2);
}

namespace {

// A work database with two recipes, one of them in the recycle bin.
class DatabaseTools : public testing_support::CategoryDbTest {
protected:
    void SetUp() override
    {
        // The base class has to run first; the folder and the database used below come from it.
        CategoryDbTest::SetUp();
        appContext().SettingsFilePath = dir.filePath("Tellaron.INI");
        QDir().mkpath(dir.filePath("prog"));
        QFile::copy(QStringLiteral(TELLARON_INIT_DIR "/INIT.ZIP"), dir.filePath("prog/INIT.ZIP"));
        database::SetProgramFolder(dir.filePath("prog"));
        exchange::registerZipArchive();
        database::dbGlobals() = database::DatabaseGlobals {};
        database::openingHooks() = database::OpeningHooks {};
        addRecipe(1);
        addRecipe(2, 0, 1);
        // The path is taken while the database object still exists; the reset below destroys it.
        work = db->Name();
        db->Close();
        db.reset();
        // The program finds its work database through this setting, so it must be stored before
        // the database is opened.
        SaveSetting(QString(), QStringLiteral("Database"), work, true);
        database::OpenWorkDatabase();
        // A fatal failure here keeps the test body from running, so the tests may dereference the
        // work database.
        ASSERT_TRUE(database::WorkDatabase());
    }
    void TearDown() override
    {
        // The program's own handle is closed before the base class tears down its part, and the
        // program folder, which is shared by all tests, is cleared.
        database::CloseWorkDatabase();
        database::SetProgramFolder(QString());
        CategoryDbTest::TearDown();
    }
    // Counts every recipe, including those in the recycle bin, so an untouched test database gives
    // 2.
    static qint64 recipes(dao::Database &db)
    {
        auto rs = db.OpenRecordset("SELECT COUNT(*) FROM T_REZ_KOPF", dao::dbOpenSnapshot);
        return rs->Fields(0).Value().toLongLong();
    }
    QString work;
    testing_support::ScriptedAnswerer user;
};

} // namespace

TEST_F(DatabaseTools, RecycleBinIsCounted)
{
    EXPECT_EQ(RecycleBinCount(*database::WorkDatabase()), 1);
    database::WorkDatabase()->Execute("DELETE FROM T_REZ_KOPF WHERE FlagDeleted<>0");
    EXPECT_EQ(RecycleBinCount(*database::WorkDatabase()), 0);
}

TEST_F(DatabaseTools, RecreatingAsksFirstAndKeepsTheOldFileAsBackup)
{
    int closed = 0;
    RecreateSteps steps;
    steps.closeWindows = [&] { ++closed; };

    // Answers are queued before the call that asks, and are used up in that order.
    user.answer(vbNo);
    EXPECT_FALSE(RecreateWorkDatabase(steps));
    EXPECT_TRUE(user.last().text.contains("ALLE Daten"));
    // The second button is preselected, so pressing Enter by reflex does not throw the data away.
    EXPECT_EQ(user.last().style & kDefaultMask, vbDefaultButton2);
    EXPECT_EQ(closed, 0);
    ASSERT_TRUE(database::WorkDatabase());
    EXPECT_EQ(recipes(*database::WorkDatabase()), 2);

    // A backup window may stop it too, before anything is closed.
    steps.offerBackup = [] { return false; };
    user.answer(vbYes);
    EXPECT_FALSE(RecreateWorkDatabase(steps));
    EXPECT_EQ(closed, 0);
    // An empty function means no backup is offered, and recreation goes on without that step.
    steps.offerBackup = {};

    user.answer(vbYes).answerText("Testküche");
    EXPECT_TRUE(RecreateWorkDatabase(steps));
    EXPECT_EQ(closed, 1);
    ASSERT_TRUE(database::WorkDatabase());
    // The new database takes over the old path, so the stored setting stays valid; the old file
    // lives on beside it with .BAK appended.
    EXPECT_EQ(database::WorkDatabase()->Name(), work);
    EXPECT_EQ(recipes(*database::WorkDatabase()), 0);
    auto old = dao::OpenDatabase(work + ".BAK", false, true);
    EXPECT_EQ(recipes(*old), 2);
}

// A database with users is made anew only by its supervisor: one logged in to it is not asked
// to log in again; another user has to log in to it as its supervisor, or nothing changes.
TEST_F(DatabaseTools, RecreatingADatabaseWithUsersNeedsItsSupervisor)
{
    database::WorkDatabase()->Execute(
        "INSERT INTO T_USER (ID, Username, Flags) VALUES (1, 'Chef', 1)", dao::dbFailOnError);
    int logins = 0;
    // This login always refuses and only counts, so a recreation that succeeds cannot have
    // depended on it.
    database::replaceGuardHooks().supervisorLogin = [&](dao::Database &, const QString &) {
        ++logins;
        return false;
    };
    struct Case {
        CurrentUser user;
        bool recreated;
    };
    // The refused case comes first because the successful one replaces the database, after which
    // there would be no two recipes left to find untouched.
    const Case cases[] = {{{"Partner", 64}, false}, {{"Chef", 1}, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user.TellaronUser.toStdString());
        programGlobals().User = c.user;
        const int before = logins;
        user.answer(vbYes);
        if (c.recreated)
            user.answerText("Testküche");
        else
            user.answer(vbOK); // the refusal
        EXPECT_EQ(RecreateWorkDatabase({}), c.recreated);
        // The supervisor already logged in causes no login, the other user exactly one.
        EXPECT_EQ(logins, before + (c.recreated ? 0 : 1));
        ASSERT_TRUE(database::WorkDatabase());
        EXPECT_EQ(recipes(*database::WorkDatabase()), c.recreated ? 0 : 2);
    }
    programGlobals().User = {};
    // The hook holds a reference to the local counter, so it must not outlive this test.
    database::replaceGuardHooks() = {};
}

TEST_F(DatabaseTools, FailedRecreationKeepsTheOldDatabaseAndSaysSo)
{
    // INIT.ZIP is what a new database is made from; without it, recreation fails after the user
    // has already agreed.
    QFile::remove(dir.filePath("prog/INIT.ZIP"));
    user.answer(vbYes);
    user.answer(vbOK).answer(vbOK);
    EXPECT_FALSE(RecreateWorkDatabase({}));
    EXPECT_TRUE(user.last().text.startsWith("Die Datenbank konnte nicht neu erstellt werden."));
    // After the failure a work database must be open again, still with both recipes, so the
    // program can carry on.
    ASSERT_TRUE(database::WorkDatabase());
    EXPECT_EQ(recipes(*database::WorkDatabase()), 2);
}

TEST_F(DatabaseTools, ServerDatabaseGetsNoFileTools)
{
    // Only the type is switched; the file database from SetUp stays open, so the refusals below
    // come from the type alone.
    database::dbGlobals().DatabaseType = database::kOdbc;
    EXPECT_FALSE(DatabaseToolsAvailable());
    EXPECT_FALSE(RecreateWorkDatabase({}));
    CompactWithQuestion({});
    // No answer was queued: both tools have to give up before they ask anything.
    EXPECT_TRUE(user.asked().isEmpty());
    // The type is put back so that TearDown closes the database as the file it really is.
    database::dbGlobals().DatabaseType = database::kAccessFile;
}
