/*
 * Runs one drawing callback through a PDF printer and through the print preview, and counts the
 * pages drawn in both.
 */
#include "platform/printing/ui/PrinterOutput.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

using namespace printing;

TEST(PrinterOutput, PrinterAndPreviewDrawTheSamePages)
{
    int pagesDrawn = 0;
    const DrawPages draw = [&](PrintCanvas &p) {
        p.Print(QStringLiteral("Seite eins"));
        p.NewPage();
        p.Print(QStringLiteral("Seite zwei"));
        // Page() is 2 after the single NewPage, so each complete run adds 2.
        pagesDrawn += p.Page();
    };
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("paper.pdf")));
    EXPECT_TRUE(PrintOnPrinter(printer, draw));
    EXPECT_EQ(pagesDrawn, 2);
    EXPECT_GT(QFileInfo(printer.outputFileName()).size(), 0);

    std::unique_ptr<QPrintPreviewDialog> preview(CreatePrintPreview(draw));
    preview->open();
    preview->close();
    // A lower bound, because the preview may draw its pages more than once.
    EXPECT_GE(pagesDrawn, 4);
}
