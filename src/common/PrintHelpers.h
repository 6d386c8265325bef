// The parts every printout shares: page header with the program logo, page footer with the
// kind of printout and the version, the product information heading, and small steps for
// running text. All draw on the print canvas they are given, in twips.
#pragma once

#include "platform/printing/PrintCanvas.h"

#include <QImage>
#include <QString>
#include <functional>

// Shared by PrintPageHeader and PrintProductInfo; the title is kept between pages.
struct PageHeaderInfoRecord {
    QString HeaderTitle;
    qint32 LogoHeight = 0; // twips
    qint32 LogoWidth = 0; // twips
    QString ItemName;
};
PageHeaderInfoRecord &PageHeaderInfo();

// The program logo (a cooking pot with the name), compiled into the program; printouts show
// it in their page header and the main window may use it as its icon.
inline constexpr char kProgramLogoResource[] = ":/images/TellaronLogo.png";
QImage ProgramLogoImage();

// The picture of the page header: the program logo unless the shell installs another.
struct PrintHooks {
    std::function<QImage()> ProgramLogo = ProgramLogoImage;
};
PrintHooks &printHooks();

// Kinds of printout named in the page footer (a positive kind is a recipe id).
constexpr qint32 kPrintKindLexicon = -1;
constexpr qint32 kPrintKindProductInfo = -2;
constexpr qint32 kPrintKindMenuCard = -3;
constexpr qint32 kPrintKindShoppingList = -5;
constexpr qint32 kPrintKindLiterature = -6;

// Draws the page header and leaves the print position below it.
void PrintPageHeader(printing::PrintCanvas &printer, const QString &title, qint16 orientation,
    const QString &subtitle);
// Draws the page header of a product information sheet with the item name.
void PrintProductInfo(printing::PrintCanvas &printer, const QString &itemName);
// Draws the page footer, then starts a new page when newPage is true.
void PrintPageFrame(printing::PrintCanvas &printer, qint32 kind, bool newPage);
// Moves the print position half a text line down.
void PrinterHalfLine(printing::PrintCanvas &printer);
// Prints the next piece of text (up to and including the next blank, comma or CR LF) with
// word wrapping between indent and rightLimit, and removes it from text. Call until text is
// empty.
void PrinterPrintWrapped(
    printing::PrintCanvas &printer, QString &text, qint32 indent, qint32 rightLimit);
// Prints text without line end, stores the new current x in x and empties text.
void PrinterFlushText(printing::PrintCanvas &printer, QString &text, qint32 &x);
