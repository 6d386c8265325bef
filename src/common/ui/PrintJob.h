// The one way a printout reaches its printer: the current printer of the program (or the one
// a print dialog chose), where the PDF file printer "PDF-Datei" asks for its file and writes
// it beside that file, putting it in the file's place only when the printout is complete. A
// failure is reported with its real cause (a full disk, a missing folder), not as a printer
// that is not ready.
#pragma once

#include "platform/printing/ui/Printers.h"

#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;

namespace printing {
class PdfFile;
class PrintCanvas;
} // namespace printing

namespace common::ui {

class PrintJob {
public:
    explicit PrintJob(printing::PrinterEntry target = printing::CurrentPrinter());
    ~PrintJob(); // an unfinished PDF is dropped
    PrintJob(const PrintJob &) = delete;
    PrintJob &operator=(const PrintJob &) = delete;

    const printing::PrinterEntry &Target() const { return m_target; }
    bool IsPdf() const { return m_target.isPdfFile; }
    // The PDF file printer asks for its file, offering "<name>.pdf" (fallback for an empty
    // name) in the documents folder; false when the user cancelled. True for other printers.
    bool ChooseFile(const QString &name, const QString &fallback = QStringLiteral("Ausdruck"),
        const QString &title = QStringLiteral("Ausdruck als PDF-Datei speichern"));
    QString File() const { return m_file; }

    // What the pages are drawn on: the printer, or the writer of the new PDF file; null when
    // that file cannot be created (FailureText says why).
    QPagedPaintDevice *Device();
    // The system printer of the job; null for the PDF file printer.
    QPrinter *Printer();
    // Gives the canvas the job's way to discard a document (a printer drops its job).
    void Attach(printing::PrintCanvas &canvas);
    // Ends the job once its painting has ended: complete puts the PDF in its file's place
    // (false when it could not be written whole; the older file stays), otherwise it is
    // dropped.
    bool Finish(bool complete);

    // Why the job failed, for the user: the PDF file's own cause when it has one, else
    // deviceText (the printer's words).
    QString FailureText(const QString &deviceText = QString()) const;

private:
    printing::PrinterEntry m_target;
    QString m_file;
    std::unique_ptr<printing::PdfFile> m_pdf;
    bool m_finished = false;
};

// The words of a printout's messages and the name its PDF file is offered under.
struct PrintTexts {
    QString pdfName;
    QString pdfFallback = QStringLiteral("Ausdruck");
    // Head of the message when the printout could not be made.
    QString failed;
    // Head of the message when the printer could not begin (empty: failed).
    QString notReady;
    // 1 portrait, 2 landscape; 0 keeps the printer's.
    qint16 orientation = 0;
};

enum class PrintResult { Printed, Cancelled, Failed };

// One document on the current printer. draw fills the canvas and returns false (with error)
// when the printout failed; a document it discards (KillDoc) and returns true for counts as
// cancelled. The document is ended here; failures are reported.
PrintResult PrintPages(const PrintTexts &texts,
    const std::function<bool(printing::PrintCanvas &canvas, QString &error)> &draw);

// The same for a printout that paints the device itself; draw returns false when it could not.
PrintResult PrintOnDevice(const PrintTexts &texts,
    const std::function<bool(QPagedPaintDevice &device, QString &error)> &draw);

} // namespace common::ui
