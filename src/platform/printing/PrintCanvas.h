// The printer object of the printouts: a canvas in twips (1/1440 inch) measured from the top
// left corner of the printable area, drawn with QPainter on any paged device - QPdfWriter in
// the core library and its tests, QPrinter for paper and the preview in ui/.
#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QTextDocument;

namespace printing {

constexpr qint16 vbPRORPortrait = 1;
constexpr qint16 vbPRORLandscape = 2;

class PrintCanvas {
public:
    // Draws on the device, which must outlive the canvas. Painting starts with the first
    // drawing call, so an orientation set before it applies to the first page.
    explicit PrintCanvas(QPagedPaintDevice *device);
    ~PrintCanvas(); // ends the document when EndDoc was not called
    PrintCanvas(const PrintCanvas &) = delete;
    PrintCanvas &operator=(const PrintCanvas &) = delete;

    // Font of the following texts.
    QString FontName() const { return font_.family(); }
    void SetFontName(const QString &name);
    double FontSize() const { return font_.pointSizeF(); }
    void SetFontSize(double points);
    bool FontBold() const { return font_.bold(); }
    void SetFontBold(bool on) { font_.setBold(on); }
    bool FontItalic() const { return font_.italic(); }
    void SetFontItalic(bool on) { font_.setItalic(on); }
    bool FontUnderline() const { return font_.underline(); }
    void SetFontUnderline(bool on) { font_.setUnderline(on); }
    bool FontStrikethru() const { return font_.strikeOut(); }
    void SetFontStrikethru(bool on) { font_.setStrikeOut(on); }
    QFont Font() const { return font_; }
    void SetFont(const QFont &font) { font_ = font; }

    // Print position of the next text (top left corner of its line), in twips.
    double CurrentX() const { return x_; }
    void SetCurrentX(double twips) { x_ = twips; }
    double CurrentY() const { return y_; }
    void SetCurrentY(double twips) { y_ = twips; }

    // Size of the printable area of the page, in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;
    // The whole sheet in twips, measured from the printable area's corner (so its left and top
    // are the negative physical offsets).
    QRectF PaperRect() const;

    // Size of a text in the current font, in twips (a text of several lines is as high as
    // its lines together).
    double TextWidth(const QString &text) const;
    double TextHeight(const QString &text) const;

    // Number of the page being drawn, from 1.
    int Page() const { return page_; }
    // 1 portrait, 2 landscape; a change applies to the next page begun (the first page too
    // while nothing is drawn on it).
    qint16 Orientation() const;
    void SetOrientation(qint16 orientation);

    // Prints the text at the print position; CR LF inside it starts a new line. Without line
    // end the position moves to the end of the text, with it to the start of the next line.
    void Print(const QString &text, bool lineEnd = true);
    // Draws the picture stretched into the box.
    void PaintPicture(const QImage &picture, double x, double y, double width, double height);
    void Line(double x1, double y1, double x2, double y2);
    void NewPage();
    // Begins the document (its first page) unless it has begun; after a failure it tries
    // again. False when the device refuses (a printer that is not ready, an unwritable file).
    bool StartDoc();
    // Ends the document (the file is complete afterwards). Returns false when the device
    // could not be painted on.
    bool EndDoc();
    // Discards the document: the discard action of the device's owner runs (a printer drops
    // the job), then painting ends. False when discarding failed.
    bool KillDoc();
    bool Killed() const { return killed_; }
    void SetDiscard(std::function<bool()> discard) { discard_ = std::move(discard); }

    // The page formatting of rich text: lays doc out at the rectangle's width on this device
    // and takes, from character firstChar on, the whole lines that fit into the rectangle's
    // height (twips); draws them when render is true. Returns the position of the first
    // character that did not fit (the text length when all did); height receives the height
    // the lines took. With atLeastOneLine a first line higher than the rectangle is taken too.
    qsizetype FormatRange(QTextDocument *doc, const QRectF &rect, qsizetype firstChar, bool render,
        bool atLeastOneLine = false, double *height = nullptr);

    // False when painting failed to start (an unwritable PDF file, say) or a page could not be
    // begun; ErrorText says why.
    bool ok() const { return ok_; }
    QString ErrorText() const { return errorText_; }

private:
    QPagedPaintDevice *device_;
    std::unique_ptr<QPainter> painter_;
    QFont font_;
    double x_ = 0;
    double y_ = 0;
    int page_ = 1;
    bool ended_ = false;
    bool ok_ = true;
    bool killed_ = false;
    QString errorText_;
    std::function<bool()> discard_;

    QPainter *painter();
    double dpiX() const;
    double dpiY() const;
};

// Brings the paragraph indents of a rich text (held in screen pixels, 96 to the inch) to the
// device's resolution before it is laid out there: the layout scales fonts, list indents,
// pictures, the space above and below paragraphs and tab stops to a printer by itself, but
// not the left, right and first-line indents. Applied once per device resolution, so a
// document printed page by page is not scaled twice.
void ScaleParagraphLengthsToDevice(QTextDocument *doc, const QPaintDevice *device);

// Prints to a PDF file: creates the writer (A4, small margins), lets draw fill the pages and
// ends the document. The file is written beside path and takes its place only when complete
// (PdfFile). Returns false when the file could not be written or draw discarded the document
// (KillDoc); an older file at path is then left as it was.
bool PrintToPdf(const QString &path, const std::function<void(PrintCanvas &)> &draw,
    const QString &title = QString());

} // namespace printing
