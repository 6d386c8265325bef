// RTF writer: one \pard paragraph per block, one group per run of equal formatting, a font
// and a colour table of what the paragraphs used, put in front of them. Pictures keep their
// original bytes when they came from RTF, others are written as PNG.
#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfCodePage.h"
#include "platform/richtext/RtfStream.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>

namespace richtext {

namespace {

// A CSS inch has 96 px and an inch has 1440 twips, so one pixel is 15 twips. lround rounds halves
// away from zero: 1.5 px is 22.5 and becomes 23, and -1.5 px becomes -23, so negative indents
// mirror positive ones.
int pxToTwips(double px)
{
    return int(std::lround(px * 15.0));
}

// The first family of the format's list wins; a missing list or an empty first name falls back to
// the document's default font.
QString fontFamilyOf(const QTextCharFormat &f, const QTextDocument *doc)
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return doc->defaultFont().family();
}

// Sizes are tried in a fixed order: points, then pixels, then a relative step on the default size,
// then the default size itself. A 16 px run gives 12 points.
double pointSizeOf(const QTextCharFormat &f, const QTextDocument *doc)
{
    if (f.fontPointSize() > 0)
        return f.fontPointSize();
    // Text pasted from a web page is sized in CSS pixels (96 to the inch) or, for headings and
    // "large", in steps relative to the normal size, as Qt's HTML reader scales them.
    if (const int px = f.intProperty(QTextFormat::FontPixelSize); px > 0)
        return px * 72.0 / 96.0;
    // pointSizeF is -1 for a font that was sized in pixels, hence the fallback of 12.
    const double size
        = doc->defaultFont().pointSizeF() > 0 ? doc->defaultFont().pointSizeF() : 12.0;
    if (const int step = f.intProperty(QTextFormat::FontSizeAdjustment); step != 0) {
        // The step is shifted by 2 to index the table, which is why 1.0 sits at index 2 although
        // step 0 never gets here. Step 1 on a 10 point font reads index 3 and gives 12; a step of
        // 7 is clamped to index 6, the factor 2.4.
        static constexpr double kSteps[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
        return size * kSteps[std::clamp(step + 2, 0, 6)];
    }
    return size;
}

// An invalid colour stands for "none set"; colorIndex turns it into 0, and writeBlock then leaves
// out the colour word.
QColor foregroundOf(const QTextCharFormat &f)
{
    return f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
        ? f.foreground().color()
        : QColor();
}

QColor backgroundOf(const QTextCharFormat &f)
{
    return f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush
        ? f.background().color()
        : QColor();
}

// Turns text into RTF that is pure ASCII, one UTF-16 unit at a time. Font names in the head go
// through it as well as the body text.
void appendEscaped(QString &out, QStringView text)
{
    const CodePage &cp = CodePage::windows1252();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += c;
        } else if (u == u'\t') {
            // The space after the control word ends it and is swallowed by the reader; without it
            // a following letter would be read as part of the word.
            out += QLatin1String("\\tab ");
        } else if (u == QChar::LineSeparator || u == u'\n' || u == u'\r') {
            out += QLatin1String("\\line ");
        } else if (u == QChar::ParagraphSeparator) {
            out += QLatin1String("\\par ");
        } else if (u == 0xA0) {
            out += QLatin1String("\\~");
        } else if (u >= 0x20 && u < 0x80) {
            out += c;
        } else if (u < 0x20) {
            continue;
        } else {
            const int b = cp.fromUnicode(c);
            if (b >= 0x80) {
                out += QStringLiteral("\\'%1").arg(b, 2, 16, QLatin1Char('0'));
            } else {
                // \uN takes a signed 16-bit number; the '?' is what older readers show.
                out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
            }
        }
    }
}

// The level is zero-based, as \ilvl wants it, while Qt's indent starts at 1: indent 1 gives level
// 0. The upper bound of 8 matches the nine levels writeListTable writes.
int levelOf(const QTextList *list)
{
    const QTextListFormat f = list->format();
    const int level
        = f.hasProperty(kListLevelProperty) ? f.intProperty(kListLevelProperty) : f.indent() - 1;
    return std::clamp(level, 0, 8);
}

// RTF's number format codes. Disc, circle and square all end up as 23, the value writeListTable
// and writeBlock test to tell bullets from numbers.
int levelNfc(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal:
        return 0;
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    default:
        return 23; // bullet
    }
}

} // namespace

// What has to last from one Paragraphs call to the next. Numbers already written into returned
// text refer to positions in fonts, colors and listStyles, so these may only grow; reordering or
// removing an entry would make earlier text point at the wrong one.
struct RtfStreamWriter::State {
    QStringList fonts;
    QList<QColor> colors {QColor()}; // index 0 is "automatic"
    QList<int> listStyles; // the number format of each list, \ls from 1
    QString out;
    const QTextDocument *doc = nullptr;
    bool previousBreaksAfter = false; // the paragraph written last asks for a page break

    // The hashes give the position of an entry already in the lists above; each new entry has to
    // go into both.
    QHash<QString, int> fontIndexes;
    QHash<QRgb, int> colorIndexes;
    // Keyed by address, which a list of a later document could reuse, so Paragraphs clears it
    // while listStyles keeps growing.
    QHash<const QTextList *, int> listNumbers; // of the document being written

    int fontIndex(const QString &family)
    {
        const auto it = fontIndexes.constFind(family);
        if (it != fontIndexes.constEnd())
            return *it;
        fonts.append(family);
        return fontIndexes[family] = int(fonts.size() - 1);
    }
    int colorIndex(const QColor &c)
    {
        if (!c.isValid())
            return 0;
        // rgb() drops the alpha, so colours that differ only in transparency share one entry.
        const QRgb rgb = c.rgb();
        const auto it = colorIndexes.constFind(rgb);
        if (it != colorIndexes.constEnd())
            return *it;
        colors.append(QColor(rgb));
        return colorIndexes[rgb] = int(colors.size() - 1);
    }
    int listNumber(const QTextList *list)
    {
        const auto it = listNumbers.constFind(list);
        if (it != listNumbers.constEnd())
            return *it;
        // The size after appending is the number, so the first list gets 1 and its style sits at
        // index 0. writeListTable relies on the same shift when it writes i + 1.
        listStyles.append(levelNfc(list->format().style()));
        return listNumbers[list] = int(listStyles.size());
    }
    void writeListTable(QString &head) const;
    void writeBlock(const QTextBlock &block);
    void writePicture(const QTextImageFormat &f);
};

// One list of the list table per list of the document; all nine levels carry the list's
// number format, so the level a paragraph names keeps the list's style.
void RtfStreamWriter::State::writeListTable(QString &head) const
{
    if (listStyles.isEmpty())
        return;
    head += QLatin1String("{\\*\\listtable");
    for (qsizetype i = 0; i < listStyles.size(); ++i) {
        const int nfc = listStyles[i];
        head += QStringLiteral("{\\list\\listtemplateid%1").arg(i + 1);
        for (int level = 0; level < 9; ++level) {
            head += QStringLiteral("{\\listlevel\\levelnfc%1\\levelnfcn%1\\leveljc0\\levelstartat1"
                                   "\\levelfollow0")
                        .arg(nfc);
            // The first hex byte of \leveltext is the length of the text: 1 for the bullet, 2 for
            // a number and its dot. The number's place is held by a byte with the level itself, so
            // level 3 gives \'02\'03. and \levelnumbers says that the placeholder is character 1.
            // One digit after \'0 is enough because levels stop at 8.
            if (nfc == 23)
                head += QLatin1String("{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}}");
            else
                head += QStringLiteral("{\\leveltext\\'02\\'0%1.;}{\\levelnumbers\\'01;}}")
                            .arg(level);
        }
        head += QStringLiteral("\\listid%1}\n").arg(i + 1);
    }
    head += QLatin1String("}\n{\\*\\listoverridetable");
    // Paragraphs name a list by \ls, which leads through this table to a \listid; both use the
    // same number here.
    for (qsizetype i = 0; i < listStyles.size(); ++i)
        head += QStringLiteral("{\\listoverride\\listid%1\\listoverridecount0\\ls%1}").arg(i + 1);
    head += QLatin1String("}\n");
}

RtfStreamWriter::RtfStreamWriter()
    : d(std::make_unique<State>())
{
}

RtfStreamWriter::~RtfStreamWriter() = default;

int RtfStreamWriter::AddFont(const QString &family)
{
    return d->fontIndex(family);
}

QString RtfStreamWriter::Paragraphs(const QTextDocument *doc, bool withLast)
{
    d->doc = doc;
    d->listNumbers.clear();
    // Registered before any paragraph, so that the default font of the first document is font 0,
    // the one \deff0 names, unless AddFont was called earlier.
    d->fontIndex(doc->defaultFont().family());
    d->out.clear();
    const QTextBlock last = doc->lastBlock();
    for (QTextBlock b = doc->begin(); b.isValid() && (withLast || b != last); b = b.next())
        d->writeBlock(b);
    d->doc = nullptr;
    return std::exchange(d->out, QString());
}

QString RtfStreamWriter::Head() const
{
    QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
    for (qsizetype i = 0; i < d->fonts.size(); ++i) {
        head += QStringLiteral("{\\f%1\\fnil\\fcharset0 ").arg(i);
        appendEscaped(head, d->fonts[i]);
        head += QLatin1String(";}");
    }
    // The lone semicolon is the empty entry 0, the automatic colour, which is why the loop starts
    // at 1.
    head += QLatin1String("}\n{\\colortbl ;");
    for (qsizetype i = 1; i < d->colors.size(); ++i)
        head += QStringLiteral("\\red%1\\green%2\\blue%3;")
                    .arg(d->colors[i].red())
                    .arg(d->colors[i].green())
                    .arg(d->colors[i].blue());
    head += QLatin1String("}\n");
    d->writeListTable(head);
    return head;
}

// Closes the group that Head opens.
QString RtfStreamWriter::Tail()
{
    return QStringLiteral("}\n");
}

void RtfStreamWriter::State::writeBlock(const QTextBlock &block)
{
    const QTextBlockFormat bf = block.blockFormat();
    out += QLatin1String("\\pard");
    if (const QTextList *list = block.textList()) {
        // The number or bullet as text for readers without lists, then the list and level.
        const QString number = list->itemText(block);
        out += QLatin1String("{\\listtext ");
        if (levelNfc(list->format().style()) == 23)
            out += QLatin1String("\\'95");
        else
            appendEscaped(out, number);
        out += QStringLiteral("\\tab}\\ls%1\\ilvl%2").arg(listNumber(list)).arg(levelOf(list));
    }
    // \pard has reset the paragraph, so a break has to be asked for each time. RTF is given only a
    // "break before" here, so a break after one paragraph is carried over to the next, even when
    // that is the first one of the next document.
    if ((bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) || previousBreaksAfter)
        out += QLatin1String("\\pagebb");
    // Must follow the test above, which still needs the value of the previous paragraph.
    previousBreaksAfter = (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter) != 0;
    const Qt::Alignment align = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (align & Qt::AlignHCenter)
        out += QLatin1String("\\qc");
    else if (align & Qt::AlignJustify)
        out += QLatin1String("\\qj");
    else if (align & Qt::AlignRight)
        out += QLatin1String("\\qr");
    const auto measure = [&](const char *word, double px) {
        // Zero is left out since \pard already resets these measures to it.
        const int twips = pxToTwips(px);
        if (twips != 0)
            out += QStringLiteral("\\%1%2").arg(QLatin1String(word)).arg(twips);
    };
    measure("li", bf.leftMargin());
    measure("ri", bf.rightMargin());
    measure("fi", bf.textIndent());
    measure("sb", bf.topMargin());
    measure("sa", bf.bottomMargin());
    for (const QTextOption::Tab &tab : bf.tabPositions())
        out += QStringLiteral("\\tx%1").arg(pxToTwips(tab.position));
    // An empty paragraph keeps a size it was given: its line height, and the format text typed
    // into it takes (an empty recipe text opened in the editor).
    if (const QTextCharFormat mark = block.charFormat();
        block.length() == 1 && mark.fontPointSize() > 0) {
        // \fs counts half points, so 10.5 points become \fs21.
        out += QStringLiteral("\\f%1\\fs%2")
                   .arg(fontIndex(fontFamilyOf(mark, doc)))
                   .arg(int(std::lround(pointSizeOf(mark, doc) * 2)));
    }
    if (!out.endsWith(u'}'))
        out += u' '; // ends the last control word; after a group it would be text
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        // Numbered in the order they are met, pictures' formats included, as the tables list
        // them.
        fontIndex(fontFamilyOf(f, doc));
        colorIndex(foregroundOf(f));
        colorIndex(backgroundOf(f));
        if (f.isImageFormat()) {
            // One replacement character per picture; equal neighbours share a fragment.
            for (qsizetype k = 0; k < frag.length(); ++k)
                writePicture(f.toImageFormat());
            continue;
        }
        out += QStringLiteral("{\\f%1\\fs%2")
                   .arg(fontIndex(fontFamilyOf(f, doc)))
                   .arg(int(std::lround(pointSizeOf(f, doc) * 2)));
        if (f.fontWeight() >= QFont::DemiBold)
            out += QLatin1String("\\b");
        if (f.fontItalic())
            out += QLatin1String("\\i");
        if (f.fontUnderline())
            out += QLatin1String("\\ul");
        if (f.fontStrikeOut())
            out += QLatin1String("\\strike");
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += QLatin1String("\\super");
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += QLatin1String("\\sub");
        // Index 0 means no colour of its own, so the word is left out.
        if (const int c = colorIndex(foregroundOf(f)))
            out += QStringLiteral("\\cf%1").arg(c);
        if (const int c = colorIndex(backgroundOf(f)))
            out += QStringLiteral("\\highlight%1").arg(c);
        out += u' ';
        appendEscaped(out, frag.text());
        out += u'}';
    }
    out += QLatin1String("\\par\n");
}

void RtfStreamWriter::State::writePicture(const QTextImageFormat &f)
{
    QByteArray data = f.property(kPictureDataProperty).toByteArray();
    QString type = f.property(kPictureTypeProperty).toString();
    QImage image;
    const QVariant res = doc->resource(QTextDocument::ImageResource, QUrl(f.name()));
    if (res.canConvert<QImage>())
        image = res.value<QImage>();
    // Stored bytes are used only together with their type. Otherwise the document's image is
    // encoded as PNG, and a picture with neither writes nothing.
    if (data.isEmpty() || type.isEmpty()) {
        if (image.isNull())
            return;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        type = QStringLiteral("png");
    }
    QString blip = QStringLiteral("\\pngblip");
    if (type == QLatin1String("jpg")) {
        blip = QStringLiteral("\\jpegblip");
    } else if (type == QLatin1String("bmp")) {
        blip = QStringLiteral("\\dibitmap0");
        data = data.mid(14); // the bitmap without its file header
    }
    // \picw and \pich take the image's own pixel size, the goal words the displayed size in twips:
    // an image shown 100 px wide gets \picwgoal1500. A width or height missing from the format
    // falls back to the image's own.
    const QSize natural = image.isNull() ? QSize(int(f.width()), int(f.height())) : image.size();
    const double w = f.width() > 0 ? f.width() : natural.width();
    const double h = f.height() > 0 ? f.height() : natural.height();
    out += QStringLiteral("{\\pict%1\\picw%2\\pich%3\\picwgoal%4\\pichgoal%5\n")
               .arg(blip)
               .arg(natural.width())
               .arg(natural.height())
               .arg(pxToTwips(w))
               .arg(pxToTwips(h));
    const QByteArray hex = data.toHex();
    // 128 hex digits, or 64 bytes, to a line; readers skip the line breaks within picture data.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        out += QLatin1String(hex.mid(i, 128));
        out += u'\n';
    }
    out += u'}';
}

QString WriteRtf(const QTextDocument *doc)
{
    // The body is built in its own statement because Head needs the finished tables, and C++ does
    // not fix the order in which the operands of + are evaluated.
    RtfStreamWriter writer;
    const QString body = writer.Paragraphs(doc);
    return writer.Head() + body + RtfStreamWriter::Tail();
}

} // namespace richtext
