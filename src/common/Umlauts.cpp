#include "common/Umlauts.h"

#include "common/AppContext.h"
#include "platform/codepage/CodePage.h"
#include "platform/interaction/Interaction.h"

#include <array>

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool isSparedWord(const QString &word, const QString &exclusionList)
{
    if (exclusionList.isEmpty())
        return false;
    if ((exclusionList + QLatin1Char(',')).contains(word + QLatin1Char(',')))
        return true;
    // Empty entries (blank lines of the list file) would match every word; they are skipped.
    const QStringList entries = exclusionList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &entry : entries)
        if (word.contains(entry))
            return true;
    return false;
}

} // namespace

QString DigraphsToUmlauts(const QString &text, qint16 convert, qint16 keepSS)
{
    QString s = DecodeCharEscapes(text, 0);
    if (convert == 0)
        return s;
    return DecodedDigraphsToUmlauts(std::move(s), keepSS);
}

QString DecodedDigraphsToUmlauts(QString s, qint16 keepSS)
{
    const QString &umlautExclusionList = appContext().UmlautExclusionList;
    static const char *const digraphs[]
        = {"ue", "oe", "ae", "Ue", "Oe", "Ae", "UE", "OE", "AE", "ss"};
    static const char16_t umlauts[] = {u'ü', u'ö', u'ä', u'Ü', u'Ö', u'Ä', u'Ü', u'Ö', u'Ä', u'ß'};
    for (int k = 0; k < 10; ++k) {
        if (k == 9 && keepSS != 0)
            break;
        interaction::DoEventsSometimes();
        const QLatin1String dg(digraphs[k], 2);
        qsizetype p = s.indexOf(dg);
        if (p < 0)
            continue;
        // One pass per digraph into a new text: replacing in place moved the rest of a long
        // text at every match. A word never reaches back over an umlaut made in this pass,
        // as it did not when the umlaut stood in the text.
        QString out;
        out.reserve(s.size());
        qsizetype copied = 0;
        qsizetype floor = 0;
        qsizetype wordEnd = -1; // the end of the word the last match lay in
        while (p >= 0) {
            qsizetype next = p + 1;
            if (p != s.size() - 2) {
                qsizetype start = p;
                while (start > floor && isAsciiLetter(s[start - 1]))
                    --start;
                qsizetype end = p;
                if (p < wordEnd) {
                    end = wordEnd;
                } else {
                    while (end < s.size() && isAsciiLetter(s[end]))
                        ++end;
                    wordEnd = end;
                }
                const QString word = s.mid(start, end - start).toUpper();
                if (isSparedWord(word, umlautExclusionList)) {
                    next = end;
                } else {
                    out += QStringView(s).mid(copied, p - copied);
                    out += QChar(umlauts[k]);
                    copied = p + 2;
                    floor = p + 2;
                    next = p + 2;
                }
            }
            p = s.indexOf(dg, next);
        }
        out += QStringView(s).mid(copied);
        s = std::move(out);
    }
    return s;
}

QString UmlautsAsDigraphs(const QString &text, bool baseLetterOnly)
{
    QString s = text;
    static const char16_t umlauts[] = {u'ü', u'ö', u'ä', u'Ü', u'Ö', u'Ä', u'ß'};
    static const char *const digraphs[] = {"ue", "oe", "ae", "Ue", "Oe", "Ae", "ss"};
    for (int k = 0; k < 7; ++k) {
        const QChar u(umlauts[k]);
        qsizetype p = s.indexOf(u);
        while (p >= 0) {
            QString r = QLatin1String(digraphs[k]);
            if (baseLetterOnly)
                r = r.left(1).toLower();
            const bool hasAfter = p + 1 < s.size();
            const QString after = hasAfter ? QString(s[p + 1]) : QString();
            if (!(r == r.toLower() && hasAfter && after == after.toLower())) {
                const QString context = p == 0 ? QString() : QString(s[p - 1]) + after;
                if (!context.isEmpty() && context == context.toUpper())
                    r = r.toUpper();
            }
            s.replace(p, 1, r);
            p = s.indexOf(u, p + 1);
        }
    }
    return s;
}

QString UmlautsToDigraphs(const QString &text, qint16 convert, bool baseLetterOnly)
{
    QString s = convert != 0 ? UmlautsAsDigraphs(text, baseLetterOnly) : text;
    if (appContext().ExportCodePageFlag != 0)
        s = codepage::textToOemView(s);
    return s;
}

bool LooksLikeOemText(const QString &text)
{
    // The ANSI view of OEM bytes for ü é â ä à ç ê Ä ö ô ò û ù Ö Ü ß. Some of them are
    // ordinary typographic characters of ANSI text („ “ ” ‚ … • – — ™), so they count as OEM
    // letters only where a letter stands on both sides (inside a word), and anywhere else
    // they mark the text as ANSI.
    static const QString realUmlauts = QStringLiteral("öäüÖÄÜß");
    bool evidence = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (realUmlauts.contains(text[i]))
            return false;
        // A real accented letter of the ANSI code page (not the ANSI view of OEM "ß" or "°")
        // says the text is ANSI already.
        if (c >= 0xC0 && c <= 0xFF && c != 0xE1 && c != 0xF8 && text[i].isLetter())
            return false;
        const bool prevLetter = i > 0 && text[i - 1].isLetter();
        const bool nextLetter = i + 1 < n && text[i + 1].isLetter();
        switch (c) {
        case 0x0081: // ü
        case 0x0192: // â
        case 0x017D: // Ä
        case 0x0161: // Ü
        case 0x00E1: // ß
        case 0x2021: // ç
        case 0x02C6: // ê
            if (prevLetter || nextLetter)
                evidence = true;
            break;
        case 0x2122: // Ö, or a trade mark sign behind a name
            if (nextLetter)
                evidence = true;
            else if (prevLetter)
                return false;
            break;
        case 0x201A: // é
        case 0x201E: // ä
        case 0x2026: // à
        case 0x201D: // ö
        case 0x201C: // ô
        case 0x2022: // ò
            if (prevLetter && nextLetter)
                evidence = true;
            else
                return false;
            break;
        case 0x2013: // û
        case 0x2014: // ù
            if (!(prevLetter && nextLetter))
                return false;
            break;
        default:
            break;
        }
    }
    return evidence;
}

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The byte of an escape "=XX" (upper-case digits) at position p of text; -1 when none stands
// there.
int escapeAt(const QString &text, qsizetype p)
{
    if (p + 2 >= text.size() || text[p] != u'=')
        return -1;
    const int high = hexDigit(text[p + 1]);
    const int low = hexDigit(text[p + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

QString DecodeUtf8MailEscapes(const QString &text)
{
    if (!text.contains(QLatin1Char('=')))
        return text;
    QString out;
    qsizetype copied = 0;
    for (qsizetype p = text.indexOf(u'='); p >= 0 && p < text.size();
         p = text.indexOf(u'=', p + 1)) {
        const int lead = escapeAt(text, p);
        const int length = lead >= 0xC2 && lead <= 0xDF ? 2
            : lead >= 0xE0 && lead <= 0xEF              ? 3
            : lead >= 0xF0 && lead <= 0xF4              ? 4
                                                        : 0;
        if (length == 0)
            continue;
        QByteArray bytes(1, char(lead));
        for (int k = 1; k < length; ++k) {
            const int b = escapeAt(text, p + 3 * k);
            // The second byte's range keeps out overlong forms, surrogates and code points
            // beyond Unicode.
            const int low = k > 1 ? 0x80 : lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
            const int high = k > 1 ? 0xBF : lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
            if (b < low || b > high)
                break;
            bytes += char(b);
        }
        if (bytes.size() != length)
            continue;
        out += QStringView(text).mid(copied, p - copied);
        out += QString::fromUtf8(bytes);
        copied = p + 3 * length;
        p = copied - 1;
    }
    if (copied == 0)
        return text;
    out += QStringView(text).mid(copied);
    return out;
}

QString DecodeMailEscapes(const QString &text)
{
    QString s = text;
    if (s.contains(QLatin1Char('='))) {
        static const char escapes[] = "E4F6FCC4D6DCDFB0A73DE0E1E8E9EEC0C1C6C8C9CACCCDCED2D3D4D8"
                                      "D9DBE2E5E6EAECEDEFF2F3F4F8F9FAFB";
        for (size_t k = 0; k + 1 < sizeof(escapes) - 1; k += 2) {
            const QString esc = QLatin1Char('=') + QLatin1String(escapes + k, 2);
            const QChar ch(char16_t(QLatin1String(escapes + k, 2).toUInt(nullptr, 16)));
            // Each replacement restarts at the beginning, so "=3D3D" becomes "=".
            for (qsizetype p = s.indexOf(esc); p >= 0; p = s.indexOf(esc))
                s.replace(p, 3, ch);
        }
    }
    return s;
}

QString DecodeCharEscapes(const QString &text, qint16 toDigraphs)
{
    QString s = DecodeMailEscapes(LooksLikeOemText(text) ? codepage::oemViewToText(text) : text);
    if (toDigraphs != 0)
        s = UmlautsToDigraphs(s, 1, false);
    return s;
}

QString ToUTF8(const QString &text)
{
    QString s = text;
    s.remove(QStringLiteral("\u00B7\t"));
    return codepage::utf8ByteText(s);
}

namespace {
QStringList &accentClassStore()
{
    static QStringList classes(26);
    return classes;
}
} // namespace

const QStringList &AccentClasses()
{
    return accentClassStore();
}

void InitAccentClasses()
{
    QStringList &classes = accentClassStore();
    if (!classes[0].isEmpty())
        return;
    std::array<char, 256> base;
    base.fill(' ');
    for (int c = 'A'; c <= 'Z'; ++c)
        base[c] = char(c);
    for (int c = 'a'; c <= 'z'; ++c)
        base[c] = char(c);
    auto set = [&](int from, int to, char letter) {
        for (int c = from; c <= to; ++c)
            base[c] = letter;
    };
    set(138, 138, 'S');
    set(140, 140, '?');
    set(142, 142, 'Z');
    set(154, 154, 's');
    set(156, 156, '?');
    set(158, 158, 'z');
    set(159, 159, 'Y');
    set(192, 197, 'A');
    set(198, 198, '?');
    set(199, 199, 'C');
    set(200, 203, 'E');
    set(204, 207, 'I');
    set(208, 208, 'D');
    set(209, 209, 'N');
    set(210, 214, 'O');
    set(216, 216, 'O');
    set(217, 220, 'U');
    set(221, 221, 'Y');
    set(222, 222, 'T');
    set(223, 223, '?');
    set(224, 229, 'a');
    set(230, 230, '?');
    set(231, 231, 'c');
    set(232, 235, 'e');
    set(236, 239, 'i');
    set(240, 240, 'd');
    set(241, 241, 'n');
    set(242, 246, 'o');
    set(248, 248, 'o');
    set(249, 252, 'u');
    set(253, 253, 'y');
    set(254, 254, 't');
    set(255, 255, 'y');
    for (int code = 128; code <= 383; ++code) {
        const char letter = base[codepage::toAnsiByteBestFit(QChar(char16_t(code)))];
        if (letter < 'a' || letter > 'z')
            continue;
        QString &cls = classes[letter - 'a'];
        if (cls.isEmpty())
            cls = QChar(letter);
        if (code < 256)
            cls += codepage::ansiChar(static_cast<unsigned char>(code));
    }
}

QString MakeAccentPattern(const QString &searchText)
{
    InitAccentClasses();
    QString s = searchText;
    const QStringList &classes = AccentClasses();
    for (int k = 0; k < 26; ++k) {
        if (classes[k].size() <= 1)
            continue;
        const QChar letter(char16_t('a' + k));
        const QString replacement = QLatin1Char('[') + classes[k] + QLatin1Char(']');
        for (qsizetype p = s.indexOf(letter); p >= 0; p = s.indexOf(letter, p)) {
            s.replace(p, 1, replacement);
            p += replacement.size();
        }
    }
    return s;
}
