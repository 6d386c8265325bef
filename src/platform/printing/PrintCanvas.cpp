#include "platform/printing/PrintCanvas.h"

#include "platform/printing/PdfFile.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>

namespace printing {

namespace {
constexpr double kTwipsPerInch = 1440.0;

// Without ligatures: a PDF's text then searches and copies as it was printed.
QFont unshaped(QFont font)
{
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
constexpr double kScreenDpi = 96.0;
// Kept in the root frame's format, which a cleared or refilled document loses with its text,
// so a document reused for the next recipe is scaled afresh.
constexpr int kParagraphScaleProperty = QTextFormat::UserProperty + 0x5c;
} // namespace

void ScaleParagraphLengthsToDevice(QTextDocument *doc, const QPaintDevice *device)
{
    const double wanted = device ? device->logicalDpiX() / kScreenDpi : 1.0;
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    const double done = root.hasProperty(kParagraphScaleProperty)
        ? root.doubleProperty(kParagraphScaleProperty)
        : 1.0;
    if (qFuzzyCompare(wanted, done))
        return;
    const double factor = wanted / done;
    QTextCursor cursor(doc);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat f = b.blockFormat();
        f.setLeftMargin(f.leftMargin() * factor);
        f.setRightMargin(f.rightMargin() * factor);
        f.setTextIndent(f.textIndent() * factor);
        cursor.setPosition(b.position());
        cursor.setBlockFormat(f);
    }
    root.setProperty(kParagraphScaleProperty, wanted);
    doc->rootFrame()->setFrameFormat(root);
}

PrintCanvas::PrintCanvas(QPagedPaintDevice *device)
    : device_(device)
    , font_(QStringLiteral("Arial"), 10)
{
}

PrintCanvas::~PrintCanvas()
{
    if (!ended_)
        EndDoc();
}

void PrintCanvas::SetFontName(const QString &name)
{
    font_.setFamilies(QStringList {name});
}

void PrintCanvas::SetFontSize(double points)
{
    if (points > 0)
        font_.setPointSizeF(points);
}

double PrintCanvas::dpiX() const
{
    const int dpi = device_->logicalDpiX();
    return dpi > 0 ? dpi : 72;
}

double PrintCanvas::dpiY() const
{
    const int dpi = device_->logicalDpiY();
    return dpi > 0 ? dpi : 72;
}

QPainter *PrintCanvas::painter()
{
    if (!painter_ && !ended_ && ok_) {
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(device_)) {
            ok_ = false;
            errorText_ = QStringLiteral("Der Drucker oder die Ausgabedatei ist nicht bereit.");
            painter_.reset();
        }
    }
    return painter_.get();
}

double PrintCanvas::ScaleWidth() const
{
    return device_->pageLayout().paintRect(QPageLayout::Inch).width() * kTwipsPerInch;
}

double PrintCanvas::ScaleHeight() const
{
    return device_->pageLayout().paintRect(QPageLayout::Inch).height() * kTwipsPerInch;
}

QRectF PrintCanvas::PaperRect() const
{
    const QPageLayout layout = device_->pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Inch);
    const QRectF paint = layout.paintRect(QPageLayout::Inch);
    return QRectF(-paint.left() * kTwipsPerInch, -paint.top() * kTwipsPerInch,
        full.width() * kTwipsPerInch, full.height() * kTwipsPerInch);
}

double PrintCanvas::TextWidth(const QString &text) const
{
    const QFontMetricsF fm(unshaped(font_), device_);
    double widest = 0;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest * kTwipsPerInch / dpiX();
}

double PrintCanvas::TextHeight(const QString &text) const
{
    const QFontMetricsF fm(unshaped(font_), device_);
    const auto lines = std::max<qsizetype>(1, text.count(QStringLiteral("\r\n")) + 1);
    return fm.height() * double(lines) * kTwipsPerInch / dpiY();
}

qint16 PrintCanvas::Orientation() const
{
    return device_->pageLayout().orientation() == QPageLayout::Landscape ? vbPRORLandscape
                                                                         : vbPRORPortrait;
}

void PrintCanvas::SetOrientation(qint16 orientation)
{
    if (orientation != vbPRORPortrait && orientation != vbPRORLandscape)
        return;
    device_->setPageOrientation(
        orientation == vbPRORLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void PrintCanvas::Print(const QString &text, bool lineEnd)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const double lineHeight = TextHeight(QString());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            x_ = 0;
            y_ += lineHeight;
        }
        const QString &line = lines[i];
        if (line.isEmpty())
            continue;
        if (QPainter *p = painter()) {
            p->setFont(unshaped(font_));
            const QFontMetricsF fm(unshaped(font_), device_);
            p->drawText(
                QPointF(x_ * dpiX() / kTwipsPerInch, y_ * dpiY() / kTwipsPerInch + fm.ascent()),
                line);
        }
        x_ += TextWidth(line);
    }
    if (lineEnd) {
        x_ = 0;
        y_ += lineHeight;
    }
}

void PrintCanvas::PaintPicture(
    const QImage &picture, double x, double y, double width, double height)
{
    if (picture.isNull() || width <= 0 || height <= 0)
        return;
    if (QPainter *p = painter()) {
        const QRectF target(x * dpiX() / kTwipsPerInch, y * dpiY() / kTwipsPerInch,
            width * dpiX() / kTwipsPerInch, height * dpiY() / kTwipsPerInch);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->drawImage(target, picture);
    }
}

void PrintCanvas::Line(double x1, double y1, double x2, double y2)
{
    if (QPainter *p = painter()) {
        // One screen pixel (15 twips) wide, as a line drawn with the default width.
        p->setPen(QPen(Qt::black, 15 * dpiX() / kTwipsPerInch));
        p->drawLine(QPointF(x1 * dpiX() / kTwipsPerInch, y1 * dpiY() / kTwipsPerInch),
            QPointF(x2 * dpiX() / kTwipsPerInch, y2 * dpiY() / kTwipsPerInch));
    }
}

void PrintCanvas::NewPage()
{
    // A page with nothing drawn yet still counts, as on a printer.
    painter();
    if (!device_->newPage()) {
        ok_ = false;
        errorText_ = QStringLiteral("Der Drucker hat keine neue Seite begonnen.");
    }
    ++page_;
    x_ = 0;
    y_ = 0;
}

bool PrintCanvas::StartDoc()
{
    if (ended_)
        return false;
    if (!painter_) {
        ok_ = true;
        errorText_.clear();
    }
    return painter() != nullptr;
}

bool PrintCanvas::KillDoc()
{
    if (ended_)
        return killed_;
    bool discarded = true;
    if (discard_)
        discarded = discard_();
    if (painter_)
        painter_->end();
    painter_.reset();
    ended_ = true;
    killed_ = true;
    return discarded;
}

qsizetype PrintCanvas::FormatRange(QTextDocument *doc, const QRectF &rect, qsizetype firstChar,
    bool render, bool atLeastOneLine, double *height)
{
    if (height)
        *height = 0;
    const qsizetype length = std::max(0, doc->characterCount() - 1);
    if (firstChar >= length)
        return length;
    firstChar = std::max<qsizetype>(0, firstChar);

    // The document is measured with this device's fonts, so lines break as they print.
    const double sx = dpiX() / kTwipsPerInch;
    const double sy = dpiY() / kTwipsPerInch;
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    ScaleParagraphLengthsToDevice(doc, device_);
    layout->setPaintDevice(device_);
    doc->setDocumentMargin(0);
    doc->setTextWidth(std::max(1.0, rect.width() * sx));
    layout->documentSize(); // finishes the layout

    const QTextBlock startBlock = doc->findBlock(int(firstChar));
    // The line that begins at firstChar (a position at a line's end also ends the line
    // before, which lineForTextPosition would return).
    QTextLayout *startLayout = startBlock.layout();
    const int relative = int(firstChar - startBlock.position());
    int startIndex = 0;
    for (int i = 0; i < startLayout->lineCount(); ++i)
        if (startLayout->lineAt(i).textStart() <= relative)
            startIndex = i;
    const QTextLine startLine
        = startLayout->lineCount() > 0 ? startLayout->lineAt(startIndex) : QTextLine();
    const double startY
        = layout->blockBoundingRect(startBlock).top() + (startLine.isValid() ? startLine.y() : 0);
    const double limit = rect.height() * sy;
    // The page takes whole lines. A line's height may reach past the top of the line below it
    // (a font whose leading is negative), so lines are told apart by their tops, not by where
    // the line before ended.
    double endY = startY;
    qsizetype next = length;
    bool any = false;
    QTextBlock lastBlock = startBlock;
    int lastIndex = -1;
    double lastTop = startY;
    double nextTop = -1; // the top of the first line left over
    for (QTextBlock b = startBlock; b.isValid() && next == length; b = b.next()) {
        QTextLayout *lines = b.layout();
        const double top = lines->position().y();
        const int first = b == startBlock && startLine.isValid() ? startLine.lineNumber() : 0;
        for (int i = first; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const double lineTop = top + line.y();
            const double bottom = lineTop + line.height();
            if (bottom - startY > limit && !(atLeastOneLine && !any)) {
                next = b.position() + line.textStart();
                nextTop = lineTop;
                break;
            }
            endY = std::max(endY, bottom);
            lastBlock = b;
            lastIndex = i;
            lastTop = lineTop;
            any = true;
        }
    }

    if (render && any) {
        if (QPainter *p = painter()) {
            p->save();
            p->translate(rect.left() * sx, rect.top() * sy - startY);
            const double right = (rect.left() + rect.width()) * sx + 1e6;
            p->setClipRect(QRectF(-rect.left() * sx, startY, right, endY - startY));
            p->setPen(Qt::black);
            // Lines left out must not be drawn at all (a clip only hides them, and a PDF would
            // hold them twice). The document's own drawing takes every line whose top lies in
            // its clip, and in a paragraph begun above the clip the line just above it too: a
            // paragraph continued from the page before is drawn here line by line, and the
            // clip's edges lie a quarter of a line into the first line it draws and between the
            // last line taken and the first one left over.
            QTextBlock from = startBlock;
            if (startIndex > 0) {
                const int until
                    = lastBlock == startBlock ? lastIndex : startLayout->lineCount() - 1;
                for (int i = startIndex; i <= until; ++i)
                    startLayout->lineAt(i).draw(p, startLayout->position());
                from = lastBlock == startBlock ? QTextBlock() : startBlock.next();
            }
            if (from.isValid()) {
                const QTextLayout *opening = from.layout();
                const double clipTop = opening->position().y()
                    + (opening->lineCount() > 0
                            ? opening->lineAt(0).y() + opening->lineAt(0).height() / 4
                            : 0.0);
                const double clipBottom = nextTop >= 0 ? (lastTop + nextTop) / 2 : endY + 1;
                QAbstractTextDocumentLayout::PaintContext context;
                // (An empty clip would be no clip at all.)
                context.clip = QRectF(
                    -rect.left() * sx, clipTop, right, std::max(1e-3, clipBottom - clipTop));
                context.palette.setColor(QPalette::Text, Qt::black);
                layout->draw(p, context);
            }
            p->restore();
        }
    }
    if (height)
        *height = (endY - startY) / sy;
    return next;
}

bool PrintCanvas::EndDoc()
{
    if (ended_)
        return ok_;
    painter(); // an empty document still gets its one page
    if (painter_)
        painter_->end();
    painter_.reset();
    ended_ = true;
    return ok_;
}

bool PrintToPdf(
    const QString &path, const std::function<void(PrintCanvas &)> &draw, const QString &title)
{
    PdfFile file(path,
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
            QPageLayout::Millimeter),
        1200, title);
    if (!file.Writer())
        return false;
    bool written = false;
    {
        PrintCanvas canvas(file.Writer());
        draw(canvas);
        written = canvas.EndDoc() && !canvas.Killed();
    }
    if (!written) {
        file.Discard();
        return false;
    }
    return file.Commit();
}

} // namespace printing
