#include "common/Quantity.h"

#include <QLocale>
#include <cmath>

namespace {

QString localeDecimal(Currency value)
{
    QString s = value.toString();
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

QString FormatQuantity(Currency x, qint32 editFlags)
{
    if (x == Currency())
        return {};
    if (editFlags & kEditFlagDecimalQuantities)
        return localeDecimal(x);

    // The whole part is the integer part; the rest keeps the sign of the amount, so 1.9 reads
    // "1 0,9" and -1.5 reads "-1 1/2".
    const Currency whole = Currency::fromRaw(x.wholePart() * Currency::Scale);
    const Currency rest = x - whole;
    QString wholeText;
    if (whole != Currency())
        wholeText = QString::number(x.wholePart()) + QLatin1Char(' ');
    else if (rest < Currency())
        wholeText = QStringLiteral("-");
    QString fraction;
    if (rest != Currency()) {
        const Currency r = rest < Currency() ? -rest : rest;
        fraction = localeDecimal(r) + QLatin1Char(' ');
        bool found = false;
        for (int b = 2; b <= 8 && !found; ++b) {
            for (int a = 1; a < b && !found; ++a) {
                const Currency diff = Currency(a) / Currency(b) - r;
                if (std::llabs(diff.raw()) < Currency::Scale / 100) {
                    fraction = QStringLiteral("%1/%2 ").arg(a).arg(b);
                    found = true;
                }
            }
        }
    }
    return (wholeText + fraction).trimmed();
}

double ValNumber(const QString &text)
{
    QString digits;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n
            && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')
                || text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')))
            ++i;
    };
    skipBlanks();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        digits += text[i++];
    bool any = false;
    bool point = false;
    for (; i < n; ++i) {
        skipBlanks();
        if (i >= n)
            break;
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            any = true;
        } else if (c == QLatin1Char('.') && !point) {
            digits += c;
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return 0;
    // Optional exponent: E or D, a sign and at least one digit.
    if (i < n && QStringLiteral("eEdD").contains(text[i])) {
        qsizetype j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            exp += text[j++];
        bool expDigits = false;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            exp += text[j++];
            expDigits = true;
        }
        if (expDigits)
            digits += exp;
    }
    return digits.toDouble();
}

Currency ParseQuantity(const QString &input, qint32 editFlags, bool *ok)
{
    if (ok)
        *ok = true;
    QString text = input.trimmed();
    // German users type a decimal comma in either display.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    if ((editFlags & kEditFlagDecimalQuantities) && !text.contains(QLatin1Char('/')))
        return Currency::fromDouble(ValNumber(text));

    QString wholePart;
    QString fractionPart = text;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        wholePart = text.left(blank).trimmed();
        fractionPart = text.mid(blank + 1).trimmed();
    }
    Currency fraction = Currency::fromDouble(ValNumber(fractionPart));
    const qsizetype slash = fractionPart.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash < 7) {
        const double denominator = ValNumber(fractionPart.mid(slash + 1));
        if (denominator == 0) {
            if (ok)
                *ok = false;
            return {};
        }
        fraction = Currency::fromDouble(ValNumber(fractionPart) / denominator);
    }
    const Currency whole = Currency::fromDouble(ValNumber(wholePart));
    // "-1 1/2" is minus one and a half.
    if (whole < Currency() || (whole == Currency() && wholePart.startsWith(QLatin1Char('-'))))
        return whole - fraction;
    return whole + fraction;
}
