#include "platform/printing/ui/PrinterOutput.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace printing {

QPrinter &StandardPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool PrintOnPrinter(QPrinter &printer, const DrawPages &draw)
{
    PrintCanvas canvas(&printer);
    draw(canvas);
    return canvas.EndDoc();
}

QPrintPreviewDialog *CreatePrintPreview(
    const DrawPages &draw, QWidget *parent, const QString &title)
{
    auto *dialog = new QPrintPreviewDialog(&StandardPrinter(), parent);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog,
        [draw](QPrinter *printer) { PrintOnPrinter(*printer, draw); });
    return dialog;
}

void ShowPrintPreview(const DrawPages &draw, QWidget *parent, const QString &title)
{
    std::unique_ptr<QPrintPreviewDialog> dialog(CreatePrintPreview(draw, parent, title));
    dialog->exec();
}

} // namespace printing
