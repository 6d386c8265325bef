#include "editor/TextPrinting.h"

#include "platform/printing/PrintCanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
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

    // The text is laid out for the page, in the device's own resolution.
    std::unique_ptr<QTextDocument> copy(doc.clone());
    QPainter painter;
    if (!painter.begin(device))
        return 0;
    printing::ScaleParagraphLengthsToDevice(copy.get(), device);
    copy->documentLayout()->setPaintDevice(device);
    QTextFrameFormat root = copy->rootFrame()->frameFormat();
    root.setMargin(0);
    root.setPadding(0);
    root.setBorder(0);
    copy->rootFrame()->setFrameFormat(root);
    const QRect body = layout.paintRectPixels(device->logicalDpiX());
    copy->setPageSize(QSizeF(body.width(), body.height()));
    const int pages = copy->pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device->newPage();
        painter.save();
        painter.translate(0, -page * double(body.height()));
        const QRectF visible(0, page * double(body.height()), body.width(), body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = visible;
        painter.setClipRect(visible);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
    return pages;
}

} // namespace editor
