#include "common/ui/PrintJob.h"

#include "common/FileErrors.h"
#include "common/ui/PdfFileChoice.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/PdfFile.h"
#include "platform/printing/PrintCanvas.h"

#include <QDir>
#include <QPdfWriter>
#include <QPrinter>

namespace common::ui {

PrintJob::PrintJob(printing::PrinterEntry target)
    : m_target(std::move(target))
{
}

PrintJob::~PrintJob()
{
    if (!m_finished)
        Finish(false);
}

bool PrintJob::ChooseFile(const QString &name, const QString &fallback, const QString &title)
{
    if (!IsPdf())
        return true;
    m_file = AskPdfFile(name, fallback, title);
    return !m_file.isEmpty();
}

QPagedPaintDevice *PrintJob::Device()
{
    if (!IsPdf())
        return &printing::PrinterObject(m_target);
    if (m_file.isEmpty())
        return nullptr;
    if (!m_pdf) {
        // The pages keep what the user set for the PDF file printer ("Einstellen").
        QPrinter &settings = printing::PrinterObject(m_target);
        m_pdf = std::make_unique<printing::PdfFile>(
            m_file, settings.pageLayout(), settings.resolution());
    }
    return m_pdf->Writer();
}

QPrinter *PrintJob::Printer()
{
    return IsPdf() ? nullptr : &printing::PrinterObject(m_target);
}

void PrintJob::Attach(printing::PrintCanvas &canvas)
{
    QPrinter *printer = Printer();
    canvas.SetDiscard([printer] { return !printer || printer->abort(); });
}

bool PrintJob::Finish(bool complete)
{
    m_finished = true;
    if (!m_pdf)
        return !IsPdf() || !complete;
    if (!complete) {
        m_pdf->Discard();
        return true;
    }
    return m_pdf->Commit();
}

QString PrintJob::FailureText(const QString &deviceText) const
{
    if (IsPdf()) {
        const QString file = QDir::toNativeSeparators(m_file);
        if (m_pdf && !m_pdf->ErrorString().isEmpty())
            return QStringLiteral("Die PDF-Datei \"%1\" konnte nicht geschrieben werden: %2")
                .arg(file, FileErrorText(m_pdf->ErrorString(), m_file));
        // A writer on a full disk may only notice at its next page.
        if (!m_file.isEmpty() && DiskIsFull(m_file))
            return QStringLiteral("Die PDF-Datei \"%1\" konnte nicht geschrieben werden: %2")
                .arg(file, QStringLiteral("Der Datenträger ist voll."));
    }
    return deviceText;
}

namespace {

void reportFailure(const QString &head, const QString &cause)
{
    interaction::MsgBox(
        cause.isEmpty() ? head : head + QStringLiteral("\n\n") + cause, interaction::vbCritical);
}

// How a printout's drawing went.
struct Drawn {
    bool ok = false;
    bool cancelled = false; // the document was discarded on purpose
    bool started = true; // false: the printer could not begin
    QString error;
};

// The frame every printout shares: the file of the PDF file printer, the device, the end of
// the job and the report of a failure.
PrintResult runJob(
    const PrintTexts &texts, const std::function<Drawn(PrintJob &job, QPagedPaintDevice &)> &draw)
{
    PrintJob job;
    if (!job.ChooseFile(texts.pdfName, texts.pdfFallback))
        return PrintResult::Cancelled;
    QPagedPaintDevice *device = job.Device();
    if (!device) {
        reportFailure(texts.failed, job.FailureText());
        return PrintResult::Failed;
    }
    Drawn drawn;
    try {
        drawn = draw(job, *device);
    } catch (const std::exception &e) {
        drawn.ok = false;
        drawn.error = QString::fromUtf8(e.what());
    }
    const bool complete = drawn.ok && !drawn.cancelled;
    if (!job.Finish(complete) && complete) {
        drawn.ok = false;
        drawn.error.clear();
    }
    if (drawn.cancelled)
        return PrintResult::Cancelled;
    if (drawn.ok)
        return PrintResult::Printed;
    const bool blamePrinter = !drawn.started && !job.IsPdf() && !texts.notReady.isEmpty();
    reportFailure(blamePrinter ? texts.notReady : texts.failed, job.FailureText(drawn.error));
    return PrintResult::Failed;
}

} // namespace

PrintResult PrintPages(const PrintTexts &texts,
    const std::function<bool(printing::PrintCanvas &canvas, QString &error)> &draw)
{
    return runJob(texts, [&](PrintJob &job, QPagedPaintDevice &device) {
        Drawn drawn;
        printing::PrintCanvas canvas(&device);
        job.Attach(canvas);
        if (texts.orientation != 0)
            canvas.SetOrientation(texts.orientation);
        if (!canvas.StartDoc()) {
            drawn.started = false;
            drawn.error = canvas.ErrorText();
            canvas.KillDoc();
            return drawn;
        }
        try {
            drawn.ok = draw(canvas, drawn.error);
        } catch (const std::exception &e) {
            drawn.ok = false;
            drawn.error = QString::fromUtf8(e.what());
        }
        if (canvas.Killed()) {
            drawn.cancelled = drawn.ok;
        } else if (drawn.ok && !(canvas.EndDoc() && canvas.ok())) {
            drawn.ok = false;
            drawn.error = canvas.ErrorText();
        }
        if (!drawn.ok && !canvas.Killed())
            canvas.KillDoc();
        return drawn;
    });
}

PrintResult PrintOnDevice(const PrintTexts &texts,
    const std::function<bool(QPagedPaintDevice &device, QString &error)> &draw)
{
    return runJob(texts, [&](PrintJob &, QPagedPaintDevice &device) {
        Drawn drawn;
        drawn.ok = draw(device, drawn.error);
        return drawn;
    });
}

} // namespace common::ui
