// A machine without a print system while the object lives: the PDF file printer "PDF-Datei" is
// the only printer and the current one. For window tests (the printers live in the UI library).
#pragma once

#include "platform/printing/ui/Printers.h"

namespace testing_support {

class OnlyPdfPrinter {
public:
    OnlyPdfPrinter()
    {
        printing::printerSource().systemPrinters = [] { return QList<printing::PrinterEntry> {}; };
        printing::printerSource().defaultName = [] { return QString(); };
        printing::ResetCurrentPrinter();
    }
    ~OnlyPdfPrinter()
    {
        printing::printerSource() = printing::PrinterSource {};
        printing::ResetCurrentPrinter();
    }
    OnlyPdfPrinter(const OnlyPdfPrinter &) = delete;
    OnlyPdfPrinter &operator=(const OnlyPdfPrinter &) = delete;
};

} // namespace testing_support
