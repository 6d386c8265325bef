#include "common/Quantity.h"

#include "common/AppContext.h"
#include "common/TextHelpers.h"

#include <QLocale>
#include <cmath>

namespace {

QString localeDecimal(Currency value)
{
    QString s = value.toString();
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

} // namespace

QString FormatQuantity(Currency x)
{
    const qint32 editFlags = appContext().EditFlags;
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
        bool found = false;
        for (int b = 2; b <= 8 && !found; ++b) {
            for (int a = 1; a < b && !found; ++a) {
                const Currency diff = Currency(a) / Currency(b) - r;
                if (std::llabs(diff.raw()) < Currency::Scale / 100) {
                    fraction = QString::number(a) + QLatin1Char('/') + QString::number(b)
                        + QLatin1Char(' ');
                    found = true;
                }
            }
        }
        // The locale is only asked when no fraction fits: exports format every amount.
        if (!found)
            fraction = localeDecimal(r) + QLatin1Char(' ');
    }
    return (wholeText + fraction).trimmed();
}

Currency KitchenRounded(Currency amount)
{
    const qint64 raw = amount.raw();
    // Amounts beyond any kitchen stay as they are (and their rounding cannot overflow).
    constexpr qint64 kLimit = qint64(1) << 60;
    if (raw <= -kLimit || raw >= kLimit)
        return amount;
    const qint64 size = raw < 0 ? -raw : raw;
    const qint64 step = size >= 100 * Currency::Scale ? Currency::Scale
        : size >= 10 * Currency::Scale                ? Currency::Scale / 10
                                                      : Currency::Scale / 100;
    // Halves away from zero, as on a kitchen scale.
    const qint64 rounded = (size + step / 2) / step * step;
    if (rounded == 0)
        return amount;
    return Currency::fromRaw(raw < 0 ? -rounded : rounded);
}

QString FormatKitchenQuantity(Currency amount)
{
    return FormatQuantity(KitchenRounded(amount));
}

Currency ParseQuantity(const QString &input, bool *ok)
{
    const qint32 editFlags = appContext().EditFlags;
    if (ok)
        *ok = true;
    QString text = input.trimmed();
    // German users type a decimal comma in either display.
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    // Beyond any kitchen amount the sum of the whole and the fraction would overflow the
    // amount's number type: such a text is no amount.
    constexpr double kLargest = 1e12;
    const auto refuse = [ok] {
        if (ok)
            *ok = false;
        return Currency();
    };
    if ((editFlags & kEditFlagDecimalQuantities) && !text.contains(QLatin1Char('/'))) {
        const double value = Val(text);
        return std::abs(value) > kLargest ? refuse() : Currency::fromDouble(value);
    }

    QString wholePart;
    QString fractionPart = text;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        wholePart = text.left(blank).trimmed();
        fractionPart = text.mid(blank + 1).trimmed();
    }
    double fractionValue = Val(fractionPart);
    const qsizetype slash = fractionPart.indexOf(QLatin1Char('/'));
    if (slash >= 0 && slash < 7) {
        const double denominator = Val(fractionPart.mid(slash + 1));
        if (denominator == 0)
            return refuse();
        fractionValue /= denominator;
    }
    const double wholeValue = Val(wholePart);
    if (std::abs(fractionValue) > kLargest || std::abs(wholeValue) > kLargest)
        return refuse();
    const Currency fraction = Currency::fromDouble(fractionValue);
    const Currency whole = Currency::fromDouble(wholeValue);
    // "-1 1/2" is minus one and a half.
    if (whole < Currency() || (whole == Currency() && wholePart.startsWith(QLatin1Char('-'))))
        return whole - fraction;
    return whole + fraction;
}
