// The Jet SQL lexer: literal contents never reach any later rewrite as SQL.
#include "platform/dao/JetSqlInternal.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/JetFunctions.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <optional>

namespace dao::jet {

[[noreturn]] void syntaxError(const QString &sql)
{
    throw Error(errSyntax,
        QStringLiteral("Syntaxfehler (fehlender Operator) in Abfrageausdruck '%1'.").arg(sql));
}

// "#mm/dd/yyyy[ hh:mm[:ss]]#", "#yyyy/mm/dd[ ...]#" or "#hh:mm[:ss]#" to "YYYY-MM-DD HH:MM:SS".
std::optional<QString> parseDateLiteral(const QString &body)
{
    // At most three parts can remain: date, time and AM or PM. Repeated blanks are collapsed
    // first.
    const QStringList parts = body.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    // A literal with only a time gets day number 0 as its date: #12:30# becomes "1899-12-30
    // 12:30:00", in line with IsoFromDayNumber.
    QDate date(1899, 12, 30);
    QTime time(0, 0, 0);
    int next = 0;
    if (parts[0].contains(QLatin1Char('/')) || parts[0].contains(QLatin1Char('-'))) {
        const QStringList d = parts[0].split(QRegularExpression(QStringLiteral("[/-]")));
        if (d.size() != 3)
            return std::nullopt;
        bool ok1 = false, ok2 = false, ok3 = false;
        const int a = d[0].toInt(&ok1), b = d[1].toInt(&ok2), c = d[2].toInt(&ok3);
        if (!ok1 || !ok2 || !ok3)
            return std::nullopt;
        // Four digits in front mean year, month, day; otherwise the order is month, day, year.
        // 1/2/29 is 2 January 2029 and 1/2/30 is 2 January 1930.
        if (d[0].size() == 4) {
            date = QDate(a, b, c);
        } else {
            // A two-digit year of "mm/dd/yy": 30 to 99 are the 1900s. Only this form has one,
            // so the 30th and 31st of "yyyy/mm/dd" stay days.
            const int year = d[2].size() != 2 ? c : (c >= 30 ? 1900 + c : 2000 + c);
            date = QDate(year, a, b);
        }
        if (!date.isValid())
            return std::nullopt;
        next = 1;
    }
    // next is the index of the first part not yet used: 1 after a date, 0 for a literal that
    // starts with the time.
    if (next < parts.size()) {
        const QStringList t = parts[next].split(QLatin1Char(':'));
        if (t.size() < 2 || t.size() > 3)
            return std::nullopt;
        // ok3 starts as true because the seconds may be left out.
        bool ok1 = false, ok2 = false, ok3 = true;
        int h = t[0].toInt(&ok1);
        const int m = t[1].toInt(&ok2);
        const int s = t.size() == 3 ? t[2].toInt(&ok3) : 0;
        if (!ok1 || !ok2 || !ok3)
            return std::nullopt;
        if (next + 1 < parts.size()) {
            const QString ampm = parts[next + 1].toUpper();
            if ((ampm != QLatin1String("AM") && ampm != QLatin1String("PM")) || h < 1 || h > 12)
                return std::nullopt;
            // The remainder turns 12 into 0 before the afternoon is added, so 12 AM is hour 0, 12
            // PM is 12 and 1 PM is 13.
            h = (h % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
            ++next;
        }
        time = QTime(h, m, s);
        if (!time.isValid())
            return std::nullopt;
        ++next;
    }
    // A part left over, such as a word after "1:30 PM", makes the whole literal invalid.
    if (next != parts.size())
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + time.toString(QStringLiteral("HH:mm:ss"));
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Returns the index of the closing quote, or -1 if there is none. A doubled quote stands for one
// and does not end the text: for 'a''b' at 0 the result is 5 and text receives a'b. The contents
// are appended to text, which may be null when only the end matters.
qsizetype quotedEnd(const QString &sql, qsizetype i, QString *text)
{
    const QChar quote = sql.at(i);
    const qsizetype n = sql.size();
    qsizetype j = i + 1;
    for (;;) {
        if (j >= n)
            return -1;
        if (sql.at(j) == quote) {
            if (j + 1 < n && sql.at(j + 1) == quote) {
                if (text)
                    *text += quote;
                j += 2;
                continue;
            }
            return j;
        }
        if (text)
            *text += sql.at(j);
        ++j;
    }
}

// Returns the index just past the number. A decimal point or an exponent clears *integer even when
// the value is whole, as in 1e5.
qsizetype numberEnd(const QString &sql, qsizetype i, bool *integer)
{
    const qsizetype n = sql.size();
    qsizetype j = i;
    *integer = true;
    while (j < n && sql.at(j).isDigit())
        ++j;
    if (j < n && sql.at(j) == u'.') {
        *integer = false;
        ++j;
        while (j < n && sql.at(j).isDigit())
            ++j;
    }
    if (j < n && (sql.at(j) == u'e' || sql.at(j) == u'E')) {
        // Looks ahead with k and moves j only once a digit follows. In "1e" the number ends before
        // the e, and lex then refuses it because a letter touches the number.
        qsizetype k = j + 1;
        if (k < n && (sql.at(k) == u'+' || sql.at(k) == u'-'))
            ++k;
        if (k < n && sql.at(k).isDigit()) {
            while (k < n && sql.at(k).isDigit())
                ++k;
            j = k;
            *integer = false;
        }
    }
    return j;
}

// Splits a statement into tokens, or throws on the first thing it can't read. Quoted texts,
// bracketed names and dates are each taken as a whole, so an operator or semicolon inside them
// does not become a token. Empty input gives an empty list.
std::vector<Tok> lex(const QString &sql)
{
    std::vector<Tok> out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            QString text;
            const qsizetype j = quotedEnd(sql, i, &text);
            if (j < 0)
                syntaxError(sql);
            out.push_back({T::Str, text});
            i = j + 1;
        } else if (c == u'[') {
            const qsizetype close = sql.indexOf(u']', i + 1);
            if (close < 0 || close == i + 1)
                syntaxError(sql);
            // A bracketed name becomes Ident and a bare one Word, so [Select] stays
            // distinguishable from Select. The name runs to the first ] and must not be empty.
            out.push_back({T::Ident, sql.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c == u'#') {
            const qsizetype close = sql.indexOf(u'#', i + 1);
            if (close < 0)
                syntaxError(sql);
            // The token carries the converted ISO text, so what follows no longer depends on how
            // the date was written.
            const auto iso = parseDateLiteral(sql.mid(i + 1, close - i - 1));
            if (!iso)
                syntaxError(sql);
            out.push_back({T::Date, *iso});
            i = close + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            bool integer = true;
            const qsizetype j = numberEnd(sql, i, &integer);
            // Without this check 12abc would silently split into a number and a word.
            if (j < n && isWordChar(sql.at(j)))
                syntaxError(sql);
            out.push_back({T::Num, sql.mid(i, j - i)});
            i = j;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            out.push_back({T::Word, sql.mid(i, j - i)});
            i = j;
        } else {
            // At the end of the input d is a null character, which matches none of the second
            // characters tested below.
            const QChar d = i + 1 < n ? sql.at(i + 1) : QChar();
            switch (c.unicode()) {
            case u'(':
                out.push_back({T::LParen, QStringLiteral("(")});
                break;
            case u')':
                out.push_back({T::RParen, QStringLiteral(")")});
                break;
            case u',':
                out.push_back({T::Comma, QStringLiteral(",")});
                break;
            case u'.':
                out.push_back({T::Dot, QStringLiteral(".")});
                break;
            case u'*':
                out.push_back({T::Star, QStringLiteral("*")});
                break;
            case u';':
                out.push_back({T::Semi, QStringLiteral(";")});
                break;
            case u'<':
                // The extra step covers the second character, and the shared one after the switch
                // covers the first. With a blank between them, < and = stay two tokens.
                if (d == u'>' || d == u'=') {
                    out.push_back({T::Op, QString(c) + d});
                    ++i;
                } else {
                    out.push_back({T::Op, QStringLiteral("<")});
                }
                break;
            case u'>':
                if (d == u'=') {
                    out.push_back({T::Op, QStringLiteral(">=")});
                    ++i;
                } else {
                    out.push_back({T::Op, QStringLiteral(">")});
                }
                break;
            case u'=':
            case u'+':
            case u'-':
            case u'/':
            case u'\\':
            case u'&':
                out.push_back({T::Op, QString(c)});
                break;
            default:
                syntaxError(sql);
            }
            ++i;
        }
    }
    // Only one statement: a ";" may end it, nothing may follow.
    for (size_t k = 0; k < out.size(); ++k) {
        // Works on tokens, so a semicolon inside a quoted text does not count. The closing one is
        // removed, and a second one after it is an error.
        if (out[k].kind == T::Semi) {
            if (k + 1 != out.size())
                throw Error(
                    3142, QStringLiteral("Zeichen nach dem Ende der SQL-Anweisung gefunden."));
            out.pop_back();
            break;
        }
    }
    int depth = 0;
    for (const Tok &t : out) {
        // Checked after every token, because ")(" adds up to 0 and would pass a check of the final
        // sum alone. The returned tokens therefore have properly paired parentheses.
        depth += t.kind == T::LParen ? 1 : (t.kind == T::RParen ? -1 : 0);
        if (depth < 0)
            syntaxError(sql);
    }
    if (depth != 0)
        syntaxError(sql);
    return out;
}

} // namespace dao::jet
