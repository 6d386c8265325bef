// Saving, reloading, copying and deleting menus with their courses and guests, a save that
// fails half-way, the day comparisons and the transfer into another database.
#include "MenuTestDb.h"

#include "addresses/ClAddress.h"
#include "menus/ClMenu.h"
#include "menus/MenuExport.h"

using namespace testing_support;

namespace {

// Exercises the whole life of a menu record against real tables: store, load, clone, delete,
// refuse, compare and transfer. Most tests start from storeDinner(), which saves one menu with
// courses and guests and hands back its id. They then work on further ClMenu objects bound to the
// same database, so what one object holds in memory can be told from what is stored. Direct SQL
// counts and lists confirm the rows without relying on the class under test.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Adds two recipes and two addresses to the empty schema, because courses and guests are built
// from such rows.
class MenuRecord : public MenuDb {
protected:
    void SetUp() override
    {
        MenuDb::SetUp();
        // A skip inside the base SetUp only leaves that function. Without this check the inserts
        // below would run on a database that was never opened.
        if (IsSkipped())
            return;
        // Recipe 1 has a menu card text of its own and recipe 2 has none. A course added without a
        // title takes the card text if there is one, else the recipe title.
        addRecipe(1, QStringLiteral("Kürbissuppe"), 0, 4, QStringLiteral("Kürbiscremesuppe"));
        addRecipe(2, QStringLiteral("Rehrücken"), 0, 6);
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                            "(7,'Huber, Anna',4,0,0)"));
        exec(QStringLiteral("INSERT INTO T_ADRESSE (ID,Name,AdrType,ParentID,AliasID) VALUES "
                            "(8,'Weiß, Jörg',4,0,0)"));
    }
    // A stored menu of three courses and two guests.
    qint32 storeDinner()
    {
        ClMenu m;
        m.SetDB(*db);
        m.setTitle(QStringLiteral("Herbstessen"));
        m.setMenuDate(at(2024, 10, 12, 18, 30));
        m.setYield(6);
        m.setDescription(QStringLiteral("{\\rtf1 Vorderseite}"));
        m.setNotices(QStringLiteral("Rückseite"));
        // CourseAdd returns the position of the new course, counted from 1, and the setters below
        // use these numbers. EXPECT is used because ASSERT cannot stand in a function that returns
        // a value.
        EXPECT_EQ(m.CourseAdd(1, false, QString()), 1);
        // Recipe 0 together with true makes a divider that has only its text.
        EXPECT_EQ(m.CourseAdd(0, true, QStringLiteral("— Pause —")), 2);
        EXPECT_EQ(m.CourseAdd(2, false, QString()), 3);
        m.setCourseDesc(1, QStringLiteral("mit Kernöl"));
        m.setCourseDrink(3, QStringLiteral("Spätburgunder"));
        m.setCourseWineID(3, 5);
        // Overrides the yield of 6 taken from recipe 2, while course 1 keeps the 4 of its recipe.
        m.setCourseYield(3, 8);
        ClAddress anna, joerg;
        anna.SetDB(*db);
        joerg.SetDB(*db);
        EXPECT_TRUE(anna.GetID(7));
        EXPECT_TRUE(joerg.GetID(8));
        EXPECT_EQ(m.GuestAdd(anna, QStringLiteral("Vegetarierin")), 1);
        EXPECT_EQ(m.GuestAdd(joerg, QString()), 2);
        EXPECT_TRUE(m.Save()) << m.LastErrorText().toStdString();
        return m.id();
    }
};

TEST_P(MenuRecord, SavedMenuReloadsClonesAndDeletes)
{
    const qint32 id = storeDinner();
    ASSERT_GT(id, 0);
    ClMenu m;
    m.SetDB(*db);
    ASSERT_TRUE(m.Loadr(id));
    EXPECT_EQ(m.Title(), QStringLiteral("Herbstessen"));
    EXPECT_EQ(m.MenuDate(), at(2024, 10, 12, 18, 30));
    EXPECT_EQ(m.Yield(), 6);
    EXPECT_EQ(m.Description(), QStringLiteral("{\\rtf1 Vorderseite}"));
    EXPECT_EQ(m.Notices(), QStringLiteral("Rückseite"));
    ASSERT_EQ(m.CoursesCount(), 3);
    EXPECT_EQ(m.CourseTitle(1), QStringLiteral("Kürbiscremesuppe"));
    EXPECT_EQ(m.CourseDesc(1), QStringLiteral("mit Kernöl"));
    EXPECT_EQ(m.CourseYield(1), 4);
    EXPECT_TRUE(m.CourseDivider(2));
    EXPECT_EQ(m.CourseTitle(2), QStringLiteral("— Pause —"));
    EXPECT_EQ(m.CourseTitle(3), QStringLiteral("Rehrücken"));
    EXPECT_EQ(m.CourseDrink(3), QStringLiteral("Spätburgunder"));
    EXPECT_EQ(m.CourseWineID(3), 5);
    EXPECT_EQ(m.CourseYield(3), 8);
    ASSERT_NE(m.CourseRecipe(3), nullptr);
    ASSERT_EQ(m.GuestCount(), 2);
    EXPECT_EQ(m.Guest(1)->id(), 7);
    EXPECT_EQ(m.GuestNotice(1), QStringLiteral("Vegetarierin"));
    // The second guest was added with an empty note, which comes back from the table as one blank.
    EXPECT_EQ(m.GuestNotice(2), QStringLiteral(" "));
    EXPECT_FALSE(m.IsChanged());

    // The export sees the same menu.
    const auto exported = menus::LoadExportMenu(*db, id);
    ASSERT_TRUE(exported.has_value());
    EXPECT_EQ(exported->Courses.size(), 3);
    EXPECT_EQ(exported->Courses.at(2).Title, QStringLiteral("Rehrücken"));
    EXPECT_EQ(exported->MenuDate, QDate(2024, 10, 12));

    // Clone detaches the loaded menu from its row, so the next save inserts a second menu under a
    // new id and leaves the original's courses alone.
    m.Clone();
    ASSERT_TRUE(m.Save());
    EXPECT_NE(m.id(), id);
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE MenuID=%1").arg(m.id())), 3);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GANG WHERE MenuID=%1").arg(id)), 3);
    // The search yields the ids of the menus that serve the recipe as one comma-separated text,
    // the lower id first.
    EXPECT_EQ(m.SearchMenuForRecipeID(2), QStringLiteral("%1,%2").arg(id).arg(m.id()));

    ClMenu original;
    original.SetDB(*db);
    ASSERT_TRUE(original.Loadr(id));
    // Deleting must clear header, courses and guests alike and reset the object's own id to 0.
    ASSERT_TRUE(original.Delete());
    EXPECT_EQ(original.id(), 0);
    for (const char *table : {"T_MENU_KOPF", "T_MENU_GANG", "T_MENU_GAST"})
        EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MenuID=%2")
                            .arg(QLatin1String(table))
                            .arg(id)),
            0)
            << table;

    // The id of a deleted menu is not handed out again.
    const qint32 copy = m.id();
    ASSERT_TRUE(m.Delete());
    ClMenu next;
    next.SetDB(*db);
    // No header row is left at this point, so an id worked out from the highest stored row would
    // begin again from the bottom.
    EXPECT_GT(next.CreateNewMenu(QStringLiteral("Danach"), 0), copy);
}

TEST_P(MenuRecord, FailedSaveLeavesTheStoredMenuWholeAndKeepsTheEdits)
{
    const qint32 id = storeDinner();
    // Set up only after the dinner is stored, since that has a third course itself. In the save
    // below, courses 1 and 2 pass and course 3 fails, so the error comes with part of the work
    // already done.
    refuseInserts("T_MENU_GANG", "GangNr", 3);
    ClMenu m;
    m.SetDB(*db);
    ASSERT_TRUE(m.Loadr(id));
    m.setTitle(QStringLiteral("Wildessen"));
    m.setCourseTitle(1, QStringLiteral("Maronensuppe"));
    m.GuestDelete(1);
    EXPECT_FALSE(m.Save());
    EXPECT_NE(m.LastError(), 0);
    // The object stays changed and keeps its edits, so the user can try the save again.
    EXPECT_TRUE(m.IsChanged());
    EXPECT_EQ(m.CourseTitle(1), QStringLiteral("Maronensuppe"));
    EXPECT_EQ(m.GuestCount(), 1);

    // A second object reads what is really stored: title, courses and guests must all be as
    // before, not just the table that failed.
    ClMenu stored;
    stored.SetDB(*db);
    ASSERT_TRUE(stored.Loadr(id));
    EXPECT_EQ(stored.Title(), QStringLiteral("Herbstessen"));
    ASSERT_EQ(stored.CoursesCount(), 3);
    EXPECT_EQ(stored.CourseTitle(1), QStringLiteral("Kürbiscremesuppe"));
    EXPECT_EQ(stored.GuestCount(), 2);

    // A new menu whose save fails gets no id.
    ClMenu fresh;
    fresh.SetDB(*db);
    fresh.setTitle(QStringLiteral("Neu"));
    // It takes three courses to reach the refused number; with two the save would succeed.
    for (int k = 0; k < 3; ++k)
        fresh.CourseAdd(1, false, QString());
    EXPECT_FALSE(fresh.Save());
    EXPECT_EQ(fresh.id(), 0);
    // Only the dinner's header remains, so the header written for the new menu was taken back
    // along with its courses.
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 1);
}

TEST_P(MenuRecord, ReadOnlyAndUnchangedRecordsWriteNothing)
{
    ClMenu m;
    m.SetDB(*db);
    m.setTitle(QStringLiteral("Nur lesen"));
    m.setROMode(true);
    // A read-only record reports success although nothing is stored, and its id stays 0.
    EXPECT_TRUE(m.Save());
    EXPECT_EQ(m.id(), 0);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 0);

    // Loading writes nothing either: the empty course title is filled by the next save.
    const qint32 id = storeDinner();
    // Empties the title behind the class's back, to show that loading neither fills it in memory
    // nor repairs the row.
    exec(QStringLiteral("UPDATE T_MENU_GANG SET TitelAlternativ='' WHERE MenuID=%1 AND GangNr=3")
             .arg(id));
    ClMenu loaded;
    loaded.SetDB(*db);
    ASSERT_TRUE(loaded.Loadr(id));
    ASSERT_EQ(loaded.CoursesCount(), 3);
    EXPECT_EQ(loaded.CourseTitle(3), QString());
    EXPECT_EQ(listOf(QStringLiteral(
                  "SELECT TitelAlternativ FROM T_MENU_GANG WHERE MenuID=%1 AND GangNr=3")
                         .arg(id)),
        QString());
    // Nothing was edited since loading, so the argument is needed to make the save write; the
    // missing title is then filled from recipe 2.
    ASSERT_TRUE(loaded.Save(true));
    EXPECT_EQ(listOf(QStringLiteral(
                  "SELECT TitelAlternativ FROM T_MENU_GANG WHERE MenuID=%1 AND GangNr=3")
                         .arg(id)),
        QStringLiteral("Rehrücken"));
}

TEST_P(MenuRecord, DayChecksCompareWholeDays)
{
    storeDinner(); // 12 October 2024, 18:30
    ClMenu other;
    other.SetDB(*db);
    other.setTitle(QStringLiteral("Herbstessen"));
    other.setMenuDate(at(2024, 10, 12, 9, 0));
    // 9:00 and 18:30 fall on the same day, so equal titles collide and the check answers false.
    EXPECT_FALSE(other.CheckDateTitle());
    // The quotes belong to the title and must not break the look-up.
    other.setTitle(QStringLiteral("Herbstessen \"klein\""));
    EXPECT_TRUE(other.CheckDateTitle());
    other.setTitle(QStringLiteral("Herbstessen"));
    other.setMenuDate(at(2024, 10, 13));
    EXPECT_TRUE(other.CheckDateTitle());

    // A copy of the stored menu itself would collide with it.
    ClMenu stored;
    stored.SetDB(*db);
    ASSERT_TRUE(stored.Loadr(intOf(QStringLiteral("SELECT MenuID FROM T_MENU_KOPF"))));
    // CheckDateTitle leaves the record's own row out of the comparison, while TitleDateTaken
    // counts it. The second is the question to ask before storing a copy.
    EXPECT_TRUE(stored.CheckDateTitle());
    EXPECT_TRUE(stored.TitleDateTaken());
    stored.setMenuDate(at(2024, 10, 14));
    EXPECT_FALSE(stored.TitleDateTaken());

    ClMenu plan;
    plan.SetDB(*db);
    plan.CreateNewWP(at(2024, 3, 4, 17, 45));
    plan.setWPDayCount(5);
    ASSERT_TRUE(plan.Save());
    ClMenu probe;
    probe.SetDB(*db);
    // The answer is the id of the plan that starts on that day, whatever the hour, or 0 if there
    // is none.
    EXPECT_EQ(probe.WPDupeCheck(at(2024, 3, 4, 8, 0)), plan.id());
    // The plan covers five days, but only its first day counts as taken.
    EXPECT_EQ(probe.WPDupeCheck(at(2024, 3, 5)), 0);
    EXPECT_FALSE(probe.CheckWPDate(at(2024, 3, 4)));
    EXPECT_TRUE(plan.CheckWPDate(at(2024, 3, 4)));

    // A failing look-up is an error, never "no duplicate".
    dropTable("T_MENU_KOPF");
    EXPECT_THROW(probe.WPDupeCheck(at(2024, 3, 4)), dao::Error);
}

TEST_P(MenuRecord, TransferOverwritesOnlyTheSameMenu)
{
    const qint32 id = storeDinner();
    ClMenu m;
    m.SetDB(*db);
    ASSERT_TRUE(m.Loadr(id));
    m.CoursesCount();
    m.setCourseDesc(1, QStringLiteral("geändert"));
    // Same menu (same title on the same day): mode 1 overwrites it.
    EXPECT_EQ(m.ImportUpdate(*db, 1, QStringLiteral("2,0,1"), QStringLiteral("8,7")), id);
    EXPECT_EQ(intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_KOPF")), 1);
    EXPECT_EQ(listOf(QStringLiteral("SELECT RezID FROM T_MENU_GANG WHERE MenuID=%1 ORDER BY GangNr")
                         .arg(id)),
        QStringLiteral("2,0,1"));
    EXPECT_EQ(
        listOf(
            QStringLiteral("SELECT AdressID FROM T_MENU_GAST WHERE MenuID=%1 ORDER BY No").arg(id)),
        QStringLiteral("8,7"));
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT MenuTree FROM T_MENU_KOPF WHERE MenuID=%1").arg(id)), -2);

    // Another menu under the same id is left alone: the transferred one gets an id of its own.
    ClMenu foreign;
    foreign.SetDB(*db);
    ASSERT_TRUE(foreign.Loadr(id));
    // The id still matches the stored menu but the title no longer does, so an overwrite by id
    // alone would destroy the dinner.
    foreign.setTitle(QStringLiteral("Ganz anderes Menü"));
    const qint32 stored = foreign.ImportUpdate(*db, 1, QStringLiteral("1,0,2"), QString());
    EXPECT_GT(stored, id);
    EXPECT_EQ(listOf(QStringLiteral("SELECT MenuTitle FROM T_MENU_KOPF ORDER BY MenuID")),
        QStringLiteral("Herbstessen,Ganz anderes Menü"));
    // The loaded menu has two guests, yet the empty list given to the transfer means that none are
    // stored.
    EXPECT_EQ(
        intOf(QStringLiteral("SELECT COUNT(*) FROM T_MENU_GAST WHERE MenuID=%1").arg(stored)), 0);
    // Mode 3 always stores a new menu.
    EXPECT_GT(m.ImportUpdate(*db, 3, QStringLiteral("1,0,2"), QString()), stored);
}

MENU_BACKENDS(MenuRecord);

} // namespace
