#include "common/PrintHelpers.h"
#include "common/AppContext.h"
#include "common/Pictures.h"
#include "common/ResText.h"

#include <cmath>

using printing::PrintCanvas;

namespace {

qint32 wholeTwips(double v)
{
    return qint32(std::lround(v));
}

void setHeaderFont(PrintCanvas &printer, double size)
{
    printer.SetFontName(QStringLiteral("Arial"));
    printer.SetFontSize(size);
    printer.SetFontBold(false);
    printer.SetFontItalic(false);
    printer.SetFontUnderline(false);
    printer.SetFontStrikethru(false);
}

} // namespace

PageHeaderInfoRecord &PageHeaderInfo()
{
    static PageHeaderInfoRecord info;
    return info;
}

QImage ProgramLogoImage()
{
    // Decoded once: a long printout draws it on every page, and the PDF keeps one copy of an
    // image it meets again.
    static const QImage logo(QString::fromLatin1(kProgramLogoResource));
    return logo;
}

PrintHooks &printHooks()
{
    static PrintHooks hooks;
    return hooks;
}

void PrintPageHeader(
    PrintCanvas &printer, const QString &title, qint16 orientation, const QString &subtitle)
{
    PageHeaderInfoRecord &info = PageHeaderInfo();
    if (!title.isEmpty())
        info.HeaderTitle = title;
    printer.SetOrientation(orientation);

    // The logo in the top right corner, fitted into 1500 x 1500 twips (screen pixels are 15).
    const QImage logo = printHooks().ProgramLogo ? printHooks().ProgramLogo() : QImage();
    ScaleToFit(logo.width() * 15, logo.height() * 15, 1500, 1500, info.LogoWidth, info.LogoHeight);
    printer.PaintPicture(
        logo, printer.ScaleWidth() - 512 - info.LogoWidth, 512, info.LogoWidth, info.LogoHeight);

    setHeaderFont(printer, 16);
    printer.SetCurrentX(512);
    printer.SetCurrentY(1024 - wholeTwips(printer.TextHeight(QStringLiteral("A"))) / 2);
    printer.Print(QStringLiteral("Tellaron ") + info.HeaderTitle);

    printer.SetFontSize(12);
    printer.SetCurrentX(512);
    if (!subtitle.isEmpty())
        printer.Print(subtitle + QStringLiteral("   "), false);
    if (printer.Page() > 1) {
        printer.Print(LoadResText(1816) + QStringLiteral(" %1").arg(printer.Page()), false);
        printer.SetFontSize(16);
    }

    const double lineY = info.LogoHeight + 650 + 50;
    printer.Line(512, lineY, printer.ScaleWidth() - 512, lineY);
    printer.SetCurrentX(512);
    printer.SetCurrentY(lineY + printer.TextHeight(QStringLiteral("A")));
}

void PrintProductInfo(PrintCanvas &printer, const QString &itemName)
{
    PageHeaderInfoRecord &info = PageHeaderInfo();
    if (!itemName.isEmpty())
        info.ItemName = itemName;
    PrintPageHeader(printer, LoadResText(1817), printing::vbPRORPortrait, QString());
    const qint32 y = wholeTwips(printer.CurrentY());
    printer.SetFontSize(12);
    printer.SetFontBold(true);
    printer.SetCurrentY(2012 - printer.TextHeight(itemName));
    printer.SetCurrentX(512);
    printer.Print(info.ItemName, false);
    printer.SetCurrentX(512);
    printer.SetCurrentY(y);
    printer.SetFontBold(false);
}

void PrintPageFrame(PrintCanvas &printer, qint32 kind, bool newPage)
{
    printer.SetFontName(QStringLiteral("Arial"));
    printer.SetFontSize(6);
    printer.SetCurrentY(printer.ScaleHeight() - 2 * printer.TextHeight(QStringLiteral("A")));

    const QString &version = appContext().VersionText;
    qint32 rightLimit = 0;
    if (kind != kPrintKindMenuCard) {
        rightLimit = wholeTwips(printer.ScaleWidth() - printer.TextWidth(version) - 256);
        printer.SetCurrentX(rightLimit);
        printer.Print(version, false);
    }

    QString title;
    switch (kind) {
    case kPrintKindLexicon:
        title = QStringLiteral("Lexikon");
        break;
    case kPrintKindProductInfo:
        title = QStringLiteral("Produktinformation");
        break;
    case kPrintKindMenuCard:
        title = QStringLiteral("Menükarte");
        rightLimit = wholeTwips(printer.ScaleWidth()) / 2 - 256;
        break;
    case kPrintKindShoppingList:
        title = QStringLiteral("Einkaufsliste");
        break;
    case kPrintKindLiterature:
        title = QStringLiteral("Literaturliste");
        break;
    default:
        if (kind > 0)
            title = QStringLiteral("Rezept #%1").arg(kind);
        break;
    }

    // The title is cut off where it would run into the version text.
    printer.SetCurrentX(256);
    for (qsizetype i = 0; i < title.size() && printer.CurrentX() < rightLimit; ++i)
        printer.Print(title.mid(i, 1), false);

    if (newPage)
        printer.NewPage();
}

void PrinterHalfLine(PrintCanvas &printer)
{
    printer.SetCurrentY(printer.CurrentY() + printer.TextHeight(QStringLiteral("A")) / 2);
}

void PrinterFlushText(PrintCanvas &printer, QString &text, qint32 &x)
{
    printer.Print(text, false);
    x = wholeTwips(printer.CurrentX());
    text.clear();
}

void PrinterPrintWrapped(PrintCanvas &printer, QString &text, qint32 indent, qint32 rightLimit)
{
    qint32 x = wholeTwips(printer.CurrentX());
    const qint32 startX = x;
    QString piece;
    QChar last;
    while (!text.isEmpty()) {
        if (last == u',') {
            PrinterFlushText(printer, piece, x);
            return;
        }
        last = text.front();
        text.remove(0, 1);
        piece += last;
        if (piece.endsWith(QStringLiteral("\r\n"))) {
            PrinterFlushText(printer, piece, x);
            printer.SetCurrentX(indent);
            return;
        }
        if (last == u' ') {
            PrinterFlushText(printer, piece, x);
            return;
        }
        if (printer.CurrentX() > indent && startX + printer.TextWidth(piece) > rightLimit) {
            printer.Print(QString());
            printer.SetCurrentX(indent);
        }
    }
    if (!piece.isEmpty())
        PrinterFlushText(printer, piece, x);
}
