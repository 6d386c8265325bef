// The level editor's working copy on a plan and on the defaults: the levels close up without
// holes and the plan's courses stay under the level they were shown under; failed writes are
// reported. A plan changed elsewhere is not overwritten. The menu-card languages.
#include "menus/MenuTestDb.h"

#include "common/Settings.h"
#include "common/SettingsSandbox.h"
#include "menus/ClMenu.h"
#include "platform/dao/DaoError.h"
#include "weeklyplan/LevelEditSession.h"
#include "weeklyplan/clWPLanguage.h"

#include <QLocale>

using namespace testing_support;

namespace {

// Each case starts from three recipes and the default levels. Cases that need a plan store one
// themselves, so the ones on the defaults run without any plan.
class PlanLevels : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be asked for
        // again here. Without the return the recipes would be added although the base setup did
        // not finish.
        if (IsSkipped())
            return;
        addRecipe(1, QStringLiteral("Kürbissuppe"));
        addRecipe(2, QStringLiteral("Gulasch"));
        addRecipe(3, QStringLiteral("Apfelstrudel"));
    }
    // A stored plan with the six default levels and one course on each of levels 1 to 4,
    // titled after its level; a second course on level 3 and a comment line on level 4.
    qint32 storedPlan()
    {
        ClMenu p;
        p.SetDB(*db);
        p.CreateNewWP(QDateTime(QDate(2024, 3, 4), QTime(0, 0)));
        p.setWPDayCount(5);
        // Recipe 0 stands for a line without a recipe, which is why the second argument of
        // CourseAdd is true just for it.
        const auto add = [&](qint32 recipe, qint32 level, const QString &title, qint32 d) {
            const qint32 c = p.CourseAdd(recipe, recipe == 0, title);
            p.setCourseTitle(c, title);
            p.setWPDay(c, d);
            p.setWPLevel(c, level);
        };
        // The expression 1 + l % 3 spreads the three recipes over the levels: levels 1, 2, 3 and 4
        // get recipes 2, 3, 1 and 2. Titling each course after its level lets a later comparison
        // show whether a course still sits under its own level.
        for (qint32 l = 1; l <= 4; ++l)
            add(1 + l % 3, l, DefaultWPLevels().Name(l), 1);
        add(2, 3, DefaultWPLevels().Name(3), 2);
        add(0, 4, DefaultWPLevels().Name(4), 3);
        EXPECT_TRUE(p.Save()) << p.LastErrorText().toStdString();
        return p.id();
    }
    // Every course as "title@level name", in course order.
    static QString shown(ClMenu &p)
    {
        // Courses count from 1. The level is written by name and not by number, so the text stays
        // the same when a level moves and takes its courses along.
        QStringList out;
        for (qint32 c = 1; c <= p.CoursesCount(); ++c)
            out << p.CourseTitle(c) + u'@' + p.WPLevelText(p.wplevel(c));
        return out.join(u',');
    }
    static QString levelNames(const clsWPLevel &levels)
    {
        QStringList out;
        for (qint32 i = 1; i <= levels.Max(); ++i)
            out << levels.Name(i);
        // Only empty names at the end are dropped, such as unused slots up to Max(). An empty name
        // in the middle stays as two commas in a row, so a hole between levels makes the
        // comparison fail.
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out.join(u',');
    }
};

TEST_P(PlanLevels, CoursesFollowTheirLevelThroughDeleteAndMovesAcrossSaveAndReload)
{
    const qint32 id = storedPlan();
    ClMenu p;
    p.SetDB(*db);
    ASSERT_TRUE(p.Loadr(id));
    // Raises the limit to one slot more than the six default levels. This comes before the session
    // begins, because the session works on a copy of these levels.
    p.WPLevelClass().SetMax(7);
    const QString before = shown(p);

    LevelEditSession session;
    session.Begin(p.WPLevelClass(), &p);
    EXPECT_EQ(session.CoursesOfSlot(3), 2);
    EXPECT_EQ(session.CoursesOfSlot(6), 0);
    // Removing leaves slot 2 empty and does not renumber the rest. The following calls still use
    // the old numbers: 3 and 4 swap, then 6 and 5 swap, and NewLevel() hands out the free slot 2
    // instead of slot 7.
    session.Remove(2); // Tagessuppe, a middle level with one course
    session.shiftDown(3); // Tagesteller 1 below Tagesteller 2
    session.ShiftUp(6); // Wochenteller above Vegetarisch
    const qint32 fresh = session.NewLevel();
    EXPECT_EQ(fresh, 2);
    session.Copy().setName(fresh, QStringLiteral("Salat"));
    ASSERT_TRUE(session.Apply(p.WPLevelClass()));

    // On screen now: no hole, the new level in the freed place.
    EXPECT_EQ(levelNames(p.WPLevelClass()),
        QStringLiteral("Tagesdessert,Salat,Tagesteller 2,Tagesteller 1,Wochenteller,Vegetarisch"));
    // The course of the removed level goes with it, and all others keep their text. The trailing
    // comma can be part of the search text because this course is not the last one.
    QString expected = before;
    expected.remove(QStringLiteral("Tagessuppe@Tagessuppe,"));
    EXPECT_EQ(shown(p), expected);
    // Applying to a plan changes only the object in memory. The plan counts as changed until
    // Save() writes it, unlike the defaults, which are stored by Apply() itself.
    ASSERT_TRUE(p.IsChanged());
    ASSERT_TRUE(p.Save()) << p.LastErrorText().toStdString();

    ClMenu r;
    r.SetDB(*db);
    ASSERT_TRUE(r.Loadr(id));
    EXPECT_EQ(levelNames(r.WPLevelClass()), levelNames(p.WPLevelClass()));
    EXPECT_EQ(shown(r), expected);
    // Six courses were stored and the one on level 2 was removed, which leaves five rows.
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE MenuID=%1").arg(id)), 5);
}

TEST_P(PlanLevels, EditedDefaultsComeBackFromTheTableWithoutHolesInTheirShownOrder)
{
    ASSERT_TRUE(DefaultWPLevels().Save());
    LevelEditSession session;
    // Without a plan there are no courses to carry along, so only the level list is edited.
    session.Begin(DefaultWPLevels(), nullptr);
    session.Remove(2);
    session.Remove(4);
    // Slots 2 and 4 are empty by now and Wochenteller in slot 6 passes Vegetarisch in slot 5.
    // Closing up then gives Tagesdessert, Tagesteller 1, Wochenteller, Vegetarisch.
    session.ShiftUp(6);
    ASSERT_TRUE(session.Apply(DefaultWPLevels()));
    const QString names = QStringLiteral("Tagesdessert,Tagesteller 1,Wochenteller,Vegetarisch");
    EXPECT_EQ(levelNames(DefaultWPLevels()), names);
    EXPECT_EQ(listOf(QStringLiteral("SELECT WPName FROM T_WPLevel ORDER BY WPOrder")), names);
    EXPECT_FALSE(DefaultWPLevels().IsChanged());
    // A second object reads the table afresh, so the result cannot come from the names still held
    // by the shared defaults.
    clsWPLevel reread;
    reread.SetDB(db.get());
    reread.InitDefaultWP(QString());
    EXPECT_EQ(levelNames(reread), names);
}

TEST_P(PlanLevels, AFailedWriteOfTheDefaultsIsReportedAndChangesNothing)
{
    ASSERT_TRUE(DefaultWPLevels().Save());
    const QString rows = listOf(QStringLiteral("SELECT WPName FROM T_WPLevel ORDER BY WPOrder"));
    // Six levels are stored already, so the refused ID 7 hits the row of the level added below.
    refuseInserts("T_WPLevel", "ID", 7);
    LevelEditSession session;
    session.Begin(DefaultWPLevels(), nullptr);
    const qint32 slot = session.NewLevel();
    session.Copy().setName(slot, QStringLiteral("Kinderteller"));
    EXPECT_FALSE(session.Apply(DefaultWPLevels()));
    EXPECT_TRUE(session.LastError().contains(QStringLiteral("refused")))
        << session.LastError().toStdString();
    EXPECT_EQ(listOf(QStringLiteral("SELECT WPName FROM T_WPLevel ORDER BY WPOrder")), rows);
    // The session edited its own copy. After the failed write the shared defaults must not know
    // the new name either, otherwise they would differ from the table.
    EXPECT_EQ(DefaultWPLevels().Name(slot), QString());
}

TEST_P(PlanLevels, APlanChangedElsewhereIsNotOverwritten)
{
    const qint32 id = storedPlan();
    ClMenu mine;
    mine.SetDB(*db);
    ASSERT_TRUE(mine.Loadr(id));
    ClMenu other;
    other.SetDB(*db);
    // Both objects are loaded before either one saves, so the state held by mine is outdated as
    // soon as other is stored.
    ASSERT_TRUE(other.Loadr(id));
    other.setCourseTitle(1, QStringLiteral("Dessert vom Nachbarn"));
    ASSERT_TRUE(other.Save());

    mine.setCourseTitle(2, QStringLiteral("Meine Suppe"));
    EXPECT_FALSE(mine.Save());
    EXPECT_EQ(mine.LastError(), dao::errDataChanged);
    EXPECT_TRUE(mine.IsChanged());
    EXPECT_EQ(mine.CourseTitle(2), QStringLiteral("Meine Suppe"));
    // Row 1 carries the neighbour's title and row 2 still its stored one, which shows that the
    // refused save wrote no part of the plan.
    EXPECT_EQ(listOf(QStringLiteral("SELECT TitelAlternativ FROM T_MENU_GANG WHERE MenuID=%1 "
                                    "AND GangNr<=2 ORDER BY GangNr")
                         .arg(id)),
        QStringLiteral("Dessert vom Nachbarn,Tagessuppe"));

    // The record's own saves follow one another.
    ASSERT_TRUE(other.Save(true));
    // A save has to renew the state that the object compares with. Otherwise this one would take
    // the object's own earlier write for a foreign change and be refused.
    other.setCourseTitle(2, QStringLiteral("Zweite"));
    EXPECT_TRUE(other.Save()) << other.LastErrorText().toStdString();
}

MENU_BACKENDS(PlanLevels);

class CardLanguages : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // A new fixture object is made for each case, so the sandbox is set up before SetUp() and ends
    // with the case.
    SettingsSandbox sandbox;
};

TEST_F(CardLanguages, WithoutKeysTheBuiltInLineIsUsedAndWrittenOnlyWhenAsked)
{
    clWPLanguage languages;
    EXPECT_EQ(languages.Count(), 5);
    EXPECT_EQ(languages.LanguageName(1), QStringLiteral("Deutsch"));
    EXPECT_EQ(languages.WPTitle(1), QStringLiteral("Wochenmenükarte"));
    EXPECT_EQ(languages.WPDays(1, 1), QStringLiteral("Montag"));
    EXPECT_EQ(languages.WPDays(1, 7), QStringLiteral("Sonntag"));
    EXPECT_EQ(languages.LanguageName(2), QString());
    EXPECT_EQ(languages.LanguageID(2), 0);
    // Languages run from 1 to 5 and days from 1 to 7. The pairs step just outside each end, where
    // an empty text is expected.
    for (const auto &[i, d] : {std::pair {0, 1}, {6, 1}, {1, 0}, {1, 8}})
        EXPECT_EQ(languages.WPDays(i, d), QString()) << i << "/" << d;
    EXPECT_TRUE(languages.HasBuiltInLanguages());
    // Constructing and reading the languages must not write the key. Only the explicit store call
    // below does.
    EXPECT_EQ(
        GetSetting(QStringLiteral("WPLanguage"), QStringLiteral("Language1"), QString(), true),
        QString());
    languages.StoreBuiltInLanguages();
    EXPECT_EQ(
        GetSetting(QStringLiteral("WPLanguage"), QStringLiteral("Language1"), QString(), true),
        QStringLiteral(
            "Deutsch,Wochenmenükarte,Montag,Dienstag,Mittwoch,Donnerstag,Freitag,Samstag,Sonntag"));
    // A new object finds the stored key, so the same German line now counts as a setting and no
    // longer as built in.
    EXPECT_FALSE(clWPLanguage().HasBuiltInLanguages());
}

TEST_F(CardLanguages, StopsAtTheFirstEmptyKeyAndFillsMissingDays)
{
    // The line holds name, title and five days. Saturday is missing and is filled from the German
    // built-in line, hence Samstag next to Friday.
    SaveSetting(QStringLiteral("WPLanguage"), QStringLiteral("Language1"),
        QStringLiteral("English,Weekly menu,Monday,Tuesday,Wednesday,Thursday,Friday"), true);
    // There is no Language2, so reading ends before this key and slot 3 stays empty although the
    // key has a value.
    SaveSetting(QStringLiteral("WPLanguage"), QStringLiteral("Language3"),
        QStringLiteral("Français,Menu,lundi"), true);
    clWPLanguage languages;
    EXPECT_EQ(languages.LanguageNames(),
        QStringList({QStringLiteral("English"), QString(), QString(), QString(), QString()}));
    EXPECT_EQ(languages.WPDays(1, 5), QStringLiteral("Friday"));
    EXPECT_EQ(languages.WPDays(1, 6), QStringLiteral("Samstag"));
    EXPECT_FALSE(languages.HasBuiltInLanguages());
}

TEST(CardLanguageDays, WeekdayIndexCountsFromTheStartDate)
{
    const QDate wednesday(2024, 3, 6);
    // Monday is 1 and Sunday is 7. From a Wednesday, day 1 gives 3, day 5 gives 3 + 4 = 7, and day
    // 7 gives 3 + 6 = 9, which wraps round to 2, a Tuesday.
    EXPECT_EQ(clWPLanguage::WeekdayIndex(wednesday, 1), 3);
    EXPECT_EQ(clWPLanguage::WeekdayIndex(wednesday, 5), 7);
    EXPECT_EQ(clWPLanguage::WeekdayIndex(wednesday, 7), 2);
}

} // namespace
