#include "platform/printing/PrintCanvas.h"
#include "common/PdfText.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QPageLayout>
#include <QPdfWriter>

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
