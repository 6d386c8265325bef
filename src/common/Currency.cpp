#include "common/Currency.h"

#include <QString>
#include <cmath>
#include <limits>

namespace {

// Rounds a/b to the nearest integer, a tie going to the even one.
qint64 divideRoundEven(__int128 a, __int128 b)
{
    if (b < 0) {
        a = -a;
        b = -b;
    }
    __int128 q = a / b;
    __int128 r = a % b;
    if (r < 0) {
        r += b;
        --q;
    }
    if (2 * r > b || (2 * r == b && (q & 1)))
        ++q;
    constexpr __int128 maxV = std::numeric_limits<qint64>::max();
    constexpr __int128 minV = std::numeric_limits<qint64>::min();
    return qint64(q > maxV ? maxV : (q < minV ? minV : q));
}

} // namespace

Currency Currency::fromDouble(double value)
{
    if (std::isnan(value))
        return {};
    const double scaled = value * Scale;
    constexpr double limit = 9.2e18;
    if (scaled >= limit)
        return fromRaw(std::numeric_limits<qint64>::max());
    if (scaled <= -limit)
        return fromRaw(std::numeric_limits<qint64>::min());
    return fromRaw(qint64(std::nearbyint(scaled))); // default rounding mode: ties to even
}

bool Currency::parse(const QString &text, Currency *out)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) >= 9.2e14)
        return false;
    // Reading the decimal text directly avoids 0.1 * 10000 turning into 999.9999.
    *out = fromDouble(v);
    return true;
}

QString Currency::toString() const
{
    // Written by hand into a small buffer: amounts are formatted for every line of an export.
    const bool negative = m_raw < 0;
    const quint64 mag = negative ? quint64(0) - quint64(m_raw) : quint64(m_raw);
    char buf[32];
    char *end = buf + sizeof buf;
    char *p = end;
    quint64 frac = mag % Scale;
    if (frac != 0) {
        // Four decimals without their trailing zeros.
        int digits = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i) {
            *--p = char('0' + frac % 10);
            frac /= 10;
        }
        *--p = '.';
    }
    quint64 whole = mag / Scale;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(divideRoundEven(__int128(m_raw) * o.m_raw, Scale));
}

Currency Currency::operator/(Currency o) const
{
    return fromRaw(divideRoundEven(__int128(m_raw) * Scale, o.m_raw));
}
