// Date columns in Jet SQL: dates are ISO text, Jet code compares them with day numbers and
// adds days.
#include "platform/dao/JetSqlInternal.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/JetFunctions.h"

#include <QSet>

namespace dao::jet {

// Takes in *, /, % and || as well as + and -, because rewriteDates asks here whether a number or a
// chain is part of a larger expression and must stay as it is.
bool isArith(const Out &t)
{
    return t.kind == O::Op
        && (t.text == QLatin1String("+") || t.text == QLatin1String("-")
            || t.text == QLatin1String("*") || t.text == QLatin1String("/")
            || t.text == QLatin1String("%") || t.text == QLatin1String("||"));
}

bool isCompare(const Out &t)
{
    static const QSet<QString> ops = {QStringLiteral("="), QStringLiteral("<>"),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    return t.kind == O::Op && ops.contains(t.text);
}

// The operators a day-shifting chain may run through; the others in isArith end it.
bool isPlusMinus(const Out &t)
{
    return t.kind == O::Op && (t.text == QLatin1String("+") || t.text == QLatin1String("-"));
}

// Returns the index just past the operand that starts at i, or i itself when none starts there,
// which callers test for. For the tokens t . d at index 0 it returns 3. A sign is no operand, so
// in d + - 1 nothing is found after the plus.
size_t operandForward(const std::vector<Out> &o, size_t i)
{
    if (i >= o.size())
        return i;
    if (o[i].kind == O::Num || o[i].kind == O::Lit)
        return i + 1;
    if (o[i].kind == O::Ident) {
        size_t e = i + 1;
        while (e + 1 < o.size() && o[e].kind == O::Dot && o[e + 1].kind == O::Ident)
            e += 2;
        return e;
    }
    if (o[i].kind == O::LParen || o[i].kind == O::Func) {
        // For a call the scan starts after the function name. The operand ends at the parenthesis
        // that brings depth back to 0, so nested ones stay inside; unbalanced tokens end in the
        // no-operand result.
        size_t e = o[i].kind == O::Func ? i + 1 : i;
        int depth = 0;
        for (; e < o.size(); ++e) {
            if (o[e].kind == O::LParen)
                ++depth;
            else if (o[e].kind == O::RParen && --depth == 0)
                return e + 1;
        }
    }
    return i;
}

// Mirror of operandForward: e is the exclusive end, and the result is the operand's first index,
// or e when there is none. A call is returned with its function name.
size_t operandBackward(const std::vector<Out> &o, size_t e)
{
    if (e == 0)
        return e;
    const size_t i = e - 1;
    if (o[i].kind == O::Num || o[i].kind == O::Lit)
        return i;
    if (o[i].kind == O::Ident) {
        size_t s = i;
        while (s >= 2 && o[s - 1].kind == O::Dot && o[s - 2].kind == O::Ident)
            s -= 2;
        return s;
    }
    if (o[i].kind == O::RParen) {
        int depth = 0;
        // The index is tested before it is decremented, so the unsigned s runs from i down to 0
        // without wrapping.
        for (size_t s = i + 1; s-- > 0;) {
            if (o[s].kind == O::RParen)
                ++depth;
            else if (o[s].kind == O::LParen && --depth == 0)
                return (s > 0 && o[s - 1].kind == O::Func) ? s - 1 : s;
        }
    }
    return e;
}

void rewriteDates(std::vector<Out> &o, const DateColumnTest &isDate, bool server)
{
    if (!isDate)
        return;
    for (size_t i = 0; i < o.size(); ++i) {
        // A dotted name is handled once, from its first part; the parts after a dot are passed
        // over.
        if (o[i].kind != O::Ident || (i > 0 && o[i - 1].kind == O::Dot))
            continue;
        const size_t end = operandForward(o, i);
        QStringList parts;
        for (size_t k = i; k < end; k += 2)
            parts << o[k].text;
        if ((end < o.size() && o[end].kind == O::LParen) || !isDate(parts.join(QLatin1Char('.'))))
            continue;
        // date <op> number, number <op> date: the number is a day number.
        const auto dayLiteral = [&](size_t numIndex, bool negative) {
            // Stored dates are text, so the number has to become ISO text for the comparison to
            // follow string order: 2.5 gives '1900-01-01 12:00:00'.
            const double days = o[numIndex].text.toDouble() * (negative ? -1 : 1);
            return Out {O::Lit, SqlQuote(IsoFromDayNumber(days))};
        };
        if (end + 1 < o.size() && isCompare(o[end])) {
            size_t num = end + 1;
            const bool negative = o[num].kind == O::Op && o[num].text == QLatin1String("-");
            if (negative)
                ++num;
            // A number followed by arithmetic, as in d > 5 + x, is only part of the right-hand
            // side and stays. For d > - 1 the literal replaces the 1 first and the sign is erased
            // afterwards, because erasing first would shift num.
            if (num < o.size() && o[num].kind == O::Num
                && (num + 1 >= o.size() || !isArith(o[num + 1]))) {
                o[num] = dayLiteral(num, negative);
                if (negative)
                    o.erase(o.begin() + qsizetype(end + 1));
                i = end;
                continue;
            }
        }
        if (i >= 2 && isCompare(o[i - 1]) && o[i - 2].kind == O::Num
            && (i < 3 || !isArith(o[i - 3]))) {
            o[i - 2] = dayLiteral(i - 2, false);
            i = end - 1;
            continue;
        }
        // number +/- date +/- number: calendar arithmetic, result again an ISO date.
        size_t chainStart = i;
        // Widens the chain to the left by one operator and operand at a time. A sign with no
        // operand before it, as in ( - d, ends the widening.
        while (chainStart >= 2 && isPlusMinus(o[chainStart - 1])) {
            const size_t s = operandBackward(o, chainStart - 1);
            if (s == chainStart - 1)
                break;
            chainStart = s;
        }
        size_t chainEnd = end;
        while (chainEnd + 1 < o.size() && isPlusMinus(o[chainEnd])) {
            const size_t e = operandForward(o, chainEnd + 1);
            if (e == chainEnd + 1)
                break;
            chainEnd = e;
        }
        if (chainStart == i && chainEnd == end)
            continue;
        // For d + 2 * 3 the chain stops after the 2; wrapping d + 2 alone would multiply the
        // finished date by 3.
        if ((chainStart > 0 && isArith(o[chainStart - 1]))
            || (chainEnd < o.size() && isArith(o[chainEnd])))
            continue; // inside a product: leave it to SQLite
        std::vector<Out> col = slice(o, i, end);
        if (server) {
            // (date + (chain with the date as 0) * INTERVAL '1 day')
            std::vector<Out> shifted = {{O::LParen, "("}};
            // With 0 in the date's place the operators on both sides stay valid: 3 + d - 1 becomes
            // ( d + ( 3 + 0 - 1 ) * INTERVAL '1 day' ), a shift of two days.
            append(shifted, col);
            append(shifted, {{O::Op, "+"}, {O::LParen, "("}});
            append(shifted, slice(o, chainStart, i));
            shifted.push_back({O::Num, "0"});
            append(shifted, slice(o, end, chainEnd));
            append(shifted,
                {{O::RParen, ")"}, {O::Op, "*"}, {O::Kw, "INTERVAL"}, {O::Lit, "'1 day'"},
                    {O::RParen, ")"}});
            o.erase(o.begin() + qsizetype(chainStart), o.begin() + qsizetype(chainEnd));
            o.insert(o.begin() + qsizetype(chainStart), shifted.begin(), shifted.end());
            i = chainStart + shifted.size() - 1;
            continue;
        }
        // SQLite would read only the leading year of a date text in a sum, so '2024-01-31
        // 00:00:00' + 1 would give 2025. julianday makes it a day count, and strftime turns the
        // shifted count back into text, here '2024-02-01 00:00:00'.
        std::vector<Out> jd = {{O::Func, QStringLiteral("julianday")}, {O::LParen, "("}};
        append(jd, col);
        jd.push_back({O::RParen, ")"});
        std::vector<Out> chain = slice(o, chainStart, i);
        append(chain, jd);
        append(chain, slice(o, end, chainEnd));
        std::vector<Out> wrapped = {{O::Func, QStringLiteral("strftime")}, {O::LParen, "("},
            {O::Lit, QStringLiteral("'%Y-%m-%d %H:%M:%S'")}, {O::Comma, ","}};
        append(wrapped, chain);
        wrapped.push_back({O::RParen, ")"});
        o.erase(o.begin() + qsizetype(chainStart), o.begin() + qsizetype(chainEnd));
        o.insert(o.begin() + qsizetype(chainStart), wrapped.begin(), wrapped.end());
        // Continues at the last inserted token, so the scan goes on behind the new expression and
        // does not visit the columns inside it again.
        i = chainStart + wrapped.size() - 1;
    }
}

} // namespace dao::jet
