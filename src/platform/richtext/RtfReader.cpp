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
#include <array>
#include <vector>

namespace richtext {

namespace {

// clang-format off
enum class Dest { Text, FontTable, ColorTable, Pict, Pn, ListTable, ListOverrideTable, Shape, Skip };
enum class ListKind { None, Bullet, Decimal };
// clang-format on

struct CharState {
    int font = -1;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
    int color = 0;
    int highlight = 0;
    bool hidden = false;
    bool operator==(const CharState &) const = default;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int left = 0, right = 0, first = 0, before = 0, after = 0;
    ListKind list = ListKind::None; // from an old-style \pn group
    int listOverride = 0; // \ls: a list of the list table, through the override table
    int listLevel = 0; // \ilvl
    bool pageBreakBefore = false;
    QList<int> tabs; // \tx tab stops, twips
};

// One level of a list of the list table: its number format (\levelnfc).
constexpr int kNfcDecimal = 0, kNfcUpperRoman = 1, kNfcLowerRoman = 2, kNfcUpperLetter = 3,
              kNfcLowerLetter = 4, kNfcBullet = 23, kNfcNone = 255;
constexpr int kMaxListLevels = 9;

// What a control word does. Words that only mean something inside one destination (the colour
// components, the picture's kind and size, the list table's words) are looked up in the same
// table and act only there.
// clang-format off
enum class Cw : quint8 {
    SkipDest, FontTable, ColorTable, Pict, Pn, ListTable, ListOverrideTable, Shape,
    Uc, U,
    Par, Line, Tab, Cell, Row, Page, Sect,
    Hidden, Plain, Bold, Italic, Underline, UnderlineNone, Strike, Vertical, Font, FontSize, Color,
    Background,
    Pard, Align, LeftIndent, RightIndent, FirstIndent, SpaceBefore, SpaceAfter, PageBreakBefore, TabStop,
    ListOverride, ListLevel, DefaultFont, AnsiCodePage, Char,
    ColorPart, PictKind, PictMeasure, PnKind,
    List, ListLevelDef, LevelNfc, LevelStart, ListId,
};
// clang-format on

struct ControlWordDef {
    Cw kind;
    int arg = 0;
};

enum PictMeasureArg { PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY };

const QHash<QString, ControlWordDef> &controlWordTable()
{
    static const QHash<QString, ControlWordDef> table = [] {
        QHash<QString, ControlWordDef> t;
        const auto add = [&](std::initializer_list<const char *> words, Cw kind, int arg = 0) {
            for (const char *w : words)
                t.insert(QString::fromLatin1(w), ControlWordDef {kind, arg});
        };
        // Destinations whose content is not shown.
        add({"stylesheet", "info", "pntext", "listtext", "header", "headerl", "headerr", "headerf",
                "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "objdata",
                "objclass", "nonshppict", "shprslt", "pntxtb", "pntxta", "revtbl", "rsidtbl",
                "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
                "datastore", "filetbl", "author", "operator", "title", "comment", "bkmkstart",
                "bkmkend", "atnid", "annotation", "falt", "panose", "listname", "leveltext",
                "levelnumbers"},
            Cw::SkipDest);
        add({"fonttbl"}, Cw::FontTable);
        add({"colortbl"}, Cw::ColorTable);
        add({"pict"}, Cw::Pict);
        add({"pn"}, Cw::Pn);
        add({"listtable"}, Cw::ListTable);
        add({"listoverridetable"}, Cw::ListOverrideTable);
        add({"shp", "shpinst"}, Cw::Shape);
        add({"uc"}, Cw::Uc);
        add({"u"}, Cw::U);
        add({"par"}, Cw::Par);
        add({"line"}, Cw::Line);
        add({"tab"}, Cw::Tab);
        add({"cell", "nestcell"}, Cw::Cell);
        add({"row", "nestrow"}, Cw::Row);
        add({"page"}, Cw::Page);
        add({"sect"}, Cw::Sect);
        add({"v"}, Cw::Hidden);
        add({"plain"}, Cw::Plain);
        add({"b"}, Cw::Bold);
        add({"i"}, Cw::Italic);
        add({"ul", "uld", "uldb", "ulw", "uldash", "ulth"}, Cw::Underline);
        add({"ulnone"}, Cw::UnderlineNone);
        add({"strike", "striked"}, Cw::Strike);
        add({"super"}, Cw::Vertical, int(QTextCharFormat::AlignSuperScript));
        add({"sub"}, Cw::Vertical, int(QTextCharFormat::AlignSubScript));
        add({"nosupersub"}, Cw::Vertical, int(QTextCharFormat::AlignNormal));
        add({"f"}, Cw::Font);
        add({"fs"}, Cw::FontSize);
        add({"cf"}, Cw::Color);
        add({"highlight", "cb", "chcbpat"}, Cw::Background);
        add({"pard"}, Cw::Pard);
        add({"ql"}, Cw::Align, int(Qt::AlignLeft));
        add({"qc"}, Cw::Align, int(Qt::AlignHCenter));
        add({"qr"}, Cw::Align, int(Qt::AlignRight));
        add({"qj"}, Cw::Align, int(Qt::AlignJustify));
        add({"li"}, Cw::LeftIndent);
        add({"ri"}, Cw::RightIndent);
        add({"fi"}, Cw::FirstIndent);
        add({"sb"}, Cw::SpaceBefore);
        add({"sa"}, Cw::SpaceAfter);
        add({"pagebb"}, Cw::PageBreakBefore);
        add({"tx"}, Cw::TabStop);
        add({"ls"}, Cw::ListOverride);
        add({"ilvl"}, Cw::ListLevel);
        add({"deff"}, Cw::DefaultFont);
        add({"ansicpg"}, Cw::AnsiCodePage);
        add({"emdash"}, Cw::Char, 0x2014);
        add({"endash"}, Cw::Char, 0x2013);
        add({"bullet"}, Cw::Char, 0x2022);
        add({"lquote"}, Cw::Char, 0x2018);
        add({"rquote"}, Cw::Char, 0x2019);
        add({"ldblquote"}, Cw::Char, 0x201C);
        add({"rdblquote"}, Cw::Char, 0x201D);
        add({"red"}, Cw::ColorPart, 0);
        add({"green"}, Cw::ColorPart, 1);
        add({"blue"}, Cw::ColorPart, 2);
        add({"pngblip"}, Cw::PictKind, 0);
        add({"jpegblip"}, Cw::PictKind, 1);
        add({"dibitmap"}, Cw::PictKind, 2);
        add({"picw"}, Cw::PictMeasure, PicW);
        add({"pich"}, Cw::PictMeasure, PicH);
        add({"picwgoal"}, Cw::PictMeasure, PicWGoal);
        add({"pichgoal"}, Cw::PictMeasure, PicHGoal);
        add({"picscalex"}, Cw::PictMeasure, PicScaleX);
        add({"picscaley"}, Cw::PictMeasure, PicScaleY);
        add({"pnlvlblt"}, Cw::PnKind, int(ListKind::Bullet));
        add({"pndec", "pnlvlbody"}, Cw::PnKind, int(ListKind::Decimal));
        add({"list"}, Cw::List);
        add({"listlevel"}, Cw::ListLevelDef);
        add({"levelnfc", "levelnfcn"}, Cw::LevelNfc);
        add({"levelstartat"}, Cw::LevelStart);
        add({"listid"}, Cw::ListId);
        return t;
    }();
    return table;
}

// Optional destinations ("{\*\word ...}") that are read rather than skipped.
bool isKnownOptionalDestination(QStringView word)
{
    return word == u"pn" || word == u"shppict" || word == u"listtable"
        || word == u"listoverridetable" || word == u"shpinst";
}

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

// The indent of a list read: none where the paragraph has a left indent of its own (\li),
// which holds the bullet as RTF writers place it; one step where it has none (as Tellaron has
// written its lists), or the bullet would be drawn outside the text.
int listIndent(const ParaState &p)
{
    return p.left > 0 ? 0 : 1;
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
    bool pageBreakPending = false; // \page seen: the next paragraph starts a page
    bool cellPending = false; // \cell seen: a tab comes before further text of the row
    QTextList *lastList = nullptr;
    int lastListItems = 0;
    static constexpr int kMaxListItems = 256;

    // The list table: number format per level of each list id, and \ls -> list id.
    QHash<int, std::array<int, kMaxListLevels>> listDefs;
    std::array<int, kMaxListLevels> listLevels {};
    int listLevelCount = 0;
    QHash<int, int> listOverrides;
    int overrideListId = 0;
    // The open list of each \ls and level, so items of one list continue its numbering.
    QHash<std::pair<int, int>, std::pair<QTextList *, int>> openLists;
    size_t fontTableLevel = 0; // group depth of the font table's own group

    bool skipping() const { return overflow > 0 || st.dest == Dest::Skip; }
    void openGroup();
    void closeGroup();
    void controlWord(const QString &word, bool hasParam, int param);
    // The steps of a control word: one that starts a destination or acts in every
    // destination (false when it is none of those), one inside a table or picture destination,
    // one in the text.
    bool destinationWord(const ControlWordDef &def, bool hasParam, int param);
    void tableWord(const ControlWordDef &def, bool hasParam, int param);
    void textWord(const ControlWordDef &def, bool hasParam, int param);
    void controlSymbol(QChar c);
    void character(QChar c);
    void addText(QChar c);
    void flush();
    void ensureBlock();
    void endParagraph();
    void applyBlockFormat();
    void applyTableList(const ParaState &p);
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
    // A new entry of the font table; a group nested in an entry ({\\*\\falt ...}) is not.
    if (st.dest == Dest::FontTable && stack.size() == fontTableLevel) {
        fontIndex = -1;
        fontName.clear();
    }
    stack.push_back(st);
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
    const auto found = controlWordTable().constFind(w);
    if (found == controlWordTable().constEnd())
        return; // every other control word is ignored
    const ControlWordDef def = *found;
    if (destinationWord(def, hasParam, p))
        return;
    if (st.dest == Dest::Text)
        textWord(def, hasParam, p);
    else
        tableWord(def, hasParam, p);
}

bool Reader::destinationWord(const ControlWordDef &def, bool hasParam, int p)
{
    // Destinations (a control word that starts a group of its own kind) and words that act
    // in every destination.
    const auto measure = [p](int low, int high) { return std::clamp(p, low, high); };
    switch (def.kind) {
    case Cw::SkipDest:
        st.dest = Dest::Skip;
        return true;
    case Cw::FontTable:
        flush(); // pending text keeps the fonts it was written with
        st.dest = Dest::FontTable;
        fontTableLevel = stack.size();
        fontIndex = -1;
        fontName.clear();
        return true;
    case Cw::ColorTable:
        flush();
        colors.clear();
        st.dest = Dest::ColorTable;
        colorSet = false;
        red = green = blue = 0;
        return true;
    case Cw::Pict:
        st.dest = Dest::Pict;
        pict = PictState();
        return true;
    case Cw::Pn:
        st.dest = Dest::Pn;
        return true;
    case Cw::ListTable:
        st.dest = Dest::ListTable;
        return true;
    case Cw::ListOverrideTable:
        st.dest = Dest::ListOverrideTable;
        return true;
    case Cw::Shape:
        // Only pictures of a shape are shown; its properties' names and values are no text.
        st.dest = Dest::Shape;
        return true;
    case Cw::Uc:
        st.uc = measure(0, 16);
        return true;
    case Cw::U:
        if (!hasParam)
            return true;
        // Its fallback characters are skipped in every destination.
        if (st.dest == Dest::Text)
            addText(QChar(char16_t(p < 0 ? p + 65536 : p)));
        else if (st.dest == Dest::FontTable && fontName.size() < 256)
            fontName += QChar(char16_t(p < 0 ? p + 65536 : p));
        ucPending = st.uc;
        return true;
    default:
        return false;
    }
}

void Reader::tableWord(const ControlWordDef &def, bool hasParam, int p)
{
    const auto measure = [p](int low, int high) { return std::clamp(p, low, high); };
    switch (st.dest) {
    case Dest::FontTable:
        if (def.kind == Cw::Font && hasParam)
            fontIndex = p;
        return;
    case Dest::ColorTable:
        if (def.kind == Cw::ColorPart) {
            (def.arg == 0 ? red : def.arg == 1 ? green : blue) = measure(0, 255);
            colorSet = true;
        }
        return;
    case Dest::Pict:
        if (def.kind == Cw::PictKind) {
            pict.format = def.arg == 0 ? "png" : def.arg == 1 ? "jpg" : "bmp";
            pict.dib = def.arg == 2;
        } else if (def.kind == Cw::PictMeasure) {
            int *fields[]
                = {&pict.picw, &pict.pich, &pict.goalw, &pict.goalh, &pict.scalex, &pict.scaley};
            *fields[def.arg] = p;
        }
        return;
    case Dest::Pn:
        // The list kind belongs to the paragraph around the \pn group.
        if (def.kind == Cw::PnKind && !stack.empty())
            stack.back().para.list = ListKind(def.arg);
        return;
    case Dest::ListTable:
        if (def.kind == Cw::List) {
            listLevels.fill(kNfcDecimal);
            listLevelCount = 0;
        } else if (def.kind == Cw::ListLevelDef) {
            ++listLevelCount;
        } else if (def.kind == Cw::LevelNfc && listLevelCount > 0
            && listLevelCount <= kMaxListLevels) {
            listLevels[size_t(listLevelCount - 1)] = p;
        } else if (def.kind == Cw::ListId && listDefs.size() < 10000) {
            listDefs.insert(p, listLevels);
        }
        return;
    case Dest::ListOverrideTable:
        if (def.kind == Cw::ListId)
            overrideListId = p;
        else if (def.kind == Cw::ListOverride && listOverrides.size() < 10000)
            listOverrides.insert(p, overrideListId);
        return;
    case Dest::Shape:
    case Dest::Skip:
    case Dest::Text:
        return;
    }
}

void Reader::textWord(const ControlWordDef &def, bool hasParam, int p)
{
    CharState &c = st.chr;
    ParaState &para = st.para;
    const bool on = !hasParam || p != 0;
    const auto measure = [p](int low, int high) { return std::clamp(p, low, high); };
    switch (def.kind) {
    case Cw::Par:
    case Cw::Sect:
        endParagraph();
        break;
    case Cw::Row:
        cellPending = false; // the last cell's end is no gap before further text
        endParagraph();
        break;
    case Cw::Page:
        // A page break ends the paragraph it stands in; the next one starts the new page.
        if (!run_.isEmpty() || (!needNewBlock && cursor.block().length() > 1))
            endParagraph();
        pageBreakPending = true;
        break;
    case Cw::Line:
        addText(QChar::LineSeparator);
        break;
    case Cw::Tab:
        addText(u'\t');
        break;
    case Cw::Cell:
        // Cells are separated by one tab, written when text follows in the same row, so the
        // row's end leaves none behind.
        if (cellPending) {
            cellPending = false;
            addText(u'\t'); // the cell that just ended was empty
        }
        cellPending = true;
        break;
    case Cw::Hidden:
        c.hidden = on;
        break;
    case Cw::Plain: {
        const int font = defaultFont;
        c = CharState();
        c.font = font;
        break;
    }
    case Cw::Bold:
        c.bold = on;
        break;
    case Cw::Italic:
        c.italic = on;
        break;
    case Cw::Underline:
        c.underline = on;
        break;
    case Cw::UnderlineNone:
        c.underline = false;
        break;
    case Cw::Strike:
        c.strike = on;
        break;
    case Cw::Vertical:
        c.vertical = QTextCharFormat::VerticalAlignment(def.arg);
        break;
    case Cw::Font:
        if (hasParam)
            c.font = p;
        break;
    case Cw::FontSize:
        if (hasParam)
            c.halfPoints = measure(2, 3276);
        break;
    case Cw::Color:
        c.color = p;
        break;
    case Cw::Background:
        c.highlight = p;
        break;
    case Cw::Pard:
        para = ParaState();
        break;
    case Cw::Align:
        para.align = Qt::Alignment(def.arg);
        break;
    case Cw::LeftIndent:
        para.left = measure(-1'000'000, 1'000'000);
        break;
    case Cw::RightIndent:
        para.right = measure(-1'000'000, 1'000'000);
        break;
    case Cw::FirstIndent:
        para.first = measure(-1'000'000, 1'000'000);
        break;
    case Cw::SpaceBefore:
        para.before = measure(0, 1'000'000);
        break;
    case Cw::SpaceAfter:
        para.after = measure(0, 1'000'000);
        break;
    case Cw::PageBreakBefore:
        para.pageBreakBefore = on;
        break;
    case Cw::TabStop:
        // A paragraph has a handful of tab stops; a hostile file cannot grow the list.
        if (para.tabs.size() < 64)
            para.tabs.append(measure(0, 1'000'000));
        break;
    case Cw::ListOverride:
        para.listOverride = p;
        break;
    case Cw::ListLevel:
        para.listLevel = measure(0, kMaxListLevels - 1);
        break;
    case Cw::DefaultFont:
        defaultFont = p;
        c.font = p;
        break;
    case Cw::AnsiCodePage:
        codePage = CodePage::forWindowsNumber(p);
        break;
    case Cw::Char:
        addText(QChar(char16_t(def.arg)));
        break;
    default:
        break;
    }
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
            if (isKnownOptionalDestination(s.mid(p + 1, e - p - 1)))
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
    if (cellPending) {
        cellPending = false;
        addText(u'\t');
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
    if (c.vertical != QTextCharFormat::AlignNormal)
        f.setVerticalAlignment(c.vertical);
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
    cellPending = false;
    flush();
    ensureBlock();
    applyBlockFormat();
    // An empty paragraph takes the font and size in effect at its end: its line height, and
    // the format of text typed into it.
    if (cursor.block().length() == 1) {
        const QTextCharFormat f = makeFormat(st.chr);
        QTextCharFormat mark;
        mark.setFontFamilies(f.fontFamilies().toStringList());
        mark.setFontPointSize(f.fontPointSize());
        cursor.setBlockCharFormat(mark);
    }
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
    if (!p.tabs.isEmpty()) {
        QList<QTextOption::Tab> tabs;
        for (const int t : p.tabs)
            tabs.append(QTextOption::Tab(twipsToPx(t), QTextOption::LeftTab));
        bf.setTabPositions(tabs);
    }
    if (pageBreakPending || p.pageBreakBefore)
        bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    pageBreakPending = false;
    cursor.setBlockFormat(bf);
    if (p.listOverride > 0) {
        applyTableList(p);
        return;
    }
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
        lf.setIndent(listIndent(p));
        lf.setProperty(kListLevelProperty, 0);
        lastList = cursor.createList(lf);
        lastListItems = 1;
    }
}

// A paragraph of a list of the list table (\ls, \ilvl): the level's number format decides
// the style; items of one list and level continue its numbering until an item of a higher
// level of that list ends the deeper levels.
void Reader::applyTableList(const ParaState &p)
{
    const int level = p.listLevel;
    int nfc = kNfcBullet;
    const auto listId = listOverrides.constFind(p.listOverride);
    if (listId != listOverrides.constEnd()) {
        const auto levels = listDefs.constFind(*listId);
        if (levels != listDefs.constEnd())
            nfc = (*levels)[size_t(level)];
    }
    if (nfc == kNfcNone)
        return;
    QTextListFormat::Style style = QTextListFormat::ListDecimal;
    switch (nfc) {
    case kNfcBullet:
        style = QTextListFormat::ListDisc;
        break;
    case kNfcUpperRoman:
        style = QTextListFormat::ListUpperRoman;
        break;
    case kNfcLowerRoman:
        style = QTextListFormat::ListLowerRoman;
        break;
    case kNfcUpperLetter:
        style = QTextListFormat::ListUpperAlpha;
        break;
    case kNfcLowerLetter:
        style = QTextListFormat::ListLowerAlpha;
        break;
    default:
        break;
    }
    for (int deeper = level + 1; deeper < kMaxListLevels; ++deeper)
        openLists.remove({p.listOverride, deeper});
    auto &[list, items] = openLists[{p.listOverride, level}];
    if (list && list->format().style() == style && items < kMaxListItems) {
        list->add(cursor.block());
        ++items;
        return;
    }
    QTextListFormat lf;
    lf.setStyle(style);
    lf.setIndent(listIndent(p));
    lf.setProperty(kListLevelProperty, level);
    list = cursor.createList(lf);
    items = 1;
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
