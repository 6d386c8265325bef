#include "common/XMLParser.h"

#include "platform/codepage/CodePage.h"
#include "platform/interaction/Interaction.h"

#include <QVarLengthArray>
#include <algorithm>

#include <utility>
#include <vector>

namespace {

// 0-based helpers over the text; positions handed out stay 1-based.
bool startsAt(const QString &text, qsizetype i, QLatin1String what)
{
    return QStringView(text).mid(i).startsWith(what);
}

// End (0-based, one behind) of a markup section opened at i that is not an element tag:
// comment, processing instruction, CDATA, document type. -1 when the "<" at i opens a tag.
qsizetype skipSectionEnd(const QString &text, qsizetype i)
{
    // Each of them starts "<!" or "<?"; an element tag is told at its second character.
    if (i + 1 >= text.size()
        || (text[i + 1] != QLatin1Char('!') && text[i + 1] != QLatin1Char('?')))
        return -1;
    auto until = [&](qsizetype from, QLatin1String close) -> qsizetype {
        const qsizetype e = text.indexOf(close, from);
        return e < 0 ? text.size() : e + close.size();
    };
    if (startsAt(text, i, QLatin1String("<!--")))
        return until(i + 4, QLatin1String("-->"));
    if (startsAt(text, i, QLatin1String("<![CDATA[")))
        return until(i + 9, QLatin1String("]]>"));
    if (startsAt(text, i, QLatin1String("<?")))
        return until(i + 2, QLatin1String("?>"));
    if (startsAt(text, i, QLatin1String("<!"))) {
        // Document type: up to the ">" outside quotes and the internal subset's brackets.
        bool quoted = false;
        int brackets = 0;
        for (qsizetype k = i + 2; k < text.size(); ++k) {
            const QChar c = text[k];
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (!quoted && c == QLatin1Char('['))
                ++brackets;
            else if (!quoted && c == QLatin1Char(']') && brackets > 0)
                --brackets;
            else if (!quoted && brackets == 0 && c == QLatin1Char('>'))
                return k + 1;
        }
        return text.size();
    }
    return -1;
}

QString escapeText(QStringView raw)
{
    QString s;
    s.reserve(raw.size());
    for (const QChar c : raw) {
        if (c == QLatin1Char('&'))
            s += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            s += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            s += QLatin1String("&gt;");
        else
            s += c;
    }
    return s;
}

// Blanks, then CR LF (or a lone LF) at either end, until neither end changes.
QStringView trimValue(QStringView v)
{
    for (;;) {
        const qsizetype before = v.size();
        while (v.startsWith(QLatin1Char(' ')))
            v = v.sliced(1);
        while (v.endsWith(QLatin1Char(' ')))
            v.chop(1);
        if (v.startsWith(QLatin1String("\r\n")))
            v = v.sliced(2);
        else if (v.startsWith(QLatin1Char('\n')))
            v = v.sliced(1);
        if (v.endsWith(QLatin1String("\r\n")))
            v.chop(2);
        else if (v.endsWith(QLatin1Char('\n')))
            v.chop(1);
        if (v.size() == before)
            return v;
    }
}

// The upper case of a name: ASCII (nearly every name) without the general case mapping.
QString upperName(QStringView v)
{
    QString u(v.size(), Qt::Uninitialized);
    QChar *out = u.data();
    for (qsizetype i = 0; i < v.size(); ++i) {
        const char16_t c = v[i].unicode();
        if (c >= 0x80)
            return v.toString().toUpper();
        out[i] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c);
    }
    return u;
}

// Whether text holds the end tag "</" name ">" at k, in any case (name is in upper case).
bool endTagAt(const QString &text, qsizetype k, QStringView name)
{
    const qsizetype length = name.size() + 3;
    if (k + length > text.size() || text[k] != QLatin1Char('<') || text[k + 1] != QLatin1Char('/')
        || text[k + length - 1] != QLatin1Char('>'))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t a = text[k + 2 + i].unicode();
        const char16_t b = name[i].unicode();
        // Outside ASCII the case-blind comparison folds (the long s is an "s").
        if (a >= 0x80 || b >= 0x80)
            return QStringView(text).sliced(k, length).compare(
                       QLatin1String("</") + name.toString() + QLatin1Char('>'),
                       Qt::CaseInsensitive)
                == 0;
        if ((a >= u'a' && a <= u'z' ? char16_t(a - 0x20) : a) != b)
            return false;
    }
    return true;
}

// Whether two names are alike in upper case: ASCII letters are compared directly, other names
// go through the general case mapping.
bool sameInUpperCase(QStringView a, QStringView b)
{
    const auto ascii = [](QStringView v) {
        return std::all_of(v.cbegin(), v.cend(), [](QChar c) { return c.unicode() < 0x80; });
    };
    if (!ascii(a) || !ascii(b))
        return a.toString().toUpper() == b.toString().toUpper();
    if (a.size() != b.size())
        return false;
    const auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (up(a[i].unicode()) != up(b[i].unicode()))
            return false;
    return true;
}

// Whether a key may read as a number (toDouble takes signs, points and the words "inf" and
// "nan"): names, by far the most keys, are not run through the number reader.
bool mayBeNumber(QStringView key)
{
    if (key.isEmpty())
        return false;
    const char16_t c = key.front().unicode();
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')
        return true;
    return (c == u'i' || c == u'I' || c == u'n' || c == u'N') && key.size() == 3;
}

// Attribute values stand in double or single quotes; the other kind inside a value is text.
class QuoteState {
public:
    bool inside() const { return !m_open.isNull(); }
    // Whether c opened or closed a value.
    bool see(QChar c)
    {
        if (m_open.isNull()) {
            if (c != QLatin1Char('"') && c != QLatin1Char('\''))
                return false;
            m_open = c;
            return true;
        }
        if (c != m_open)
            return false;
        m_open = QChar();
        return true;
    }

private:
    QChar m_open;
};

} // namespace

qsizetype XMLParser::TagEnd(QStringView text, qsizetype start)
{
    QuoteState quotes;
    for (qsizetype k = start + 1; k < text.size(); ++k) {
        if (!quotes.see(text[k]) && !quotes.inside() && text[k] == QLatin1Char('>'))
            return k;
    }
    return -1;
}

qint32 XMLParser::FindNextTagStart(const QString &text, qint32 start)
{
    // Only element tags count: comments, declarations and CDATA sections are passed over.
    qsizetype i = start < 1 ? 0 : start - 1;
    while (i < text.size()) {
        i = text.indexOf(QLatin1Char('<'), i);
        if (i < 0)
            return 0;
        const qsizetype skip = skipSectionEnd(text, i);
        if (skip < 0)
            return qint32(i + 1);
        i = skip;
    }
    return 0;
}

namespace {

// The name of a tag as its text gives it: the text from "<" up to its first blank, trimmed
// and in upper case; "<br/>" is named BR, not BR/.
QString nameOfTagText(QStringView t)
{
    qsizetype nameEnd = t.indexOf(QLatin1Char(' '));
    if (nameEnd < 0)
        nameEnd = t.size() - 1;
    QString tagName = upperName(t.mid(1, nameEnd - 1).trimmed());
    if (tagName.size() > 1 && tagName.endsWith(QLatin1Char('/')))
        tagName.chop(1);
    return tagName;
}

// The text of the tag from start to close: control characters as blanks, blanks after "<"
// and after a blank left out outside quoted values, " >" at the end as ">". Gives its name.
QString tagText(const QString &text, qsizetype start, qsizetype close, QString &t, bool &closes)
{
    // Written through a pointer into storage of the tag's size.
    t = QString(close - start + 1, Qt::Uninitialized);
    QChar *out = t.data();
    qsizetype w = 0;
    QuoteState quotes;
    for (qsizetype k = start; k <= close; ++k) {
        QChar c = text[k];
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
        quotes.see(c);
        if (!quotes.inside() && c == QLatin1Char(' ') && w > 0
            && (out[w - 1] == QLatin1Char('<') || out[w - 1] == QLatin1Char(' ')))
            continue;
        out[w++] = c;
    }
    t.truncate(w);
    if (t.endsWith(QLatin1String(" >")))
        t.replace(t.size() - 2, 2, QLatin1String(">"));
    closes = t.endsWith(QLatin1String("/>")) || t.endsWith(QLatin1String("/ >"));
    return nameOfTagText(t);
}

// The same name, appended to names, and whether the tag closes itself, without building the
// tag's text: only its first characters up to the blank that ends the name are looked at
// (every tag of a document is read so, several times over, to find where elements end).
void appendTagName(
    const QString &text, qsizetype start, qsizetype close, std::u16string &names, bool &closes)
{
    QVarLengthArray<QChar, 64> made;
    made.append(QLatin1Char('<'));
    QuoteState quotes;
    for (qsizetype k = start + 1; k < close; ++k) {
        QChar c = text[k];
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
        quotes.see(c);
        if (!quotes.inside() && c == QLatin1Char(' ')
            && (made.back() == QLatin1Char('<') || made.back() == QLatin1Char(' ')))
            continue;
        if (c == QLatin1Char(' '))
            break;
        made.append(c);
    }
    const QStringView name = QStringView(made.constData(), made.size()).sliced(1).trimmed();
    const size_t mark = names.size();
    XMLParser::AppendUpperName(names, name);
    // "<br/>" is named BR, not BR/.
    if (names.size() - mark > 1 && names.back() == u'/')
        names.pop_back();
    // The last character before ">" that is no blank is "/": the text ends "/>".
    qsizetype k = close - 1;
    while (k > start && (text[k] == QLatin1Char(' ') || text[k].unicode() < 32))
        --k;
    closes = k > start && text[k] == QLatin1Char('/');
}

} // namespace

void XMLParser::AppendUpperName(std::u16string &names, QStringView name)
{
    const size_t mark = names.size();
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            names.resize(mark);
            const QString upper = name.toString().toUpper();
            names.append(
                reinterpret_cast<const char16_t *>(upper.constData()), size_t(upper.size()));
            return;
        }
        names += u >= u'a' && u <= u'z' ? char16_t(u - 0x20) : u;
    }
}

void XMLParser::ParseTag(const QString &text, qint32 &position, Tag &tag, QString &name)
{
    tag = Tag();
    if (position == 0)
        return;
    position = FindNextTagStart(text, position);
    if (position == 0)
        return;
    const qsizetype n = text.size();
    const qsizetype start = position - 1;
    const qsizetype close = TagEnd(text, start);
    if (close < 0) {
        position = qint32(n + 1);
        return;
    }
    tag.start = qint32(start + 1);
    tag.end = qint32(close + 1);
    bool closesItself = false;
    name = tagText(text, start, close, tag.text, closesItself);

    // The value runs to the next element tag; comments drop out, CDATA is taken literally.
    // Most values are one piece of the text, taken as a view.
    QString value;
    QStringView single;
    bool pieces = false;
    const auto add = [&](QStringView piece) {
        if (!pieces && single.isNull()) {
            single = piece;
            return;
        }
        if (!pieces) {
            value = single.toString();
            pieces = true;
        }
        value += piece;
    };
    const auto addCopy = [&](const QString &piece) {
        if (!pieces)
            value = single.toString();
        pieces = true;
        value += piece;
    };
    qsizetype k = close + 1;
    for (;;) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), k);
        if (lt < 0) {
            add(QStringView(text).mid(k));
            k = n;
            break;
        }
        add(QStringView(text).mid(k, lt - k));
        const qsizetype skip = skipSectionEnd(text, lt);
        if (skip < 0) {
            k = lt;
            break;
        }
        if (startsAt(text, lt, QLatin1String("<![CDATA["))) {
            const qsizetype contentEnd
                = skip == n && !text.endsWith(QLatin1String("]]>")) ? n : skip - 3;
            addCopy(escapeText(QStringView(text).mid(lt + 9, contentEnd - (lt + 9))));
        }
        k = skip;
    }
    const QStringView raw = pieces ? QStringView(value) : single;
    tag.value = trimValue(raw).toString();
    // Blanks right before the text (not the indentation of a value on lines of its own).
    if (!tag.value.isEmpty()) {
        qsizetype blanks = 0;
        while (blanks < raw.size() && raw[blanks] == QLatin1Char(' '))
            ++blanks;
        if (raw.sliced(blanks).startsWith(tag.value))
            tag.indent = qint32(blanks);
    }
    position = qint32(k + 1);

    if (k < n && endTagAt(text, k, name)) {
        tag.complete = true;
        position = qint32(k + name.size() + 3 + 1);
    }
    if (closesItself)
        tag.complete = true;
}

void XMLParser::ScanTag(
    const QString &text, qint32 &position, qint32 &tagStart, bool &complete, std::u16string &names)
{
    tagStart = 0;
    complete = false;
    if (position == 0)
        return;
    position = FindNextTagStart(text, position);
    if (position == 0)
        return;
    const qsizetype n = text.size();
    const qsizetype start = position - 1;
    const qsizetype close = TagEnd(text, start);
    if (close < 0) {
        position = qint32(n + 1);
        return;
    }
    tagStart = qint32(start + 1);
    const size_t mark = names.size();
    bool closesItself = false;
    appendTagName(text, start, close, names, closesItself);
    const QStringView name(names.data() + mark, qsizetype(names.size() - mark));
    // As ParseTag: the tag's text runs to the next element tag, an end tag right there
    // completes it.
    qsizetype k = close + 1;
    for (;;) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), k);
        if (lt < 0) {
            k = n;
            break;
        }
        const qsizetype skip = skipSectionEnd(text, lt);
        if (skip < 0) {
            k = lt;
            break;
        }
        k = skip;
    }
    position = qint32(k + 1);
    if (k < n && endTagAt(text, k, name)) {
        complete = true;
        position = qint32(k + name.size() + 3 + 1);
    }
    if (closesItself)
        complete = true;
}

QString XMLParser::FillCurrentPart(const QString &text, qint32 &position, qint32 depth)
{
    Q_UNUSED(depth); // nesting is followed with an explicit stack, so it needs no limit
    // Every element of a document passes here: the event loop runs at most every 50 ms.
    interaction::DoEventsSometimes();
    const qint32 pastEnd = qint32(text.size() + 1);
    if (position < 1 || position > text.size())
        return {};
    position = FindNextTagStart(text, position);
    if (position == 0)
        return {};
    // Only where elements start and end is asked here, not their texts: the names of the
    // elements open stand one after the other in names, each from its place in open.
    std::u16string names;
    std::vector<size_t> open;
    qint32 elementStart = 0;
    bool complete = false;
    ScanTag(text, position, elementStart, complete, names);
    bool failed = elementStart == 0;
    if (!failed && !complete) {
        open.push_back(0);
        while (!open.empty()) {
            const size_t mark = names.size();
            qint32 tagStart = 0;
            ScanTag(text, position, tagStart, complete, names);
            if (position == 0 || tagStart == 0) {
                failed = true;
                break;
            }
            const std::u16string_view name = std::u16string_view(names).substr(mark);
            const std::u16string_view innermost
                = std::u16string_view(names).substr(open.back(), mark - open.back());
            if (name.size() == innermost.size() + 1 && name.front() == u'/'
                && name.substr(1) == innermost) {
                names.resize(open.back());
                open.pop_back();
            } else if (!complete && !name.empty()) {
                open.push_back(mark); // a nested element, searched for its end tag
            } else {
                names.resize(mark);
            }
        }
    }
    if (failed) {
        position = pastEnd;
        return {};
    }
    return text.mid(elementStart - 1, position - elementStart);
}

void XMLParser::SetXMLStream(const QString &document, const QString &basePath)
{
    m_stream = document;
    m_basePath = basePath;
    m_streamPos = FindNextTagStart(m_stream, 1);
    m_partStart = m_streamPos;
    qint32 copy = m_streamPos;
    m_part = FillCurrentPart(m_stream, copy, 0);
    m_partPos = 1;
    // The first NextPart gives this part again: it is kept with the place behind it.
    m_primedNext = copy;
    NextPartElement();
}

void XMLParser::SetXMLElement(const QString &element, const QString &basePath)
{
    // The text is one whole element from its start tag on: it is its own first part.
    m_stream = element;
    m_basePath = basePath;
    m_streamPos = element.isEmpty() ? 0 : 1;
    m_partStart = m_streamPos;
    m_part = element;
    m_partPos = 1;
    m_primedNext = element.isEmpty() ? -1 : qint32(element.size() + 1);
    NextPartElement();
}

QString XMLParser::NextPartElement()
{
    if (m_partPos == 0)
        m_partPos = 1;
    Tag tag;
    ParseTag(m_part, m_partPos, tag, m_name);
    // At the end the reader stays at the end instead of starting over.
    if (m_partPos == 0)
        m_partPos = qint32(m_part.size() + 1);
    m_elementTag = tag.text;
    m_attributeNamesRead = false;
    m_elementValue = tag.value;
    m_elementIndent = tag.indent;
    m_tagStart = tag.start;
    m_tagEnd = tag.end;
    m_elementComplete = tag.complete;
    m_path = m_basePath + QLatin1Char('/') + m_name;
    return XMLElement();
}

QString XMLParser::RemainPart() const
{
    return m_restPos > 0 ? m_stream.mid(m_restPos - 1) : QString();
}

QString XMLParser::NextSubPart()
{
    if (m_partPos == 0)
        m_partPos = 1;
    return FillCurrentPart(m_part, m_partPos, 0);
}

QString XMLParser::NextPart()
{
    if (m_primedNext >= 0) {
        m_streamPos = std::exchange(m_primedNext, -1);
        m_partPos = 1;
        return m_part;
    }
    m_partStart = m_streamPos < 1 ? 0 : FindNextTagStart(m_stream, m_streamPos);
    m_part = FillCurrentPart(m_stream, m_streamPos, 0);
    m_partPos = 1;
    return m_part;
}

const std::vector<XMLParser::AttributeName> &XMLParser::attributeNames() const
{
    if (m_attributeNamesRead)
        return m_attributeNames;
    m_attributeNamesRead = true;
    m_attributeNames.clear();
    const QString &tag = m_elementTag;
    const qsizetype blank = tag.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return m_attributeNames;
    // The names are read outside quoted values only, as whole names: before "=", or before a
    // blank (then the value follows the next "=" or quote). The name being read runs from
    // runStart.
    const qsizetype end = tag.size() - 1;
    qsizetype runStart = blank + 1;
    QuoteState names;
    for (qsizetype i = blank + 1; i < end; ++i) {
        const QChar c = tag[i];
        if (names.see(c)) {
            runStart = i + 1;
            if (names.inside()) {
                // A quoted value holds no name: passed over up to its closing quote.
                const qsizetype close = tag.indexOf(c, i + 1);
                i = (close < 0 || close >= end ? end : close) - 1;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('=')) {
            if (c == QLatin1Char('='))
                m_attributeNames.push_back({runStart, i - runStart, i + 1, true});
            runStart = i + 1;
            continue;
        }
        const QChar next = tag[i + 1];
        if (next == QLatin1Char(' ') || next == QLatin1Char('\t'))
            m_attributeNames.push_back({runStart, i + 1 - runStart, i + 1, false});
    }
    return m_attributeNames;
}

QString XMLParser::GetElementAttribut(const QVariant &key) const
{
    const QString &tag = m_elementTag;
    const qsizetype blank = tag.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {};
    const QString keyText = key.toString().trimmed();
    bool numeric = false;
    const double number = mayBeNumber(keyText) ? keyText.toDouble(&numeric) : 0;
    const qint64 wanted = numeric ? qint64(number) : 0;
    // An empty key names nothing.
    if (!numeric && keyText.isEmpty())
        return {};
    const qsizetype end = tag.size() - 1;

    // Where the value is read from: after the name found first (the tag's names are read once
    // for all the attributes asked of it), or, asked by number, after the n-th "=" outside
    // quoted values.
    qsizetype from = -1;
    bool inValue = false;
    if (numeric) {
        qint64 equals = 0;
        QuoteState names;
        for (qsizetype i = blank + 1; i < end && from < 0; ++i) {
            const QChar c = tag[i];
            if (names.see(c) || names.inside())
                continue;
            if (c == QLatin1Char('=') && ++equals == wanted) {
                from = i + 1;
                inValue = true;
            }
        }
    } else {
        for (const AttributeName &a : attributeNames()) {
            if (sameInUpperCase(QStringView(tag).sliced(a.start, a.length), keyText)) {
                from = a.next;
                inValue = a.afterEquals;
                break;
            }
        }
    }
    if (from < 0)
        return {};

    // The value is gathered in pieces between its quotes.
    QuoteState valueQuotes;
    QString value;
    qsizetype pieceStart = -1;
    const auto endPiece = [&](qsizetype i) {
        if (pieceStart >= 0)
            value += QStringView(tag).sliced(pieceStart, i - pieceStart);
        pieceStart = -1;
    };
    qsizetype i = from;
    for (; i < end; ++i) {
        const QChar c = tag[i];
        if (!inValue) {
            if (c == QLatin1Char('='))
                inValue = true;
            else if (valueQuotes.see(c))
                inValue = true;
            continue;
        }
        if (valueQuotes.see(c)) {
            endPiece(i);
            if (!valueQuotes.inside())
                break;
            continue;
        }
        if (pieceStart < 0)
            pieceStart = i;
    }
    endPiece(std::min(i, end));
    return UTF82Ansi(value);
}

QString XMLParser::Ansi2UTF8(const QString &text)
{
    return codepage::utf8ByteText(text);
}

QString XMLParser::UTF82Ansi(const QString &text)
{
    const QString s = codepage::decodeUtf8ByteText(text);
    if (!s.contains(QLatin1Char('&')))
        return s;
    // One pass, so every reference is decoded once: "&amp;lt;" gives "&lt;".
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] != QLatin1Char('&')) {
            out += s[i++];
            continue;
        }
        const qsizetype semi = s.indexOf(QLatin1Char(';'), i + 1);
        if (semi > i + 1 && semi - i <= 12) {
            const QStringView ref = QStringView(s).mid(i + 1, semi - i - 1);
            static const std::pair<QLatin1String, QChar> named[] = {{QLatin1String("lt"), u'<'},
                {QLatin1String("gt"), u'>'}, {QLatin1String("quot"), u'"'},
                {QLatin1String("apos"), u'\''}, {QLatin1String("amp"), u'&'}};
            bool done = false;
            for (const auto &[entity, ch] : named) {
                if (ref.compare(entity, Qt::CaseInsensitive) == 0) {
                    out += ch;
                    done = true;
                    break;
                }
            }
            if (!done && ref.startsWith(QLatin1Char('#'))) {
                bool ok = false;
                const bool hex
                    = ref.size() > 1 && (ref[1] == QLatin1Char('x') || ref[1] == QLatin1Char('X'));
                const QStringView digits = ref.mid(hex ? 2 : 1);
                bool allDigits = !digits.isEmpty();
                for (const QChar d : digits)
                    allDigits = allDigits && (hex ? isxdigit(d.toLatin1()) != 0 : d.isDigit())
                        && d.unicode() < 128;
                const uint code = allDigits ? digits.toUInt(&ok, hex ? 16 : 10) : 0;
                if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                    const char32_t c32 = code;
                    out += QString::fromUcs4(&c32, 1);
                    done = true;
                }
            }
            if (done) {
                i = semi + 1;
                continue;
            }
        }
        out += s[i++];
    }
    return out;
}
