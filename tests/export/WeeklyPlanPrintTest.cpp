// The printed weekly-plan page on a PDF: used levels only, the page turned to landscape, plans
// without any used level, and the question when text had to be dropped at the page's foot.
#include "export/WeeklyPlanPrint.h"

#include "common/PdfText.h"
#include "common/ScriptedAnswerer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;
using exporting::ExportMenu;
using exporting::ExportMenuCourse;
using exporting::PlanCardLanguage;

namespace {

PlanCardLanguage german()
{
    PlanCardLanguage card;
    card.title = QStringLiteral("Wochenmenükarte");
    const char *days[]
        = {"", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
    for (size_t d = 1; d <= 7; ++d)
        card.weekdays[d] = QString::fromUtf8(days[d]);
    return card;
}

ExportMenuCourse course(const QString &title, qint32 day, qint32 level)
{
    ExportMenuCourse c;
    c.Title = title;
    c.Day = day;
    c.Level = level;
    return c;
}

class WeeklyPlanPage : public ::testing::Test {
protected:
    // Prints the plan; the text of the PDF, or "(discarded)" when no file is left.
    QString printed(const ExportMenu &plan, qint32 *courses = nullptr, bool *landscape = nullptr)
    {
        const QString pdf = dir.filePath(QStringLiteral("plan.pdf"));
        QFile::remove(pdf);
        bool kept = false;
        printing::PrintToPdf(pdf, [&](printing::PrintCanvas &printer) {
            kept = exporting::PrintWeeklyPlan(printer, plan, german(), QImage(), [&] {
                if (courses)
                    ++*courses;
            });
            if (landscape)
                *landscape = printer.Orientation() == printing::vbPRORLandscape
                    && printer.ScaleWidth() > printer.ScaleHeight();
        });
        EXPECT_EQ(kept, QFile::exists(pdf));
        return kept ? PdfText(pdf) : QStringLiteral("(discarded)");
    }

    QTemporaryDir dir;
};

ExportMenu fiveDays()
{
    ExportMenu plan;
    plan.IsWP = true;
    plan.MenuDate = QDate(2026, 3, 2); // a Monday
    plan.Levels = {{QStringLiteral("Tagessuppe"), {}, false, 3.5},
        {QStringLiteral("Tagesteller 1"), {}, false, 9.8},
        {QStringLiteral("Tagesdessert"), {}, false, 0}};
    plan.Courses = {course(QStringLiteral("Kürbissuppe"), 1, 1),
        course(QStringLiteral("Rinderroulade"), 1, 2), course(QStringLiteral("Linsensuppe"), 5, 1)};
    return plan;
}

} // namespace

// Only levels with a name, a price of 0 or more and a course get a column; the page is
// landscape, and every course in a cell counts once for the progress.
TEST_F(WeeklyPlanPage, UsedLevelsOnALandscapePage)
{
    ScriptedAnswerer answers;
    qint32 courses = 0;
    bool landscape = false;
    const QString text = printed(fiveDays(), &courses, &landscape);
    EXPECT_TRUE(landscape);
    EXPECT_EQ(courses, 3);
    for (const char *shown : {"Wochenmenükarte", "Tagessuppe", "Tagesteller 1", "Kürbissuppe",
             "Rinderroulade", "Linsensuppe", "Montag", "Freitag"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown;
    EXPECT_FALSE(text.contains(QStringLiteral("Tagesdessert")));
    EXPECT_FALSE(text.contains(QStringLiteral("Samstag")));
}

// A plan in which no level is used prints the head and the day names, nothing else (and
// divides by nothing); the plan handed in is not changed.
TEST_F(WeeklyPlanPage, WithoutAUsedLevelOnlyTheDayNamesPrint)
{
    ScriptedAnswerer answers;
    ExportMenu plan = fiveDays();
    plan.Levels[0].Cost = -1; // withdrawn
    plan.Levels[1].Name.clear();
    const ExportMenu before = plan;
    qint32 courses = 0;
    const QString text = printed(plan, &courses);
    for (const char *day : {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(day))) << day;
    EXPECT_FALSE(text.contains(QStringLiteral("suppe")));
    EXPECT_FALSE(text.contains(QStringLiteral("Tages")));
    EXPECT_EQ(courses, 0);
    EXPECT_EQ(plan.Levels[0].Cost, before.Levels[0].Cost);
    EXPECT_EQ(plan.Levels[2].Cost, 0);
}

// Text dropped at the page's foot is asked about, whichever day it happened on: yes discards
// the page (no file), no keeps what fitted.
TEST_F(WeeklyPlanPage, ACutPlanAsksWhetherToCancel)
{
    ExportMenu tall = fiveDays();
    for (int i = 0; i < 60; ++i)
        tall.Courses.append(course(QStringLiteral("Beilage %1").arg(i), 1, 2));
    // The last day has a course only on a level without a column, so its row cuts nothing.
    tall.Courses.append(course(QStringLiteral("Ohne Spalte"), 6, 3));
    tall.Levels[2].Cost = -1;
    {
        ScriptedAnswerer answers;
        answers.answer(interaction::vbYes);
        EXPECT_EQ(printed(tall), QStringLiteral("(discarded)"));
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.last().text,
            QStringLiteral("Der Wochenplan passt nicht auf eine Seite und wurde abgeschnitten!\n\n"
                           "Soll der Ausdruck abgebrochen werden?"));
        EXPECT_EQ(answers.last().style, interaction::vbYesNo | interaction::vbQuestion);
    }
    {
        ScriptedAnswerer answers;
        answers.answer(interaction::vbNo);
        const QString text = printed(tall);
        EXPECT_TRUE(text.contains(QStringLiteral("Beilage 1")));
        EXPECT_FALSE(text.contains(QStringLiteral("Beilage 59")));
    }
    // A plan that fits asks nothing.
    ScriptedAnswerer quiet;
    EXPECT_NE(printed(fiveDays()), QStringLiteral("(discarded)"));
    EXPECT_TRUE(quiet.asked().isEmpty());
}
