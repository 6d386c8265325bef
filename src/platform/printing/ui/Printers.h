// The printer collection and the current printer of the program run: the printers CUPS knows,
// followed by a PDF file printer that is always there, so printing works on a machine without
// any printer. The current printer is the one printouts go to; the print dialog switches it
// for one job, the printer choice for the rest of the run.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QPrinter;
class QWidget;

namespace printing {

struct PrinterEntry {
    QString DeviceName;
    QString Port;
    QString DriverName;
    bool isPdfFile = false;
};

// The name, port and driver of the PDF file printer.
inline constexpr char16_t kPdfPrinterName[] = u"PDF-Datei";

// Where the system printers come from: CUPS through Qt unless a test installs a list. The
// default printer is named by defaultName (empty when there is none).
struct PrinterSource {
    std::function<QList<PrinterEntry>()> systemPrinters;
    std::function<QString()> defaultName;
};
PrinterSource &printerSource();

// The collection, index 0 to count - 1: the system printers, then the PDF file printer.
QList<PrinterEntry> Printers();
// True when the system knows at least one printer besides the PDF file printer.
bool HasSystemPrinter();
// Index of the current printer in Printers(); the system's default printer (else the PDF file
// printer) until one is chosen.
int CurrentPrinterIndex();
PrinterEntry CurrentPrinter();
// Makes the printer at index current; false for an index outside the collection.
bool SetCurrentPrinter(int index);
// Makes the first printer whose device name equals name, ignoring case, current; false (and
// nothing changes) when there is none. The start-up uses it for the setting StdPrinter.
bool SetCurrentPrinterByName(const QString &name);
// Forgets the choice, so the system's default printer is current again (tests).
void ResetCurrentPrinter();

// The printer object of a printer, kept for the program run so that what the user set in the
// system's printer dialog stays for the next jobs. The PDF file printer writes PDF; the caller
// names its file before each job.
QPrinter &PrinterObject(const PrinterEntry &entry);

// The system's printer dialog on a printer object; false when the user cancelled. Tests
// install their own, so no test waits for a dialog.
using PrinterDialog = std::function<bool(QPrinter &printer, QWidget *parent)>;
PrinterDialog &printerDialog();
bool ShowPrinterDialog(QPrinter &printer, QWidget *parent);

// The print preview: paint fills the pages of the preview's printer, again whenever the
// preview asks (page set-up); its print button closes it and runs print, which prints the
// pages through the program's print path. Tests install their own.
using PreviewDialog = std::function<void(QWidget *parent, const QString &title,
    const std::function<void(QPrinter &)> &paint, const std::function<void()> &print)>;
PreviewDialog &pagePreviewDialog();
void ShowPagePreview(QWidget *parent, const QString &title,
    const std::function<void(QPrinter &)> &paint, const std::function<void()> &print);

} // namespace printing
