#include "editor/TextPrinting.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace editor;

TEST(TextPrinting, PagesWithHalfInchMarginsInBothOrientations)
{
    QTextDocument doc;
    QStringList lines;
    // Enough lines that the turned page's fewer lines show in whole pages with any font.
    for (int i = 1; i <= 400; ++i)
        lines << QStringLiteral("Zeile %1 des Rezepttextes").arg(i);
    doc.setPlainText(lines.join(u'\n'));

    QByteArray pdf;
    QBuffer out(&pdf);
    out.open(QIODevice::WriteOnly);
    QPdfWriter portrait(&out);
    portrait.setPageSize(QPageSize(QPageSize::A4));
    const int portraitPages = PrintText(doc, &portrait, QPageLayout::Portrait);
    EXPECT_GE(portraitPages, 2);
    const QPageLayout used = portrait.pageLayout();
    EXPECT_EQ(used.orientation(), QPageLayout::Portrait);
    EXPECT_NEAR(used.margins(QPageLayout::Point).left(), 36.0, 0.01); // 720 twips
    EXPECT_NEAR(used.margins(QPageLayout::Point).bottom(), 36.0, 0.01);
    EXPECT_TRUE(pdf.startsWith("%PDF"));

    QByteArray pdf2;
    QBuffer out2(&pdf2);
    out2.open(QIODevice::WriteOnly);
    QPdfWriter landscape(&out2);
    landscape.setPageSize(QPageSize(QPageSize::A4));
    const int landscapePages = PrintText(doc, &landscape, QPageLayout::Landscape);
    EXPECT_EQ(landscape.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GT(landscapePages, portraitPages); // fewer lines on a turned page

    // The preview's line width: A4 (595 points) less two half-inch margins.
    EXPECT_EQ(PrintLineWidthTwips(used), 595 * 20 - 1440);
}
