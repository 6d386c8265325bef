// The menu tree (roots, folders, menus of a folder, years, months and plans), its captions, the
// collection below a node, filing between menus and plans, and the plan preview.
#include "MenuTestDb.h"

#include "common/FillSink.h"
#include "common/ProgramGlobals.h"
#include "menus/ClMenu.h"
#include "menus/MenuCollection.h"
#include "menus/MenuTreeNodeKey.h"
#include "menus/PlanPreview.h"

#include <QLocale>

using namespace testing_support;
using namespace menus;

namespace {

// Checks the menu tree by storing folders, menus and plans in a test database, filling an
// in-memory tree sink and comparing keys, captions and order. FillMenuLevel lays out roots,
// folders and plan periods; RefreshMenuList and RefreshWPList then fill one opened node, so they
// need a tree that was filled before. The same node keys also drive CollectRecipes and the period
// parser, while the last tests move records between menus and plans and lay a plan out as preview
// rows. Captions depend on the process-wide WPDisplayMode and on the default locale, which the
// tests set before they compare text.
double dayOf(int y, int m, int d, int hour = 0)
{
    return ClMenu::DayNumber(QDateTime(QDate(y, m, d), QTime(hour, 0)));
}

// Records are written through separate ClMenu objects or plain SQL, so the member shown can only
// know them from the database. The sink lives for a whole test, which lets a second fill meet the
// nodes left by the first.
class MenuTree : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        // A skip raised in the base SetUp only ends that function, so this one has to stop by
        // itself before it touches the database.
        if (IsSkipped())
            return;
        // Month names such as "März" and prices such as "4,50" are compared as German text.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Mode 0 puts plans directly below their year with a week in the caption; mode 1 adds a
        // month level and drops the week.
        programGlobals().Settings.WPDisplayMode = 0;
        addRecipe(7, QStringLiteral("Suppe"));
        addRecipe(9, QStringLiteral("Braten"));
    }
    // Some tests switch to mode 1; the setting outlives the fixture, so it goes back to 0 here.
    void TearDown() override
    {
        programGlobals().Settings.WPDisplayMode = 0;
        MenuDb::TearDown();
    }
    // Writes the row directly, so a test picks the ids itself and can also store a parent that
    // does not exist.
    void folder(qint32 id, qint32 parent, const QString &name)
    {
        exec(QStringLiteral("INSERT INTO T_MENU_TREE (ID,Parent,Beschreibung) VALUES (%1,%2,%3)")
                 .arg(id)
                 .arg(parent)
                 .arg(dao::SqlQuote(name)));
    }
    // Without a valid date the menu date is never set. A failed save is reported but does not stop
    // the test, so the returned id is only meaningful when Save succeeded.
    qint32 menu(const QString &title, qint32 folderId, const QDate &date = QDate())
    {
        ClMenu m;
        m.SetDB(*db);
        m.setTitle(title);
        m.setTree(folderId);
        if (date.isValid())
            m.setMenuDate(QDateTime(date, QTime(0, 0)));
        EXPECT_TRUE(m.Save()) << m.LastErrorText().toStdString();
        return m.id();
    }
    // The recipes get no day or level here; tests that need certain cells set them on their own
    // plan.
    qint32 plan(const QDateTime &start, bool approved, const QList<qint32> &recipes = {})
    {
        ClMenu p;
        p.SetDB(*db);
        p.CreateNewWP(start);
        p.setWPDayCount(7);
        for (const qint32 r : recipes)
            p.CourseAdd(r, false, QString());
        // Approval comes before Save so that it is stored together with the plan and its courses.
        if (approved)
            p.WPApprove(true, QStringLiteral("koch"));
        EXPECT_TRUE(p.Save()) << p.LastErrorText().toStdString();
        return p.id();
    }
    // Keeps the order of the sink's children, so a comparison checks the sequence as well as the
    // texts.
    QStringList captions(const QString &parent)
    {
        QStringList out;
        for (const QString &key : tree.children(parent))
            out << tree.text(key);
        return out;
    }
    fill::MemoryTreeSink tree;
    ClMenu shown;
};

TEST_P(MenuTree, RootsFoldersAndPlanYears)
{
    folder(5, 0, QStringLiteral("Feste"));
    folder(3, 5, QStringLiteral("Ostern"));
    folder(4, 5, QStringLiteral("Advent"));
    folder(6, -1, QStringLiteral("Datenblätter"));
    // No folder 77 exists, so this one hangs below no root and must get no node.
    folder(8, 77, QStringLiteral("Verwaist"));
    plan(QDateTime(QDate(2019, 1, 7), QTime(0, 0)), true);
    // A second plan in the same year: it must not add a second year node, but it does add a second
    // month in mode 1.
    plan(QDateTime(QDate(2019, 3, 4), QTime(0, 0)), true);
    shown.SetDB(*db);
    shown.FillMenuLevel(tree, true);
    // "T-2" is absent while no menu lies in the unclassified folder; it appears in the second
    // fill, after one has been stored there.
    EXPECT_EQ(tree.children(QString()), (QStringList {"T0", "T-1", "W0"}));
    EXPECT_EQ(tree.node("T0")->image, QStringLiteral("Folders"));
    // Sub-folders in the order the database gives them, never sorted by caption.
    EXPECT_EQ(tree.children("T5"), (QStringList {"T3", "T4"}));
    EXPECT_FALSE(tree.node("T5")->sorted);
    EXPECT_EQ(tree.node("T6")->parentKey, QStringLiteral("T-1"));
    EXPECT_FALSE(tree.hasNode("T8"));
    EXPECT_TRUE(tree.node("T0")->expanded);
    // Years only; plans come when a period is opened.
    EXPECT_EQ(tree.children("W0"), (QStringList {"W0,2019"}));
    EXPECT_EQ(tree.childCount("W0,2019"), 0);

    menu(QStringLiteral("Lose"), ClMenu::kUnclassifiedFolder);
    programGlobals().Settings.WPDisplayMode = 1;
    shown.FillMenuLevel(tree, false);
    EXPECT_EQ(tree.children(QString()), (QStringList {"T0", "T-1", "W0", "T-2"}));
    EXPECT_EQ(tree.text("T-2"), QStringLiteral("Unklassifiert"));
    // Only months that hold a plan appear. The caption pads the month to two digits, the key does
    // not: "[01] Januar" belongs to "W0,2019,1".
    EXPECT_EQ(captions("W0,2019"), (QStringList {"[01] Januar", "[03] März"}));
    EXPECT_EQ(tree.children("W0,2019"), (QStringList {"W0,2019,1", "W0,2019,3"}));
}

TEST_P(MenuTree, FolderMenusByKeyNewestFirst)
{
    // Two folders with the same name: opening one leaves the other's menus alone.
    folder(1, 0, QStringLiteral("Feste"));
    folder(2, 0, QStringLiteral("Feste"));
    folder(3, 1, QStringLiteral("Ostern"));
    // The older menu is stored first, so plain insertion order would give the opposite of the
    // expected newest-first list.
    const qint32 old = menu(QStringLiteral("Alt"), 1, QDate(2017, 5, 1));
    const qint32 fresh = menu(QStringLiteral("Weihnachtsessen"), 1, QDate(2018, 12, 24));
    const qint32 other = menu(QStringLiteral("Anderes"), 2, QDate(2018, 1, 1));
    shown.SetDB(*db);
    shown.FillMenuLevel(tree, false);
    EXPECT_EQ(shown.RefreshMenuList(tree, "T2"), QStringLiteral("T2"));
    EXPECT_EQ(shown.RefreshMenuList(tree, "T1"), QStringLiteral("T1"));
    // Opening the same folder twice must leave each menu in it once.
    EXPECT_EQ(shown.RefreshMenuList(tree, "T1"), QStringLiteral("T1"));
    // The sub-folder stays ahead of the menus.
    EXPECT_EQ(tree.children("T1"), (QStringList {"T3", MenuNodeKey(fresh), MenuNodeKey(old)}));
    EXPECT_EQ(tree.text(MenuNodeKey(fresh)), QStringLiteral("24.12.2018 - Weihnachtsessen"));
    EXPECT_EQ(tree.node(MenuNodeKey(fresh))->image, QStringLiteral("Notiz"));
    EXPECT_EQ(tree.children("T2"), (QStringList {MenuNodeKey(other)}));
    EXPECT_EQ(tree.selectedKey, QStringLiteral("T1"));

    // A menu moved meanwhile leaves its old folder when the new one is opened.
    exec(QStringLiteral("UPDATE T_MENU_KOPF SET MenuTree=2 WHERE MenuID=%1").arg(old));
    // Only T2 is opened again. The node key is built from the menu id, so the existing node
    // changes its parent and T1 loses it without a refresh of its own.
    shown.RefreshMenuList(tree, "T2");
    EXPECT_EQ(tree.node(MenuNodeKey(old))->parentKey, QStringLiteral("T2"));
    EXPECT_EQ(tree.children("T1"), (QStringList {"T3", MenuNodeKey(fresh)}));
    // A folder that is no longer in the tree gives way to "T0".
    EXPECT_EQ(shown.RefreshMenuList(tree, "T99"), QStringLiteral("T0"));
    // A plan period is no folder, so the answer is an empty string and not the "T0" fallback.
    EXPECT_EQ(shown.RefreshMenuList(tree, "W0,2019"), QString());
}

TEST_P(MenuTree, PlansSortByDateAndCarryTheirApproval)
{
    // 1 January 2016 is a Friday: week 53 of 2015, yet the first plan of 2016.
    const qint32 january = plan(QDateTime(QDate(2016, 1, 1), QTime(0, 0)), true);
    const qint32 june = plan(QDateTime(QDate(2016, 6, 6), QTime(0, 0)), false);
    // The start at 18:00 on the last day checks that the period covers the whole of 31 December
    // and not just its midnight.
    const qint32 lastDay = plan(QDateTime(QDate(2016, 12, 31), QTime(18, 0)), true);
    plan(QDateTime(QDate(2017, 1, 2), QTime(0, 0)), true);
    shown.SetDB(*db);
    shown.FillMenuLevel(tree, false);
    shown.RefreshWPList(tree, "W0,2016", true, false);
    // Repeated on purpose: the plans must not be doubled.
    shown.RefreshWPList(tree, "W0,2016", true, false);
    EXPECT_EQ(tree.children("W0,2016"),
        (QStringList {PlanNodeKey(january), PlanNodeKey(june), PlanNodeKey(lastDay)}));
    EXPECT_EQ(tree.text(PlanNodeKey(january)),
        QStringLiteral("Woche 53 - 01.01.2016 (#%1)").arg(january));
    // 6 June 2016 is the Monday of week 23; the trailing " !" marks a plan without approval.
    EXPECT_EQ(
        tree.text(PlanNodeKey(june)), QStringLiteral("Woche 23 - 06.06.2016 (#%1) !").arg(june));
    // The 2017 plan is stored, but its year was never opened.
    EXPECT_EQ(tree.childCount("W0,2017"), 0);

    // A deleted plan leaves the period when it is opened again.
    ClMenu gone;
    gone.SetDB(*db);
    // Deleted through another object, so the tree still shows the plan until the period is
    // refreshed.
    ASSERT_TRUE(gone.Loadr(june));
    ASSERT_TRUE(gone.Delete());
    shown.RefreshWPList(tree, "W0,2016", true, false);
    EXPECT_EQ(tree.children("W0,2016"), (QStringList {PlanNodeKey(january), PlanNodeKey(lastDay)}));

    programGlobals().Settings.WPDisplayMode = 1;
    shown.FillMenuLevel(tree, false);
    // With month nodes the key carries the month, and only December's plan is loaded below it.
    shown.RefreshWPList(tree, "W0,2016,12", true, false);
    EXPECT_EQ(tree.children("W0,2016,12"), (QStringList {PlanNodeKey(lastDay)}));
    EXPECT_EQ(tree.text(PlanNodeKey(lastDay)), QStringLiteral("31.12.2016 (#%1)").arg(lastDay));
    // January has a node because of its plan, yet stays empty until it is opened.
    EXPECT_EQ(tree.childCount("W0,2016,1"), 0);
}

// Needs no database, hence a plain TEST, which must set the German locale for itself.
TEST(MenuTreeKeys, CaptionsAndPeriods)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        // For a plan this is its number as text, which the caption shows as "(#57)".
        QString title;
        // Day number as dayOf gives it; 0 means no date, and the caption is then the title alone.
        double date;
        // -1 asks for a menu caption, 0 for a plan caption with the week, 1 for a plan caption
        // with the date only.
        qint32 mode;
        bool approved;
        QString caption;
    };
    // 7 January 2019 falls in week 2, because week 1 began on Monday, 31 December 2018; the
    // caption pads it to "02".
    const Case cases[] = {
        {"Weihnachtsessen", dayOf(2018, 12, 24), -1, false, "24.12.2018 - Weihnachtsessen"},
        {"Ohne Datum", 0, -1, false, "Ohne Datum"},
        {"57", dayOf(2019, 1, 7), 0, true, "Woche 02 - 07.01.2019 (#57)"},
        {"57", dayOf(2019, 1, 7), 1, true, "07.01.2019 (#57)"},
        {"57", dayOf(2019, 1, 7), 0, false, "Woche 02 - 07.01.2019 (#57) !"},
    };
    for (const Case &c : cases) {
        // The cases are const, so the call gets modifiable copies of these two values.
        qint32 mode = c.mode;
        bool approved = c.approved;
        EXPECT_EQ(ClMenu::GenMenuEntryTitle(nullptr, c.title, c.date, mode, approved), c.caption);
    }

    // The record id is the number behind the kind letter, sign included. A period key names no
    // record and gives 0, not its year.
    EXPECT_EQ(NodeRecordId("M12"), 12);
    EXPECT_EQ(NodeRecordId("T-2"), -2);
    EXPECT_EQ(NodeRecordId("W0,2019"), 0);
    EXPECT_EQ(NodeKind("P57"), MenuNodeKind::Plan);
    const auto march = ParsePlanPeriod(MonthNodeKey(2019, 3));
    // Must stop here on failure, since the next lines dereference the result.
    ASSERT_TRUE(march);
    // Both ends of a period are inclusive: March runs from the 1st to the 31st, a year to 31
    // December.
    EXPECT_EQ(march->first, QDate(2019, 3, 1));
    EXPECT_EQ(march->last, QDate(2019, 3, 31));
    EXPECT_EQ(ParsePlanPeriod("W0,2020")->last, QDate(2020, 12, 31));
    EXPECT_TRUE(ParsePlanPeriod("W0")->all());
    // In turn: a year that is no number, month 13, an unknown root, a folder key and one part too
    // many.
    for (const char *bad : {"W0,x", "W0,2019,13", "W1", "T0", "W0,2019,3,1"})
        EXPECT_FALSE(ParsePlanPeriod(QString::fromLatin1(bad))) << bad;
}

TEST_P(MenuTree, CollectionBelowANode)
{
    folder(1, 0, QStringLiteral("Feste"));
    folder(2, 1, QStringLiteral("Ostern"));
    ClMenu m;
    m.SetDB(*db);
    m.setTitle(QStringLiteral("Ostermenü"));
    m.setTree(2);
    // CourseAdd returns the index of the new course, which the setters take.
    m.setCourseYield(m.CourseAdd(7, false, QString()), 4);
    // A separator with recipe 0; it must not turn up in the recipe list "7,9".
    m.CourseAdd(0, true, QStringLiteral("Pause"));
    m.CourseAdd(9, false, QString());
    ASSERT_TRUE(m.Save());
    // Forces a stored yield of 0, so the scaling list is seen to pass it on as {9, 0}.
    exec(QStringLiteral("UPDATE T_MENU_GANG SET Yield=0 WHERE RezID=9"));
    const qint32 top = menu(QStringLiteral("Oben"), 0);
    const qint32 own = menu(QStringLiteral("Feier"), 1);

    MenuSelection one;
    CollectRecipes(*db, MenuNodeKey(m.id()), one);
    EXPECT_EQ(one.menuList(), QString::number(m.id()));
    EXPECT_EQ(one.recipeList(), QStringLiteral("7,9"));
    EXPECT_EQ(one.scaling, (QList<std::pair<qint32, qint32>> {{7, 4}, {9, 0}}));

    MenuSelection all;
    CollectRecipes(*db, "T0", all);
    // Deepest folder first: the menu in Ostern, then the one in Feste, then the one directly in
    // the root.
    EXPECT_EQ(all.menuIds, (QList<qint32> {m.id(), own, top}));

    // Periods gather their plans, in start-date order; "W0" every plan and no menu.
    const qint32 march = plan(QDateTime(QDate(2019, 3, 25), QTime(0, 0)), false, {9});
    const qint32 marchLast = plan(QDateTime(QDate(2019, 3, 31), QTime(20, 0)), false);
    const qint32 april = plan(QDateTime(QDate(2019, 4, 1), QTime(0, 0)), false);
    // Stored last but starting first, so the order expected below cannot come from the ids.
    const qint32 older = plan(QDateTime(QDate(2018, 3, 5), QTime(0, 0)), false);
    MenuSelection month;
    CollectRecipes(*db, MonthNodeKey(2019, 3), month);
    // The plan starting at 20:00 on 31 March still counts, the one of 1 April does not.
    EXPECT_EQ(month.menuIds, (QList<qint32> {march, marchLast}));
    EXPECT_EQ(month.recipeList(), QStringLiteral("9"));
    MenuSelection year;
    CollectRecipes(*db, YearNodeKey(2019), year);
    EXPECT_EQ(year.menuIds, (QList<qint32> {march, marchLast, april}));
    MenuSelection plans;
    CollectRecipes(*db, kPlanRootKey, plans);
    EXPECT_EQ(plans.menuIds, (QList<qint32> {older, march, marchLast, april}));
}

TEST_P(MenuTree, FilingBetweenMenusAndPlans)
{
    // A menu with an origin category and two courses becomes a plan: every course stays, on
    // day 1 at level 1, and the origin does not turn into an approval.
    ClMenu m;
    m.SetDB(*db);
    m.setTitle(QStringLiteral("Sonntag"));
    m.setMenuOriginID(5);
    m.CourseAdd(7, false, QString());
    m.CourseAdd(9, false, QString());
    ASSERT_TRUE(m.Save());
    // Loaded into a fresh object, so the conversion works on what was stored.
    ClMenu moved;
    moved.SetDB(*db);
    ASSERT_TRUE(moved.Loadr(m.id()));
    moved.setTree(ClMenu::kWeeklyPlanFolder);
    ASSERT_TRUE(moved.Save());
    EXPECT_EQ(listOf(QStringLiteral("SELECT WPDay FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY "
                                    "GangNr")
                         .arg(m.id())),
        QStringLiteral("1,1"));
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT MenuHerkunft FROM T_MENU_KOPF WHERE MenuID=%1").arg(m.id())),
        0);
    ClMenu asPlan;
    asPlan.SetDB(*db);
    ASSERT_TRUE(asPlan.Loadr(m.id()));
    const PlanPreview preview = BuildPlanPreview(asPlan, [](int) { return QStringLiteral("Tag"); });
    // One day line and one line per course: both share day 1, level 1 and are stacked in the same
    // column.
    ASSERT_EQ(preview.rows.size(), 3);
    EXPECT_EQ(preview.rows.at(1).cells.at(1), QStringLiteral("Suppe"));
    EXPECT_EQ(preview.rows.at(2).cells.at(1), QStringLiteral("Braten"));

    // An approved plan filed as a menu: no origin category 1, and its recipes are free again.
    const qint32 p = plan(QDateTime(QDate(2024, 3, 4), QTime(0, 0)), true, {7});
    // Shows that the lock exists first; otherwise the 0 expected at the end would prove nothing.
    ASSERT_GT(exclusion(7), 0);
    ClMenu back;
    back.SetDB(*db);
    ASSERT_TRUE(back.Loadr(p));
    back.setTree(3);
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT MenuHerkunft FROM T_MENU_KOPF WHERE MenuID=%1").arg(p)), 0);
    EXPECT_EQ(exclusion(7), 0);
}

TEST_P(MenuTree, ImportMenuOnlyWhenRecipesCame)
{
    // An empty import returns 0 and leaves no empty menu behind.
    EXPECT_EQ(StoreImportedRecipesAsMenu(*db, {}), 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 0);
    const qint32 id = StoreImportedRecipesAsMenu(*db, {9, 7});
    ASSERT_GT(id, 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=%1").arg(id)),
        ClMenu::kUnclassifiedFolder);
    // Courses keep the order of the import, 9 before 7, and are not sorted by id.
    EXPECT_EQ(listOf(QStringLiteral("SELECT RezID FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr")
                         .arg(id)),
        QStringLiteral("9,7"));
}

TEST_P(MenuTree, PlanPreviewFollowsThePlansOwnLevels)
{
    addRecipe(11, QStringLiteral("A"));
    addRecipe(12, QStringLiteral("B"));
    addRecipe(13, QStringLiteral("C"));
    addRecipe(14, QStringLiteral("E"));
    ClMenu p;
    p.SetDB(*db);
    p.CreateNewWP(QDateTime(QDate(2019, 1, 7), QTime(0, 0)));
    p.setWPDayCount(3);
    // A reference into the plan, so the later changes to levels act on p directly.
    clsWPLevel &levels = p.WPLevelClass();
    levels.setName(1, QStringLiteral("Tagessuppe"));
    // A price of 0 leaves the column header without brackets.
    levels.setCost(1, Currency(0));
    levels.setName(2, QStringLiteral("Tagesteller 1"));
    // Currency holds four decimals, so raw 45000 is 4.50.
    levels.setCost(2, Currency::fromRaw(45000));
    // Clears the remaining names, slots counting from 1 to Max(), so that two columns are left.
    for (qint32 i = 3; i <= levels.Max(); ++i)
        levels.setName(i, QString());
    // B and C share a cell, day 2 stays empty and day 3 has a course at level 1 only.
    const struct {
        qint32 recipe, day, level;
    } cells[] = {{11, 1, 1}, {12, 1, 2}, {13, 1, 2}, {14, 3, 1}};
    for (const auto &c : cells) {
        const qint32 i = p.CourseAdd(c.recipe, false, QString());
        p.setWPDay(i, c.day);
        p.setWPLevel(i, c.level);
    }
    const auto names = [](int weekday) { return QLocale().dayName(weekday); };
    const PlanPreview preview = BuildPlanPreview(p, names);
    EXPECT_EQ(preview.headers, (QStringList {"Datum", "Tagessuppe", "Tagesteller 1 (4,50)"}));
    // Each row is flattened to key=cells, with " b" for a bold line, so one list comparison covers
    // everything.
    QStringList rows;
    for (const PlanPreviewRow &row : preview.rows)
        rows << row.key + u'=' + row.cells.join(u'|')
                + (row.bold ? QStringLiteral(" b") : QString());
    // Day 1 needs two lines because B and C share a cell, and only the first carries the date.
    // "D2+" and "D3+" are blank lines between days. Day 2 has no course, so only its heading
    // appears; day 3 is 7 January plus two days.
    EXPECT_EQ(rows,
        (QStringList {"D1=Montag|| b", "D1,1=07.01.2019|A|B", "D1,2=||C", "D2+=||",
            "D2=Dienstag|| b", "D3+=||", "D3=Mittwoch|| b", "D3,1=09.01.2019|E|"}));

    // A course beyond the plan's days is not shown; a plan without named levels shows the
    // day lines with the date column alone.
    p.setWPDayCount(2);
    // Left are D1, its two course lines, the blank line and D2; recipe 14 on day 3 drops out.
    EXPECT_EQ(BuildPlanPreview(p, names).rows.size(), 5);
    // Level 2 still has its name, yet its column disappears too: the columns end at the first
    // level without a name.
    levels.setName(1, QString());
    const PlanPreview bare = BuildPlanPreview(p, names);
    EXPECT_EQ(bare.headers, QStringList {"Datum"});
    // D1, the blank line and D2; without columns there are no course lines.
    EXPECT_EQ(bare.rows.size(), 3);
    EXPECT_EQ(bare.rows.at(0).cells, QStringList {"Montag"});
}

} // namespace

// TEST_P bodies run only when their suite is instantiated with parameters; MenuTreeKeys is a plain
// TEST and does not depend on this.
MENU_BACKENDS(MenuTree);
