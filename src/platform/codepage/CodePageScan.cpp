#include "platform/codepage/CodePageScan.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codepage {
namespace {

bool asciiLetter(char16_t c)
{
    return (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
}

bool latinLetter(char16_t c)
{
    return asciiLetter(c) || c == 0xB5
        || (c >= 0xC0 && c < 0x250 && c != 0xD7 && c != 0xF7 && QChar(c).isLetter());
}

bool boxLine(char16_t c)
{
    return c >= 0x2500 && c <= 0x259F;
}

bool digit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// How well the character c, read between p and n, fits a recipe text: letters inside Latin
// words, box lines next to box lines, degrees and fractions next to numbers, punctuation
// between words. A byte the code page has no character for counts against it.
int plausibility(char16_t c, char16_t p, char16_t n)
{
    if (c >= 0x80 && c < 0xA0)
        return -4;
    // Byte FF is "ÿ" in Windows, which German and English recipes do not hold, and the no-break
    // space of the DOS code pages, which DOS editors put where a blank stands.
    if (c == 0xFF)
        return 0;
    if (c == 0xA0) // no-break space
        return latinLetter(p) || digit(p) || latinLetter(n) || digit(n) ? 1 : 0;
    // "Ø 26 cm": the diameter of a tin, where CP437 reads "¥" (a CP850 file) or "╪" (a
    // Windows file).
    if (c == 0xD8 && !latinLetter(p) && !digit(p) && (n == u' ' || digit(n)))
        return 2;
    if (latinLetter(c)) {
        if (digit(p)) // "350ø": a number runs into a sign, not into a letter
            return 0;
        return asciiLetter(p) || asciiLetter(n) ? 2 : (latinLetter(p) || latinLetter(n) ? 1 : 0);
    }
    if (boxLine(c)) {
        if (boxLine(p) || boxLine(n))
            return 2;
        return asciiLetter(p) || asciiLetter(n) ? -1 : 1;
    }
    const bool betweenLetters = asciiLetter(p) && asciiLetter(n);
    // Typographic quotes where Word puts them ("„Omas“", "“extra”", "don’t") outweigh the DOS
    // letters of the same bytes ("äOmasô", "ôextraö", "donÆt"): a DOS letter there fits too.
    const bool opening = !latinLetter(p) && !digit(p) && (asciiLetter(n) || digit(n));
    const bool closing = (asciiLetter(p) || p == u'.' || p == u',' || p == u'!' || p == u'?')
        && !latinLetter(n) && !digit(n);
    switch (c) {
    case 0x201E: // „
    case 0x2018: // ‘
        if (opening)
            return 3;
        break;
    case 0x201C: // “, opening in English, closing in German
        if (opening || closing)
            return 3;
        break;
    case 0x201D: // ”
        if (closing)
            return 3;
        break;
    case 0x2019: // ’, the apostrophe too
        if (closing || betweenLetters)
            return 3;
        break;
    default:
        break;
    }
    if (QChar(c).isLetter()) // Greek and others inside a Latin word
        return asciiLetter(p) || asciiLetter(n) ? -1 : 0;
    switch (c) {
    case 0xBC: // ¼
    case 0xBD: // ½
    case 0xBE: // ¾
        // Alone between blanks it is an amount ("      ¾ l  Milch"), where CP437 reads "≤".
        if (p == u' ' && n == u' ')
            return 2;
        [[fallthrough]];
    case 0xB0: // °
    case 0xB2: // ²
    case 0xB3: // ³
        return digit(p) || digit(n) ? 2 : (p == u' ' || n == u' ' ? 1 : 0);
    default:
        break;
    }
    if (QChar(c).isPunct() || QChar(c).isSymbol())
        return betweenLetters ? -1 : 1;
    return 0;
}

// The characters of every byte in Windows-1252, CP437 and CP850, built once: a scan is made
// for every recipe of another program that holds 8-bit bytes.
struct ScanTables {
    char16_t chars[3][256] {};
    ScanTables()
    {
        for (int b = 0; b < 256; ++b) {
            chars[0][b] = b < 0x80 ? char16_t(b) : codepage::ansiChar(uchar(b)).unicode();
            chars[1][b] = b < 0x80
                ? char16_t(b)
                : codepage::oemChar(uchar(b), codepage::OemCodePage::Cp437).unicode();
            chars[2][b] = b < 0x80
                ? char16_t(b)
                : codepage::oemChar(uchar(b), codepage::OemCodePage::Cp850).unicode();
        }
    }
};

const ScanTables &scanTables()
{
    static const ScanTables tables;
    return tables;
}

} // namespace

CodePageScan::CodePageScan(OemCodePage oem)
    : m_oem(oem)
    , m_chars(scanTables().chars)
{
}

void CodePageScan::feed(const char *data, qint64 n)
{
    qint64 i = 0;
    while (i < n) {
        // A run of ASCII after an ASCII byte scores nothing and cannot break UTF-8 (unless
        // a sequence waits for its next byte): only its last two bytes are kept. Most of
        // a file is such runs, skipped sixteen (or eight) bytes at a time.
        if (m_b < 0x80 && (m_need == 0 || !m_utf8)) {
            qint64 j = i;
#if defined(__SSE2__)
            while (j + 16 <= n
                && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data + j)))
                    == 0)
                j += 16;
#endif
            for (quint64 word; j + 8 <= n; j += 8) {
                std::memcpy(&word, data + j, 8);
                if (word & 0x8080808080808080ULL)
                    break;
            }
            while (j < n && static_cast<unsigned char>(data[j]) < 0x80)
                ++j;
            if (j > i) {
                m_a = j - i >= 2 ? static_cast<unsigned char>(data[j - 2]) : m_b;
                m_b = static_cast<unsigned char>(data[j - 1]);
                i = j;
                continue;
            }
        }
        const unsigned char x = static_cast<unsigned char>(data[i++]);
        utf8Step(x);
        if (m_b >= 0x80)
            score(m_a, m_b, x);
        m_a = m_b;
        m_b = x;
    }
}

TextEncoding CodePageScan::finish()
{
    if (m_b >= 0x80)
        score(m_a, m_b, '\n');
    m_a = m_b = '\n';
    if (validUtf8() && !m_ascii)
        return TextEncoding::Utf8;
    const bool cp437First = m_oem == OemCodePage::Cp437;
    const qint64 first = cp437First ? m_score[1] : m_score[2];
    const qint64 second = cp437First ? m_score[2] : m_score[1];
    const qint64 oemBest = std::max(first, second);
    if (oemBest <= m_score[0])
        return TextEncoding::Ansi;
    const bool use437 = cp437First ? first >= second : second > first;
    return use437 ? TextEncoding::Oem437 : TextEncoding::Oem850;
}

qint64 CodePageScan::scoreOf(TextEncoding encoding) const
{
    return encoding == TextEncoding::Oem437 ? m_score[1]
        : encoding == TextEncoding::Oem850  ? m_score[2]
                                            : m_score[0];
}

// Valid UTF-8 (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF).
void CodePageScan::utf8Step(unsigned char c)
{
    if (!m_utf8)
        return;
    if (m_need > 0) {
        if (c < m_lo || c > m_hi) {
            m_utf8 = false;
            return;
        }
        m_lo = 0x80;
        m_hi = 0xBF;
        --m_need;
        return;
    }
    if (c < 0x80)
        return;
    m_ascii = false;
    m_lo = 0x80;
    m_hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        m_need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        m_need = 2;
        if (c == 0xE0)
            m_lo = 0xA0;
        else if (c == 0xED)
            m_hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        m_need = 3;
        if (c == 0xF0)
            m_lo = 0x90;
        else if (c == 0xF4)
            m_hi = 0x8F;
    } else {
        m_utf8 = false;
    }
}

void CodePageScan::score(unsigned char p, unsigned char c, unsigned char n)
{
    for (int k = 0; k < 3; ++k)
        m_score[k] += plausibility(m_chars[k][c], m_chars[k][p], m_chars[k][n]);
}

TextEncoding detectEncoding(QByteArrayView bytes, OemCodePage oem)
{
    CodePageScan scan(oem);
    scan.feed(bytes.data(), bytes.size());
    return scan.finish();
}

QString decode(const QByteArray &bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return QStringDecoder(QStringDecoder::Utf8)(bytes);
    case TextEncoding::Oem437:
        return fromOem(bytes, OemCodePage::Cp437);
    case TextEncoding::Oem850:
        return fromOem(bytes, OemCodePage::Cp850);
    case TextEncoding::Ansi:
        break;
    }
    return fromAnsi(bytes);
}

QString decodeUnknown(const QByteArray &bytes, OemCodePage oemDefault)
{
    return decode(bytes, detectEncoding(bytes, oemDefault));
}

} // namespace codepage
