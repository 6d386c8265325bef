/*
 * Exercises the picking helpers for lists, the parsing of repeat weeks and tree keys, the rights
 * checks, and the functions that keep levels, menu folders and branch activation in the tables.
 * The first four tests work on plain values; the ones on CategoryDbTest write rows, call one
 * function and read the tables or a memory tree back. The logged-in user in programGlobals() and
 * the hooks in adminHooks() are shared by the whole process, so what one test puts there is still
 * there for the next one until it is set again.
 */
#include "common/CategoryTestDb.h"

#include "categories/CategoryAdmin.h"
#include "common/FillSink.h"
#include "common/ProgramGlobals.h"
#include "menus/ClMenu.h"

using namespace categories;
using testing_support::CategoryDbTest;

TEST(PickOne, PresetMatchTriesShorterPrefixes)
{
    // The order carries meaning: Kartoffel stands before the longer entry that begins with it, so
    // "Kartoffeln", cut to 9 characters, fits both and must give the earlier index 1.
    const QStringList entries {QStringLiteral("Karotten"), QStringLiteral("Kartoffel"),
        QStringLiteral("Kartoffelsalat mit Speck")};
    // The 28 characters of "Kartoffelsalat ohne Zwiebeln" share only the first 15 with entry 2, so
    // a match would need a shorter prefix than the 18 at which the search ends.
    const struct {
        QString preset;
        int expected;
    } cases[] = {
        {QStringLiteral("Kartoffeln"), 1}, // 10 finds nothing, 9 finds Kartoffel
        {QStringLiteral("kartoffelsalat"), 2},
        {QStringLiteral("Ka"), -1}, // below 3 characters nothing is tried
        {QStringLiteral("Kar"), 0},
        {QStringLiteral("Kartoffelsalat ohne Zwiebeln"), -1}, // only down to 18 characters
        {QString(), -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PresetMatch(entries, c.preset), c.expected) << c.preset.toStdString();
}

TEST(PickOne, TypeAheadGoesRoundTheList)
{
    // Two entries begin with B, so the same key can step from one to the other and then wrap
    // round.
    const QStringList entries {QStringLiteral("Apfel"), QStringLiteral("Birne"),
        QStringLiteral("Brot"), QStringLiteral("Quark")};
    const struct {
        int selected;
        const char *key;
        int expected;
        bool beep;
    } cases[] = {
        {0, "b", 1, false},
        {1, "b", 2, false},
        {2, "B", 1, false}, // round the end back to Birne
        {1, "x", -1, true}, // came round to the selected entry
        {0, "x", -1, false}, // the first entry is selected: no beep
        {3, "q", -1, true}, // the selected entry itself is never compared
        {-1, "q", 3, false},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected value, so the check below fails if the function
        // leaves the flag unwritten.
        bool beep = !c.beep;
        EXPECT_EQ(TypeAheadNext(entries, c.selected, QString::fromLatin1(c.key), &beep), c.expected)
            << c.selected << c.key;
        EXPECT_EQ(beep, c.beep) << c.selected << c.key;
    }
    // An empty list gives -1 even with a selected index of 0, and the beep pointer may be null.
    EXPECT_EQ(TypeAheadNext({}, 0, QStringLiteral("a"), nullptr), -1);
}

TEST(CategoryAdmin, RepeatWeeksAndKeys)
{
    // The pair 3.5 to 4 and 2.5 to 2 shows halves going to the even number. Text without a leading
    // number counts as 0 and is still ok, while 40000, beyond the 32767 of qint16, and negative
    // values give 0 with ok false.
    const struct {
        const char *text;
        qint16 weeks;
        bool ok;
    } cases[] = {{"2,5", 2, true}, {"3.5", 4, true}, {"2.5", 2, true}, {"abc", 0, true},
        {"", 0, true}, {"40000", 0, false}, {"-3", 0, false}, {"12 Wochen", 12, true}};
    for (const auto &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(ParseRepeatWeeks(QString::fromLatin1(c.text), &ok), c.weeks) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    EXPECT_EQ(KeyId(QStringLiteral("T12")), 12);
    EXPECT_EQ(KeyId(QStringLiteral("T-1")), -1);
    // The key letter is skipped and reading ends at the comma, so the 3 has no part in the result.
    EXPECT_EQ(KeyId(QStringLiteral("W0,3")), 0);
    EXPECT_EQ(KeyId(QStringLiteral("N7")), 7);
}

TEST(CategoryAdmin, RightsFollowTheLoggedInUser)
{
    // Bit 1 grants both rights, bit 4 the cookbooks only and bit 2 the categories only. An empty
    // user name holds both rights even with no flag set.
    const struct {
        const char *user;
        qint32 flags;
        bool books, categories;
    } cases[] = {{"", 0, true, true}, {"Anna", 0, false, false}, {"Anna", 1, true, true},
        {"Anna", 4, true, false}, {"Anna", 2, false, true}};
    for (const auto &c : cases) {
        programGlobals().User = {QString::fromLatin1(c.user), c.flags};
        EXPECT_EQ(MayManageCookbooks(), c.books) << c.user << c.flags;
        EXPECT_EQ(MayManageCategories(), c.categories) << c.user << c.flags;
        if (c.categories)
            EXPECT_NO_THROW(RequireCategoryRight());
        else
            EXPECT_THROW(RequireCategoryRight(), RightsError);
    }
    // Without this the last user, Anna with flag 2, would stay logged in for the tests that follow
    // in the same process.
    programGlobals().User = {};
}

TEST_F(CategoryDbTest, LevelAndFolderStores)
{
    emptyTables();
    // The table is empty, yet the first number handed out is 4: 1 to 3 belong to the built-in
    // levels.
    EXPECT_EQ(AddTypeLevel(*db, QStringLiteral("Erste"), 1, true), 4);
    exec(QStringLiteral(
        "INSERT INTO T_CAT_TYPE (CatTypeID, CatTypeName, CatParentID) VALUES (9, \"Neun\", 0)"));
    const QString longName(60, u'x');
    // The new number is the highest plus one, 9 + 1 = 10; the gap from 5 to 8 is not filled. The
    // 60 characters of the name are cut to 50.
    EXPECT_EQ(AddTypeLevel(*db, longName, 4, false), 10);
    EXPECT_EQ(textOf(QStringLiteral("SELECT CatTypeName FROM T_CAT_TYPE WHERE CatTypeID=10")),
        longName.left(50));
    RenameTypeLevel(*db, 4, QStringLiteral("O'Neill"));
    EXPECT_EQ(textOf(QStringLiteral("SELECT CatTypeName FROM T_CAT_TYPE WHERE CatTypeID=4")),
        QStringLiteral("O'Neill"));
    addCat(1, QStringLiteral("A"), 0, false, 4);
    addCat(2, QStringLiteral("B"), 0, false, 4);
    // The categories of the deleted level move to the level in the last argument; the result is
    // how many moved.
    EXPECT_EQ(DeleteTypeLevel(*db, 4, 1), 2);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_CAT WHERE CatType=1")), 2);

    exec(QStringLiteral("DELETE FROM T_MENU_TREE"));
    exec(QStringLiteral("DELETE FROM T_MENU_KOPF"));
    const qint32 top = AddMenuFolder(*db, QStringLiteral("Feste"), 0);
    const qint32 sub = AddMenuFolder(*db, QStringLiteral("Ostern"), top);
    const qint32 product = AddMenuFolder(*db, QStringLiteral("Datenblätter"), -1);
    exec(QStringLiteral(
        "INSERT INTO T_MENU_KOPF (MenuID, MenuTitle, MenuTree) VALUES (1, \"M\", %1)")
             .arg(sub));
    exec(QStringLiteral(
        "INSERT INTO T_MENU_KOPF (MenuID, MenuTitle, MenuTree) VALUES (2, \"U\", -2)"));
    adminHooks().fillMenuLevel = FillMenuTree;
    fill::MemoryTreeSink tree;
    FillMenuLevel(*db, tree, true);
    EXPECT_EQ(tree.children(QString()),
        (QStringList {QStringLiteral("T0"), QStringLiteral("T-1"), QStringLiteral("W0"),
            QStringLiteral("T-2")}));
    EXPECT_EQ(tree.node(QStringLiteral("T%1").arg(sub))->parentKey, QStringLiteral("T%1").arg(top));
    EXPECT_EQ(tree.node(QStringLiteral("T%1").arg(product))->parentKey, QStringLiteral("T-1"));
    EXPECT_EQ(MenuFolderUseCount(*db, sub), 1);
    // The menu filed in the deleted folder moves up to the folder given last, and the result
    // counts it, matching the use count taken just before.
    EXPECT_EQ(DeleteMenuFolder(*db, sub, top), 1);
    EXPECT_EQ(intOf(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=1")), top);
    EXPECT_EQ(DeleteMenuFolder(*db, 99, 0), 0);
}

TEST_F(CategoryDbTest, BranchActivation)
{
    // A chain 1, 2, 3 whose last member has another type, and category 4 outside the branch, which
    // must keep its flag throughout.
    emptyTables();
    addCat(1, QStringLiteral("Oben"), 0, false, 1, false);
    addCat(2, QStringLiteral("Mitte"), 1, false, 1, false);
    addCat(3, QStringLiteral("Fremd"), 2, false, 2, false);
    addCat(4, QStringLiteral("Daneben"), 0, false, 1, false);
    EXPECT_EQ(SetBranchActivation(*db, 1, true), 2); // type 1 only
    EXPECT_EQ(listOf(QStringLiteral("SELECT ErfassungsFlag FROM T_CAT ORDER BY ID")),
        QStringLiteral("-1,-1,0,0"));
    // Switching off takes in the whole branch whatever the type, so 3 is counted too, although its
    // flag was already 0.
    EXPECT_EQ(SetBranchActivation(*db, 1, false), 3);
    EXPECT_EQ(listOf(QStringLiteral("SELECT ErfassungsFlag FROM T_CAT ORDER BY ID")),
        QStringLiteral("0,0,0,0"));
}

TEST_F(CategoryDbTest, WeeklyPlanLevelsFromTheTableOrTheHook)
{
    exec(QStringLiteral("DELETE FROM T_WPLevel"));
    exec(QStringLiteral("INSERT INTO T_WPLevel (ID, WPOrder, WPName, WPCost, WPPrint, WPRepeat) "
                        "VALUES (3, 1, \"Mittag\", 0, True, False)"));
    exec(QStringLiteral("INSERT INTO T_WPLevel (ID, WPOrder, WPName, WPCost, WPPrint, WPRepeat) "
                        "VALUES (1, 2, \"Abend\", 0, True, False)"));
    auto levels = WeeklyPlanLevels(*db);
    ASSERT_EQ(levels.size(), 2);
    // Rows come in WPOrder, not by ID: the row with ID 3 has order 1 and leads, and its ID is the
    // level number.
    EXPECT_EQ(levels[0].number, 3);
    EXPECT_EQ(levels[1].name, QStringLiteral("Abend"));
    // Once set, the hook's names replace the table rows. A level's number is its place in the
    // list, counted from 1.
    adminHooks().weeklyPlanLevels = [] {
        return QStringList {QStringLiteral("A"), QString(), QStringLiteral("C")};
    };
    levels = WeeklyPlanLevels(*db);
    ASSERT_EQ(levels.size(), 2);
    EXPECT_EQ(levels[1].number, 3); // the unnamed level 2 keeps its bit
    adminHooks() = AdminHooks {};
}
