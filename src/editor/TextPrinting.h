// Printing the editor's text: the whole text on pages with a margin of half an inch on every
// side, in portrait or landscape.
#pragma once

#include <QPageLayout>

class QPagedPaintDevice;
class QTextDocument;

namespace editor {

// Half an inch, in twips.
constexpr int kPrintMarginTwips = 720;

// Prints the document on the device (a printer or a PDF writer); returns the number of pages,
// 0 when nothing could be painted.
int PrintText(
    const QTextDocument &doc, QPagedPaintDevice *device, QPageLayout::Orientation orientation);

// The width lines get on paper of this layout: the paper width less both margins, in twips.
int PrintLineWidthTwips(const QPageLayout &layout);

} // namespace editor
