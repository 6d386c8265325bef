/*
 * Turns the text typed into a wine box into the text the box then shows, and builds the entry name
 * from label and vintage. No function here keeps state: a text is read as a number by
 * ParseLexNumber, rounded or completed to a four-digit year, and written out as text again. The
 * current year comes in as an argument and decides the century of short years.
 */
#include "lexicon/WineFields.h"

#include "common/DecimalText.h"
#include "lexicon/LexEntryEditing.h"

#include <cmath>

namespace lexicon {

namespace {

// Half to even, as the maturity and alcohol rules round.
double roundEven(double value)
{
    // nearbyint follows the rounding mode in force, by default half to even: 122.5 gives 122,
    // 123.5 gives 124.
    return std::nearbyint(value);
}

double century(double value)
{
    // Rounding comes first, so 1999.5 counts as 2000 and yields 2000, not 1900.
    return std::trunc(roundEven(value) / 100.0) * 100.0;
}

} // namespace

QString NormalizeAlcohol(const QString &text)
{
    const double tenths = roundEven(ParseLexNumber(text) * 10.0);
    QString out = DecimalCommaText(tenths / 10.0, 1);
    const qsizetype point = out.indexOf(u',');
    // The sign is no digit: "-5" becomes "-5,0", has one digit before the comma and ends as
    // "-05,0".
    const qsizetype digits = out.startsWith(u'-') ? point - 1 : point;
    if (digits < 2)
        out.insert(out.startsWith(u'-') ? 1 : 0, QString(2 - digits, u'0'));
    return out;
}

QString NormalizePrice(const QString &text)
{
    return DecimalCommaText(ParseLexNumber(text), 2);
}

QString NormalizeVintage(const QString &text, int currentYear)
{
    if (text.trimmed().isEmpty())
        return text;
    qint64 v = qint64(std::floor(ParseLexNumber(text)));
    // With 2024 as the current year the limit is 24: "24" becomes 2024, "25" falls through to
    // 1925.
    if (v <= currentYear - 2000)
        v += 2000;
    if (v < 100)
        v += 1900;
    return QString::number(v);
}

MaturityResult NormalizeMaturity(int element, const QString &text, const QString &vintage,
    const QString &from, const QString &until, int currentYear)
{
    if (text.trimmed().isEmpty())
        return {text, 0};
    double m = std::floor(ParseLexNumber(text));
    const double v = ParseLexNumber(vintage);
    const double y2 = std::fmod(roundEven(v), 100.0);
    const double fromV = ParseLexNumber(from);
    const double untilV = ParseLexNumber(until);
    // A short year not below the vintage's last two digits shares its century: vintage 1998 and
    // "99" give 1999. "05" stays short for the steps below.
    if (v != 0 && m < 100 && m >= y2)
        m += century(v);
    if (m < 100) {
        if (element == 0 && untilV != 0) {
            m = century(untilV) + m;
        } else if (element == 1 && fromV != 0) {
            // From 1999 and "05" first give 1905; that lies before 1999, so the result is 2005.
            const double t = century(fromV) + m;
            m = fromV > t && currentYear >= 2000 ? m + 2000 : t;
        } else if (element == 2 && fromV != 0) {
            m += century(fromV);
        }
    }
    // Short years still open here: vintage 1998 and "05" give 2005, because 5 is below 98.
    if ((v != 0 && m < 100 && m < y2) || m <= currentYear - 2000)
        m += 2000;
    if (m < 100)
        m += 1900;
    int message = 0;
    if (element == 0 && untilV != 0 && untilV < m) {
        message = 1746;
        m = roundEven(untilV);
    } else if (element == 1 && fromV != 0 && fromV > m) {
        message = 1747;
        m = roundEven(fromV);
    } else if (element == 2 && fromV != 0 && (fromV > m || untilV < m)) {
        message = 1748;
        m = roundEven(fromV);
    }
    return {QString::number(qint64(m)), message};
}

QString WineNameForVintage(const QString &label, const QString &vintage)
{
    QString s = label;
    if (ParseLexNumber(vintage) == 0)
        return s;
    qsizetype from = 0;
    while (true) {
        const qsizetype open = s.indexOf(u'[', from);
        if (open < 0)
            break;
        // Only a group that begins with a year goes; any other "[" stays and the search
        // goes on after it.
        if (ParseLexNumber(s.mid(open + 1)) > 0) {
            const qsizetype close = s.indexOf(u']', open + 1);
            // Without a closing bracket the rest of the name goes too.
            const QString after = close < 0 ? QString() : s.mid(close + 1);
            s = s.left(open) + after;
            while (s.endsWith(u' '))
                s.chop(1);
            // The text has moved up, so the next group may start at this very position.
            from = open;
        } else {
            from = open + 1;
        }
    }
    return s + QStringLiteral(" [") + vintage + u']';
}

QString WineNameForLabel(const QString &label, const QString &vintage)
{
    if (ParseLexNumber(vintage) == 0)
        return label;
    return label + QStringLiteral(" [") + vintage + u']';
}

} // namespace lexicon
