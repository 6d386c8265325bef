// Fixed-point amount with four decimals (the VB Currency type): a 64-bit integer scaled by
// 10,000, so sums of amounts never collect binary rounding errors.
#pragma once

#include <QtGlobal>
#include <compare>
#include <cstdint>

class QString;

class Currency {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    // Whole units (Currency(3) is 3.0000).
    constexpr Currency(int units)
        : m_raw(qint64(units) * Scale)
    {
    }

    // The scaled integer itself (Currency::fromRaw(25000) is 2.5).
    static constexpr Currency fromRaw(qint64 raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    // Rounds to four decimals, a tie going to the even neighbour (as VB's CCur does).
    // Values beyond the range clamp to its ends; NaN gives 0.
    static Currency fromDouble(double value);
    // Reads "2.5", "-0,125", "1e3": "." or "," as decimal separator; false when the text is
    // not one number or does not fit.
    static bool parse(const QString &text, Currency *out);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    constexpr bool isWhole() const { return m_raw % Scale == 0; }
    // Integer part, truncated toward zero.
    constexpr qint64 wholePart() const { return m_raw / Scale; }

    // Plain text with "." and without trailing zeros ("2.5", "-0.0001", "3").
    QString toString() const;

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Currency &operator+=(Currency o)
    {
        m_raw += o.m_raw;
        return *this;
    }
    constexpr Currency &operator-=(Currency o)
    {
        m_raw -= o.m_raw;
        return *this;
    }
    // Products and quotients are rounded to four decimals (ties to even).
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const; // o must not be 0
    constexpr auto operator<=>(const Currency &) const = default;

private:
    qint64 m_raw = 0;
};
