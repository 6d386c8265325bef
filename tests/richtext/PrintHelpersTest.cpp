#include "common/PrintHelpers.h"
#include "common/AppContext.h"
#include "common/PdfText.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QProcess>

using printing::PrintCanvas;
using testing_support::PdfText;

namespace {

class PrintHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        appContext() = AppContext {};
        appContext().VersionText = QStringLiteral("v1.02.003");
        PageHeaderInfo() = PageHeaderInfoRecord {};
        printHooks().ProgramLogo = [] {
            QImage logo(200, 100, QImage::Format_RGB32);
            logo.fill(Qt::darkGreen);
            return logo;
        };
    }
    void TearDown() override { printHooks() = PrintHooks {}; }
    QTemporaryDir dir;
};

} // namespace

// Three pages with the shared header and footer, read back from the PDF.
TEST_F(PrintHelpers, PageHeaderAndFooterInPdf)
{
    const QString path = dir.filePath(QStringLiteral("rezepte.pdf"));
    ASSERT_TRUE(printing::PrintToPdf(path, [](PrintCanvas &p) {
        PrintPageHeader(
            p, QStringLiteral("Rezepte"), printing::vbPRORPortrait, QStringLiteral("Suppen"));
        EXPECT_EQ(PageHeaderInfo().LogoWidth, 1500);
        EXPECT_EQ(PageHeaderInfo().LogoHeight, 750);
        EXPECT_EQ(p.CurrentX(), 512);
        EXPECT_GT(p.CurrentY(), 750 + 700);
        p.Print(QStringLiteral("Kartoffelsuppe"));
        PrintPageFrame(p, 42, true);
        PrintPageHeader(p, QString(), printing::vbPRORPortrait, QStringLiteral("Suppen"));
        PrintPageFrame(p, -4, true);
        PrintPageHeader(p, QString(), printing::vbPRORLandscape, QString());
        PrintPageFrame(p, -3, false);
    }));
    const QStringList pages = PdfText(path).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3) << PdfText(path).toStdString();
    const auto has
        = [&](int page, const char *text) { return pages[page].contains(QString::fromUtf8(text)); };
    EXPECT_TRUE(has(0, "Tellaron Rezepte")) << pages[0].toStdString();
    EXPECT_TRUE(has(0, "Suppen"));
    EXPECT_FALSE(has(0, "Seite"));
    EXPECT_TRUE(has(0, "Kartoffelsuppe"));
    EXPECT_TRUE(has(0, "Rezept #42"));
    EXPECT_TRUE(has(0, "v1.02.003"));
    // The title is kept; later pages name their number.
    EXPECT_TRUE(has(1, "Tellaron Rezepte")) << pages[1].toStdString();
    EXPECT_TRUE(has(1, "Seite 2"));
    EXPECT_FALSE(has(1, "Rezept #"));
    EXPECT_TRUE(has(1, "v1.02.003"));
    EXPECT_TRUE(has(2, "Seite 3")) << pages[2].toStdString();
    EXPECT_TRUE(has(2, "Menükarte"));
    EXPECT_FALSE(has(2, "v1.02.003"));
}

// Without a picture installed by the shell, every page header shows the program logo that
// ships with the program.
TEST_F(PrintHelpers, PageHeaderShowsTheProgramLogo)
{
    printHooks() = PrintHooks {};
    const QImage logo = ProgramLogoImage();
    ASSERT_FALSE(logo.isNull());
    EXPECT_GE(logo.width(), 100);

    const QString path = dir.filePath(QStringLiteral("logo.pdf"));
    ASSERT_TRUE(printing::PrintToPdf(path, [&](PrintCanvas &p) {
        PrintPageHeader(p, QStringLiteral("Rezepte"), printing::vbPRORPortrait, QString());
        PrintPageFrame(p, 1, true);
        PrintPageHeader(p, QString(), printing::vbPRORPortrait, QString());
        PrintPageFrame(p, 1, false);
    }));
    const PageHeaderInfoRecord &info = PageHeaderInfo();
    EXPECT_EQ(std::max(info.LogoWidth, info.LogoHeight), 1500);
    EXPECT_NEAR(
        double(info.LogoWidth) / info.LogoHeight, double(logo.width()) / logo.height(), 0.01);

    // One picture on each page of the PDF.
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QStringList rows = QString::fromUtf8(list.readAllStandardOutput())
                                 .split(u'\n', Qt::SkipEmptyParts)
                                 .mid(2); // two header lines
    QStringList pages;
    for (const QString &row : rows)
        if (row.section(u' ', 2, 2, QString::SectionSkipEmpty) == u"image")
            pages << row.section(u' ', 0, 0, QString::SectionSkipEmpty);
    EXPECT_EQ(pages, (QStringList {QStringLiteral("1"), QStringLiteral("2")}))
        << rows.join(u"\n").toStdString();
}

TEST_F(PrintHelpers, ProductInfoAndTitleCutOff)
{
    const QString path = dir.filePath(QStringLiteral("info.pdf"));
    ASSERT_TRUE(printing::PrintToPdf(path, [](PrintCanvas &p) {
        PrintProductInfo(p, QStringLiteral("Safran"));
        p.Print(QStringLiteral("Gewürz"));
        // A footer title too long for the space up to the version text is cut off.
        appContext().VersionText = QString(200, u'v');
        PrintPageFrame(p, 1234567, false);
    }));
    const QString text = PdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Tellaron Produktinformation"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Safran")));
    EXPECT_TRUE(text.contains(QStringLiteral("Gewürz")));
    EXPECT_FALSE(text.contains(QStringLiteral("1234567")));
    EXPECT_EQ(PageHeaderInfo().ItemName, QStringLiteral("Safran"));
}

TEST_F(PrintHelpers, WrappedPiecesAndHalfLine)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    PrintCanvas p(&writer);
    p.SetFontName(QStringLiteral("Arial"));
    p.SetFontSize(10);

    const double y0 = p.CurrentY();
    PrinterHalfLine(p);
    PrinterHalfLine(p);
    EXPECT_NEAR(p.CurrentY() - y0, p.TextHeight(QStringLiteral("A")), 0.01);

    QString text = QStringLiteral("Salz, Pfeffer und Muskat");
    QStringList pieces;
    p.SetCurrentX(2900);
    while (!text.isEmpty()) {
        const QString before = text;
        PrinterPrintWrapped(p, text, 2900, 6000);
        pieces << before.left(before.size() - text.size());
    }
    EXPECT_EQ(pieces,
        (QStringList {QStringLiteral("Salz,"), QStringLiteral(" "), QStringLiteral("Pfeffer "),
            QStringLiteral("und "), QStringLiteral("Muskat")}));

    // A piece that would pass the right limit on a line holding text starts a new line at
    // the indent; CR LF ends a line too.
    p.SetCurrentX(5900);
    const double y1 = p.CurrentY();
    text = QStringLiteral("Muskatnuss\r\nx");
    PrinterPrintWrapped(p, text, 2900, 6000);
    EXPECT_NEAR(p.CurrentY() - y1, 2 * p.TextHeight(QStringLiteral("A")), 0.01);
    EXPECT_EQ(p.CurrentX(), 2900);
    EXPECT_EQ(text, QStringLiteral("x"));

    QString flush = QStringLiteral("abc");
    qint32 x = 0;
    PrinterFlushText(p, flush, x);
    EXPECT_TRUE(flush.isEmpty());
    EXPECT_EQ(x, qRound(p.CurrentX()));
    EXPECT_GT(x, 2900);
}
