#include "import/RecipeTextInput.h"

#include "platform/codepage/CodePage.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Valid UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF) with at
// least one non-ASCII character. Checked in place: decoding a large file whole only to look
// for errors would hold it twice more in memory.
bool isUtf8Text(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    bool ascii = true;
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        ascii = false;
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (i + len > n || p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (int k = 2; k < len; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return false;
        i += len;
    }
    return !ascii;
}

// Windows-1252 bytes as text: Latin-1 but for the bytes 80 to 9F. plain tells whether the
// line needs no repair: no "=" and no byte that the ANSI view of a DOS letter can hold
// (80 to 9F, E1); ANSI umlauts and other letters need none.
QString ansiText(QByteArrayView bytes, bool *plain = nullptr)
{
    QString s = QString::fromLatin1(bytes);
    bool needsNoRepair = true;
    // Eight bytes at a time while they hold neither a byte above 7F nor "=".
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, bytes.data() + i, 8);
        const quint64 eq = word ^ (ones * '=');
        if ((word & highs) != 0 || ((eq - ones) & ~eq & highs) != 0)
            break;
    }
    for (; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) {
            if (c < 0xA0) {
                needsNoRepair = false;
                s[i] = codepage::ansiChar(c);
            } else if (c == 0xE1) {
                needsNoRepair = false;
            }
        } else if (c == '=') {
            needsNoRepair = false;
        }
    }
    if (plain)
        *plain = needsNoRepair;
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

} // namespace

RecipeTextInput::RecipeTextInput(QByteArray bytes, QString fileName, bool binaryMode)
    : m_bytes(std::move(bytes))
    , m_fileName(std::move(fileName))
    , m_binary(binaryMode)
{
    m_utf8 = isUtf8Text(m_bytes);
    if (m_utf8 && m_bytes.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
}

QString RecipeTextInput::NextLine(bool raw)
{
    const qint64 n = m_bytes.size();
    if (m_pos >= n)
        return {};
    ++m_line;
    m_lastPlain = false;
    const char *data = m_bytes.constData();
    qint64 end = m_pos;
    m_lastStart = m_pos;
    QByteArray line;
    if (m_binary) {
        while (end < n && data[end] != '\n')
            ++end;
        line.reserve(end - m_pos);
        for (qint64 i = m_pos; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(data[i]);
            if (c == '\r' || c == 0)
                continue;
            line.append(c < 32 && c != '\t' ? ' ' : static_cast<char>(c));
        }
        m_lastEnd = end;
        m_pos = end < n ? end + 1 : end;
    } else {
        end = lineEnd(data, m_pos, n);
        const qint64 start = m_pos;
        m_lastEnd = end;
        m_pos = end;
        if (m_pos < n) {
            // CR LF is one line end; a lone CR or LF ends the line too.
            if (data[m_pos] == '\r' && m_pos + 1 < n && data[m_pos + 1] == '\n')
                m_pos += 2;
            else
                ++m_pos;
        }
        if (m_utf8 && !raw)
            return QString::fromUtf8(data + start, end - start);
        return ansiText(QByteArrayView(data + start, end - start), &m_lastPlain);
    }
    if (m_utf8 && !raw)
        return QString::fromUtf8(line);
    return ansiText(line, &m_lastPlain);
}

namespace {

constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHighs = 0x8080808080808080ULL;

// One Windows-1252 byte as a character; plain is cleared by the bytes ansiText names.
inline char16_t ansiCharOf(unsigned char c, bool &plain)
{
    if (c < 0x80) {
        plain = plain && c != '=';
        return c;
    }
    if (c >= 0xA0) {
        plain = plain && c != 0xE1;
        return c;
    }
    plain = false;
    return codepage::ansiChar(c).unicode();
}

// What ansiText gives, written to out (n characters); returns whether the line needs no repair.
// Eight bytes at a time while they hold neither a byte above 7F nor "=".
bool decodeAnsi(const char *p, qsizetype n, char16_t *out)
{
    bool plain = true;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the processor has the vector instructions.
    const __m128i zero = _mm_setzero_si128();
    const __m128i eqSign = _mm_set1_epi8('=');
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        if (_mm_movemask_epi8(_mm_or_si128(b, _mm_cmpeq_epi8(b, eqSign))) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(b, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(b, zero));
        } else {
            for (int k = 0; k < 16; ++k)
                out[i + k] = ansiCharOf(static_cast<unsigned char>(p[i + k]), plain);
        }
    }
#endif
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        const quint64 eq = word ^ (kOnes * '=');
        if (((word | ((eq - kOnes) & ~eq)) & kHighs) == 0) {
            for (int k = 0; k < 8; ++k)
                out[i + k] = static_cast<unsigned char>(p[i + k]);
        } else {
            for (int k = 0; k < 8; ++k)
                out[i + k] = ansiCharOf(static_cast<unsigned char>(p[i + k]), plain);
        }
    }
    for (; i < n; ++i)
        out[i] = ansiCharOf(static_cast<unsigned char>(p[i]), plain);
    return plain;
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

} // namespace

void RecipeTextInput::NextLine(QString &line, bool raw)
{
    if (m_binary || (m_utf8 && !raw) || AtEnd()) {
        line = NextLine(raw);
        return;
    }
    ++m_line;
    const char *data = m_bytes.constData();
    const qint64 n = m_bytes.size();
    const qint64 start = m_pos;
    const qint64 end = lineEndWide(data, start, n);
    m_lastStart = start;
    m_lastEnd = end;
    // CR LF is one line end.
    m_pos = end + (end + 1 < n && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
    if (m_pos > n)
        m_pos = n;
    // The storage of line is used again when nothing else shares it.
    if (!line.isDetached())
        line = QString();
    line.resize(end - start);
    m_lastPlain = decodeAnsi(data + start, end - start, reinterpret_cast<char16_t *>(line.data()));
}

QString RecipeTextInput::LastRawLine() const
{
    return ansiText(m_bytes.mid(m_lastStart, m_lastEnd - m_lastStart));
}
