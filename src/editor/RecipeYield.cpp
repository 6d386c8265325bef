/*
 * Turns the text of the yield box into a whole number from 0 to the largest qint32, or names the
 * reason why it is refused. ReadYield removes the blanks, reads either a prefixed hexadecimal or
 * octal number or a decimal one, and sends both through the same rounding and range tests. A
 * refused reading keeps the value 0, just like an empty box, so a caller has to look at the
 * problem before using the value. YieldProblemText then words the refusal with the text as it was
 * typed.
 */
#include "editor/RecipeYield.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace editor {

namespace {

// "/" and the vulgar fractions ½, ¼, ¾ and ⅐ to ⅞.
bool IsFractionSign(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'/' || u == u'\u2044' || (u >= 0xBC && u <= 0xBE) || (u >= 0x2150 && u <= 0x215E);
}

} // namespace

YieldReading ReadYield(const QString &text)
{
    // Dropping the blanks joins digit groups: "1 000" reads as 1000.
    QString s;
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s += c;
    YieldReading result;
    double value = 0;
    if (s.startsWith(u'&') && s.size() > 1) {
        const QChar kind = s.at(1).toUpper();
        // Another letter after the "&" leaves the value at 0 without reporting a problem.
        const int base = kind == u'H' ? 16 : kind == u'O' ? 8 : 0;
        if (base != 0) {
            int end = 2;
            // The first 8 or 16 characters of the string are the digits allowed: "&H1F" gives 31,
            // and "&O18" stops at the 8 and gives 1.
            while (end < s.size()
                && QStringLiteral("0123456789ABCDEF").left(base).contains(s.at(end).toUpper()))
                ++end;
            bool ok = false;
            // The 64-bit reading lets "&HFFFFFFFF" arrive as 4294967295 and be refused as too
            // large instead of turning into -1. Without digits, or beyond 64 bits, the value is 0.
            const qint64 v = s.mid(2, end - 2).toLongLong(&ok, base);
            value = ok ? double(v) : 0;
        }
    } else {
        // Sign, digits, one decimal point and an exponent, up to the first character that
        // does not fit.
        int end = 0;
        if (end < s.size() && (s.at(end) == u'+' || s.at(end) == u'-'))
            ++end;
        while (end < s.size() && s.at(end).isDigit())
            ++end;
        if (end < s.size() && s.at(end) == u'.') {
            ++end;
            while (end < s.size() && s.at(end).isDigit())
                ++end;
        }
        // An E counts as an exponent only when a digit follows, with or without a sign: "2E3"
        // gives 2000, but "2 EL" stays 2 because end is not moved past the E.
        if (end < s.size() && (s.at(end) == u'E' || s.at(end) == u'e')) {
            int exp = end + 1;
            if (exp < s.size() && (s.at(exp) == u'+' || s.at(exp) == u'-'))
                ++exp;
            if (exp < s.size() && s.at(exp).isDigit()) {
                while (exp < s.size() && s.at(exp).isDigit())
                    ++exp;
                end = exp;
            }
        }
        // Text without a leading number leaves nothing to convert, or a lone sign or point; that
        // gives 0 and is no problem.
        bool ok = false;
        value = QLocale::c().toDouble(s.left(end), &ok);
        if (!ok)
            value = 0;
        // With blanks ignored, "1 1/2" would read as 11: a fraction is refused instead.
        if (end < s.size() && IsFractionSign(s.at(end))) {
            result.problem = YieldProblem::Fraction;
            return result;
        }
    }
    const double rounded = std::nearbyint(value); // the default mode rounds halves to even
    // The test follows the rounding, so "-0.4" becomes 0 and is accepted, while "-1" is refused.
    if (rounded < 0) {
        result.problem = YieldProblem::Negative;
        return result;
    }
    // Compared as double before the cast, because converting a value outside the qint32 range is
    // undefined. 2147483647 itself is still accepted.
    if (!std::isfinite(rounded) || rounded > double(std::numeric_limits<qint32>::max())) {
        result.problem = YieldProblem::TooLarge;
        return result;
    }
    result.value = qint32(rounded);
    return result;
}

QString YieldProblemText(YieldProblem problem, const QString &text)
{
    switch (problem) {
    case YieldProblem::Negative:
        return QStringLiteral("\"%1\" ist keine gültige Menge: die Rezeptmenge kann nicht "
                              "negativ sein. Die bisherige Menge bleibt erhalten.")
            .arg(text.trimmed());
    case YieldProblem::TooLarge:
        // The limit is written with German digit grouping, as 2.147.483.647.
        return QStringLiteral("\"%1\" ist keine gültige Menge: die Rezeptmenge darf höchstens "
                              "%2 sein. Die bisherige Menge bleibt erhalten.")
            .arg(text.trimmed())
            .arg(QLocale(QLocale::German).toString(std::numeric_limits<qint32>::max()));
    case YieldProblem::Fraction:
        return QStringLiteral("\"%1\" ist keine gültige Menge: die Rezeptmenge ist eine ganze "
                              "Zahl, Brüche wie 1 1/2 sind hier nicht möglich. Die bisherige "
                              "Menge bleibt erhalten.")
            .arg(text.trimmed());
    case YieldProblem::None:
        break;
    }
    return QString();
}

} // namespace editor
