/*
 * Turns Jet SQL and criteria text into SQLite text, and also evaluates criteria in memory against
 * values that a callback supplies. Both paths start at lex, which yields tokens with balanced
 * parentheses and no ";". For SQLite, translateTokens maps them to output tokens, rewriteDates
 * adapts date columns, the UPDATE, DELETE and DISTINCTROW rewrites follow, and render joins the
 * result; dates come first because they need the column qualifiers that the UPDATE rewrite strips.
 * In memory, CriteriaParser builds a constant tree of nodes that eval walks with three-valued
 * logic, an invalid QVariant standing for Null. Bad input raises Error, except in
 * ParseAlterColumn, which returns false.
 */
#include "platform/dao/JetSql.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/JetFunctions.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTime>
#include <cmath>
#include <optional>
#include <vector>

namespace dao {

namespace {

// ---------------------------------------------------------------------------------------------
// Lexer: Jet text into tokens. Literal contents never reach any later rewrite as SQL.

enum class T { Word, Ident, Str, Date, Num, Op, LParen, RParen, Comma, Dot, Star, Semi };

// A Word may still turn out to be a keyword or a function. An Ident came from square brackets and
// stays a name, so [Order] can be a column while a bare Order is a keyword.
struct Tok {
    T kind;
    QString text; // Word/Ident: name; Str: contents; Date: ISO text; Num/Op: as written
};

// Does not return, so callers go on without a return statement and may rely on the tested
// condition afterwards. The message carries the whole text, not the position of the error.
[[noreturn]] void syntaxError(const QString &sql)
{
    throw Error(errSyntax,
        QStringLiteral("Syntaxfehler (fehlender Operator) in Abfrageausdruck '%1'.").arg(sql));
}

// "#mm/dd/yyyy[ hh:mm[:ss]]#", "#yyyy/mm/dd[ ...]#" or "#hh:mm[:ss]#" to "YYYY-MM-DD HH:MM:SS".
std::optional<QString> parseDateLiteral(const QString &body)
{
    // At most three parts can follow one another: a date, a time and an AM or PM mark.
    // simplified() folds runs of white space, so extra blanks do not add parts.
    const QStringList parts = body.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    // Day zero of Jet's calendar, kept when the literal holds just a time: "#08:30#" becomes
    // "1899-12-30 08:30:00".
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
        // A first field of four digits selects year, month, day. Otherwise the order is month,
        // day, year, independent of the locale: "3/5/2024" is 5 March.
        date = d[0].size() == 4 ? QDate(a, b, c) : QDate(d[2].size() == 2 ? 2000 + c : c, a, b);
        if (d[2].size() == 2 && c >= 30)
            date = QDate(1900 + c, a, b);
        // toInt accepts numbers such as month 13; this test is what rejects dates that do not
        // exist, 30 February included.
        if (!date.isValid())
            return std::nullopt;
        next = 1;
    }
    if (next < parts.size()) {
        const QStringList t = parts[next].split(QLatin1Char(':'));
        if (t.size() < 2 || t.size() > 3)
            return std::nullopt;
        // ok3 starts as true because the seconds are optional and may have no text to convert.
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
            // The remainder maps hour 12 to 0 before the half day is added: 12 AM gives 0, 12 PM
            // gives 12 and 1 PM gives 13.
            h = (h % 12) + (ampm == QLatin1String("PM") ? 12 : 0);
            ++next;
        }
        time = QTime(h, m, s);
        if (!time.isValid())
            return std::nullopt;
        ++next;
    }
    // Refuses parts that neither step consumed, such as a further word after "10:00 AM".
    if (next != parts.size())
        return std::nullopt;
    // Fixed widths with the largest unit first make text order equal to time order, so such values
    // can be compared as plain strings.
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + time.toString(QStringLiteral("HH:mm:ss"));
}

// Letters are judged by Unicode, so a name with an umlaut stays one word without brackets.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// One pass in which i stands at the start of the next token. Quotes, brackets and "#" are handled
// before operators and words, so whatever they enclose is consumed whole. The checks after the
// loop give later scans their guarantees: no Semi token and balanced parentheses.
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
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n)
                    syntaxError(sql);
                if (sql.at(j) == c) {
                    // A doubled delimiter stands for one character: 'it''s' yields it's. The other
                    // kind of quote is ordinary text inside the literal.
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += sql.at(j++);
            }
            out.push_back({T::Str, text});
            i = j + 1;
        } else if (c == u'[') {
            // A bracketed name runs to the next "]" with no escape for that character. Blanks
            // inside are kept, and "[]" is refused because a name must not be empty.
            const qsizetype close = sql.indexOf(u']', i + 1);
            if (close < 0 || close == i + 1)
                syntaxError(sql);
            out.push_back({T::Ident, sql.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c == u'#') {
            const qsizetype close = sql.indexOf(u'#', i + 1);
            if (close < 0)
                syntaxError(sql);
            const auto iso = parseDateLiteral(sql.mid(i + 1, close - i - 1));
            if (!iso)
                syntaxError(sql);
            out.push_back({T::Date, *iso});
            i = close + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            // Accepts "5", "5." and ".5". A sign is not part of the number; it becomes an Op token
            // of its own, which the date rewrite and the criteria parser both have to handle.
            qsizetype j = i;
            while (j < n && sql.at(j).isDigit())
                ++j;
            if (j < n && sql.at(j) == u'.') {
                ++j;
                while (j < n && sql.at(j).isDigit())
                    ++j;
            }
            if (j < n && (sql.at(j) == u'e' || sql.at(j) == u'E')) {
                // The exponent is looked at with a separate index and taken only if a digit
                // follows. In "1e+" j stays on the "e", and the next check rejects it.
                qsizetype k = j + 1;
                if (k < n && (sql.at(k) == u'+' || sql.at(k) == u'-'))
                    ++k;
                if (k < n && sql.at(k).isDigit()) {
                    while (k < n && sql.at(k).isDigit())
                        ++k;
                    j = k;
                }
            }
            // Without this, "12abc" would split into a number and a word, and the mistake would
            // surface much later or pass as something else.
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
            // At the end of the text d is a null character, which matches none of the second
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
                if (d == u'>' || d == u'=') {
                    // Two-character operators advance i once here and once more at the end of the
                    // branch.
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
        // Looking at the first ";" is enough: a second one would mean that the first is not the
        // last token.
        if (out[k].kind == T::Semi) {
            if (k + 1 != out.size())
                throw Error(
                    3142, QStringLiteral("Zeichen nach dem Ende der SQL-Anweisung gefunden."));
            out.pop_back();
            break;
        }
    }
    // Depth is checked at each token and not just at the end, so ")(" fails although its counts
    // match. findAtDepth and the operand scans depend on this balance.
    int depth = 0;
    for (const Tok &t : out) {
        depth += t.kind == T::LParen ? 1 : (t.kind == T::RParen ? -1 : 0);
        if (depth < 0)
            syntaxError(sql);
    }
    if (depth != 0)
        syntaxError(sql);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Translation into SQLite tokens.

enum class O { Kw, Ident, Lit, Num, Op, LParen, RParen, Comma, Dot, Star, Func };

// Keyword text is upper case, which isKw relies on. Names stay unquoted up to render, so the
// rewrites can compare them directly.
struct Out {
    O kind;
    QString text; // Ident: unquoted name; otherwise SQL text
};

// A bare word in this set turns into a keyword unless it follows a dot; ASC and DESC have a
// further exception. Adding a word here therefore means that a column of that name needs brackets
// or a qualifier.
const QSet<QString> &keywords()
{
    static const QSet<QString> set = {QStringLiteral("SELECT"), QStringLiteral("DISTINCT"),
        QStringLiteral("DISTINCTROW"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
        QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("IN"),
        QStringLiteral("IS"), QStringLiteral("NULL"), QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("ORDER"), QStringLiteral("BY"),
        QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("AS"), QStringLiteral("ON"),
        QStringLiteral("INNER"), QStringLiteral("LEFT"), QStringLiteral("OUTER"),
        QStringLiteral("JOIN"), QStringLiteral("UPDATE"), QStringLiteral("SET"),
        QStringLiteral("DELETE"), QStringLiteral("INSERT"), QStringLiteral("INTO"),
        QStringLiteral("VALUES"), QStringLiteral("GROUP"), QStringLiteral("HAVING")};
    return set;
}

// Tells whether the output so far ends with something a sort direction could follow. In "ORDER BY
// Desc DESC" the first word comes after BY and is a column, while the second comes after a name
// and is the direction.
bool endsOperand(const std::vector<Out> &out)
{
    if (out.empty())
        return false;
    const O k = out.back().kind;
    return k == O::Ident || k == O::Lit || k == O::Num || k == O::RParen || k == O::Star;
}

// Maps tokens one to one, apart from Semi. The order of the word tests matters: a word after a dot
// is a name before anything else, so "t.Order" works, and keywords are tested before calls, so the
// "IN" of "IN (" is not taken for a function.
std::vector<Out> translateTokens(const std::vector<Tok> &toks)
{
    static const QSet<QString> functions = {QStringLiteral("COUNT"), QStringLiteral("MAX"),
        QStringLiteral("MIN"), QStringLiteral("SUM"), QStringLiteral("AVG")};
    std::vector<Out> out;
    out.reserve(toks.size() + 8);
    for (size_t i = 0; i < toks.size(); ++i) {
        const Tok &t = toks[i];
        const bool afterDot = !out.empty() && out.back().kind == O::Dot;
        switch (t.kind) {
        case T::Word: {
            const QString up = t.text.toUpper();
            const bool call = i + 1 < toks.size() && toks[i + 1].kind == T::LParen;
            if (afterDot) {
                out.push_back({O::Ident, t.text});
            } else if (up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) {
                // Jet stores True as -1, so the literals must become that number for comparisons
                // with stored values to hold.
                out.push_back({O::Num,
                    up == QLatin1String("TRUE") ? QStringLiteral("-1") : QStringLiteral("0")});
            } else if (up == QLatin1String("MOD")) {
                out.push_back({O::Op, QStringLiteral("%")});
            } else if ((up == QLatin1String("DESC") || up == QLatin1String("ASC"))
                && !endsOperand(out)) {
                out.push_back({O::Ident, t.text}); // a column named Desc
            } else if (keywords().contains(up)) {
                out.push_back({O::Kw, up});
            } else if (call && !(out.size() && out.back().text == QLatin1String("INTO"))) {
                // A word before "(" is a call, except after INTO: in "INSERT INTO t (a, b)" it is
                // the table ahead of its column list. Functions outside the short list are refused
                // here with Jet's own kind of error instead of reaching SQLite.
                if (!functions.contains(up)) {
                    throw Error(errUndefinedFunction,
                        QStringLiteral("Undefinierte Funktion '%1' in Ausdruck.").arg(t.text));
                }
                out.push_back({O::Func, up});
            } else {
                out.push_back({O::Ident, t.text});
            }
            break;
        }
        case T::Ident:
            out.push_back({O::Ident, t.text});
            break;
        case T::Str:
        case T::Date:
            // lex has already removed the delimiters and undoubled the quotes, so the text is
            // escaped afresh: "it's" in double quotes becomes 'it''s'. Dates end up as ordinary
            // text literals.
            out.push_back({O::Lit, SqlQuote(t.text)});
            break;
        case T::Num:
            out.push_back({O::Num, t.text});
            break;
        case T::Op:
            // In SQLite "&" is a bitwise operator; joining text needs "||".
            if (t.text == QLatin1String("&"))
                out.push_back({O::Op, QStringLiteral("||")});
            else if (t.text == QLatin1String("\\"))
                out.push_back({O::Op, QStringLiteral("/")}); // integer operands only
            else
                out.push_back({O::Op, t.text});
            break;
        case T::LParen:
            out.push_back({O::LParen, t.text});
            break;
        case T::RParen:
            out.push_back({O::RParen, t.text});
            break;
        case T::Comma:
            out.push_back({O::Comma, t.text});
            break;
        case T::Dot:
            out.push_back({O::Dot, t.text});
            break;
        case T::Star:
            out.push_back({O::Star, t.text});
            break;
        case T::Semi:
            break;
        }
    }
    return out;
}

// An index past the end gives false, so callers can look ahead without a bounds check. A bracketed
// name such as [Where] does not match, because it is an Ident.
bool isKw(const std::vector<Out> &o, size_t i, const char *kw)
{
    return i < o.size() && o[i].kind == O::Kw && o[i].text == QLatin1String(kw);
}

// Index of the first keyword of `kws` at the nesting depth of `from`, or the end of that depth.
size_t findAtDepth(const std::vector<Out> &o, size_t from, std::initializer_list<const char *> kws)
{
    // Anything inside parentheses is skipped, so the WHERE of a subquery is not mistaken for that
    // of the statement. If the enclosing parenthesis closes first, its index is returned; a caller
    // that may start inside a subquery must check what it got.
    int depth = 0;
    for (size_t i = from; i < o.size(); ++i) {
        if (o[i].kind == O::LParen) {
            ++depth;
        } else if (o[i].kind == O::RParen) {
            if (--depth < 0)
                return i;
        } else if (depth == 0 && o[i].kind == O::Kw) {
            for (const char *kw : kws) {
                if (o[i].text == QLatin1String(kw))
                    return i;
            }
        }
    }
    return o.size();
}

// The tables of a FROM clause [begin, end): lower-case name or alias -> lower-case table name.
struct FromTables {
    // An aliased table has two entries, its own name and the alias, both leading to the table
    // name.
    QHash<QString, QString> byName;
    // Counts table positions, not names, so a table joined to itself counts twice.
    int count = 0;
    bool hasJoin = false;
};

FromTables scanFrom(const std::vector<Out> &o, size_t begin, size_t end)
{
    FromTables result;
    std::vector<bool> tablePos(o.size() + 1, false);
    for (size_t i = begin; i < end; ++i) {
        // A table can stand at the start, after FROM or JOIN, or behind parentheses opened at such
        // a place. tablePos passes that property on through nested ones: in "((a INNER JOIN b ON
        // ...) INNER JOIN c ON ...)" both opening parentheses carry it to a. A parenthesis within
        // an ON condition does not have it, so columns there are not taken for tables.
        const bool pos = i == begin || isKw(o, i - 1, "FROM") || isKw(o, i - 1, "JOIN")
            || (o[i - 1].kind == O::LParen && tablePos[i - 1]);
        tablePos[i] = pos;
        if (isKw(o, i, "JOIN"))
            result.hasJoin = true;
        if (!pos || o[i].kind != O::Ident || (i + 1 < end && o[i + 1].kind == O::Dot))
            continue;
        const QString table = o[i].text.toLower();
        ++result.count;
        result.byName.insert(table, table);
        // The alias may follow with or without AS; a name directly behind the table is enough.
        size_t a = i + 1;
        if (isKw(o, a, "AS"))
            ++a;
        if (a < end && o[a].kind == O::Ident)
            result.byName.insert(o[a].text.toLower(), table);
    }
    return result;
}

// Jet's DISTINCTROW returns each row of the selected tables once. It matters only when the
// select list names fields of some, not all, tables of a join: then DISTINCT gives the same.
void resolveDistinctRow(std::vector<Out> &o, size_t select)
{
    // Expects DISTINCTROW directly behind the SELECT at the given index. The word is either
    // replaced or erased, because SQLite does not know it; erasing shifts the tokens that follow.
    const size_t word = select + 1;
    const size_t from = findAtDepth(o, word + 1, {"FROM"});
    bool distinct = false;
    // The search may have stopped at a closing parenthesis or at the end, when the SELECT has no
    // FROM. The word is then simply dropped.
    if (isKw(o, from, "FROM")) {
        const size_t fromEnd = findAtDepth(o, from + 1, {"WHERE", "ORDER", "GROUP", "HAVING"});
        const FromTables tables = scanFrom(o, from + 1, fromEnd);
        if (tables.count > 1) {
            QSet<QString> used;
            bool allQualified = true;
            size_t itemStart = word + 1;
            int depth = 0;
            // Runs up to and including FROM, which closes the last item just as a comma at depth
            // zero closes the others.
            for (size_t i = word + 1; i <= from; ++i) {
                if (i < from && o[i].kind == O::LParen)
                    ++depth;
                else if (i < from && o[i].kind == O::RParen)
                    --depth;
                if (i < from && !(depth == 0 && o[i].kind == O::Comma))
                    continue;
                // One select item [itemStart, i).
                if (i - itemStart < 3 || o[itemStart].kind != O::Ident
                    || o[itemStart + 1].kind != O::Dot) {
                    // The shortest accepted item is name, dot, column or star. With a bare column
                    // or "*" the source table is unknown, so the rows are left as they are.
                    allQualified = false;
                }
                // Also looks at qualifiers deeper inside an expression. A function in the item or
                // a qualifier missing from the FROM clause rules DISTINCT out.
                for (size_t k = itemStart; k + 1 < i; ++k) {
                    if (o[k].kind == O::Func)
                        allQualified = false;
                    if (o[k].kind == O::Ident && o[k + 1].kind == O::Dot) {
                        const auto it = tables.byName.constFind(o[k].text.toLower());
                        if (it == tables.byName.constEnd())
                            allQualified = false;
                        else
                            used.insert(*it);
                    }
                }
                itemStart = i + 1;
            }
            QSet<QString> all;
            for (const QString &t : tables.byName)
                all.insert(t);
            // With a, b and c joined and just a.* and b.x selected, two of three tables are used
            // and DISTINCT applies. If fields of c are selected too, the sets are equal and the
            // word goes.
            distinct = allQualified && used.size() < all.size();
        }
    }
    if (distinct)
        o[word].text = QStringLiteral("DISTINCT");
    else
        o.erase(o.begin() + qsizetype(word));
}

std::vector<Out> slice(const std::vector<Out> &o, size_t a, size_t b)
{
    return std::vector<Out>(o.begin() + qsizetype(a), o.begin() + qsizetype(b));
}

void append(std::vector<Out> &dst, const std::vector<Out> &src)
{
    dst.insert(dst.end(), src.begin(), src.end());
}

// "... WHERE rowid IN (SELECT q.rowid FROM <from> [WHERE <cond>])"
void appendRowidFilter(std::vector<Out> &r, const QString &qualifier,
    const std::vector<Out> &fromExpr, const std::vector<Out> &where)
{
    // Moves the join into a subquery that yields row ids, so the outer statement names a single
    // table. A row that matches several partners in the join is still changed once, because IN
    // tests membership. The qualifier has to be a name visible in the inner FROM, which may be an
    // alias.
    append(r,
        {{O::Kw, QStringLiteral("WHERE")}, {O::Ident, QStringLiteral("rowid")},
            {O::Kw, QStringLiteral("IN")}, {O::LParen, QStringLiteral("(")},
            {O::Kw, QStringLiteral("SELECT")}, {O::Ident, qualifier}, {O::Dot, QStringLiteral(".")},
            {O::Ident, QStringLiteral("rowid")}, {O::Kw, QStringLiteral("FROM")}});
    append(r, fromExpr);
    // The slice passed in begins with the WHERE keyword itself, or is empty when the statement has
    // no condition.
    append(r, where);
    r.push_back({O::RParen, QStringLiteral(")")});
}

// Without a join only the qualifiers of the assigned columns go. With one, "UPDATE a INNER JOIN b
// ON a.id = b.id SET a.x = 1 WHERE b.y = 2" becomes UPDATE "a" SET "x" = 1 WHERE "rowid" IN
// (SELECT "a"."rowid" FROM the join WHERE "b"."y" = 2).
void rewriteUpdate(std::vector<Out> &o, const QString &sql)
{
    if (isKw(o, 1, "DISTINCTROW") || isKw(o, 1, "DISTINCT"))
        o.erase(o.begin() + 1);
    const size_t set = findAtDepth(o, 1, {"SET"});
    if (set >= o.size())
        syntaxError(sql);
    const size_t where = findAtDepth(o, set + 1, {"WHERE"});
    const FromTables tables = scanFrom(o, 1, set);
    // SQLite refuses qualified SET targets: keep the qualifier only to find the target table.
    QString qualifier;
    std::vector<Out> assignments;
    // True while reading the left side of an assignment. It keeps the removal of qualifiers away
    // from the values, where "t.c" must stay as it is.
    bool target = true;
    int depth = 0;
    for (size_t i = set + 1; i < where; ++i) {
        if (o[i].kind == O::LParen)
            ++depth;
        else if (o[i].kind == O::RParen)
            --depth;
        if (target && i + 2 < where && o[i].kind == O::Ident && o[i + 1].kind == O::Dot) {
            if (qualifier.isEmpty())
                qualifier = o[i].text;
            else if (qualifier.compare(o[i].text, Qt::CaseInsensitive) != 0)
                syntaxError(sql); // one UPDATE changes one table
            // Skips the dot as well; the column name comes up in the next round and clears the
            // target flag.
            ++i;
            continue;
        }
        if (target && o[i].kind == O::Ident)
            target = false;
        // A comma inside parentheses separates arguments or list entries and does not start
        // another assignment.
        if (depth == 0 && o[i].kind == O::Comma)
            target = true;
        assignments.push_back(o[i]);
    }
    std::vector<Out> r = slice(o, 0, 1);
    if (!tables.hasJoin) {
        append(r, slice(o, 1, set + 1));
        append(r, assignments);
        append(r, slice(o, where, o.size()));
        o = std::move(r);
        return;
    }
    // Finds the table by name or alias. In a join the assigned column must be qualified: "SET x =
    // 1" leaves the qualifier empty, the lookup finds nothing and the statement is refused.
    const QString table = tables.byName.value(qualifier.toLower());
    if (table.isEmpty())
        syntaxError(sql);
    // The outer UPDATE takes the real table name, since the alias exists only inside the subquery.
    r.push_back({O::Ident, table});
    r.push_back(o[set]);
    append(r, assignments);
    appendRowidFilter(r, qualifier, slice(o, 1, set), slice(o, where, o.size()));
    o = std::move(r);
}

// Drops the field list between DELETE and FROM, which SQLite does not accept. A delete over a join
// goes through the same row id subquery as an update.
void rewriteDelete(std::vector<Out> &o, const QString &sql)
{
    if (isKw(o, 1, "DISTINCTROW") || isKw(o, 1, "DISTINCT"))
        o.erase(o.begin() + 1);
    const size_t from = findAtDepth(o, 1, {"FROM"});
    if (from >= o.size())
        syntaxError(sql);
    const size_t where = findAtDepth(o, from + 1, {"WHERE"});
    const FromTables tables = scanFrom(o, from + 1, where);
    // "DELETE t.*, t.c FROM ..." deletes rows of t; "DELETE * FROM t" all matching rows of t.
    QString qualifier;
    for (size_t i = 1; i + 1 < from; ++i) {
        if (o[i].kind == O::Ident && o[i + 1].kind == O::Dot) {
            // The first qualifier is taken for the time being, but a later "u.*" replaces it:
            // "DELETE t.c, u.* FROM ..." deletes from u.
            if (qualifier.isEmpty() || (i + 2 < from && o[i + 2].kind == O::Star))
                qualifier = o[i].text;
        }
    }
    std::vector<Out> r = {o[0], o[from]};
    if (!tables.hasJoin) {
        append(r, slice(o, from + 1, o.size()));
        o = std::move(r);
        return;
    }
    // "DELETE * FROM a INNER JOIN b ..." ends here with a syntax error, because nothing says which
    // of the tables should lose rows.
    const QString table = tables.byName.value(qualifier.toLower());
    if (table.isEmpty())
        syntaxError(sql);
    r.push_back({O::Ident, table});
    appendRowidFilter(r, qualifier, slice(o, from + 1, where), slice(o, where, o.size()));
    o = std::move(r);
}

// ---------------------------------------------------------------------------------------------
// Date columns: dates are ISO text, Jet code compares them with day numbers and adds days.

bool isArith(const Out &t)
{
    return t.kind == O::Op
        && (t.text == QLatin1String("+") || t.text == QLatin1String("-")
            || t.text == QLatin1String("*") || t.text == QLatin1String("/")
            || t.text == QLatin1String("%") || t.text == QLatin1String("||"));
}

// "=" is matched wherever it stands, so it covers assignments too: a day number set into a date
// column in UPDATE is converted like one in a condition.
bool isCompare(const Out &t)
{
    static const QSet<QString> ops = {QStringLiteral("="), QStringLiteral("<>"),
        QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    return t.kind == O::Op && ops.contains(t.text);
}

bool isPlusMinus(const Out &t)
{
    return t.kind == O::Op && (t.text == QLatin1String("+") || t.text == QLatin1String("-"));
}

// End (exclusive) of the operand starting at i, or i when there is none.
size_t operandForward(const std::vector<Out> &o, size_t i)
{
    if (i >= o.size())
        return i;
    if (o[i].kind == O::Num || o[i].kind == O::Lit)
        return i + 1;
    if (o[i].kind == O::Ident) {
        // A dotted name counts as one operand; the steps of two cover a dot and the name behind
        // it.
        size_t e = i + 1;
        while (e + 1 < o.size() && o[e].kind == O::Dot && o[e + 1].kind == O::Ident)
            e += 2;
        return e;
    }
    if (o[i].kind == O::LParen || o[i].kind == O::Func) {
        // For a function, counting starts at the parenthesis behind its name, and the operand ends
        // after the matching one. A sign or a keyword at i yields no operand.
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

// Start of the operand ending just before e, or e when there is none.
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
        // The form of the loop lets an unsigned index run down to and including 0. A function name
        // in front of the opening parenthesis belongs to the operand.
        for (size_t s = i + 1; s-- > 0;) {
            if (o[s].kind == O::RParen)
                ++depth;
            else if (o[s].kind == O::LParen && --depth == 0)
                return (s > 0 && o[s - 1].kind == O::Func) ? s - 1 : s;
        }
    }
    return e;
}

// Walks the tokens and handles each date column together with its neighbours. After a rewrite i
// jumps past the tokens already dealt with, because replacing, erasing and inserting happen in the
// list being walked. With an empty test function the statement stays unchanged.
void rewriteDates(std::vector<Out> &o, const DateColumnTest &isDate)
{
    if (!isDate)
        return;
    for (size_t i = 0; i < o.size(); ++i) {
        if (o[i].kind != O::Ident || (i > 0 && o[i - 1].kind == O::Dot))
            continue;
        const size_t end = operandForward(o, i);
        QStringList parts;
        // Steps over the dots and passes the name with its qualifier, for example "t.Datum", so
        // the test has to cope with both forms. This is why qualifiers must still be present at
        // this stage.
        for (size_t k = i; k < end; k += 2)
            parts << o[k].text;
        // A name in front of "(" is the table of an INSERT with its column list, not a column.
        if ((end < o.size() && o[end].kind == O::LParen) || !isDate(parts.join(QLatin1Char('.'))))
            continue;
        // date <op> number, number <op> date: the number is a day number.
        const auto dayLiteral = [&](size_t numIndex, bool negative) {
            // The minus sign is a token of its own, so it is passed in separately and applied
            // before the conversion.
            const double days = o[numIndex].text.toDouble() * (negative ? -1 : 1);
            return Out {O::Lit, SqlQuote(IsoFromDayNumber(days))};
        };
        if (end + 1 < o.size() && isCompare(o[end])) {
            size_t num = end + 1;
            const bool negative = o[num].kind == O::Op && o[num].text == QLatin1String("-");
            if (negative)
                ++num;
            // A number that goes on into arithmetic is left alone: in "Datum > 40000 + 1" turning
            // just 40000 into text would break the sum.
            if (num < o.size() && o[num].kind == O::Num
                && (num + 1 >= o.size() || !isArith(o[num + 1]))) {
                o[num] = dayLiteral(num, negative);
                // In "Datum > -5" the literal already includes the sign, so the "-" token in front
                // of it has to go.
                if (negative)
                    o.erase(o.begin() + qsizetype(end + 1));
                i = end;
                continue;
            }
        }
        // The mirrored form "40000 < Datum". An operator before the number, a sign included, means
        // that the number is part of something longer, and it is not converted.
        if (i >= 2 && isCompare(o[i - 1]) && o[i - 2].kind == O::Num
            && (i < 3 || !isArith(o[i - 3]))) {
            o[i - 2] = dayLiteral(i - 2, false);
            i = end - 1;
            continue;
        }
        // number +/- date +/- number: calendar arithmetic, result again an ISO date.
        size_t chainStart = i;
        // Extends to the left over "+" and "-" as long as a complete operand stands before the
        // operator. A leading sign has none, which ends the walk.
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
        // No "+" or "-" on either side: the column is used as it is.
        if (chainStart == i && chainEnd == end)
            continue;
        if ((chainStart > 0 && isArith(o[chainStart - 1]))
            || (chainEnd < o.size() && isArith(o[chainEnd])))
            continue; // inside a product: leave it to SQLite
        // "Datum + 7" becomes strftime('%Y-%m-%d %H:%M:%S', julianday("Datum") + 7). julianday
        // gives a count of days, so the sum is calendar arithmetic, and strftime brings it back
        // into the stored text form. The pieces are copied before the erase below, which shifts
        // the positions they were taken from.
        std::vector<Out> col = slice(o, i, end);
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
        // Lands on the closing parenthesis, so the tokens just inserted are not scanned again.
        i = chainStart + wrapped.size() - 1;
    }
}

// Names get their quotes here and nowhere earlier, whether they were bracketed or not, so names
// with blanks and names equal to SQLite keywords work alike.
QString render(const std::vector<Out> &o)
{
    QString s;
    s.reserve(int(o.size()) * 8);
    for (size_t i = 0; i < o.size(); ++i) {
        const Out &t = o[i];
        if (i > 0) {
            const O prev = o[i - 1].kind;
            // Spaces are left out only around parentheses, commas and dots. Two operators in a row
            // stay apart, which matters for "5 - -3": joined, the two signs would start an SQL
            // comment.
            const bool tight = t.kind == O::Comma || t.kind == O::RParen || t.kind == O::Dot
                || prev == O::LParen || prev == O::Dot || (prev == O::Func && t.kind == O::LParen);
            if (!tight)
                s += QLatin1Char(' ');
        }
        if (t.kind == O::Ident) {
            s += QLatin1Char('"');
            // A quote inside a name is doubled. The temporary copy keeps the token itself
            // unchanged.
            s += QString(t.text).replace(QLatin1Char('"'), QLatin1String("\"\""));
            s += QLatin1Char('"');
        } else {
            s += t.text;
        }
    }
    return s;
}

} // namespace

// Doubling the single quote is the one escape a SQLite text literal needs; a backslash has no
// special meaning there.
QString SqlQuote(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Puts each Jet wildcard into a bracket class of its own, so that it matches itself: "50*" becomes
// "50[*]". Quotes are not touched, so text meant for a statement still has to be quoted as a
// literal.
QString LikeEscape(const QString &text)
{
    QString s;
    s.reserve(text.size() + 8);
    for (QChar c : text) {
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[') {
            s += QLatin1Char('[');
            s += c;
            s += QLatin1Char(']');
        } else {
            s += c;
        }
    }
    return s;
}

QString TranslateJetSql(const QString &jetSql, const DateColumnTest &isDateColumn)
{
    const std::vector<Tok> toks = lex(jetSql);
    // A bracketed first name does not count as a statement word, and neither does empty text; both
    // lead to the error below.
    const QString first
        = toks.empty() || toks[0].kind != T::Word ? QString() : toks[0].text.toUpper();
    if (first != QLatin1String("SELECT") && first != QLatin1String("UPDATE")
        && first != QLatin1String("DELETE") && first != QLatin1String("INSERT")) {
        throw Error(errInvalidStatement,
            QStringLiteral("Ungültige SQL-Anweisung; 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' "
                           "oder 'UPDATE' erwartet."));
    }
    std::vector<Out> o = translateTokens(toks);
    rewriteDates(o, isDateColumn);
    if (isKw(o, 0, "UPDATE"))
        rewriteUpdate(o, jetSql);
    else if (isKw(o, 0, "DELETE"))
        rewriteDelete(o, jetSql);
    // Goes backwards because resolveDistinctRow may erase a token: that shifts only what lies
    // behind it, so the positions still to be visited stay right. Subqueries are thereby resolved
    // before the SELECT around them.
    for (size_t i = o.size(); i-- > 0;) {
        if (isKw(o, i, "SELECT") && isKw(o, i + 1, "DISTINCTROW"))
            resolveDistinctRow(o, i);
    }
    return render(o);
}

// Takes a bare condition, so there is no check of the first word and no statement rewrite. Empty
// text, or a lone ";", is an error and does not mean "no condition".
QString TranslateJetCriteria(const QString &criteria, const DateColumnTest &isDateColumn)
{
    std::vector<Out> o = translateTokens(lex(criteria));
    if (o.empty())
        syntaxError(criteria);
    rewriteDates(o, isDateColumn);
    return render(o);
}

// Recognises exactly one form, "ALTER TABLE t ALTER COLUMN c TEXT(50)", in any letter case. Lexer
// errors are swallowed, so the caller can probe arbitrary SQL with it. The out parameters are
// written only on success, and each may be null.
bool ParseAlterColumn(const QString &sql, QString *table, QString *column, int *size)
{
    std::vector<Tok> t;
    try {
        t = lex(sql);
    } catch (const Error &) {
        return false;
    }
    const auto word = [&](size_t i, const char *w) {
        return i < t.size() && t[i].kind == T::Word
            && t[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    const auto name
        = [&](size_t i) { return i < t.size() && (t[i].kind == T::Ident || t[i].kind == T::Word); };
    // A closing ";" has already been removed by lex and does not disturb the count of ten. Fixing
    // the length first also makes the direct accesses to t[7] to t[9] valid.
    if (t.size() != 10 || !word(0, "ALTER") || !word(1, "TABLE") || !name(2) || !word(3, "ALTER")
        || !word(4, "COLUMN") || !name(5) || !word(6, "TEXT") || t[7].kind != T::LParen
        || t[8].kind != T::Num || t[9].kind != T::RParen)
        return false;
    bool ok = false;
    // toInt refuses a size such as "50.0". The upper bound of 255 is Jet's limit for a text
    // column.
    const int n = t[8].text.toInt(&ok);
    if (!ok || n < 1 || n > 255)
        return false;
    if (table)
        *table = t[2].text;
    if (column)
        *column = t[5].text;
    if (size)
        *size = n;
    return true;
}

// ---------------------------------------------------------------------------------------------
// In-memory criteria.

struct JetCriteria::Node {
    // The kind decides what kids holds: two operands for Or, And, Cmp and Arith, one for Not, Neg
    // and IsNull. Like has the text and the pattern, Between the value and its lower and upper
    // bound, In the value followed by the list entries.
    enum Kind { Const, Field, Or, And, Not, Cmp, Like, IsNull, In, Between, Arith, Neg } kind;
    // Used by Const; an invalid value is the Null literal.
    QVariant value;
    QString text; // Field: name; Cmp/Arith: operator
    // Set for IS NOT NULL, NOT LIKE, NOT IN and NOT BETWEEN. A NOT in front of a whole condition
    // becomes a Not node instead.
    bool negate = false;
    std::vector<std::shared_ptr<const Node>> kids;
    // Filled at parse time when the pattern is a constant, so it is compiled once and not for each
    // record. Left empty for a pattern that depends on a field.
    std::optional<JetPattern> pattern;
};

namespace {

using NodeP = std::shared_ptr<const JetCriteria::Node>;
using Node = JetCriteria::Node;

// Recursive descent with one method per level of precedence, from loosest to tightest: OR, AND,
// NOT, comparison, sums and "&", products, signs, single values. m_pos is the next unread token.
// An object serves for one call of parse, since the position is not reset.
class CriteriaParser {
public:
    CriteriaParser(const QString &text)
        : m_text(text)
        , m_toks(lex(text))
    {
    }

    NodeP parse()
    {
        if (m_toks.empty())
            syntaxError(m_text);
        NodeP n = parseOr();
        // Leftover tokens mean that the text was not one expression. "a = b = c" ends up here,
        // because a comparison takes just one operator.
        if (m_pos != m_toks.size())
            syntaxError(m_text);
        return n;
    }

private:
    // The offset peeks further ahead without consuming anything, and an index past the end gives
    // false. Bracketed names do not match, so a field called [And] is no operator.
    bool word(const char *w, size_t at = 0) const
    {
        const size_t i = m_pos + at;
        return i < m_toks.size() && m_toks[i].kind == T::Word
            && m_toks[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool op(const char *o) const
    {
        return m_pos < m_toks.size() && m_toks[m_pos].kind == T::Op
            && m_toks[m_pos].text == QLatin1String(o);
    }
    bool kind(T k) const { return m_pos < m_toks.size() && m_toks[m_pos].kind == k; }
    void expect(T k)
    {
        if (!kind(k))
            syntaxError(m_text);
        ++m_pos;
    }
    static NodeP make(Node::Kind k, std::vector<NodeP> kids, const QString &text = QString())
    {
        auto n = std::make_shared<Node>();
        n->kind = k;
        n->kids = std::move(kids);
        n->text = text;
        return n;
    }

    NodeP parseOr()
    {
        NodeP l = parseAnd();
        while (word("OR")) {
            ++m_pos;
            // The previous result becomes the left child, so chains group from the left.
            l = make(Node::Or, {l, parseAnd()});
        }
        return l;
    }
    NodeP parseAnd()
    {
        NodeP l = parseNot();
        while (word("AND")) {
            ++m_pos;
            l = make(Node::And, {l, parseNot()});
        }
        return l;
    }
    NodeP parseNot()
    {
        if (word("NOT")) {
            ++m_pos;
            // NOT takes in a whole comparison: "NOT a = 1" means NOT (a = 1). The recursion allows
            // it to be repeated.
            return make(Node::Not, {parseNot()});
        }
        return parseCompare();
    }
    NodeP parseCompare()
    {
        NodeP l = parseAdd();
        if (kind(T::Op)) {
            const QString o = m_toks[m_pos].text;
            if (o == QLatin1String("=") || o == QLatin1String("<>") || o == QLatin1String("<")
                || o == QLatin1String(">") || o == QLatin1String("<=")
                || o == QLatin1String(">=")) {
                ++m_pos;
                return make(Node::Cmp, {l, parseAdd()}, o);
            }
        }
        if (word("IS")) {
            ++m_pos;
            const bool negate = word("NOT");
            if (negate)
                ++m_pos;
            if (!word("NULL"))
                syntaxError(m_text);
            ++m_pos;
            // make creates the node as non-const and nobody else holds it yet, so removing the
            // const to set negate is legitimate here.
            auto n = std::const_pointer_cast<Node>(make(Node::IsNull, {l}));
            n->negate = negate;
            return n;
        }
        // NOT is consumed at this place only when LIKE, IN or BETWEEN follows, which is why two
        // words are looked at before m_pos moves.
        const bool negate = word("NOT") && (word("LIKE", 1) || word("IN", 1) || word("BETWEEN", 1));
        if (negate)
            ++m_pos;
        if (word("LIKE")) {
            ++m_pos;
            NodeP r = parseAdd();
            auto n = std::const_pointer_cast<Node>(make(Node::Like, {l, r}));
            n->negate = negate;
            // A Null pattern is not compiled; eval then reads the operand and returns Null.
            if (r->kind == Node::Const && r->value.isValid())
                n->pattern = JetPattern::compile(r->value.toString());
            return n;
        }
        if (word("IN")) {
            ++m_pos;
            expect(T::LParen);
            std::vector<NodeP> kids {l};
            for (;;) {
                // At least one entry is required: in "IN ()" the closing parenthesis reaches
                // parsePrimary, which refuses it.
                kids.push_back(parseAdd());
                if (kind(T::Comma)) {
                    ++m_pos;
                    continue;
                }
                break;
            }
            expect(T::RParen);
            auto n = std::const_pointer_cast<Node>(make(Node::In, std::move(kids)));
            n->negate = negate;
            return n;
        }
        if (word("BETWEEN")) {
            ++m_pos;
            // The bounds are read at the level of sums, which leaves AND alone. In "x BETWEEN 1
            // AND 5 AND y = 2" the first AND therefore belongs to the range and the second joins
            // two conditions.
            NodeP lo = parseAdd();
            if (!word("AND"))
                syntaxError(m_text);
            ++m_pos;
            NodeP hi = parseAdd();
            auto n = std::const_pointer_cast<Node>(make(Node::Between, {l, lo, hi}));
            n->negate = negate;
            return n;
        }
        if (negate)
            syntaxError(m_text);
        return l;
    }
    NodeP parseAdd()
    {
        NodeP l = parseMul();
        while (op("+") || op("-") || op("&")) {
            const QString o = m_toks[m_pos++].text;
            l = make(Node::Arith, {l, parseMul()}, o);
        }
        return l;
    }
    NodeP parseMul()
    {
        NodeP l = parseUnary();
        while (kind(T::Star) || op("/") || op("\\") || word("MOD")) {
            // Upper case brings "mod" into the form in which eval compares operators. Operators of
            // this level group from the left: 8 / 4 / 2 is 1.
            QString o = m_toks[m_pos++].text.toUpper();
            l = make(Node::Arith, {l, parseUnary()}, o);
        }
        return l;
    }
    NodeP parseUnary()
    {
        if (op("-")) {
            ++m_pos;
            return make(Node::Neg, {parseUnary()});
        }
        if (op("+")) {
            ++m_pos;
            return parseUnary();
        }
        return parsePrimary();
    }
    NodeP constant(const QVariant &v)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Const;
        n->value = v;
        return n;
    }
    NodeP parsePrimary()
    {
        if (m_pos >= m_toks.size())
            syntaxError(m_text);
        // The reference stays valid while m_pos moves on, because the token list is not changed
        // during parsing.
        const Tok &t = m_toks[m_pos];
        switch (t.kind) {
        case T::Num: {
            ++m_pos;
            bool ok = false;
            // Whole numbers stay 64-bit integers, so eval can calculate with them exactly. "1.5",
            // "1e3" and values beyond that range become doubles.
            const qlonglong v = t.text.toLongLong(&ok);
            return constant(ok ? QVariant(v) : QVariant(t.text.toDouble()));
        }
        case T::Str:
        case T::Date:
            ++m_pos;
            return constant(t.text);
        case T::LParen: {
            ++m_pos;
            NodeP n = parseOr();
            expect(T::RParen);
            return n;
        }
        case T::Word:
        case T::Ident: {
            const QString up = t.text.toUpper();
            if (t.kind == T::Word) {
                if (up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) {
                    ++m_pos;
                    return constant(QVariant(qlonglong(up == QLatin1String("TRUE") ? -1 : 0)));
                }
                if (up == QLatin1String("NULL")) {
                    ++m_pos;
                    return constant(QVariant());
                }
                // Function calls have no evaluation in memory, so even COUNT or MAX, which the SQL
                // translation lets through, raises an error here.
                if (m_pos + 1 < m_toks.size() && m_toks[m_pos + 1].kind == T::LParen)
                    throw Error(errUndefinedFunction,
                        QStringLiteral("Undefinierte Funktion '%1' in Ausdruck.").arg(t.text));
            }
            QString name = t.text;
            ++m_pos;
            // A qualified name becomes a single field name such as "t.Datum", spelled as in the
            // text; the callback has to resolve it in that form.
            while (kind(T::Dot) && m_pos + 1 < m_toks.size()
                && (m_toks[m_pos + 1].kind == T::Word || m_toks[m_pos + 1].kind == T::Ident)) {
                name += QLatin1Char('.') + m_toks[m_pos + 1].text;
                m_pos += 2;
            }
            auto n = std::make_shared<Node>();
            n->kind = Node::Field;
            n->text = name;
            return n;
        }
        default:
            syntaxError(m_text);
        }
    }

    QString m_text;
    std::vector<Tok> m_toks;
    size_t m_pos = 0;
};

// Bool is not listed: normalize has already turned Boolean fields into -1 or 0, and truth deals
// with the Boolean results of eval itself.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Brings field values into the form that parsed constants have, so the comparison needs to know
// few types.
QVariant normalize(const QVariant &v)
{
    // A typed but null value counts as Null as well. After this, isValid alone is the test for
    // Null throughout eval.
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(qlonglong(v.toBool() ? -1 : 0));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        // Midnight is added so that a pure date has the same 19 characters as a date literal and
        // compares equal to it as text.
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(" 00:00:00");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v;
    }
}

bool looksLikeIsoDate(const QString &t)
{
    static const QRegularExpression iso(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    // The length test is more than a shortcut: "$" also matches before a final line break, and the
    // length excludes that case. The form is checked, not whether the date exists.
    return t.size() == 19 && iso.match(t).hasMatch();
}

// Gives no result if either side is Null, otherwise a number of which only the sign counts. One
// number is enough to try a numeric comparison, so the text "10" is greater than 9, while "10" and
// "9" as two texts are compared as text.
std::optional<int> compareValues(const QVariant &a, const QVariant &b)
{
    if (!a.isValid() || !b.isValid())
        return std::nullopt;
    const bool na = isNumber(a), nb = isNumber(b);
    if (na || nb) {
        bool okA = true, okB = true;
        const double x = na ? a.toDouble() : a.toString().trimmed().toDouble(&okA);
        const double y = nb ? b.toDouble() : b.toString().trimmed().toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
        // A day number against a stored date.
        const QString text = na ? b.toString() : a.toString();
        if (looksLikeIsoDate(text)) {
            // The number is turned into ISO text instead of parsing the date back, so both sides
            // are compared in the form rewriteDates produces for SQLite.
            const QString day = IsoFromDayNumber(na ? x : y);
            return na ? day.compare(text) : text.compare(day);
        }
    }
    return JetCompareText(a.toString(), b.toString());
}

using FieldFn = std::function<QVariant(const QString &)>;

// No result stands for Null. Any number except 0 is true, which covers Jet's -1; text that is not
// a number is false.
std::optional<bool> truth(const QVariant &v)
{
    if (!v.isValid())
        return std::nullopt;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? std::optional<bool>(d != 0) : std::optional<bool>(false);
}

// Returns a Boolean for conditions, a plain value for expressions and an invalid QVariant for
// Null. Works recursively on the constant tree and keeps no state, so one tree can be evaluated
// for many records.
QVariant eval(const Node &n, const FieldFn &field)
{
    switch (n.kind) {
    case Node::Const:
        return n.value;
    case Node::Field:
        return normalize(field(n.text));
    case Node::Or: {
        // An empty optional equals neither true nor false, so Null passes on to the second
        // operand: Null OR True is True, Null OR False is Null. When the left side decides, the
        // right one is not evaluated, and neither its callback nor a division by zero in it
        // occurs.
        const auto a = truth(eval(*n.kids[0], field));
        if (a == true)
            return true;
        const auto b = truth(eval(*n.kids[1], field));
        if (b == true)
            return true;
        return (a && b) ? QVariant(false) : QVariant();
    }
    case Node::And: {
        // The counterpart of Or: False decides at once, so Null AND False is False, while Null AND
        // True stays Null.
        const auto a = truth(eval(*n.kids[0], field));
        if (a == false)
            return false;
        const auto b = truth(eval(*n.kids[1], field));
        if (b == false)
            return false;
        return (a && b) ? QVariant(true) : QVariant();
    }
    case Node::Not: {
        const auto a = truth(eval(*n.kids[0], field));
        return a ? QVariant(!*a) : QVariant();
    }
    case Node::Cmp: {
        const auto c = compareValues(eval(*n.kids[0], field), eval(*n.kids[1], field));
        if (!c)
            return QVariant();
        const QString &o = n.text;
        if (o == QLatin1String("="))
            return *c == 0;
        if (o == QLatin1String("<>"))
            return *c != 0;
        if (o == QLatin1String("<"))
            return *c < 0;
        if (o == QLatin1String(">"))
            return *c > 0;
        if (o == QLatin1String("<="))
            return *c <= 0;
        // Only ">=" is left, since parseCompare creates this node for six operators and five are
        // handled above.
        return *c >= 0;
    }
    case Node::Like: {
        const QVariant text = eval(*n.kids[0], field);
        if (!text.isValid())
            return QVariant();
        bool m = false;
        if (n.pattern) {
            m = n.pattern->matches(text.toString());
        } else {
            const QVariant p = eval(*n.kids[1], field);
            if (!p.isValid())
                return QVariant();
            m = JetLike(text.toString(), p.toString());
        }
        // Negation applies to a known result; a Null text or pattern has returned before this
        // point, so NOT LIKE does not turn Null into a match.
        return m != n.negate;
    }
    case Node::IsNull:
        // The one test that answers True or False for Null. A Null value is not valid, which
        // equals a negate of false, so IS NULL is true.
        return eval(*n.kids[0], field).isValid() == n.negate;
    case Node::In: {
        const QVariant v = eval(*n.kids[0], field);
        if (!v.isValid())
            return QVariant();
        bool sawNull = false;
        for (size_t k = 1; k < n.kids.size(); ++k) {
            const auto c = compareValues(v, eval(*n.kids[k], field));
            if (!c)
                sawNull = true;
            else if (*c == 0)
                return !n.negate;
        }
        // A Null in the list leaves the answer open unless another entry matches: for 2 NOT IN (1,
        // Null) the result is Null, for 1 NOT IN (1, Null) it is False.
        return sawNull ? QVariant() : QVariant(n.negate);
    }
    case Node::Between: {
        const QVariant v = eval(*n.kids[0], field);
        const auto lo = compareValues(v, eval(*n.kids[1], field));
        const auto hi = compareValues(v, eval(*n.kids[2], field));
        if (!lo || !hi)
            return QVariant();
        // Both bounds are included. They are not swapped, so 3 BETWEEN 5 AND 1 is False.
        return (*lo >= 0 && *hi <= 0) != n.negate;
    }
    case Node::Neg: {
        const QVariant v = eval(*n.kids[0], field);
        if (!v.isValid())
            return QVariant();
        if (v.metaType().id() == QMetaType::LongLong)
            return -v.toLongLong();
        return -v.toDouble();
    }
    case Node::Arith: {
        const QVariant a = eval(*n.kids[0], field);
        const QVariant b = eval(*n.kids[1], field);
        const QString &o = n.text;
        // Has to come before the test for Null, which would otherwise make the whole text Null.
        if (o == QLatin1String("&"))
            return a.toString() + b.toString(); // Null counts as empty text
        if (!a.isValid() || !b.isValid())
            return QVariant();
        // "+" joins only when both sides are non-numeric. With one number it adds: the text "5" +
        // 2 gives 7.
        if (o == QLatin1String("+") && !isNumber(a) && !isNumber(b))
            return a.toString() + b.toString();
        // Two integers keep an integer result for "+", "-" and "*", so large values do not lose
        // digits in a double.
        const bool ints
            = a.metaType().id() == QMetaType::LongLong && b.metaType().id() == QMetaType::LongLong;
        const double x = a.toDouble(), y = b.toDouble();
        if (o == QLatin1String("+"))
            return ints ? QVariant(a.toLongLong() + b.toLongLong()) : QVariant(x + y);
        if (o == QLatin1String("-"))
            return ints ? QVariant(a.toLongLong() - b.toLongLong()) : QVariant(x - y);
        if (o == QLatin1String("*"))
            return ints ? QVariant(a.toLongLong() * b.toLongLong()) : QVariant(x * y);
        const qlonglong ix = std::llround(x), iy = std::llround(y);
        if ((o == QLatin1String("/") && y == 0) || (o != QLatin1String("/") && iy == 0))
            throw Error(errDivisionByZero, QStringLiteral("Division durch Null"));
        // Gives a double even for two integers, so 7 / 2 is 3.5.
        if (o == QLatin1String("/"))
            return x / y;
        if (o == QLatin1String("\\"))
            return ix / iy;
        return ix % iy; // MOD
    }
    }
    return QVariant();
}

} // namespace

JetCriteria::JetCriteria() = default;
JetCriteria::~JetCriteria() = default;
JetCriteria::JetCriteria(const JetCriteria &) = default;
JetCriteria &JetCriteria::operator=(const JetCriteria &) = default;

// Syntax errors and function calls throw here, so they show up before the first record is tested.
// A division by zero still appears only in matches.
JetCriteria JetCriteria::parse(const QString &criteria)
{
    JetCriteria c;
    c.m_root = CriteriaParser(criteria).parse();
    return c;
}

// Null counts as no match, as in a WHERE clause, and so does an object that was never given
// criteria. The callback is asked for each field reference that evaluation reaches, with the name
// as written in the text.
bool JetCriteria::matches(const std::function<QVariant(const QString &name)> &field) const
{
    if (!m_root)
        return false;
    return truth(eval(*m_root, field)).value_or(false);
}

// Recognises a tree that consists of nothing but "field = constant". "Nr = -5" is not one, because
// the sign makes a Neg node and not a constant. A Null constant is refused, since a comparison
// with it cannot be true. A date comes back as ISO text.
bool JetCriteria::isFieldEquals(QString *field, QVariant *value) const
{
    if (!m_root || m_root->kind != Node::Cmp || m_root->text != QLatin1String("="))
        return false;
    const Node *a = m_root->kids[0].get();
    const Node *b = m_root->kids[1].get();
    // Accepts the mirrored form "5 = Nr". With two constants the swap changes nothing that
    // matters, as the next test then finds no field.
    if (a->kind == Node::Const)
        std::swap(a, b);
    if (a->kind != Node::Field || b->kind != Node::Const || !b->value.isValid())
        return false;
    if (field)
        *field = a->text;
    if (value)
        *value = b->value;
    return true;
}

} // namespace dao
