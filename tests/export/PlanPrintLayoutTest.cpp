// The printed plan's cell layout with a printer of fixed-width letters.
#include "export/PlanPrintLayout.h"

#include <gtest/gtest.h>

using exporting::CellLayout;
using exporting::CellMetrics;
using exporting::FindBreak;
using exporting::PrintCell;

namespace {

// Checks how the text of a printed weekly plan is split into words, wrapped within one cell and
// spread over columns, with no printer involved. The functions take and return plain values, so
// the expected results stand in tables beside the input. PrintCell measures text through the
// CellMetrics it is given, and tenPerLetter supplies one whose widths can be worked out by hand.
// The column test works on a plan alone and needs no metrics.
TEST(PlanPrintLayout, FindBreakSplitsWordsAtTheBreakCharacters)
{
    // In these cases a blank ends a word and is dropped, while @, - and / stay at the end of
    // theirs. An & or a quote starts the next word, so Salz&Pfeffer gives Salz and &Pfeffer. A
    // line break inside a word does not split it, and text of blanks alone still gives one empty
    // word.
    const struct {
        QString text;
        QStringList words;
    } cases[] = {
        {QStringLiteral("Kartoffelsuppe (vegetarisch), Brot"),
            {QStringLiteral("Kartoffelsuppe"), QStringLiteral("(vegetarisch)"), QStringLiteral(","),
                QStringLiteral("Brot")}},
        {QStringLiteral("Schnitzel@Pommes"),
            {QStringLiteral("Schnitzel@"), QStringLiteral("Pommes")}},
        {QStringLiteral("Salz&Pfeffer \"frisch\""),
            {QStringLiteral("Salz"), QStringLiteral("&Pfeffer"), QStringLiteral("\"frisch"),
                QStringLiteral("\"")}},
        {QStringLiteral("Mais-Brot/Reis 50%"),
            {QStringLiteral("Mais-"), QStringLiteral("Brot/"), QStringLiteral("Reis"),
                QStringLiteral("50%")}},
        {QStringLiteral("   "), {QString()}},
        {QStringLiteral("Zeile\r\nzwei"), {QStringLiteral("Zeile\r\nzwei")}},
    };
    for (const auto &c : cases) {
        QString text = c.text;
        QStringList words;
        // FindBreak takes each word off the front of text, so the loop ends once nothing is left.
        do
            words << FindBreak(text);
        while (!text.isEmpty());
        EXPECT_EQ(words, c.words) << c.text.toStdString();
    }
}

CellMetrics tenPerLetter(double bottom = 10000)
{
    CellMetrics m;
    // A fixed width per letter makes the wrapping predictable: "Rindfleisc" has 10 letters, is 100
    // wide and exactly fills a cell of 100.
    m.width = [](const QString &s, bool bold) { return s.size() * (bold ? 12.0 : 10.0); };
    m.lineHeight = 100;
    m.bottom = bottom;
    return m;
}

struct Line {
    QString text;
    bool bold;
    double y;
};

void expectLines(const CellLayout &cell, const QList<Line> &lines, const std::string &what)
{
    // A different count must stop here, because the loop indexes both lists with the same i. The
    // assertion leaves this helper, not the test that called it.
    ASSERT_EQ(cell.lines.size(), lines.size()) << what;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(cell.lines[i].text, lines[i].text) << what << " line " << i;
        EXPECT_EQ(cell.lines[i].bold, lines[i].bold) << what << " line " << i;
        EXPECT_DOUBLE_EQ(cell.lines[i].y, lines[i].y) << what << " line " << i;
    }
}

TEST(PlanPrintLayout, PrintCellWrapsCutsAndSeparatesCourses)
{
    // The first line stands at 1000 and a wrapped one 100 lower; a new course starts 130 lower and
    // loses the bold type. "Kartoffelsuppe (vegetarisch) ," has 30 letters and just fills 300, so
    // Brot wraps. A single line stays below the width instead: "Tage" takes 40 of 50.
    const struct {
        const char *what;
        QString text;
        double width;
        bool singleLine;
        bool bold;
        double bottom;
        QList<Line> lines;
        // This can lie below the last line kept. In the bottom case the third line would run from
        // 1200 to 1300, past 1250, so it is dropped, yet 1200 is still reported.
        qint32 deepest;
        bool cut;
    } cases[] = {
        {"fits", QStringLiteral("  Suppe "), 100, false, true, 10000,
            {{QStringLiteral("Suppe"), true, 1000}}, 1000, false},
        {"single line is cut", QStringLiteral("Tagessuppe"), 50, true, false, 10000,
            {{QStringLiteral("Tage"), false, 1000}}, 1000, false},
        {"two courses: bold, then 1.3 lines lower", QStringLiteral("Schnitzel@Pommes"), 300, false,
            true, 10000,
            {{QStringLiteral("Schnitzel"), true, 1000}, {QStringLiteral("Pommes"), false, 1130}},
            1130, false},
        {"comma after a blank when wrapped", QStringLiteral("Kartoffelsuppe (vegetarisch), Brot"),
            300, false, false, 10000,
            {{QStringLiteral("Kartoffelsuppe (vegetarisch) ,"), false, 1000},
                {QStringLiteral("Brot"), false, 1100}},
            1100, false},
        {"long word cut at the width", QStringLiteral("Rindfleischsuppe"), 100, false, false, 10000,
            {{QStringLiteral("Rindfleisc"), false, 1000}, {QStringLiteral("hsuppe"), false, 1100}},
            1100, false},
        {"narrower than a letter still ends", QStringLiteral("Eis"), 5, false, false, 10000,
            {{QStringLiteral("E"), false, 1000}, {QStringLiteral("i"), false, 1100},
                {QStringLiteral("s"), false, 1200}},
            1200, false},
        {"rest dropped at the bottom", QStringLiteral("Erbsen Linsen Bohnen"), 70, false, false,
            1250,
            {{QStringLiteral("Erbsen"), false, 1000}, {QStringLiteral("Linsen"), false, 1100}},
            1200, true},
    };
    for (const auto &c : cases) {
        const CellLayout cell
            = PrintCell(c.text, c.width, 1000, 1000, c.singleLine, c.bold, tenPerLetter(c.bottom));
        expectLines(cell, c.lines, c.what);
        EXPECT_EQ(cell.deepest, c.deepest) << c.what;
        EXPECT_EQ(cell.cut, c.cut) << c.what;
    }
}

TEST(PlanPrintLayout, ColumnsAreTheUsedLevelsOnly)
{
    exporting::ExportMenu plan;
    const auto level = [](const QString &name, double cost) {
        exporting::ExportPlanLevel l;
        l.Name = name;
        l.Cost = cost;
        return l;
    };
    // Levels are numbered from 1 by position. Level 2 has no name and level 5 a negative cost, so
    // neither gets a column even with a course; level 4 has an allowed cost of 0 but no course.
    plan.Levels = {level(QStringLiteral("Tagessuppe"), 3.5), level(QString(), 1),
        level(QStringLiteral("Tagesteller 1"), 9.8), level(QStringLiteral("Tagesdessert"), 0),
        level(QStringLiteral("Alt"), -1)};
    // No course: no column and no division by zero.
    auto columns = exporting::PlanColumns(plan, 15840);
    EXPECT_TRUE(columns.levels.isEmpty());
    EXPECT_EQ(columns.width, 0);

    for (qint32 n = 1; n <= 5; ++n) {
        exporting::ExportMenuCourse c;
        c.Level = n == 4 ? 1 : n; // the dessert level gets no course
        c.Day = 1;
        plan.Courses << c;
    }
    // The page loses 1512 before the two columns share it: 15840 leaves 14328, whose half of 7164
    // is capped to 4000, while 8002 leaves 6490 and 3245 each, under the cap.
    columns = exporting::PlanColumns(plan, 15840);
    EXPECT_EQ(columns.levels, (QList<qint32> {1, 3}));
    EXPECT_EQ(columns.width, 4000); // half of 14328, capped
    EXPECT_EQ(exporting::PlanColumns(plan, 8002).width, 3245); // 6490 / 2
    // The plan itself is left as it was.
    EXPECT_EQ(plan.Levels.at(3).Cost, 0);
    EXPECT_EQ(plan.Levels.at(1).Cost, 1);
}

} // namespace
