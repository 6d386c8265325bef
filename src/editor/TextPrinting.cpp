#include "editor/TextPrinting.h"

#include "platform/printing/PrintCanvas.h"

#include <QPagedPaintDevice>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>

namespace editor {

namespace {

constexpr double kTwipsPerPoint = 20.0;

} // namespace

int PrintLineWidthTwips(const QPageLayout &layout)
{
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    return int(std::lround(paper.width() * kTwipsPerPoint)) - 2 * kPrintMarginTwips;
}

int PrintText(
    const QTextDocument &doc, QPagedPaintDevice *device, QPageLayout::Orientation orientation)
{
    const double margin = kPrintMarginTwips / kTwipsPerPoint;
    QPageLayout layout = device->pageLayout();
    layout.setOrientation(orientation);
    layout.setUnits(QPageLayout::Point);
    layout.setMargins(QMarginsF(margin, margin, margin, margin));
    device->setPageLayout(layout);

    // Each page takes the whole lines that fit, laid out in the device's own resolution, and
    // draws only those: the line that opens the next page is not drawn below this one too.
    std::unique_ptr<QTextDocument> copy(doc.clone());
    printing::PrintCanvas canvas(device);
    if (!canvas.StartDoc())
        return 0;
    const QRectF page(0, 0, canvas.ScaleWidth(), canvas.ScaleHeight());
    const qsizetype length = std::max(0, copy->characterCount() - 1);
    int pages = 1;
    for (qsizetype from = 0;;) {
        const qsizetype next = canvas.FormatRange(copy.get(), page, from, true, true);
        if (next >= length || next <= from)
            break;
        canvas.NewPage();
        ++pages;
        from = next;
    }
    return canvas.EndDoc() ? pages : 0;
}

} // namespace editor
