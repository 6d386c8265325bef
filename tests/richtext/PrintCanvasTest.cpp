#include "platform/printing/PrintCanvas.h"
#include "common/PdfText.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace printing;
using testing_support::PdfText;

TEST(PrintCanvas, PrintsPagesToPdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    double widthPortrait = 0, widthLandscape = 0;
    ASSERT_TRUE(PrintToPdf(path, [&](PrintCanvas &p) {
        widthPortrait = p.ScaleWidth();
        p.SetFontName(QStringLiteral("Arial"));
        p.SetFontSize(12);
        p.SetCurrentX(720);
        p.SetCurrentY(720);
        p.Print(QStringLiteral("Kartoffelsuppe für 4 Personen"));
        EXPECT_EQ(p.CurrentX(), 0);
        EXPECT_NEAR(p.CurrentY(), 720 + p.TextHeight(QStringLiteral("A")), 0.01);
        p.SetCurrentX(720);
        p.Print(QStringLiteral("Zutaten: "), false);
        EXPECT_NEAR(p.CurrentX(), 720 + p.TextWidth(QStringLiteral("Zutaten: ")), 0.01);
        p.Print(QStringLiteral("Mehl\r\nZucker"));
        p.Line(0, 3000, p.ScaleWidth(), 3000);
        QImage red(20, 10, QImage::Format_RGB32);
        red.fill(Qt::red);
        p.PaintPicture(red, 720, 3500, 1440, 720);
        p.SetOrientation(vbPRORLandscape);
        p.NewPage();
        EXPECT_EQ(p.Page(), 2);
        widthLandscape = p.ScaleWidth();
        p.Print(QStringLiteral("Seite zwei"));
    }));
    EXPECT_GT(widthLandscape, widthPortrait);
    const QStringList pages = PdfText(path).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2) << PdfText(path).toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Kartoffelsuppe für 4 Personen")))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Zutaten: Mehl\nZucker")))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Seite zwei")));
}

TEST(PrintCanvas, UnwritablePdfIsReported)
{
    QTemporaryDir dir;
    EXPECT_FALSE(PrintToPdf(dir.filePath(QStringLiteral("missing/out.pdf")),
        [](PrintCanvas &p) { p.Print(QStringLiteral("x")); }));
}

// The PDF is written beside its file and takes its place only when complete: a disk that fills
// up while it is written (a file size limit stands in), or a document discarded on the way,
// leaves the older file as it was and no temporary file behind.
TEST(PrintCanvas, AnUnfinishedPdfKeepsTheOlderFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("karte.pdf"));
    const auto draw = [](PrintCanvas &p) {
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                p.NewPage();
            p.Print(QStringLiteral("Seite %1").arg(page));
        }
    };
    ASSERT_TRUE(PrintToPdf(path, draw));
    const QByteArray older = testing_support::readFile(path);
    ASSERT_GT(older.size(), 4096);
    {
        testing_support::FileSizeLimit fullDisk(4096);
        EXPECT_FALSE(PrintToPdf(path, draw));
    }
    EXPECT_FALSE(PrintToPdf(path, [](PrintCanvas &p) {
        p.Print(QStringLiteral("verworfen"));
        p.KillDoc();
    }));
    EXPECT_EQ(testing_support::readFile(path), older);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"karte.pdf"});
}

// Rich text flowed over pages draws each line on exactly one page, whole, above the rectangle's
// bottom: the line that no longer fits is not drawn below the page's text as well (hidden by
// the clip, but found by a PDF search, copying and a screen reader). Lines whose height reaches
// into the line below (a font with a negative leading, such as the usual Arial substitute on a
// desktop) made the line after the break count as inside the page; so did a paragraph that
// began on the page before.
TEST(PrintCanvas, FlowedRichTextDrawsEachLineOnOnePage)
{
    struct Case {
        const char *name;
        int lineHeight; // per cent of the font's line
        int words; // of each step before its end, so that it wraps
        bool bullets;
    };
    constexpr int kSteps = 60;
    const Case cases[] = {
        {"two lines a step", 100, 24, false},
        {"lines reaching into the next", 85, 24, false},
        {"overlapping, long paragraphs", 85, 150, false},
        {"overlapping, list", 85, 24, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextCharFormat font;
        font.setFontFamilies({QStringLiteral("Arial")});
        font.setFontPointSize(11);
        QTextBlockFormat block;
        block.setLineHeight(c.lineHeight, QTextBlockFormat::ProportionalHeight);
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        for (int i = 1; i <= kSteps; ++i) {
            if (i > 1)
                cursor.insertBlock(block, font);
            else
                cursor.setBlockFormat(block);
            if (c.bullets && i == 1)
                cursor.createList(list);
            cursor.insertText(QStringLiteral("Schritt %1:").arg(i)
                    + QStringLiteral(" den Teig rühren").repeated(c.words / 3)
                    + QStringLiteral(". Ende Schritt %1.").arg(i),
                font);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("flow.pdf"));
        double bottomPoints = 0;
        ASSERT_TRUE(PrintToPdf(path, [&](PrintCanvas &p) {
            // The first page's text begins low, as below a recipe's head and ingredients.
            double top = 5000;
            const double bottom = p.ScaleHeight() - 800;
            bottomPoints = (bottom - p.PaperRect().top()) / 20.0;
            const qsizetype length = doc.characterCount() - 1;
            for (qsizetype from = 0; from < length;) {
                const qsizetype next
                    = p.FormatRange(&doc, QRectF(500, top, 9000, bottom - top), from, true, true);
                if (next <= from)
                    break;
                from = next;
                if (from < length) {
                    p.NewPage();
                    top = 1000;
                }
            }
        }));
        const QList<testing_support::PdfWord> words = testing_support::PdfWords(path);
        ASSERT_FALSE(words.isEmpty());
        ASSERT_GT(words.last().page, 1);
        for (const auto &w : words)
            EXPECT_LE(w.yMax, bottomPoints + 0.5) << w.text.toStdString() << " page " << w.page;
        EXPECT_EQ(
            testing_support::StepEndsOnceInOrder(words, kSteps, bottomPoints).toStdString(), "");
    }
}
