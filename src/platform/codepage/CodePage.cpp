#include "platform/codepage/CodePage.h"

#include <QStringDecoder>
#include <algorithm>
#include <atomic>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codepage {
namespace {

// cp1252, bytes 0x80 to 0xFF
const char16_t kCp1252[128] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
    0x00A0,
    0x00A1,
    0x00A2,
    0x00A3,
    0x00A4,
    0x00A5,
    0x00A6,
    0x00A7,
    0x00A8,
    0x00A9,
    0x00AA,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x00AF,
    0x00B0,
    0x00B1,
    0x00B2,
    0x00B3,
    0x00B4,
    0x00B5,
    0x00B6,
    0x00B7,
    0x00B8,
    0x00B9,
    0x00BA,
    0x00BB,
    0x00BC,
    0x00BD,
    0x00BE,
    0x00BF,
    0x00C0,
    0x00C1,
    0x00C2,
    0x00C3,
    0x00C4,
    0x00C5,
    0x00C6,
    0x00C7,
    0x00C8,
    0x00C9,
    0x00CA,
    0x00CB,
    0x00CC,
    0x00CD,
    0x00CE,
    0x00CF,
    0x00D0,
    0x00D1,
    0x00D2,
    0x00D3,
    0x00D4,
    0x00D5,
    0x00D6,
    0x00D7,
    0x00D8,
    0x00D9,
    0x00DA,
    0x00DB,
    0x00DC,
    0x00DD,
    0x00DE,
    0x00DF,
    0x00E0,
    0x00E1,
    0x00E2,
    0x00E3,
    0x00E4,
    0x00E5,
    0x00E6,
    0x00E7,
    0x00E8,
    0x00E9,
    0x00EA,
    0x00EB,
    0x00EC,
    0x00ED,
    0x00EE,
    0x00EF,
    0x00F0,
    0x00F1,
    0x00F2,
    0x00F3,
    0x00F4,
    0x00F5,
    0x00F6,
    0x00F7,
    0x00F8,
    0x00F9,
    0x00FA,
    0x00FB,
    0x00FC,
    0x00FD,
    0x00FE,
    0x00FF,
};

// cp850, bytes 0x80 to 0xFF
const char16_t kCp850[128] = {
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00F8,
    0x00A3,
    0x00D8,
    0x00D7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x00AE,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x00C1,
    0x00C2,
    0x00C0,
    0x00A9,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x00A2,
    0x00A5,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x00E3,
    0x00C3,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x00A4,
    0x00F0,
    0x00D0,
    0x00CA,
    0x00CB,
    0x00C8,
    0x0131,
    0x00CD,
    0x00CE,
    0x00CF,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x00A6,
    0x00CC,
    0x2580,
    0x00D3,
    0x00DF,
    0x00D4,
    0x00D2,
    0x00F5,
    0x00D5,
    0x00B5,
    0x00FE,
    0x00DE,
    0x00DA,
    0x00DB,
    0x00D9,
    0x00FD,
    0x00DD,
    0x00AF,
    0x00B4,
    0x00AD,
    0x00B1,
    0x2017,
    0x00BE,
    0x00B6,
    0x00A7,
    0x00F7,
    0x00B8,
    0x00B0,
    0x00A8,
    0x00B7,
    0x00B9,
    0x00B3,
    0x00B2,
    0x25A0,
    0x00A0,
};

// cp437, bytes 0x80 to 0xFF
const char16_t kCp437[128] = {
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

// Atomic, so it may be set in one thread while another converts. A conversion that has begun keeps
// the value it fetched; only later calls see the new one.
std::atomic<OemCodePage> g_oem {OemCodePage::Cp850};

const char16_t *oemTable(OemCodePage cp)
{
    return cp == OemCodePage::Cp437 ? kCp437 : kCp850;
}

// Searches from the front, so the position found is the byte less 0x80: "ä" (0xE4) is entry 4 of
// the CP850 table and gives 0x84. A character the table lacks gives -1, which callers must test
// before narrowing the result to a byte.
int reverseLookup(const char16_t *table, char16_t u)
{
    if (u < 0x80)
        return u;
    for (int i = 0; i < 128; ++i)
        if (table[i] == u)
            return 0x80 + i;
    return -1;
}

// An accented letter's base letter when that is plain ASCII ("ā" → "a"), else "?".
char16_t asciiBaseLetter(QChar c)
{
    const QString d = c.decomposition();
    // The letter test turns down decompositions that begin with a digit or sign: "½" starts with
    // "1" and ends as "?". A letter without any decomposition, such as "ł", ends there too.
    if (!d.isEmpty() && d.at(0).unicode() < 0x80 && d.at(0).isLetter())
        return d.at(0).unicode();
    return u'?';
}

// A plain ASCII stand-in for a character an OEM code page lacks: quotes, dashes and the like
// by their plain forms, an accented letter by its base letter, anything else "?".
char16_t oemStandIn(QChar c)
{
    switch (c.unicode()) {
    case 0x201E: // „
    case 0x201C: // “
    case 0x201D: // ”
    case 0x2033: // ″
        return u'"';
    case 0x201A: // ‚
    case 0x2018: // ‘
    case 0x2019: // ’
    case 0x2032: // ′
        return u'\'';
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013: // –
    case 0x2014: // —
    case 0x2212: // −
        return u'-';
    case 0x2026: // …
        return u'.';
    case 0x2022: // •
        return u'*';
    default:
        break;
    }
    return asciiBaseLetter(c);
}

} // namespace

OemCodePage oemCodePage()
{
    return g_oem.load();
}
void setOemCodePage(OemCodePage cp)
{
    g_oem.store(cp);
}

QChar ansiChar(unsigned char byte)
{
    return byte < 0x80 ? QChar(byte) : QChar(kCp1252[byte - 0x80]);
}

int toAnsiByte(QChar c)
{
    // Windows-1252 keeps Latin-1's upper half (the umlauts among them) in place.
    const char16_t u = c.unicode();
    // A shortcut past the search: the table maps this range to itself. Characters 0x80 to 0x9F
    // must go through the table, where U+0081 is found as byte 0x81 but U+0080 is not found at
    // all, since byte 0x80 is "€".
    if (u >= 0xA0 && u <= 0xFF)
        return u;
    return reverseLookup(kCp1252, u);
}

QChar oemChar(unsigned char byte, OemCodePage cp)
{
    return byte < 0x80 ? QChar(byte) : QChar(oemTable(cp)[byte - 0x80]);
}

int toOemByte(QChar c, OemCodePage cp)
{
    return reverseLookup(oemTable(cp), c.unicode());
}

unsigned char toAnsiByteBestFit(QChar c)
{
    const int b = toAnsiByte(c);
    if (b >= 0)
        return static_cast<unsigned char>(b);
    // The base letter or '?' is ASCII, so the cast loses nothing.
    return static_cast<unsigned char>(asciiBaseLetter(c));
}

QString fromAnsi(const QByteArray &bytes)
{
    QString s(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        s[i] = ansiChar(static_cast<unsigned char>(bytes[i]));
    return s;
}

QString fromUtf8OrAnsi(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The call on the decoder yields only a proxy; storing it as a QString runs the decoding.
    // hasError therefore has to be asked after this line. When it reports an error, the UTF-8
    // reading is dropped and the whole input is read again as ANSI.
    const QString text = utf8(bytes);
    return utf8.hasError() ? fromAnsi(bytes) : text;
}

QByteArray toAnsi(const QString &text)
{
    // Whole export files pass through here. Windows-1252 keeps ASCII and Latin-1's upper half
    // in place: one simple pass narrows every character (the compiler vectorizes it, in
    // 16-bit lanes, eight characters a step) and notes whether any other character needs the
    // table.
    const qsizetype n = text.size();
    QByteArray b(n, Qt::Uninitialized);
    const char16_t *in = reinterpret_cast<const char16_t *>(text.constData());
    char *out = b.data();
    // Becomes nonzero once a character turns up that plain narrowing gets wrong: one above 0xFF or
    // one from 0x80 to 0x9F.
    quint16 other = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen characters a step: packed into bytes (a character above 0xFF saturates, and is
    // noted); a byte 0x80-0x9F is noted as well.
    __m128i high = _mm_setzero_si128();
    __m128i control = _mm_setzero_si128();
    const __m128i upperByte = _mm_set1_epi16(qint16(0xFF00));
    const __m128i topBits = _mm_set1_epi8(char(0xE0));
    const __m128i c1 = _mm_set1_epi8(char(0x80));
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i + 8));
        // The pack reads its lanes as signed, so characters from 0x8000 up become 0 rather than
        // 0xFF. Either byte is only a placeholder, because the next lines note the character and
        // the second pass overwrites it.
        const __m128i bytes = _mm_packus_epi16(a, c);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), bytes);
        high = _mm_or_si128(high, _mm_and_si128(_mm_or_si128(a, c), upperByte));
        // The top three bits are 100 just for bytes 0x80 to 0x9F: 0x9C masks to 0x80 and matches,
        // 0xE4 masks to 0xE0 and does not.
        control = _mm_or_si128(control, _mm_cmpeq_epi8(_mm_and_si128(bytes, topBits), c1));
    }
    // A byte of clean is 0xFF where neither note was made. The mask holds one bit for each of the
    // 16 bytes, so anything but 0xFFFF means that some character needs the second pass.
    const __m128i clean = _mm_andnot_si128(control, _mm_cmpeq_epi8(high, _mm_setzero_si128()));
    if (_mm_movemask_epi8(clean) != 0xFFFF)
        other = 1;
#endif
    // Takes the up to 15 characters left over, or the whole text when built without SSE2.
    for (; i < n; ++i) {
        const char16_t u = in[i];
        out[i] = static_cast<char>(u);
        // Both tests are free of branches: a true comparison negates to 0xFFFF, a false one to 0.
        // The subtraction wraps for ASCII, so "A" (0x41) becomes 0xFFC1 and one comparison covers
        // 0x80 to 0x9F.
        other |= quint16(-quint16(u > 0xFF)) | quint16(-quint16(char16_t(u - 0x80) < 0x20));
    }
    if (other == 0)
        return b;
    for (qsizetype k = 0; k < n; ++k) {
        // Reads the source again, as the narrowed byte no longer tells what stood there: "€"
        // (U+20AC) narrows to 0xAC in the loop above and is set to 0x80 here.
        const char16_t u = in[k];
        if (u > 0xFF || (u >= 0x80 && u < 0xA0))
            out[k] = static_cast<char>(toAnsiByteBestFit(QChar(u)));
    }
    return b;
}

QString fromOem(const QByteArray &bytes)
{
    return fromOem(bytes, oemCodePage());
}

QString fromOem(const QByteArray &bytes, OemCodePage cp)
{
    QString s(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        s[i] = oemChar(static_cast<unsigned char>(bytes[i]), cp);
    return s;
}

QByteArray toOem(const QString &text)
{
    return toOem(text, oemCodePage());
}

QByteArray toOem(const QString &text, OemCodePage cp)
{
    QByteArray b(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int o = toOemByte(text[i], cp);
        // No base letter is tried here: "ő" becomes '?'. Running withOemStandIns first with the
        // same code page keeps it as "o".
        b[i] = static_cast<char>(o >= 0 ? o : '?');
    }
    return b;
}

QByteArray byteTextToBytes(const QString &byteText)
{
    return toAnsi(byteText);
}

QString oemViewToText(const QString &ansiView)
{
    const OemCodePage cp = oemCodePage();
    QString s = ansiView;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int b = toAnsiByte(s[i]);
        // Leaves out both ASCII and the -1 of characters that are no ANSI byte. With CP850, "„" is
        // ANSI byte 0x84 and reads as "ä".
        if (b >= 0x80)
            s[i] = oemChar(static_cast<unsigned char>(b), cp);
    }
    return s;
}

QString textToOemView(const QString &text)
{
    const OemCodePage cp = oemCodePage();
    QString s = text;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const int o = toOemByte(s[i], cp);
        // Mirrors oemViewToText: with CP850, "ä" has byte 0x84 and is shown as "„".
        if (o >= 0x80)
            s[i] = ansiChar(static_cast<unsigned char>(o));
    }
    return s;
}

QString withOemStandIns(const QString &text, OemCodePage cp, bool *replaced)
{
    QString s = text;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].unicode() >= 0x80 && toOemByte(s[i], cp) < 0) {
            s[i] = QChar(oemStandIn(s[i]));
            // Only ever set to true, never cleared. The caller must start it as false and may
            // gather the result over several texts.
            if (replaced)
                *replaced = true;
        }
    }
    return s;
}

QString utf8ByteText(const QString &text)
{
    // Each UTF-8 byte becomes a character of its own, so the result can be longer than the text:
    // "ä" turns into "Ã¤", the bytes C3 A4.
    return fromAnsi(text.toUtf8());
}

QString decodeUtf8ByteText(const QString &byteText)
{
    // Most texts (names, numbers, markup) are plain ASCII, which reads as itself.
    if (std::all_of(byteText.cbegin(), byteText.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return byteText;
    QString out;
    out.reserve(byteText.size());
    const qsizetype n = byteText.size();
    qsizetype i = 0;
    while (i < n) {
        const int lead = toAnsiByte(byteText[i]);
        int len = 0;
        char32_t cp = 0;
        // C0 and C1 could only start overlong forms, and F5 upwards lies beyond Unicode, so they
        // are no lead bytes. They keep len at 0, as do ASCII, stray continuation bytes and the -1
        // of a character without a byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            len = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            len = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            len = 4;
            cp = lead & 0x07;
        }
        // A sequence cut off by the end of the text counts as malformed, which also keeps the
        // index below in range.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            const int b = toAnsiByte(byteText[i + k]);
            ok = b >= 0x80 && b <= 0xBF;
            // Each continuation byte adds six bits: C3 A4 gives 3, then 3 * 64 + 0x24 = 0xE4, "ä".
            // After a failed check the value is worthless, but ok then bars its use.
            cp = (cp << 6) | char32_t(b & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are no UTF-8.
        if (ok)
            ok = !(len == 3 && cp < 0x800) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF))
                && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (ok) {
            out += QString::fromUcs4(&cp, 1);
            i += len;
        } else {
            out += byteText[i];
            // Moves on by one character, not by len, so that a valid sequence starting inside the
            // failed one is still found.
            ++i;
        }
    }
    return out;
}

} // namespace codepage
