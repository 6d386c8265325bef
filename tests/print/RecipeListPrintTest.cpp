#include "export/RecipeListPrint.h"

#include "common/AppContext.h"
#include "common/GoldenFile.h"
#include "common/PdfText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

class RecipeListPrinting : public ::testing::Test {
protected:
    void SetUp() override { appContext().VersionText = QStringLiteral("v2.10.134"); }
    void TearDown() override { appContext() = AppContext {}; }

    // Prints the lines to a PDF and returns its text (pages separated by form feeds).
    QString printed(const QList<RecipeListLine> &lines, bool layout = true)
    {
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        EXPECT_TRUE(printing::PrintToPdf(
            pdf, [&](printing::PrintCanvas &p) { PrintRecipeList(p, lines); }));
        return PdfText(pdf, layout);
    }

    QTemporaryDir dir;
};

} // namespace

// Ids of different lengths end at the same place; a title wider than the page stays on its
// one line.
TEST_F(RecipeListPrinting, ListMatchesGoldenText)
{
    const QString text = printed({{7, QStringLiteral("Apfelkuchen")},
        {123, QStringLiteral("Zwiebelsuppe mit Käse")}, {4567, QStringLiteral("Rote Grütze")},
        {89012,
            QStringLiteral("Sehr langer Titel eines Rezepts aus einem alten Archiv, der nicht auf "
                           "eine Zeile passt und trotzdem nicht umbrochen wird")}});
    EXPECT_TRUE(matchesGolden(text.toUtf8(), QStringLiteral("print/recipelist.txt")));
}

// A full page breaks before the next line; every page repeats the head and carries the foot,
// and no line is lost or printed twice.
TEST_F(RecipeListPrinting, PagesRepeatTheHeadAndKeepEveryLine)
{
    QList<RecipeListLine> lines;
    for (int i = 1; i <= 150; ++i)
        lines.push_back({i, QStringLiteral("Rezept Nummer %1").arg(i)});
    const QStringList pages = printed(lines, false).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    int next = 1;
    for (const QString &page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("Tellaron Liste mit Rezepttiteln"))) << next;
        EXPECT_TRUE(page.contains(QStringLiteral("v2.10.134"))) << next;
        for (const QString &row : page.split(u'\n')) {
            const QString expected = QStringLiteral("%1 Rezept Nummer %1").arg(next);
            if (row.trimmed() == expected)
                ++next;
        }
    }
    EXPECT_EQ(next, 151);
}

// An empty job still prints the head and the foot of its one page.
TEST_F(RecipeListPrinting, EmptyListPrintsHeadAndFoot)
{
    const QString text = printed({}, false);
    EXPECT_TRUE(text.contains(QStringLiteral("Tellaron Liste mit Rezepttiteln")));
    EXPECT_TRUE(text.contains(QStringLiteral("v2.10.134")));
    EXPECT_EQ(text.split(u'\f', Qt::SkipEmptyParts).size(), 1);
}
