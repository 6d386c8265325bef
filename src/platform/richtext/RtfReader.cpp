// RTF reader. One pass over the text without recursion: a stack of group states (bounded by
// kMaxGroupDepth; deeper groups are skipped whole), text runs gathered per character format
// and inserted with one QTextCursor.
#include "platform/richtext/Rtf.h"
#include "platform/richtext/RtfCodePage.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <vector>

namespace richtext {

namespace {

enum class Dest { Text, FontTable, ColorTable, Pict, Pn, Skip };
enum class ListKind { None, Bullet, Decimal };

struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;
    int highlight = 0;
    bool hidden = false;
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0;
    ListKind list = ListKind::None;
};

struct GroupState {
    CharState chr;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct PictState {
    QByteArray format; // "png", "jpg", "bmp" (device-independent bitmap) or empty
    bool dib = false;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
    QByteArray data;
    bool highNibble = true;
    char pending = 0;
};

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// Pixels of the document (1/96 inch) from twips.
double twipsToPx(int twips)
{
    return twips / 15.0;
}

class Reader {
public:
    Reader(QStringView text, bool bytes, QTextDocument *target)
        : s(text)
        , bytesMode(bytes)
        , doc(target)
        , cursor(target)
    {
    }

    void run();

private:
    void parse();
    QStringView s;
    qsizetype pos = 0;
    bool bytesMode;
    QTextDocument *doc;
    QTextCursor cursor;
    CodePage codePage = CodePage::windows1252();

    std::vector<GroupState> stack;
    GroupState st;
    int overflow = 0; // groups opened beyond the depth limit, skipped whole
    int ucPending = 0; // fallback characters still to skip after \uN
    int defaultFont = 0;

    QHash<int, QString> fonts;
    int fontIndex = -1;
    QString fontName;
    std::vector<QColor> colors;
    int red = 0, green = 0, blue = 0;
    bool colorSet = false;

    PictState pict;
    qint64 picturePixels = 0;

    QString run_;
    CharState runFormat;
    bool needNewBlock = false;
    QTextList *lastList = nullptr;
    int lastListItems = 0;
    static constexpr int kMaxListItems = 256;

    bool skipping() const { return overflow > 0 || st.dest == Dest::Skip; }
    void openGroup();
    void closeGroup();
    void controlWord(const QString &word, bool hasParam, int param);
    void controlSymbol(QChar c);
    void character(QChar c);
    void addText(QChar c);
    void flush();
    void ensureBlock();
    void endParagraph();
    void applyBlockFormat();
    void finishPicture();
    void readBinary(int count);
    QTextCharFormat makeFormat(const CharState &c) const;
};

void Reader::run()
{
    // One edit without undo steps: the document is built, not edited, and each undo step
    // would keep a copy of what was inserted.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    cursor.beginEditBlock();
    parse();
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
}

void Reader::parse()
{
    const qsizetype n = s.size();
    while (pos < n) {
        const QChar c = s[pos++];
        if (c == u'{') {
            ucPending = 0;
            openGroup();
        } else if (c == u'}') {
            ucPending = 0;
            closeGroup();
            if (stack.empty() && overflow == 0)
                break; // the document's own closing brace
        } else if (c == u'\\') {
            if (pos >= n)
                break;
            const QChar d = s[pos];
            if (isLetter(d)) {
                const qsizetype start = pos;
                while (pos < n && isLetter(s[pos]) && pos - start < 32)
                    ++pos;
                const QString word = s.mid(start, pos - start).toString();
                bool hasParam = false;
                bool negative = false;
                qint64 value = 0;
                if (pos < n && s[pos] == u'-' && pos + 1 < n && isDigit(s[pos + 1])) {
                    negative = true;
                    ++pos;
                }
                int digits = 0;
                while (pos < n && isDigit(s[pos])) {
                    if (digits < 10)
                        value = value * 10 + (s[pos].unicode() - '0');
                    ++digits;
                    ++pos;
                }
                hasParam = digits > 0;
                if (pos < n && s[pos] == u' ')
                    ++pos;
                value = std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX);
                if (ucPending > 0) {
                    --ucPending;
                    if (word == QLatin1String("bin") && hasParam)
                        pos = std::min<qint64>(n, pos + std::max<qint64>(0, value));
                    continue;
                }
                controlWord(word, hasParam, int(value));
            } else {
                ++pos;
                if (d == u'\'') {
                    int v = -1;
                    if (pos + 1 < n) {
                        const int h = hexValue(s[pos]), l = hexValue(s[pos + 1]);
                        if (h >= 0 && l >= 0)
                            v = h * 16 + l;
                    }
                    if (v < 0)
                        continue; // broken escape: drop it
                    pos += 2;
                    if (ucPending > 0) {
                        --ucPending;
                        continue;
                    }
                    if (st.dest == Dest::FontTable && !skipping())
                        fontName += codePage.toUnicode(uchar(v));
                    else if (st.dest == Dest::Text && !skipping())
                        addText(codePage.toUnicode(uchar(v)));
                    continue;
                }
                if (ucPending > 0) {
                    --ucPending;
                    continue;
                }
                controlSymbol(d);
            }
        } else if (c == u'\r' || c == u'\n') {
            continue;
        } else {
            if (ucPending > 0) {
                --ucPending;
                continue;
            }
            character(c);
        }
    }
    flush();
    if (!needNewBlock)
        applyBlockFormat();
}

void Reader::openGroup()
{
    if (overflow > 0 || int(stack.size()) >= kMaxGroupDepth) {
        ++overflow;
        return;
    }
    stack.push_back(st);
    if (st.dest == Dest::FontTable) {
        fontIndex = -1;
        fontName.clear();
    }
}

void Reader::closeGroup()
{
    if (overflow > 0) {
        --overflow;
        return;
    }
    if (stack.empty())
        return;
    const Dest closing = st.dest;
    if (closing == Dest::Pict && stack.back().dest != Dest::Pict)
        finishPicture();
    if (closing == Dest::FontTable && fontIndex >= 0 && !fontName.trimmed().isEmpty()) {
        fonts.insert(fontIndex, fontName.trimmed());
        fontIndex = -1;
        fontName.clear();
    }
    st = stack.back();
    stack.pop_back();
}

void Reader::controlWord(const QString &w, bool hasParam, int p)
{
    if (overflow > 0)
        return;
    if (w == QLatin1String("bin")) {
        readBinary(hasParam ? p : 0);
        return;
    }
    if (st.dest == Dest::Skip)
        return;

    // Destinations (a control word that starts a group of its own kind).
    static const QSet<QString> skipped = {QStringLiteral("stylesheet"), QStringLiteral("info"),
        QStringLiteral("pntext"), QStringLiteral("listtext"), QStringLiteral("listtable"),
        QStringLiteral("listoverridetable"), QStringLiteral("header"), QStringLiteral("headerl"),
        QStringLiteral("headerr"), QStringLiteral("headerf"), QStringLiteral("footer"),
        QStringLiteral("footerl"), QStringLiteral("footerr"), QStringLiteral("footerf"),
        QStringLiteral("footnote"), QStringLiteral("fldinst"), QStringLiteral("objdata"),
        QStringLiteral("objclass"), QStringLiteral("nonshppict"), QStringLiteral("pntxtb"),
        QStringLiteral("pntxta"), QStringLiteral("revtbl"), QStringLiteral("rsidtbl"),
        QStringLiteral("generator"), QStringLiteral("xmlnstbl"), QStringLiteral("themedata"),
        QStringLiteral("colorschememapping"), QStringLiteral("latentstyles"),
        QStringLiteral("datastore"), QStringLiteral("filetbl"), QStringLiteral("author"),
        QStringLiteral("operator"), QStringLiteral("title"), QStringLiteral("comment"),
        QStringLiteral("bkmkstart"), QStringLiteral("bkmkend"), QStringLiteral("atnid"),
        QStringLiteral("annotation"), QStringLiteral("falt"), QStringLiteral("panose")};
    if (skipped.contains(w)) {
        st.dest = Dest::Skip;
        return;
    }
    if (w == QLatin1String("fonttbl")) {
        flush(); // pending text keeps the fonts it was written with
        st.dest = Dest::FontTable;
        fontIndex = -1;
        fontName.clear();
        return;
    }
    if (w == QLatin1String("colortbl")) {
        flush();
        colors.clear();
        st.dest = Dest::ColorTable;
        colorSet = false;
        red = green = blue = 0;
        return;
    }
    if (w == QLatin1String("pict")) {
        st.dest = Dest::Pict;
        pict = PictState();
        return;
    }
    if (w == QLatin1String("pn")) {
        st.dest = Dest::Pn;
        return;
    }

    if (w == QLatin1String("uc")) {
        st.uc = std::clamp(p, 0, 16);
        return;
    }
    if (w == QLatin1String("u") && hasParam) {
        // Its fallback characters are skipped in every destination.
        const QChar ch(char16_t(p < 0 ? p + 65536 : p));
        if (st.dest == Dest::Text)
            addText(ch);
        else if (st.dest == Dest::FontTable && fontName.size() < 256)
            fontName += ch;
        ucPending = st.uc;
        return;
    }

    switch (st.dest) {
    case Dest::FontTable:
        if (w == QLatin1String("f") && hasParam)
            fontIndex = p;
        return;
    case Dest::ColorTable:
        if (w == QLatin1String("red"))
            red = std::clamp(p, 0, 255), colorSet = true;
        else if (w == QLatin1String("green"))
            green = std::clamp(p, 0, 255), colorSet = true;
        else if (w == QLatin1String("blue"))
            blue = std::clamp(p, 0, 255), colorSet = true;
        return;
    case Dest::Pict:
        if (w == QLatin1String("pngblip"))
            pict.format = "png";
        else if (w == QLatin1String("jpegblip"))
            pict.format = "jpg";
        else if (w == QLatin1String("dibitmap"))
            pict.format = "bmp", pict.dib = true;
        else if (w == QLatin1String("picw"))
            pict.picw = p;
        else if (w == QLatin1String("pich"))
            pict.pich = p;
        else if (w == QLatin1String("picwgoal"))
            pict.goalw = p;
        else if (w == QLatin1String("pichgoal"))
            pict.goalh = p;
        else if (w == QLatin1String("picscalex"))
            pict.scalex = p;
        else if (w == QLatin1String("picscaley"))
            pict.scaley = p;
        return;
    case Dest::Pn:
        // The list kind belongs to the paragraph around the \pn group.
        if (!stack.empty()) {
            if (w == QLatin1String("pnlvlblt"))
                stack.back().para.list = ListKind::Bullet;
            else if (w == QLatin1String("pndec") || w == QLatin1String("pnlvlbody"))
                stack.back().para.list = ListKind::Decimal;
        }
        return;
    case Dest::Skip:
        return;
    case Dest::Text:
        break;
    }

    CharState &c = st.chr;
    ParaState &para = st.para;
    const bool on = !hasParam || p != 0;
    if (w == QLatin1String("par")) {
        endParagraph();
    } else if (w == QLatin1String("line")) {
        addText(QChar::LineSeparator);
    } else if (w == QLatin1String("tab") || w == QLatin1String("cell")) {
        addText(u'\t');
    } else if (w == QLatin1String("row") || w == QLatin1String("page")
        || w == QLatin1String("sect")) {
        endParagraph();
    } else if (w == QLatin1String("v")) {
        c.hidden = on;
    } else if (w == QLatin1String("plain")) {
        const int font = defaultFont;
        c = CharState();
        c.font = font;
    } else if (w == QLatin1String("b")) {
        c.bold = on;
    } else if (w == QLatin1String("i")) {
        c.italic = on;
    } else if (w == QLatin1String("ul") || w == QLatin1String("uld") || w == QLatin1String("uldb")
        || w == QLatin1String("ulw") || w == QLatin1String("uldash")
        || w == QLatin1String("ulth")) {
        c.underline = on;
    } else if (w == QLatin1String("ulnone")) {
        c.underline = false;
    } else if (w == QLatin1String("strike") || w == QLatin1String("striked")) {
        c.strike = on;
    } else if (w == QLatin1String("f") && hasParam) {
        c.font = p;
    } else if (w == QLatin1String("fs") && hasParam) {
        c.halfPoints = std::clamp(p, 2, 3276);
    } else if (w == QLatin1String("cf")) {
        c.color = p;
    } else if (w == QLatin1String("highlight") || w == QLatin1String("cb")) {
        c.highlight = p;
    } else if (w == QLatin1String("pard")) {
        para = ParaState();
    } else if (w == QLatin1String("ql")) {
        para.align = Qt::AlignLeft;
    } else if (w == QLatin1String("qc")) {
        para.align = Qt::AlignHCenter;
    } else if (w == QLatin1String("qr")) {
        para.align = Qt::AlignRight;
    } else if (w == QLatin1String("qj")) {
        para.align = Qt::AlignJustify;
    } else if (w == QLatin1String("li")) {
        para.left = std::clamp(p, -1'000'000, 1'000'000);
    } else if (w == QLatin1String("ri")) {
        para.right = std::clamp(p, -1'000'000, 1'000'000);
    } else if (w == QLatin1String("fi")) {
        para.first = std::clamp(p, -1'000'000, 1'000'000);
    } else if (w == QLatin1String("sb")) {
        para.before = std::clamp(p, 0, 1'000'000);
    } else if (w == QLatin1String("sa")) {
        para.after = std::clamp(p, 0, 1'000'000);
    } else if (w == QLatin1String("ls")) {
        para.list = ListKind::Bullet;
    } else if (w == QLatin1String("deff")) {
        defaultFont = p;
        c.font = p;
    } else if (w == QLatin1String("ansicpg")) {
        codePage = CodePage::forWindowsNumber(p);
    } else if (w == QLatin1String("emdash")) {
        addText(QChar(0x2014));
    } else if (w == QLatin1String("endash")) {
        addText(QChar(0x2013));
    } else if (w == QLatin1String("bullet")) {
        addText(QChar(0x2022));
    } else if (w == QLatin1String("lquote")) {
        addText(QChar(0x2018));
    } else if (w == QLatin1String("rquote")) {
        addText(QChar(0x2019));
    } else if (w == QLatin1String("ldblquote")) {
        addText(QChar(0x201C));
    } else if (w == QLatin1String("rdblquote")) {
        addText(QChar(0x201D));
    }
    // Every other control word is ignored.
}

void Reader::controlSymbol(QChar d)
{
    if (skipping())
        return;
    if (d == u'*') {
        // An optional destination: skipped unless its control word is one we know.
        qsizetype p = pos;
        while (p < s.size() && (s[p] == u'\r' || s[p] == u'\n'))
            ++p;
        if (p < s.size() && s[p] == u'\\') {
            qsizetype e = p + 1;
            while (e < s.size() && isLetter(s[e]))
                ++e;
            const auto word = s.mid(p + 1, e - p - 1);
            if (word == QLatin1String("pn") || word == QLatin1String("shppict"))
                return;
        }
        st.dest = Dest::Skip;
        return;
    }
    switch (st.dest) {
    case Dest::FontTable:
        if (d == u'\\' || d == u'{' || d == u'}')
            fontName += d;
        return;
    case Dest::Text:
        break;
    default:
        return;
    }
    if (d == u'\\' || d == u'{' || d == u'}')
        addText(d);
    else if (d == u'~')
        addText(QChar(0x00A0));
    else if (d == u'-')
        addText(QChar(0x00AD));
    else if (d == u'_')
        addText(QChar(0x2011));
    else if (d == u'\n' || d == u'\r')
        endParagraph();
    else if (d == u'\t')
        addText(u'\t');
}

void Reader::character(QChar c)
{
    if (skipping())
        return;
    switch (st.dest) {
    case Dest::Text:
        if (c == u'\t')
            addText(c);
        else if (c.unicode() >= 0x20)
            addText(bytesMode && c.unicode() >= 0x80 && c.unicode() <= 0xFF
                    ? codePage.toUnicode(uchar(c.unicode()))
                    : c);
        return;
    case Dest::FontTable:
        if (c == u';') {
            if (fontIndex >= 0 && !fontName.trimmed().isEmpty())
                fonts.insert(fontIndex, fontName.trimmed());
            fontName.clear();
        } else if (fontName.size() < 256) {
            fontName += bytesMode && c.unicode() >= 0x80 && c.unicode() <= 0xFF
                ? codePage.toUnicode(uchar(c.unicode()))
                : c;
        }
        return;
    case Dest::ColorTable:
        if (c == u';') {
            colors.push_back(colorSet ? QColor(red, green, blue) : QColor());
            colorSet = false;
            red = green = blue = 0;
        }
        return;
    case Dest::Pict: {
        const int v = hexValue(c);
        if (v < 0)
            return;
        if (pict.highNibble) {
            pict.pending = char(v << 4);
        } else {
            pict.data.append(char(pict.pending | v));
        }
        pict.highNibble = !pict.highNibble;
        return;
    }
    default:
        return;
    }
}

void Reader::readBinary(int count)
{
    const qsizetype available = s.size() - pos;
    const qsizetype take = std::clamp<qsizetype>(count, 0, available);
    if (st.dest == Dest::Pict && overflow == 0) {
        pict.data.reserve(pict.data.size() + take);
        for (qsizetype k = 0; k < take; ++k)
            pict.data.append(char(s[pos + k].unicode() & 0xFF));
    }
    pos += take;
}

void Reader::addText(QChar c)
{
    if (st.chr.hidden)
        return;
    // Characters that carry document structure in QTextDocument never come in as text.
    switch (c.unicode()) {
    case QChar::ParagraphSeparator:
        c = QChar::LineSeparator;
        break;
    case QChar::ObjectReplacementCharacter:
    case 0xFDD0: // frame start
    case 0xFDD1: // frame end
    case 0:
        return;
    default:
        break;
    }
    if (!run_.isEmpty() && !(runFormat == st.chr))
        flush();
    if (run_.isEmpty())
        runFormat = st.chr;
    run_ += c;
}

QTextCharFormat Reader::makeFormat(const CharState &c) const
{
    QTextCharFormat f;
    const int font = c.font >= 0 ? c.font : defaultFont;
    const auto it = fonts.constFind(font);
    if (it != fonts.constEnd())
        f.setFontFamilies(QStringList {*it});
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    if (c.color > 0 && c.color < int(colors.size()) && colors[c.color].isValid())
        f.setForeground(colors[c.color]);
    if (c.highlight > 0 && c.highlight < int(colors.size()) && colors[c.highlight].isValid())
        f.setBackground(colors[c.highlight]);
    return f;
}

void Reader::flush()
{
    if (run_.isEmpty())
        return;
    ensureBlock();
    cursor.insertText(run_, makeFormat(runFormat));
    run_.clear();
}

void Reader::ensureBlock()
{
    if (needNewBlock) {
        cursor.insertBlock(QTextBlockFormat()); // outside any list until its format is known
        needNewBlock = false;
    }
}

void Reader::endParagraph()
{
    flush();
    ensureBlock();
    applyBlockFormat();
    needNewBlock = true;
}

void Reader::applyBlockFormat()
{
    const ParaState &p = st.para;
    QTextBlockFormat bf;
    bf.setAlignment(p.align);
    bf.setLeftMargin(twipsToPx(p.left));
    bf.setRightMargin(twipsToPx(p.right));
    bf.setTextIndent(twipsToPx(p.first));
    bf.setTopMargin(twipsToPx(p.before));
    bf.setBottomMargin(twipsToPx(p.after));
    cursor.setBlockFormat(bf);
    if (p.list == ListKind::None)
        return;
    const auto style
        = p.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
    const QTextBlock prev = cursor.block().previous();
    QTextList *list = prev.isValid() ? prev.textList() : nullptr;
    // Every change of a list touches all its items, so a long run of list paragraphs is split
    // into lists of bounded length to keep reading linear.
    if (list && list == lastList && list->format().style() == style
        && lastListItems < kMaxListItems) {
        list->add(cursor.block());
        ++lastListItems;
    } else {
        QTextListFormat lf;
        lf.setStyle(style);
        lf.setIndent(0);
        lastList = cursor.createList(lf);
        lastListItems = 1;
    }
}

void Reader::finishPicture()
{
    PictState pic = std::move(pict);
    pict = PictState();
    if (pic.format.isEmpty() || pic.data.isEmpty())
        return; // metafiles and other kinds are not shown
    QByteArray bytes = pic.data;
    if (pic.dib) {
        // A device-independent bitmap lacks the 14-byte file header of a .bmp file.
        if (bytes.size() < 40)
            return;
        const auto le32 = [&](int at) {
            return quint32(uchar(bytes[at])) | quint32(uchar(bytes[at + 1])) << 8
                | quint32(uchar(bytes[at + 2])) << 16 | quint32(uchar(bytes[at + 3])) << 24;
        };
        const quint32 headerSize = le32(0);
        const quint32 bitCount = quint32(uchar(bytes[14])) | quint32(uchar(bytes[15])) << 8;
        quint32 colorsUsed = le32(32);
        if (colorsUsed == 0 && bitCount <= 8)
            colorsUsed = 1u << bitCount;
        const quint64 offset = 14ull + headerSize + 4ull * colorsUsed;
        if (offset > quint64(bytes.size()) + 14)
            return;
        QByteArray head("BM");
        const quint32 total = quint32(bytes.size() + 14);
        for (quint32 v : {total, 0u, quint32(offset)})
            for (int k = 0; k < 4; ++k)
                head.append(char((v >> (8 * k)) & 0xFF));
        bytes.prepend(head);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, pic.dib ? QByteArray("bmp") : pic.format);
    const QSize size = reader.size();
    const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
    if (pixels <= 0 || pixels > kMaxPicturePixels || picturePixels + pixels > kMaxDocumentPixels)
        return;
    picturePixels += pixels;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return;

    // Names unique in the program, so documents can be merged without their pictures clashing.
    static quint64 pictureCount = 0;
    const QString name = QStringLiteral("rtfpict:%1").arg(++pictureCount);
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // Shown size: the wanted size in twips, scaled; else the picture's own size.
    double w = image.width(), h = image.height();
    if (pic.goalw > 0 && pic.goalh > 0) {
        w = twipsToPx(pic.goalw) * std::clamp(pic.scalex, 1, 1000) / 100.0;
        h = twipsToPx(pic.goalh) * std::clamp(pic.scaley, 1, 1000) / 100.0;
    }
    f.setWidth(std::min(w, 100000.0));
    f.setHeight(std::min(h, 100000.0));
    f.setProperty(kPictureDataProperty, pic.dib ? bytes : pic.data);
    f.setProperty(kPictureTypeProperty, QString::fromLatin1(pic.format));
    flush();
    ensureBlock();
    cursor.insertImage(f);
}

} // namespace

bool LooksLikeRtf(const QString &text)
{
    return text.size() >= 5
        && text.left(5).compare(QLatin1String("{\\rtf"), Qt::CaseInsensitive) == 0;
}

bool ReadRtf(const QString &rtf, QTextDocument *doc)
{
    doc->clear();
    if (!LooksLikeRtf(rtf))
        return false;
    Reader(rtf, false, doc).run();
    return true;
}

bool ReadRtf(const QByteArray &rtf, QTextDocument *doc)
{
    const QString text = QString::fromLatin1(rtf);
    doc->clear();
    if (!LooksLikeRtf(text))
        return false;
    Reader(text, true, doc).run();
    return true;
}

} // namespace richtext
