// The weekly-plan CSV and the recipe-structure text against their expected output.
#include "ExportFixture.h"

#include "common/GoldenFile.h"
#include "export/PlanTextExport.h"
#include "platform/codepage/CodePage.h"

using namespace testing_support;

namespace {

// Runs the text exports by mode number: 91 writes the weekly-plan CSV to a file, 90 puts it on the
// clipboard and 80 lists which recipes belong under which parent. Plans come from a LoadMenu hook
// that hands out the fixture's own two plans by id, so a test can alter a plan and then export it.
// The recipe structure is read from the database instead, where the test sets the parent links
// itself. One test calls WeeklyPlanCsvRows directly to follow its running number.
exporting::ExportMenuCourse course(const QString &title, qint32 level, qint32 day)
{
    exporting::ExportMenuCourse c;
    c.Title = title;
    c.Level = level;
    c.Day = day;
    return c;
}

// Name and Text get the same string, so rows built from these levels do not show which of the two
// was printed.
exporting::ExportPlanLevel level(const QString &name, double cost, bool repeat = false)
{
    exporting::ExportPlanLevel l;
    l.Name = name;
    l.Text = name;
    l.Cost = cost;
    l.Repeat = repeat;
    return l;
}

class PlanTextExport : public ExportFixture {
protected:
    void SetUp() override
    {
        ExportFixture::SetUp();
        // The hook reads the members when it is called, not now, so changes a test makes after
        // SetUp still reach the export. An id other than 7 or 8 gives no plan.
        exporting::exportHooks().LoadMenu
            = [this](dao::Database &, qint32 id) -> std::optional<exporting::ExportMenu> {
            if (id == 7)
                return kantine;
            if (id == 8)
                return schule;
            return std::nullopt;
        };
        kantine.ID = 7;
        kantine.Title = QStringLiteral("Kantine KW 19");
        kantine.IsWP = true;
        kantine.MenuDate = QDate(2026, 5, 4);
        kantine.WPDayCount = 3;
        kantine.Levels
            = {level(QStringLiteral("Menü 1"), 4.5), level(QStringLiteral("Vegetarisch"), 0),
                level(QStringLiteral("Dessert \"süß\""), 1.2, true)};
        // Level 1 has three courses on day 1, so one day and level with several courses is
        // covered, as are quotes inside a title and a level name.
        kantine.Courses = {course(QStringLiteral("Schnitzel \"Wiener Art\""), 1, 1),
            course(QStringLiteral("Pommes frites"), 1, 1), course(QStringLiteral("Salat"), 1, 1),
            course(QStringLiteral("Gulasch"), 1, 2), course(QStringLiteral("Grüne Soße"), 2, 3),
            course(QStringLiteral("Obstsalat"), 3, 1)};
        schule.ID = 8;
        schule.Title = QStringLiteral("Schule");
        schule.IsWP = true;
        // The plan starts on the last day of the year and its one course is on day 2, so the date
        // must roll over to 1 January 2027.
        schule.MenuDate = QDate(2026, 12, 31);
        schule.WPDayCount = 2;
        schule.Levels = {level(QStringLiteral("Mittag"), 12)};
        // The semicolon in the title is also the field separator of the rows, so the title has to
        // stay one field.
        schule.Courses = {course(QStringLiteral("Linsen; Spätzle"), 1, 2)};
        // The rows take no digraphs, whatever the export settings say.
        settings.UmlautConvert = true;
    }

    exporting::ExportMenu kantine;
    exporting::ExportMenu schule;
};

TEST_F(PlanTextExport, PlanCsvFileIsWindows1252WithDoubledQuotesAndOneRunningNumber)
{
    // The plan that fails to load stands before plan 8, so the export has to go on after it.
    menuIds = QStringLiteral("7,abc,99,8");
    const QByteArray bytes = exportToFile(91, {}, "plan.csv");
    EXPECT_TRUE(matchesGolden(bytes, "export/weekly-plan.csv.expected"));
    // One warning for the plan that cannot be loaded; "abc" is no id.
    EXPECT_EQ(
        warnings, QStringList {QStringLiteral("Der Wochenplan #99 konnte nicht geladen werden.")});

    // The clipboard mode gives the same text.
    ASSERT_TRUE(runExport(90, {}));
    // The file holds Windows-1252 bytes and the clipboard Unicode text, so the bytes are decoded
    // before the two are compared.
    EXPECT_EQ(clipboard, codepage::fromAnsi(bytes));
}

TEST_F(PlanTextExport, ACharacterOutsideWindows1252IsReported)
{
    // Windows-1252 has no Cyrillic letters. With plan 7 as the sole id, no warning about a missing
    // plan can add to the count.
    kantine.Courses[0].Title = QStringLiteral("Borschtsch (борщ)");
    menuIds = QStringLiteral("7");
    exportToFile(91, {}, "plan.csv");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.at(0).contains(QStringLiteral("Windows-1252")))
        << warnings.at(0).toStdString();
}

TEST_F(PlanTextExport, RowsPerDayAndLevelAreNumberedWithoutGaps)
{
    exporting::ExportMenu plan;
    plan.MenuDate = QDate(2026, 3, 30);
    plan.WPDayCount = 5;
    plan.Levels = {level(QStringLiteral("A"), 1), level(QStringLiteral("B"), 2),
        level(QStringLiteral("C"), 3)};
    // Each of the 15 pairs of day and level gets one course, titled by its numbers: G53 is day 5,
    // level 3.
    for (qint32 d = 1; d <= 5; ++d)
        for (qint32 l = 1; l <= 3; ++l)
            plan.Courses << course(QStringLiteral("G%1%2").arg(d).arg(l), l, d);
    // WeeklyPlanCsvRows reads this counter and moves it on, so the caller must keep it from one
    // plan to the next.
    qint32 index = 0;
    const QStringList rows = exporting::WeeklyPlanCsvRows(plan, index)
                                 .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(index, 15);
    // The last row: 30 March plus four days is 3 April, level C costs 3, and the row is number 15.
    EXPECT_EQ(rows.at(14), QStringLiteral("03.04.2026;\"C\";\"G53\";\"\";3;\"M\";15"));
    // A second plan in the same file goes on counting.
    plan.Courses.removeAt(0);
    // The course removed was the only one on day 1 in level A, so that row goes and 14 remain,
    // numbered 16 to 29.
    EXPECT_EQ(exporting::WeeklyPlanCsvRows(plan, index).count(QStringLiteral("\r\n")), 14);
    EXPECT_EQ(index, 29);
}

TEST_F(PlanTextExport, RecipeStructureListsDirectChildrenAndWritesALoopOnce)
{
    // Kuchen gets two children and one in the recycle bin; two recipes are each other's
    // parent; the sauce is its own parent.
    auto plain = [&](const QString &title) {
        ClRecipe r;
        r.setTitle(title);
        EXPECT_TRUE(r.Save());
        return r.id();
    };
    const qint32 henne = plain(QStringLiteral("Henne"));
    const qint32 ei = plain(QStringLiteral("Ei"));
    const qint32 blech = plain(QStringLiteral("Apfelkuchen \"vom Blech\""));
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=%1 WHERE ID IN (%2,%3)")
             .arg(kuchen)
             .arg(blech)
             .arg(streusel));
    // The recipe is saved while the statement is being put together, so its row exists by the time
    // the update runs.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=%1, FlagDeleted=1 WHERE ID=%2")
             .arg(kuchen)
             .arg(plain(QStringLiteral("Alter Kuchen"))));
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=%1 WHERE ID=%2").arg(ei).arg(henne));
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=%1 WHERE ID=%2").arg(henne).arg(ei));
    // One arg call fills both places marked %1, which makes the recipe its own parent.
    exec(QStringLiteral("UPDATE T_REZ_KOPF SET RezParent=%1 WHERE ID=%1").arg(sosse));

    // The list names the children beside their parent, both halves of the loop, and Henne twice,
    // so a repeated id is covered too.
    ASSERT_TRUE(runExport(80, {kuchen, blech, henne, ei, henne, sosse, streusel}));
    EXPECT_TRUE(matchesGolden(clipboard.toUtf8(), "export/recipe-structure.expected"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();

    // A child exported alone gives no line.
    ASSERT_TRUE(runExport(80, {streusel}));
    EXPECT_TRUE(clipboard.isEmpty()) << clipboard.toStdString();
}

} // namespace
