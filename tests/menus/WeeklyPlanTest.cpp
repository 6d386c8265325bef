// Weekly plans as menus: their levels, cells outside the grid, and the time lock that approved
// plans keep on the recipe families.
#include "MenuTestDb.h"

#include "menus/ClMenu.h"

#include <QLocale>

using namespace testing_support;

namespace {

// Stores weekly plans and reads back their cells, their level definitions and the lock day each
// recipe row holds in WPExclude. A lock is the day number of the plan's start plus the course's
// day minus one, and it is compared for a whole recipe family at once. Within a test the steps
// build on each other, since a lock depends on the approved plans stored so far. The last suite
// covers the level set alone: its defaults, its table and its text form.
QDateTime day(int m, int d)
{
    return QDateTime(QDate(2024, m, d), QTime(0, 0));
}

// Midnight gives a whole day number, so the cast loses nothing and the result compares directly
// with WPExclude.
qint64 number(int m, int d)
{
    return qint64(ClMenu::DayNumber(day(m, d)));
}

class WeeklyPlan : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        // The base may have skipped the test; its return does not end this function.
        if (IsSkipped())
            return;
        // Family 10 <- 11 <- 12 (three levels), a lone recipe 20, and the cycle 30 <-> 31.
        addRecipe(10, QStringLiteral("Grundteig"));
        // The third argument is the parent recipe, which builds the chain 12 to 11 to 10.
        addRecipe(11, QStringLiteral("Pizzateig"), 10);
        addRecipe(12, QStringLiteral("Pizza Margherita"), 11);
        addRecipe(20, QStringLiteral("Linsensuppe"));
        // Names a parent that is only added by the next line; the two together close the cycle.
        addRecipe(30, QStringLiteral("Henne"), 31);
        addRecipe(31, QStringLiteral("Ei"), 30);
    }
    // A plan from start with the recipes on the given days (level 1), stored.
    qint32 plan(const QDateTime &start, const QList<std::pair<qint32, qint32>> &cells, bool approve)
    {
        ClMenu p;
        p.SetDB(*db);
        p.CreateNewWP(start);
        p.setWPDayCount(7);
        // Days count from 1, so day 1 is the start date itself.
        for (const auto &[recipe, d] : cells) {
            const qint32 i = p.CourseAdd(recipe, false, QString());
            EXPECT_GT(i, 0);
            p.setWPDay(i, d);
            p.setWPLevel(i, 2);
        }
        if (approve)
            p.WPApprove(true, QStringLiteral("koch"));
        EXPECT_TRUE(p.Save()) << p.LastErrorText().toStdString();
        return p.id();
    }
    // The three locks in id order, joined by commas, in the form that all() builds.
    QString family()
    {
        return listOf(
            QStringLiteral("SELECT WPExclude FROM T_REZ_KOPF WHERE ID IN (10,11,12) ORDER BY ID"));
    }
    // One arg call replaces every %1, so the value appears three times.
    QString all(qint64 value) { return QStringLiteral("%1,%1,%1").arg(value); }
};

TEST_P(WeeklyPlan, PlanReloadsWithItsLevelsAndKeepsCellsOutsideTheGrid)
{
    ClMenu p;
    p.SetDB(*db);
    p.CreateNewWP(day(3, 4));
    p.setTitle(QStringLiteral("Mein Plan"));
    p.setWPDayCount(5);
    // The quotes and the semicolon also delimit the stored level text, so they come back as
    // apostrophes and a comma.
    p.setWPLevelText(2, QStringLiteral("Suppe \"heiß\"; scharf"));
    p.setWPLevelPrice(2, Currency::fromRaw(25000));
    p.setWPLevelRepeat(2, true);
    const qint32 i = p.CourseAdd(20, false, QString());
    p.setWPDay(i, 3);
    p.setWPLevel(i, 2);
    p.setWPLevel(i, 11); // out of range: kept at 2
    p.setNotices(QStringLiteral("1,4"));
    ASSERT_TRUE(p.Save());
    // The title set above is not what is stored: a plan's row carries "WP".
    EXPECT_EQ(listOf(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF")), QStringLiteral("WP"));

    // Cells a damaged or older plan holds outside the grid.
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,Yield,WeinID,WPDay,WPLevel) "
                        "VALUES (%1,2,10,0,0,2,0)")
             .arg(p.id()));
    // Day 9 lies beyond the five days of this plan; the row above has a valid day but level 0.
    exec(QStringLiteral("INSERT INTO T_MENU_GANG (MenuID,GangNr,RezID,Yield,WeinID,WPDay,WPLevel) "
                        "VALUES (%1,3,11,0,0,9,1)")
             .arg(p.id()));

    ClMenu r;
    r.SetDB(*db);
    ASSERT_TRUE(r.Loadr(p.id()));
    EXPECT_TRUE(r.IsWP());
    EXPECT_EQ(r.WPDayCount(), 5);
    EXPECT_EQ(r.Notices(), QStringLiteral("1,4"));
    EXPECT_EQ(r.WPLevelText(2), QStringLiteral("Suppe 'heiß', scharf"));
    EXPECT_EQ(r.WPLevelPrice(2), Currency::fromRaw(25000));
    EXPECT_TRUE(r.WPLevelRepeat(2));
    // A level that was not touched still has its default name after the reload.
    EXPECT_EQ(r.WPLevelText(1), QStringLiteral("Tagesdessert"));
    // Moving the stray cells into the grid during loading does not mark the plan as changed.
    EXPECT_FALSE(r.IsChanged());
    ASSERT_EQ(r.CoursesCount(), 3);
    EXPECT_EQ(r.WPDay(1), 3);
    EXPECT_EQ(r.wplevel(1), 2);
    // The valid day 2 is kept and only level 0 becomes 1.
    EXPECT_EQ(r.WPDay(2), 2);
    EXPECT_EQ(r.wplevel(2), 1);
    // Day 9 becomes day 1.
    EXPECT_EQ(r.WPDay(3), 1);
    EXPECT_EQ(r.wplevel(3), 1);
    r.setWPDay(3, 8); // out of range: kept
    EXPECT_EQ(r.WPDay(3), 1);
    // Saving again replaces the course rows, so there are still three and not six.
    ASSERT_TRUE(r.Save(true));
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE MenuID=%1").arg(p.id())), 3);

    // A copy is a plan of its own with the same cells and levels.
    r.Clone();
    ASSERT_TRUE(r.Save());
    ClMenu copy;
    copy.SetDB(*db);
    ASSERT_TRUE(copy.Loadr(r.id()));
    EXPECT_NE(copy.id(), p.id());
    EXPECT_TRUE(copy.IsWP());
    EXPECT_EQ(copy.CoursesCount(), 3);
    EXPECT_EQ(copy.WPLevelText(2), QStringLiteral("Suppe 'heiß', scharf"));
    ASSERT_TRUE(copy.Delete());
    // Deleting the copy leaves the original plan in place.
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 1);
}

TEST_P(WeeklyPlan, ApprovedPlansLockWholeFamilies)
{
    // A plan that is not approved locks nothing.
    const qint32 draft = plan(day(3, 1), {{12, 3}}, false);
    EXPECT_EQ(family(), all(0));

    const qint32 a = plan(day(3, 1), {{12, 3}, {20, 2}}, true);
    // Start 1 March, day 3: 1 + 3 - 1 gives 3 March. Only recipe 12 is in the plan, but its
    // parents 11 and 10 are locked as well.
    EXPECT_EQ(family(), all(number(3, 3)));
    EXPECT_EQ(exclusion(20), number(3, 2));

    // A later approved plan of another family member moves the whole family on.
    const qint32 b = plan(day(3, 10), {{11, 4}}, true);
    // 10 March plus day 4 gives 13 March; the latest approved use wins for the family.
    EXPECT_EQ(family(), all(number(3, 13)));
    ClMenu other;
    other.SetDB(*db);
    // This looks at the single recipe and not at its family, so 11 and 12 give different days.
    EXPECT_EQ(other.WPLastUsage(11), number(3, 13));
    EXPECT_EQ(other.WPLastUsage(12), number(3, 3)); // plans approved or not

    // Removing that course gives the family back its earlier day.
    ClMenu pb;
    pb.SetDB(*db);
    ASSERT_TRUE(pb.Loadr(b));
    pb.CourseDelete(1);
    ASSERT_TRUE(pb.Save());
    // The lock falls back to 3 March, which plan a still holds through recipe 12.
    EXPECT_EQ(family(), all(number(3, 3)));

    // Withdrawing the approval of plan a frees the family.
    ClMenu pa;
    pa.SetDB(*db);
    ASSERT_TRUE(pa.Loadr(a));
    pa.WPApprove(false, QString());
    ASSERT_TRUE(pa.Save());
    // The draft still uses recipe 12 on 3 March, but without approval it holds no lock.
    EXPECT_EQ(family(), all(0));
    EXPECT_EQ(exclusion(20), 0);

    // Deleting an approved plan frees its recipes.
    pa.WPApprove(true, QString());
    ASSERT_TRUE(pa.Save());
    EXPECT_EQ(exclusion(20), number(3, 2));
    ASSERT_TRUE(pa.Delete());
    EXPECT_EQ(exclusion(20), 0);
    EXPECT_EQ(family(), all(0));
    EXPECT_GT(draft, 0);
}

TEST_P(WeeklyPlan, ParentCycleEndsTheFamilyWalk)
{
    EXPECT_EQ(listOf(QStringLiteral("SELECT ID FROM T_REZ_KOPF WHERE ID>0 ORDER BY ID")),
        QStringLiteral("10,11,12,20,30,31"));
    // 30 and 31 name each other as parent, so the walk must end when it meets a member again. The
    // order of the result is not part of the check, hence the sort.
    QList<qint32> members = RecipeFamily(*db, 30);
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, (QList<qint32> {30, 31}));
    plan(day(5, 6), {{31, 2}}, true);
    // 6 May plus day 2 is 7 May; both members get it although only 31 was planned.
    EXPECT_EQ(exclusion(30), number(5, 7));
    EXPECT_EQ(exclusion(31), number(5, 7));
    EXPECT_EQ(family(), all(0));
}

TEST_P(WeeklyPlan, FailedPlanSaveKeepsTheTimeLock)
{
    const qint32 a = plan(day(3, 1), {{12, 3}}, true);
    // Makes the insert of the new course fail in the middle of the save below.
    refuseInserts("T_MENU_GANG", "RezID", 20);
    ClMenu p;
    p.SetDB(*db);
    ASSERT_TRUE(p.Loadr(a));
    p.CourseDelete(1);
    p.CourseAdd(20, false, QString());
    EXPECT_FALSE(p.Save());
    // The stored plan still contains recipe 12, so its lock must survive the failed save.
    EXPECT_EQ(family(), all(number(3, 3)));
    // The course that could not be stored leaves no lock either.
    EXPECT_EQ(exclusion(20), 0);
}

MENU_BACKENDS(WeeklyPlan);

// Needs no recipes, so the base fixture is enough.
class LevelSet : public MenuDb { };

TEST_P(LevelSet, DefaultsComeFromTheSettingsOnceAndThenFromTheTable)
{
    // A reference to the shared default set, so Save acts on that very object.
    clsWPLevel &levels = DefaultWPLevels();
    EXPECT_EQ(levels.Name(1), QStringLiteral("Tagesdessert"));
    EXPECT_EQ(levels.Name(6), QStringLiteral("Wochenteller"));
    EXPECT_TRUE(levels.Repeat(6));
    EXPECT_FALSE(levels.Repeat(5));
    EXPECT_EQ(levels.Name(7), QString());
    // The defaults count as changed because the table does not hold them yet.
    EXPECT_TRUE(levels.IsChanged());
    ASSERT_TRUE(levels.Save()) << levels.LastError().toStdString();
    EXPECT_EQ(listOf(QStringLiteral("SELECT ID FROM T_WPLevel ORDER BY WPOrder")),
        QStringLiteral("1,2,3,4,5,6"));

    // A second set on the same database finds the saved rows and therefore starts unchanged.
    clsWPLevel again;
    again.SetDB(db.get());
    again.setWPMode(false);
    again.InitDefaultWP(QString());
    EXPECT_FALSE(again.IsChanged());
    EXPECT_EQ(again.Name(3), QStringLiteral("Tagesteller 1"));
    // The list has an empty entry for the free seventh slot.
    EXPECT_EQ(DefaultWPLevelNames().mid(0, 7),
        (QStringList {QStringLiteral("Tagesdessert"), QStringLiteral("Tagessuppe"),
            QStringLiteral("Tagesteller 1"), QStringLiteral("Tagesteller 2"),
            QStringLiteral("Vegetarisch"), QStringLiteral("Wochenteller"), QString()}));
}

TEST_P(LevelSet, FailedSaveKeepsTheOldRows)
{
    clsWPLevel &levels = DefaultWPLevels();
    ASSERT_TRUE(levels.Save());
    // Slot 7 is the first free one after the six defaults, so only the new row is refused.
    refuseInserts("T_WPLevel", "ID", 7);
    const qint32 slot = levels.NewLevel();
    ASSERT_EQ(slot, 7);
    levels.setName(slot, QStringLiteral("Salatbar"));
    EXPECT_FALSE(levels.Save());
    // The set stays changed after a failure, so a later Save still has work to do.
    EXPECT_TRUE(levels.IsChanged());
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_WPLevel")), 6);
    // The new level has no row, so its id stays -1.
    EXPECT_EQ(levels.id(slot), -1);
}

// The level-definition text, written and read back under German settings.
TEST_P(LevelSet, LevelTextRoundTripUnderGermanSettings)
{
    // Default construction copies the current default locale, which the last line of the test puts
    // back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    clsWPLevel set;
    set.setName(1, QStringLiteral("Suppe \"heiß\"; scharf"));
    set.setId(1, 4);
    set.setCost(1, Currency::fromRaw(25000));
    set.setRepeat(1, true);
    set.setName(2, QStringLiteral("Eis"));
    set.setId(2, 9);
    set.setNoPrint(2, true);
    const QString text = set.WPData();
    // Each entry is name;cost;repeat;id;no-print. The quotes are needed because the German price
    // 2,5 contains the comma that also separates entries.
    EXPECT_EQ(text, QStringLiteral("\"Suppe 'heiß', scharf;2,5;1;4;0\",\"Eis;0;0;9;1\""));
    EXPECT_EQ(set.Name(1), QStringLiteral("Suppe \"heiß\"; scharf")); // held as typed

    struct Case {
        const char *text;
        const char *names; // "|" joined names of slots 1..3
        qint32 firstId;
        qint64 firstCost;
        bool firstNoPrint;
        bool firstRepeat;
    };
    // The second text yields "Eis" once, and with no id given the first slot reads id 1. In the
    // third, -3,5 is read as a price of 3.50 (raw 35000) with no-print set: the minus sign carries
    // the flag.
    const Case cases[] = {
        {"\"Suppe 'heiß', scharf;2,5;1;4;0\",\"Eis;0;0;9;1\"", "Suppe 'heiß', scharf|Eis|", 4,
            25000, false, true},
        {"Eis,\"Eis;\",\"Wochenteller;;1\"", "Eis|Wochenteller|", 1, 0, false, false},
        {"\"Torte;-3,5\"", "Torte||", 1, 35000, true, false},
    };
    for (const Case &c : cases) {
        // A new set for each case, so no slot keeps a value from the text before.
        clsWPLevel read;
        read.SetDB(db.get());
        read.InitDefaultWP(QString::fromUtf8(c.text));
        EXPECT_EQ(QStringList({read.Name(1), read.Name(2), read.Name(3)}).join(u'|'),
            QString::fromUtf8(c.names))
            << c.text;
        EXPECT_EQ(read.id(1), c.firstId) << c.text;
        EXPECT_EQ(read.Cost(1).raw(), c.firstCost) << c.text;
        EXPECT_EQ(read.NoPrint(1), c.firstNoPrint) << c.text;
        EXPECT_EQ(read.Repeat(1), c.firstRepeat) << c.text;
    }
    QLocale::setDefault(before);
}

MENU_BACKENDS(LevelSet);

} // namespace
