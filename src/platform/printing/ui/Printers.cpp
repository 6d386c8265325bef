#include "platform/printing/ui/Printers.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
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

namespace {

// The pages of the current printer with a tool row: print, page set-up, zoom, pages, close.
void showPreview(QWidget *parent, const QString &title,
    const std::function<void(QPrinter &)> &paint, const std::function<void()> &print)
{
    QPrinter printer(QPrinter::HighResolution);
    const PrinterEntry current = CurrentPrinter();
    if (current.isPdfFile)
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(current.DeviceName);
    QDialog box(parent);
    box.setWindowTitle(title);
    auto *tools = new QToolBar(&box);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *pages = new QPrintPreviewWidget(&printer, &box);
    QObject::connect(pages, &QPrintPreviewWidget::paintRequested, &box,
        [&paint](QPrinter *onto) { paint(*onto); });
    bool printNow = false;
    QAction *printAction = tools->addAction(QStringLiteral("&Drucken ..."), &box, [&] {
        printNow = true;
        box.accept();
    });
    printAction->setEnabled(bool(print));
    tools->addAction(QStringLiteral("Seite einrichten ..."), &box, [&] {
        QPageSetupDialog setup(&printer, &box);
        if (setup.exec() == QDialog::Accepted)
            pages->updatePreview();
    });
    tools->addSeparator();
    tools->addAction(QStringLiteral("Vergrößern"), pages, &QPrintPreviewWidget::zoomIn);
    tools->addAction(QStringLiteral("Verkleinern"), pages, &QPrintPreviewWidget::zoomOut);
    tools->addAction(QStringLiteral("Ganze Seite"), pages, &QPrintPreviewWidget::fitInView);
    tools->addSeparator();
    tools->addAction(QStringLiteral("Vorherige Seite"), &box,
        [pages] { pages->setCurrentPage(pages->currentPage() - 1); });
    tools->addAction(QStringLiteral("Nächste Seite"), &box,
        [pages] { pages->setCurrentPage(pages->currentPage() + 1); });
    tools->addSeparator();
    tools->addAction(QStringLiteral("Schließen"), &box, &QDialog::reject);
    auto *layout = new QVBoxLayout(&box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(pages, 1);
    // A page wants room: most of the screen the preview opens on.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        box.resize(screen->availableGeometry().size() * 4 / 5);
    box.exec();
    // Printed once the preview is closed, through the same path as every printout.
    if (printNow && print)
        print();
}

} // namespace

PreviewDialog &pagePreviewDialog()
{
    static PreviewDialog dialog = showPreview;
    return dialog;
}

void ShowPagePreview(QWidget *parent, const QString &title,
    const std::function<void(QPrinter &)> &paint, const std::function<void()> &print)
{
    if (pagePreviewDialog())
        pagePreviewDialog()(parent, title, paint, print);
}

} // namespace printing
