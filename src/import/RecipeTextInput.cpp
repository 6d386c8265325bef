#include "import/RecipeTextInput.h"

#include <QRegularExpression>

#include <QIODevice>
#include <QStringDecoder>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr qint64 kChunk = qint64(1) << 20;

// Windows Notepad saves "Unicode" text as UTF-16 with a byte-order mark.
bool hasUtf16Mark(QByteArrayView b)
{
    return b.size() >= 2
        && ((uchar(b[0]) == 0xFF && uchar(b[1]) == 0xFE)
            || (uchar(b[0]) == 0xFE && uchar(b[1]) == 0xFF));
}

// Such a text as UTF-8 with its mark, which the line reader takes as it takes any UTF-8 file.
QByteArray utf16AsUtf8(QByteArrayView b)
{
    QStringDecoder decode(uchar(b[0]) == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    const QString text = decode(b);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Windows-1252 bytes as byte text: Latin-1 but for the bytes 80 to 9F.
QString ansiText(QByteArrayView bytes)
{
    QString s = QString::fromLatin1(bytes);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80 && c < 0xA0)
            s[i] = codepage::ansiChar(c);
    }
    return s;
}

// Position of the first CR or LF at or after from (n when there is none), eight bytes at a
// time.
qint64 lineEnd(const char *data, qint64 from, qint64 n)
{
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    qint64 i = from;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        const quint64 lf = word ^ (ones * '\n');
        const quint64 cr = word ^ (ones * '\r');
        if ((((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs)
            break;
    }
    while (i < n && data[i] != '\n' && data[i] != '\r')
        ++i;
    return i;
}

// lineEnd, sixteen bytes at a time where the processor has the vector instructions.
qint64 lineEndWide(const char *data, qint64 from, qint64 n)
{
    qint64 i = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
        const int hits
            = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr)));
        if (hits != 0)
            return i + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    return lineEnd(data, i, n);
}

// Position of the first LF at or after from (n when there is none).
qint64 lfEnd(const char *data, qint64 from, qint64 n)
{
    const void *hit = std::memchr(data + from, '\n', size_t(n - from));
    return hit ? static_cast<const char *>(hit) - data : n;
}

// Control characters of a decoded line: NUL (and in binary mode CR) dropped, the others but
// TAB read as blanks.
void cleanControls(QString &line, bool binary)
{
    qsizetype bad = 0;
    for (const QChar ch : std::as_const(line)) {
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c < 0xA0))
            ++bad;
    }
    if (bad == 0)
        return;
    QString out;
    out.reserve(line.size());
    for (const QChar ch : std::as_const(line)) {
        const char16_t c = ch.unicode();
        if (c == 0 || (binary && c == u'\r'))
            continue;
        out += (c < 0x20 && c != u'\t') || (c >= 0x7F && c < 0xA0) ? QChar(u' ') : ch;
    }
    line = out;
}

// The encoding an XML declaration at the start of the input names: "UTF-8" when it names
// none (the XML default), empty when the input starts with no declaration.
QString xmlDeclaredEncoding(QByteArrayView start)
{
    const QByteArrayView head = start.first(std::min<qsizetype>(start.size(), 1024));
    const qsizetype open = head.indexOf("<?xml");
    if (open < 0)
        return {};
    const qsizetype close = head.indexOf("?>", open);
    const QString declaration = QString::fromLatin1(
        head.sliced(open, (close < 0 ? head.size() : close) - open).toByteArray());
    static const QRegularExpression encoding(
        QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const QRegularExpressionMatch m = encoding.match(declaration);
    return m.hasMatch() ? m.captured(1).trimmed() : QStringLiteral("UTF-8");
}

} // namespace

RecipeTextInput::RecipeTextInput(
    QByteArray bytes, QString fileName, bool binaryMode, codepage::OemCodePage oem)
    : m_bytes(hasUtf16Mark(bytes) ? utf16AsUtf8(bytes) : std::move(bytes))
    , m_fileName(std::move(fileName))
    , m_binary(binaryMode)
{
    m_end = m_length = m_bytes.size();
    codepage::CodePageScan scan(oem);
    scan.feed(m_bytes.constData(), m_bytes.size());
    m_fileEncoding = scan.finish();
    setEncoding(m_fileEncoding);
    m_invalidUtf8 = !scan.validUtf8();
    m_xmlEncoding = xmlDeclaredEncoding(m_bytes);
    if (IsUtf8() && m_bytes.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
}

RecipeTextInput::RecipeTextInput(
    QIODevice &device, QString fileName, bool binaryMode, codepage::OemCodePage oem)
    : m_fileName(std::move(fileName))
    , m_binary(binaryMode)
{
    const bool utf16 = hasUtf16Mark(device.peek(2));
    if (device.isSequential() || utf16) {
        // Cannot be read twice, or is turned into UTF-8 first: held whole.
        m_bytes = device.readAll();
        if (utf16)
            m_bytes = utf16AsUtf8(m_bytes);
        m_end = m_length = m_bytes.size();
        codepage::CodePageScan scan(oem);
        scan.feed(m_bytes.constData(), m_bytes.size());
        m_fileEncoding = scan.finish();
        setEncoding(m_fileEncoding);
        m_invalidUtf8 = !scan.validUtf8();
    } else {
        const qint64 start = device.pos();
        codepage::CodePageScan scan(oem);
        QByteArray chunk(kChunk, Qt::Uninitialized);
        for (;;) {
            const qint64 got = device.read(chunk.data(), kChunk);
            if (got <= 0)
                break;
            scan.feed(chunk.constData(), got);
        }
        m_fileEncoding = scan.finish();
        setEncoding(m_fileEncoding);
        m_invalidUtf8 = !scan.validUtf8();
        device.seek(start);
        m_length = device.size() - start;
        m_device = &device;
        m_deviceDone = false;
        refill();
    }
    m_xmlEncoding = xmlDeclaredEncoding(QByteArrayView(m_bytes).first(m_end));
    if (IsUtf8() && m_end >= 3 && m_bytes.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
}

RecipeTextInput::Encoding RecipeTextInput::RecipeEncoding(codepage::OemCodePage oem)
{
    const Encoding file = m_fileEncoding;
    if (file == Encoding::Utf8)
        return file;
    // The recipe's bytes: up to its end line ("MMMMM" or "-----"), at most kRecipeBytes, as
    // far as the window holds them (the line handed out last stays where it is).
    constexpr qint64 kRecipeBytes = 64 * 1024;
    const char *data = m_bytes.constData();
    const qint64 limit = std::min(m_end, m_pos + kRecipeBytes);
    qint64 at = m_pos;
    bool high = false;
    while (at < limit) {
        const char *nl
            = static_cast<const char *>(std::memchr(data + at, '\n', size_t(limit - at)));
        const qint64 lineEnd = nl ? qint64(nl - data) : limit;
        qint64 e = lineEnd;
        while (e > at && (data[e - 1] == '\r' || data[e - 1] == ' '))
            --e;
        const QByteArrayView line(data + at, e - at);
        for (const char c : line)
            high = high || static_cast<unsigned char>(c) >= 0x80;
        at = lineEnd + 1;
        if (line == "MMMMM" || line == "-----")
            break;
    }
    if (!high)
        return file;
    codepage::CodePageScan scan(oem);
    scan.feed(data + m_pos, std::min(at, limit) - m_pos);
    // A collection grown over the years holds recipes a newer editor saved in UTF-8: letters of
    // several bytes that fit its rules so well are UTF-8, not two DOS or Windows characters.
    if (scan.finish() == Encoding::Utf8)
        return Encoding::Utf8;
    // Another code page only when it reads clearly better: a tie stays with the file's.
    const bool fileIsOem = file != Encoding::Ansi;
    const Encoding other = fileIsOem
        ? Encoding::Ansi
        : (oem == codepage::OemCodePage::Cp437 ? Encoding::Oem437 : Encoding::Oem850);
    if (!fileIsOem && scan.scoreOf(Encoding::Oem437) > scan.scoreOf(other)
        && scan.scoreOf(Encoding::Oem437) > scan.scoreOf(file))
        return Encoding::Oem437;
    if (!fileIsOem && scan.scoreOf(Encoding::Oem850) > scan.scoreOf(other)
        && scan.scoreOf(Encoding::Oem850) > scan.scoreOf(file))
        return Encoding::Oem850;
    return scan.scoreOf(other) > scan.scoreOf(file) ? other : file;
}

void RecipeTextInput::UseEncoding(Encoding encoding, bool ownMarks)
{
    if (encoding == m_encoding && ownMarks == m_ownMarks)
        return;
    m_ownMarks = ownMarks;
    setEncoding(encoding);
}

void RecipeTextInput::setEncoding(Encoding encoding)
{
    m_encoding = encoding;
    for (int b = 0; b < 256; ++b) {
        char16_t c = char16_t(b);
        if (b >= 0x80) {
            c = encoding == Encoding::Oem437
                ? codepage::oemChar(uchar(b), codepage::OemCodePage::Cp437).unicode()
                : encoding == Encoding::Oem850
                ? codepage::oemChar(uchar(b), codepage::OemCodePage::Cp850).unicode()
                : codepage::ansiChar(uchar(b)).unicode();
        }
        const bool oem = encoding == Encoding::Oem437 || encoding == Encoding::Oem850;
        if (c == 0xA0 && oem && !m_ownMarks)
            c = u' ';
        // No control character is stored: NUL goes, the others (TAB excepted) are blanks.
        if (c == 0 || (m_binary && c == u'\r'))
            c = 0;
        else if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c < 0xA0))
            c = u' ';
        m_table[size_t(b)] = c;
    }
}

bool RecipeTextInput::refill()
{
    if (!refillPossible())
        return false;
    if (m_pos > 0) {
        // What was handed out already is dropped from the window.
        std::memmove(m_bytes.data(), m_bytes.constData() + m_pos, size_t(m_end - m_pos));
        m_base += m_pos;
        m_end -= m_pos;
        m_pos = 0;
    }
    if (m_bytes.size() < m_end + kChunk)
        m_bytes.resize(m_end + kChunk);
    const qint64 got = m_device->read(m_bytes.data() + m_end, kChunk);
    if (got <= 0) {
        m_deviceDone = true;
        return false;
    }
    m_end += got;
    return true;
}

void RecipeTextInput::nextLineBounds(qint64 &start, qint64 &end)
{
    for (;;) {
        const char *data = m_bytes.constData();
        end = m_binary ? lfEnd(data, m_pos, m_end) : lineEndWide(data, m_pos, m_end);
        // A CR closing the window may have its LF in the next chunk.
        const bool complete = end < m_end && (m_binary || end + 1 < m_end || data[end] == '\n');
        if (complete)
            break;
        if (!refill()) {
            // The window may have moved before nothing more came (a last line without a line
            // end): its end is sought again where the line now stands.
            data = m_bytes.constData();
            end = m_binary ? lfEnd(data, m_pos, m_end) : lineEndWide(data, m_pos, m_end);
            break;
        }
    }
    const char *data = m_bytes.constData();
    start = m_pos;
    qint64 next = end;
    if (end < m_end) {
        // CR LF is one line end; a lone CR or LF ends the line too.
        next = !m_binary && data[end] == '\r' && end + 1 < m_end && data[end + 1] == '\n' ? end + 2
                                                                                          : end + 1;
    }
    m_pos = next;
}

QString RecipeTextInput::NextLine(bool raw)
{
    QString line;
    NextLine(line, raw);
    return line;
}

void RecipeTextInput::NextLine(QString &line, bool raw)
{
    if (AtEnd()) {
        line = QString();
        return;
    }
    ++m_line;
    qint64 start = 0;
    qint64 end = 0;
    nextLineBounds(start, end);
    m_lastStart = start;
    m_lastEnd = end;
    decodeInto(line, m_bytes.constData() + start, end - start, raw);
}

void RecipeTextInput::decodeInto(QString &line, const char *p, qint64 n, bool raw)
{
    if (raw) {
        // As ansiText, into the storage of line when nothing else shares it.
        if (!line.isDetached())
            line = QString();
        line.resize(n);
        char16_t *out = reinterpret_cast<char16_t *>(line.data());
        for (qint64 i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            out[i] = c >= 0x80 && c < 0xA0 ? codepage::ansiChar(c).unicode() : char16_t(c);
        }
        if (m_binary) {
            line.remove(u'\r');
            line.remove(QChar(0));
        }
        m_lastPlain = !line.contains(u'=');
        return;
    }
    if (IsUtf8()) {
        line = QString::fromUtf8(p, n);
        cleanControls(line, m_binary);
        m_lastPlain = !line.contains(u'=');
        return;
    }
    // The storage of line is used again when nothing else shares it.
    if (!line.isDetached())
        line = QString();
    line.resize(n);
    char16_t *out = reinterpret_cast<char16_t *>(line.data());
    bool plain = true;
    qint64 w = 0;
    qint64 i = 0;
#if defined(__SSE2__)
    // Sixteen printable ASCII bytes without "=" at a time are their own characters.
    const __m128i zero = _mm_setzero_si128();
    const __m128i eqSign = _mm_set1_epi8('=');
    const __m128i blank = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    // Signed compare: bytes above 7F are negative and so below the blank as well. DEL is a
    // control character too.
    const auto specialBits = [&](__m128i b) {
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(b, blank),
            _mm_or_si128(_mm_cmpeq_epi8(b, eqSign), _mm_cmpeq_epi8(b, del))));
    };
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const int bits = specialBits(b);
        if (bits == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + w), _mm_unpacklo_epi8(b, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + w + 8), _mm_unpackhi_epi8(b, zero));
            w += 16;
        } else if ((bits & ~_mm_movemask_epi8(b)) == 0) {
            // Only letters of the code page above 7F (umlauts, "°"), none of which reads as
            // nothing: the bytes are written as they are, those letters then from the table.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + w), _mm_unpacklo_epi8(b, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + w + 8), _mm_unpackhi_epi8(b, zero));
            for (unsigned rest = unsigned(bits); rest != 0; rest &= rest - 1) {
                const int k = __builtin_ctz(rest);
                out[w + k] = m_table[static_cast<unsigned char>(p[i + k])];
            }
            w += 16;
        } else {
            for (int k = 0; k < 16; ++k) {
                const unsigned char c = static_cast<unsigned char>(p[i + k]);
                plain = plain && c != '=';
                const char16_t ch = m_table[c];
                if (ch != 0)
                    out[w++] = ch;
            }
        }
    }
    // A line of plain characters so far ends with the sixteen bytes up to its end, the first of
    // them written again as they were.
    if (i < n && n >= 16 && w == i) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 16));
        if (specialBits(b) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + n - 16), _mm_unpacklo_epi8(b, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + n - 8), _mm_unpackhi_epi8(b, zero));
            i = w = n;
        }
    }
#endif
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        plain = plain && c != '=';
        const char16_t ch = m_table[c];
        if (ch != 0)
            out[w++] = ch;
    }
    if (w < n)
        line.truncate(w);
    m_lastPlain = plain;
}

namespace {

// Finds text (ASCII, any case) in bytes, one byte after another so that it may go on in the
// next chunk: matched counts the characters of text matched so far. CR and NUL bytes are
// passed over in the binary mode, where the lines lose them; a line end breaks a match.
class AheadSearch {
public:
    AheadSearch(QLatin1String text, bool binary)
        : m_text(text)
        , m_binary(binary)
    {
    }
    bool feed(const char *data, qint64 n)
    {
        for (qint64 i = 0; i < n; ++i) {
            const char c = data[i];
            if (m_binary && (c == '\r' || c == '\0'))
                continue;
            const auto lower = [](char x) { return x >= 'A' && x <= 'Z' ? char(x + 32) : x; };
            if (lower(c) == lower(m_text[m_matched].toLatin1())) {
                if (++m_matched == m_text.size())
                    return true;
                continue;
            }
            // The text starts with "<", which stands nowhere else in it: a miss starts over.
            m_matched = lower(c) == lower(m_text[0].toLatin1()) ? 1 : 0;
        }
        return false;
    }

private:
    QLatin1String m_text;
    bool m_binary;
    qsizetype m_matched = 0;
};

} // namespace

bool RecipeTextInput::HoldsAhead(QLatin1String text)
{
    AheadSearch search(text, m_binary);
    if (search.feed(m_bytes.constData() + m_pos, m_end - m_pos))
        return true;
    if (!refillPossible())
        return false;
    const qint64 at = m_device->pos();
    QByteArray chunk(kChunk, Qt::Uninitialized);
    bool found = false;
    for (;;) {
        const qint64 got = m_device->read(chunk.data(), kChunk);
        if (got <= 0 || (found = search.feed(chunk.constData(), got)))
            break;
    }
    m_device->seek(at);
    return found;
}

QString RecipeTextInput::LastRawLine() const
{
    return ansiText(QByteArrayView(m_bytes.constData() + m_lastStart, m_lastEnd - m_lastStart));
}
