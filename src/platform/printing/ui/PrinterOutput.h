// Paper and preview for the print canvas: the same drawing function that fills a PDF fills
// the pages of a printer or of the preview dialog.
#pragma once

#include "platform/printing/PrintCanvas.h"

class QPrinter;
class QWidget;
class QPrintPreviewDialog;

namespace printing {

using DrawPages = std::function<void(PrintCanvas &)>;

// The printer the printouts go to: the system's default printer unless the user chose another.
QPrinter &StandardPrinter();

// Prints on the printer; false when it could not be painted on.
bool PrintOnPrinter(QPrinter &printer, const DrawPages &draw);

// A preview dialog on the standard printer whose pages draw fills; its print button prints
// them. The caller shows it (exec or open) and owns it.
QPrintPreviewDialog *CreatePrintPreview(
    const DrawPages &draw, QWidget *parent = nullptr, const QString &title = QString());

// Shows the preview modally.
void ShowPrintPreview(
    const DrawPages &draw, QWidget *parent = nullptr, const QString &title = QString());

} // namespace printing
