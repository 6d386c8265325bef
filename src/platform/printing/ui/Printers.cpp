#include "platform/printing/ui/Printers.h"

#include "platform/printing/ui/PrinterOutput.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <map>
#include <memory>

namespace printing {

namespace {

QString &chosenName()
{
    static QString name;
    return name;
}

QList<PrinterEntry> cupsPrinters()
{
    QList<PrinterEntry> list;
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        // CUPS has no ports; the queue's location stands in for one.
        const QString port = info.location().isEmpty() ? info.printerName() : info.location();
        list.push_back({info.printerName(), port, info.makeAndModel(), false});
    }
    return list;
}

PrinterEntry pdfPrinter()
{
    return {
        QString::fromUtf16(kPdfPrinterName), QStringLiteral("FILE:"), QStringLiteral("PDF"), true};
}

} // namespace

PrinterSource &printerSource()
{
    static PrinterSource source {cupsPrinters, [] { return QPrinterInfo::defaultPrinterName(); }};
    return source;
}

QList<PrinterEntry> Printers()
{
    QList<PrinterEntry> list;
    if (printerSource().systemPrinters)
        list = printerSource().systemPrinters();
    list.push_back(pdfPrinter());
    return list;
}

bool HasSystemPrinter()
{
    return Printers().size() > 1;
}

int CurrentPrinterIndex()
{
    const QList<PrinterEntry> list = Printers();
    QString wanted = chosenName();
    if (wanted.isEmpty() && printerSource().defaultName)
        wanted = printerSource().defaultName();
    for (int i = 0; i < list.size(); ++i)
        if (!wanted.isEmpty() && list[i].DeviceName == wanted)
            return i;
    // A chosen printer that has gone, or no default: the first system printer, else PDF.
    return 0;
}

PrinterEntry CurrentPrinter()
{
    return Printers().value(CurrentPrinterIndex());
}

bool SetCurrentPrinter(int index)
{
    const QList<PrinterEntry> list = Printers();
    if (index < 0 || index >= list.size())
        return false;
    chosenName() = list[index].DeviceName;
    // The printouts that print straight away (editor, checklist) follow a system printer.
    if (!list[index].isPdfFile)
        StandardPrinter().setPrinterName(list[index].DeviceName);
    return true;
}

bool SetCurrentPrinterByName(const QString &name)
{
    const QList<PrinterEntry> list = Printers();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].DeviceName.compare(name, Qt::CaseInsensitive) == 0)
            return SetCurrentPrinter(i);
    return false;
}

void ResetCurrentPrinter()
{
    chosenName().clear();
}

QPrinter &PrinterObject(const PrinterEntry &entry)
{
    static std::map<QString, std::unique_ptr<QPrinter>> objects;
    const QString key = entry.isPdfFile ? QString() : entry.DeviceName;
    auto &printer = objects[key];
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (entry.isPdfFile) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setCreator(QStringLiteral("Tellaron"));
        } else {
            printer->setPrinterName(entry.DeviceName);
        }
    }
    return *printer;
}

PrinterDialog &printerDialog()
{
    static PrinterDialog dialog = [](QPrinter &printer, QWidget *parent) {
        QPrintDialog box(&printer, parent);
        return box.exec() == QDialog::Accepted;
    };
    return dialog;
}

bool ShowPrinterDialog(QPrinter &printer, QWidget *parent)
{
    return printerDialog() && printerDialog()(printer, parent);
}

PreviewDialog &pagePreviewDialog()
{
    static PreviewDialog dialog
        = [](QWidget *parent, const QString &title, const std::function<void(QPrinter &)> &paint) {
              QPrinter printer(QPrinter::HighResolution);
              const PrinterEntry current = CurrentPrinter();
              if (current.isPdfFile)
                  printer.setOutputFormat(QPrinter::PdfFormat);
              else
                  printer.setPrinterName(current.DeviceName);
              QPrintPreviewDialog preview(&printer, parent);
              preview.setWindowTitle(title);
              QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                  [&paint](QPrinter *pages) { paint(*pages); });
              preview.exec();
          };
    return dialog;
}

void ShowPagePreview(
    QWidget *parent, const QString &title, const std::function<void(QPrinter &)> &paint)
{
    if (pagePreviewDialog())
        pagePreviewDialog()(parent, title, paint);
}

} // namespace printing
