// Jet SQL statements into SQLite SQL.
#include "platform/dao/JetSqlInternal.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/Field.h"
#include "platform/dao/JetFunctions.h"
#include "platform/dao/JetSql.h"

#include <QSet>
#include <algorithm>

namespace dao {
namespace jet {

// Turns lexed Jet SQL into a list of output tokens, rewrites that list in passes and renders it as
// text for SQLite or PostgreSQL. Both entry points share the token translation, the date and
// concatenation rewrites and the renderer; full statements also get their UPDATE, DELETE,
// DISTINCTROW and typed-assignment forms. The passes edit one vector in place and depend on their
// order: later ones look for the shapes and function names that earlier ones leave behind. The
// server passes therefore come last, just before rendering. Pattern conversion, literal quoting
// and the recognition of a column size change work on plain text or raw tokens beside that path.
const QSet<QString> &keywords()
{
    // A bare word in this set is taken as a keyword wherever it stands, except after a dot. A
    // column with such a name, say Order, must be bracketed or qualified in the Jet text to come
    // through as a name.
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

// Decides whether DESC or ASC is a sort direction. In "ORDER BY Desc DESC" the first word follows
// BY, which ends no operand, so it becomes a name; the second follows that name and becomes the
// keyword.
bool endsOperand(const std::vector<Out> &out)
{
    if (out.empty())
        return false;
    const O k = out.back().kind;
    return k == O::Ident || k == O::Lit || k == O::Num || k == O::RParen || k == O::Star;
}

// Maps tokens one by one, looking only at the previous output token and the next input token. The
// order of the word tests matters: a dot beats all else, and keywords come before calls, so that
// "IN (" and "VALUES (" are not taken for functions.
std::vector<Out> translateTokens(const std::vector<Tok> &toks)
{
    static const QSet<QString> functions = {QStringLiteral("COUNT"), QStringLiteral("MAX"),
        QStringLiteral("MIN"), QStringLiteral("SUM"), QStringLiteral("AVG")};
    std::vector<Out> out;
    out.reserve(toks.size() + 8);
    for (size_t i = 0; i < toks.size(); ++i) {
        const Tok &t = toks[i];
        // Read before anything is pushed for this token. After a dot even a keyword or True is a
        // column name, as in T.Order.
        const bool afterDot = !out.empty() && out.back().kind == O::Dot;
        switch (t.kind) {
        case T::Word: {
            const QString up = t.text.toUpper();
            const bool call = i + 1 < toks.size() && toks[i + 1].kind == T::LParen;
            if (afterDot) {
                out.push_back({O::Ident, t.text});
            } else if (up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) {
                // Jet stores True as -1, so a comparison with a Yes/No column holds only if the
                // constant is -1 and not 1.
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
                if (!functions.contains(up)) {
                    // Functions outside the five aggregates are refused here, so the caller gets
                    // Jet's undefined-function error and not a message from the database engine.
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
            // A date arrives as ISO text and becomes a quoted literal like any string; from here
            // on the two cannot be told apart by kind.
            out.push_back({O::Lit, SqlQuote(t.text)});
            break;
        case T::Num:
            out.push_back({O::Num, t.text});
            break;
        case T::Op:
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
        // Semicolons are dropped, so a criteria of nothing but ";" gives an empty list.
        case T::Semi:
            break;
        }
    }
    return out;
}

// The bounds check lets callers ask about i + 1 or a search result at the end of the list without
// testing it first.
bool isKw(const std::vector<Out> &o, size_t i, const char *kw)
{
    return i < o.size() && o[i].kind == O::Kw && o[i].text == QLatin1String(kw);
}

// Index of the first keyword of `kws` at the nesting depth of `from`, or the end of that depth.
size_t findAtDepth(const std::vector<Out> &o, size_t from, std::initializer_list<const char *> kws)
{
    // Parentheses hide their contents: in "SELECT a FROM t WHERE x IN (SELECT y FROM u)" a search
    // from the start finds the outer FROM and passes over the inner one. The result may also be a
    // closing parenthesis or o.size(), so a caller that needs the keyword itself must check for
    // it.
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
    // An aliased table is entered twice: "FROM Kopf AS k" gives kopf -> kopf and k -> kopf.
    // Look-ups need a lower-case key, and an unknown name yields empty text through value().
    QHash<QString, QString> byName;
    // Counts table positions, not different names, so one table joined to itself counts as 2 while
    // byName leads to a single table name.
    int count = 0;
    bool hasJoin = false;
};

FromTables scanFrom(const std::vector<Out> &o, size_t begin, size_t end)
{
    FromTables result;
    // Marks the positions where a table may stand. A parenthesis at such a position passes the
    // mark on, so both opening ones in "((A INNER JOIN B ..." lead to A, while one after ON does
    // not.
    std::vector<bool> tablePos(o.size() + 1, false);
    for (size_t i = begin; i < end; ++i) {
        const bool pos = i == begin || isKw(o, i - 1, "FROM") || isKw(o, i - 1, "JOIN")
            || (o[i - 1].kind == O::LParen && tablePos[i - 1]);
        tablePos[i] = pos;
        if (isKw(o, i, "JOIN"))
            result.hasJoin = true;
        // A name followed by a dot is a qualifier, not a table.
        if (!pos || o[i].kind != O::Ident || (i + 1 < end && o[i + 1].kind == O::Dot))
            continue;
        const QString table = o[i].text.toLower();
        ++result.count;
        result.byName.insert(table, table);
        size_t a = i + 1;
        if (isKw(o, a, "AS"))
            ++a;
        // Without AS, a name directly after the table is its alias. INNER, LEFT, ON and the like
        // are keyword tokens and so cannot be mistaken for one.
        if (a < end && o[a].kind == O::Ident)
            result.byName.insert(o[a].text.toLower(), table);
    }
    return result;
}

// Jet's DISTINCTROW returns each row of the selected tables once. It matters only when the
// select list names fields of some, not all, tables of a join: then DISTINCT gives the same.
void resolveDistinctRow(std::vector<Out> &o, size_t select)
{
    // The token after SELECT must be DISTINCTROW, as the caller has checked; it is either replaced
    // by DISTINCT or removed, since SQLite does not know the word.
    const size_t word = select + 1;
    const size_t from = findAtDepth(o, word + 1, {"FROM"});
    bool distinct = false;
    if (isKw(o, from, "FROM")) {
        const size_t fromEnd = findAtDepth(o, from + 1, {"WHERE", "ORDER", "GROUP", "HAVING"});
        const FromTables tables = scanFrom(o, from + 1, fromEnd);
        if (tables.count > 1) {
            QSet<QString> used;
            bool allQualified = true;
            size_t itemStart = word + 1;
            int depth = 0;
            // Runs up to and including FROM, so that FROM closes the last item as a comma closes
            // the others. Commas inside parentheses do not split an item.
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
                    allQualified = false;
                }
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
            // Compares table names, not aliases. For "SELECT DISTINCTROW A.x FROM A INNER JOIN B
            // ..." used holds 1 table of 2 and DISTINCT is set; with B.y also selected it is 2 of
            // 2 and the word is just removed.
            QSet<QString> all;
            for (const QString &t : tables.byName)
                all.insert(t);
            distinct = allQualified && used.size() < all.size();
        }
    }
    if (distinct)
        o[word].text = QStringLiteral("DISTINCT");
    else
        o.erase(o.begin() + qsizetype(word));
}

// Copies the half-open range [a, b); a == b gives an empty list, which is how an absent WHERE is
// passed on.
std::vector<Out> slice(const std::vector<Out> &o, size_t a, size_t b)
{
    return std::vector<Out>(o.begin() + qsizetype(a), o.begin() + qsizetype(b));
}

// The two vectors must be different objects, because insert does not allow a source range inside
// its own target.
void append(std::vector<Out> &dst, const std::vector<Out> &src)
{
    dst.insert(dst.end(), src.begin(), src.end());
}

// "... WHERE rowid IN (SELECT q.rowid FROM <from> [WHERE <cond>])"
void appendRowidFilter(std::vector<Out> &r, const QString &qualifier,
    const std::vector<Out> &fromExpr, const std::vector<Out> &where)
{
    // The join moves into a subselect, so the outer statement names one table. A row matched by
    // several joined rows turns up several times in the list but is changed once. The qualifier
    // must be the name used in the FROM clause, the alias if there is one, since an alias hides
    // the table name there. The where list carries its own WHERE keyword or is empty.
    append(r,
        {{O::Kw, QStringLiteral("WHERE")}, {O::Ident, QStringLiteral("rowid")},
            {O::Kw, QStringLiteral("IN")}, {O::LParen, QStringLiteral("(")},
            {O::Kw, QStringLiteral("SELECT")}, {O::Ident, qualifier}, {O::Dot, QStringLiteral(".")},
            {O::Ident, QStringLiteral("rowid")}, {O::Kw, QStringLiteral("FROM")}});
    append(r, fromExpr);
    append(r, where);
    r.push_back({O::RParen, QStringLiteral(")")});
}

void rewriteUpdate(std::vector<Out> &o, const QString &sql)
{
    if (isKw(o, 1, "DISTINCTROW") || isKw(o, 1, "DISTINCT"))
        o.erase(o.begin() + 1);
    const size_t set = findAtDepth(o, 1, {"SET"});
    if (set >= o.size())
        syntaxError(sql);
    // With no WHERE this is o.size(), so the assignments run to the end and the slice from here on
    // is empty.
    const size_t where = findAtDepth(o, set + 1, {"WHERE"});
    const FromTables tables = scanFrom(o, 1, set);
    // SQLite refuses qualified SET targets: keep the qualifier only to find the target table.
    QString qualifier;
    std::vector<Out> assignments;
    // True while the left side of an assignment is being read. It drops at the column name and
    // returns at the next comma outside parentheses, so qualifiers in the assigned values are
    // kept.
    bool target = true;
    int depth = 0;
    for (size_t i = set + 1; i < where; ++i) {
        if (o[i].kind == O::LParen)
            ++depth;
        else if (o[i].kind == O::RParen)
            --depth;
        // Skips the name and the dot; the column after them then takes the branch that ends the
        // target.
        if (target && i + 2 < where && o[i].kind == O::Ident && o[i + 1].kind == O::Dot) {
            if (qualifier.isEmpty())
                qualifier = o[i].text;
            else if (qualifier.compare(o[i].text, Qt::CaseInsensitive) != 0)
                syntaxError(sql); // one UPDATE changes one table
            ++i;
            continue;
        }
        if (target && o[i].kind == O::Ident)
            target = false;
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
    // A join needs a qualified target, since nothing else tells which table to change; an
    // unqualified or unknown one is a syntax error. The name comes back in lower case, which
    // SQLite ignores and storedName can correct for the server.
    const QString table = tables.byName.value(qualifier.toLower());
    if (table.isEmpty())
        syntaxError(sql);
    r.push_back({O::Ident, table});
    r.push_back(o[set]);
    append(r, assignments);
    appendRowidFilter(r, qualifier, slice(o, 1, set), slice(o, where, o.size()));
    o = std::move(r);
}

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
            // The first qualifier counts until one with a star appears: "DELETE A.c, B.* FROM ..."
            // deletes from B.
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
    // A joined DELETE that names no table, or one not in the FROM clause, is a syntax error, as
    // there is no telling whose rows should go.
    const QString table = tables.byName.value(qualifier.toLower());
    if (table.isEmpty())
        syntaxError(sql);
    r.push_back({O::Ident, table});
    appendRowidFilter(r, qualifier, slice(o, from + 1, where), slice(o, where, o.size()));
    o = std::move(r);
}

// Declared early because the rewrites below put the rendered tokens into their syntax errors; they
// do not have the Jet text at hand.
QString render(const std::vector<Out> &o);

// Jet's & treats Null as empty text where SQLite's || gives Null: a chain a & b & c becomes one
// call of the concatenation function. & binds more weakly than arithmetic and more strongly than
// comparisons, so a chain runs over operands and arithmetic up to the next other token.
void rewriteConcat(std::vector<Out> &o)
{
    // The example Name & ', ' & City becomes jet_concat("Name", ', ', "City"). In x = a + 1 & b
    // the comparison stops the chain and the result is x = jet_concat(a + 1, b).
    const auto isConcat
        = [](const Out &t) { return t.kind == O::Op && t.text == QLatin1String("||"); };
    const auto inChain = [&](const Out &t) {
        return t.kind == O::Ident || t.kind == O::Lit || t.kind == O::Num || t.kind == O::Dot
            || (t.kind == O::Kw && t.text == QLatin1String("NULL"))
            || (t.kind == O::Op && (isArith(t) || isConcat(t)));
    };
    for (size_t i = 0; i < o.size(); ++i) {
        if (!isConcat(o[i]))
            continue;
        size_t start = i;
        // Walks left from the operator. A closing parenthesis makes it jump to the start of that
        // group or call, so tokens inside are not tested one by one.
        for (size_t s = i; s-- > 0;) {
            if (o[s].kind == O::RParen) {
                s = operandBackward(o, s + 1);
                start = s;
            } else if (inChain(o[s])) {
                start = s;
            } else {
                break;
            }
        }
        size_t end = i + 1;
        while (end < o.size()) {
            // operandForward returns its own index when it finds no operand; the max with end + 1
            // keeps the loop moving.
            if (o[end].kind == O::LParen || o[end].kind == O::Func)
                end = std::max(operandForward(o, end), end + 1);
            else if (inChain(o[end]))
                ++end;
            else
                break;
        }
        // Cuts the chain at its operators into one token list per operand. A group or call is
        // copied whole, so an operator inside it does not split the outer chain.
        std::vector<std::vector<Out>> operands(1);
        bool nullable = false;
        for (size_t k = start; k < end; ++k) {
            if (isConcat(o[k])) {
                operands.emplace_back();
                continue;
            }
            if (o[k].kind == O::LParen || o[k].kind == O::Func) {
                const size_t e = std::max(operandForward(o, k), k + 1);
                append(operands.back(), slice(o, k, e));
                k = e - 1;
                continue;
            }
            operands.back().push_back(o[k]);
        }
        // An empty operand means an operator with nothing beside it, as in "a & & b". An operand
        // of more than one token also forces the call: SQLite's || binds more strongly than +, so
        // 1 + 2 || 'x' would join 2 and 'x' first.
        for (const auto &op : operands) {
            if (op.empty())
                syntaxError(render(o));
            nullable = nullable || op.size() != 1 || (op[0].kind != O::Lit && op[0].kind != O::Num);
        }
        if (!nullable) {
            i = end - 1;
            continue; // literals only: || is the same
        }
        std::vector<Out> call = {{O::Func, QString::fromLatin1(kConcatFunction)}, {O::LParen, "("}};
        for (size_t k = 0; k < operands.size(); ++k) {
            if (k)
                call.push_back({O::Comma, ","});
            append(call, operands[k]);
        }
        call.push_back({O::RParen, ")"});
        o.erase(o.begin() + qsizetype(start), o.begin() + qsizetype(end));
        o.insert(o.begin() + qsizetype(start), call.begin(), call.end());
        i = start + call.size() - 1;
    }
}

// Wraps the expression [a, b) so the value stored in a Yes/No or Currency column is what a
// field would store.
void storeAs(std::vector<Out> &o, size_t a, size_t b, int type, size_t *shift)
{
    const char *fn = type == dbBoolean ? kBoolFunction
        : type == dbCurrency           ? kCurrencyFunction
                                       : nullptr;
    *shift = 0;
    if (!fn || a >= b)
        return;
    // The closing parenthesis goes in first, since inserting at a would move b. The caller must
    // add the three new tokens to positions behind the expression.
    o.insert(o.begin() + qsizetype(b), {O::RParen, ")"});
    o.insert(o.begin() + qsizetype(a), {{O::Func, QString::fromLatin1(fn)}, {O::LParen, "("}});
    *shift = 3;
}

// The end of the expression starting at i: the next comma at depth 0, or a closing parenthesis
// or keyword that ends it.
size_t expressionEnd(const std::vector<Out> &o, size_t i, bool stopAtAs)
{
    // stopAtAs is for select lists, where an alias may follow the value and must stay outside the
    // wrapping call. An AS inside parentheses does not count.
    int depth = 0;
    for (; i < o.size(); ++i) {
        if (o[i].kind == O::LParen) {
            ++depth;
        } else if (o[i].kind == O::RParen) {
            if (--depth < 0)
                return i;
        } else if (depth == 0
            && (o[i].kind == O::Comma
                || (o[i].kind == O::Kw
                    && (o[i].text == QLatin1String("WHERE") || o[i].text == QLatin1String("FROM")
                        || (stopAtAs && o[i].text == QLatin1String("AS")))))) {
            return i;
        }
    }
    return i;
}

// Needs the UPDATE form left by rewriteUpdate: table at index 1 and targets without qualifiers. A
// statement of another shape is left as it stands from that point on.
void rewriteAssignments(std::vector<Out> &o, const ColumnTypeOf &typeOf)
{
    if (!typeOf || o.size() < 4)
        return;
    size_t shift = 0;
    if (isKw(o, 0, "UPDATE") && o[1].kind == O::Ident) {
        const QString table = o[1].text;
        size_t i = findAtDepth(o, 1, {"SET"});
        // At the top of each round i stands on SET or on a comma. "SET Flag = True, n = 2" with
        // Flag a Yes/No column becomes SET Flag = jet_bool(-1), n = 2.
        while (i < o.size() && !isKw(o, i, "WHERE")) {
            ++i; // SET or comma
            if (i + 1 >= o.size() || o[i].kind != O::Ident || o[i + 1].text != QLatin1String("="))
                return;
            const int type = typeOf(table, o[i].text);
            const size_t a = i + 2, b = expressionEnd(o, a, false);
            storeAs(o, a, b, type, &shift);
            i = b + shift;
        }
        return;
    }
    if (!isKw(o, 0, "INSERT") || !isKw(o, 1, "INTO") || o[2].kind != O::Ident
        || o[3].kind != O::LParen)
        return;
    const QString table = o[2].text;
    // Types are gathered in the order of the column list and matched with the values by position,
    // so an INSERT without a column list is not touched.
    std::vector<int> types;
    size_t i = 4;
    for (; i < o.size() && o[i].kind != O::RParen; ++i) {
        if (o[i].kind == O::Ident)
            types.push_back(typeOf(table, o[i].text));
    }
    ++i;
    bool select = false;
    if (isKw(o, i, "VALUES") && i + 1 < o.size() && o[i + 1].kind == O::LParen) {
        i += 2;
    } else if (isKw(o, i, "SELECT")) {
        select = true;
        ++i;
        // These words belong to the SELECT, not to its first value, and must stay outside the
        // wrapping call.
        while (isKw(o, i, "DISTINCT") || isKw(o, i, "DISTINCTROW") || isKw(o, i, "ALL"))
            ++i;
    } else {
        return;
    }
    for (int type : types) {
        const size_t b = expressionEnd(o, i, select);
        storeAs(o, i, b, type, &shift);
        i = b + shift;
        // Steps over the alias to the comma or FROM, so the next type meets the next value.
        if (select && isKw(o, i, "AS"))
            i = expressionEnd(o, i, false);
        if (i >= o.size() || o[i].kind != O::Comma)
            break;
        ++i;
    }
}

// What the server needs instead of SQLite's forms: ctid for rowid, LIKE as a case-insensitive
// regular expression (a literal pattern is converted here, any other by jet_like), & parts
// as text.
// Jet takes a Yes/No column (-1/0) as a condition by itself ("WHERE NOT FlagDeleted"); the
// server wants a truth value there: such a column becomes "(column <> 0)".
void rewriteYesNoConditions(std::vector<Out> &o, const ColumnTypeOf &columnType)
{
    if (!columnType)
        return;
    // A column can be a condition only after a condition keyword or a plain parenthesis. One that
    // opens a function call is excluded: in COUNT(Flag) the column is an argument.
    const auto opensCondition = [&](size_t i) {
        if (i == 0)
            return false;
        const Out &p = o[i - 1];
        if (p.kind == O::Kw)
            return p.text == QLatin1String("WHERE") || p.text == QLatin1String("AND")
                || p.text == QLatin1String("OR") || p.text == QLatin1String("NOT")
                || p.text == QLatin1String("ON") || p.text == QLatin1String("HAVING");
        return p.kind == O::LParen && (i < 2 || o[i - 2].kind != O::Func);
    };
    // What follows must end the condition too. In "WHERE Flag = True" the equals sign follows, so
    // the column is part of a comparison and stays as it is.
    const auto closesCondition = [&](size_t e) {
        if (e >= o.size())
            return true;
        const Out &n = o[e];
        if (n.kind == O::Kw)
            return n.text == QLatin1String("AND") || n.text == QLatin1String("OR")
                || n.text == QLatin1String("ORDER") || n.text == QLatin1String("GROUP")
                || n.text == QLatin1String("HAVING");
        return n.kind == O::RParen;
    };
    for (size_t i = 0; i < o.size(); ++i) {
        if (o[i].kind != O::Ident || !opensCondition(i))
            continue;
        const size_t end = operandForward(o, i);
        // operandForward takes a qualifier along, so the last token of the operand is the column
        // name; the empty table tells columnType that none is known.
        if (!closesCondition(end) || columnType(QString(), o[end - 1].text) != dbBoolean)
            continue;
        // Inserted back to front so that i stays valid. Afterwards end + 3 is the new closing
        // parenthesis: a column at 5 has end 6, and the tokens 5 to 9 are ( column <> 0 ).
        o.insert(o.begin() + qsizetype(end), {{O::Op, "<>"}, {O::Num, "0"}, {O::RParen, ")"}});
        o.insert(o.begin() + qsizetype(i), {O::LParen, "("});
        i = end + 3;
    }
}

void rewriteForServer(std::vector<Out> &o, const StoredName &storedName)
{
    for (size_t i = 0; i < o.size(); ++i) {
        // Stored names are fetched before the rowid test, and in a pass of their own, so that the
        // collation name added further down is not looked up as a column.
        if (o[i].kind == O::Ident && storedName)
            o[i].text = storedName(o[i].text);
        if (o[i].kind == O::Ident && o[i].text == QLatin1String("rowid"))
            o[i].text = QStringLiteral("ctid");
        // i stays on the function name while its arguments are cast, so the loop still walks
        // through them and maps the names inside.
        if (o[i].kind == O::Func && o[i].text == QLatin1String(kConcatFunction)) {
            // Every part as text: the server's function takes text only.
            size_t k = i + 2;
            while (k < o.size() && o[k].kind != O::RParen) {
                const size_t e = expressionEnd(o, k, false);
                std::vector<Out> cast = {{O::Func, "CAST"}, {O::LParen, "("}};
                append(cast, slice(o, k, e));
                append(cast, {{O::Kw, "AS"}, {O::Kw, "text"}, {O::RParen, ")"}});
                o.erase(o.begin() + qsizetype(k), o.begin() + qsizetype(e));
                o.insert(o.begin() + qsizetype(k), cast.begin(), cast.end());
                k += cast.size();
                if (k < o.size() && o[k].kind == O::Comma)
                    ++k;
            }
        }
    }
    // "Name NOT LIKE 'A*'" becomes NOT (CAST("Name" AS text) COLLATE "und-x-icu" ~* '^A.*$'). NOT
    // moves to the front because the regular expression operator cannot take it in the middle.
    // SQLite text does not pass here and keeps LIKE with its Jet pattern.
    for (size_t i = 0; i < o.size(); ++i) {
        if (!isKw(o, i, "LIKE"))
            continue;
        const bool negated = i > 0 && isKw(o, i - 1, "NOT");
        const size_t leftEnd = negated ? i - 1 : i;
        const size_t leftStart = operandBackward(o, leftEnd);
        const size_t rightEnd = operandForward(o, i + 1);
        if (leftStart == leftEnd || rightEnd == i + 1)
            syntaxError(render(o));
        std::vector<Out> r;
        if (negated)
            r.push_back({O::Kw, "NOT"});
        r.push_back({O::LParen, "("});
        const std::vector<Out> left = slice(o, leftStart, leftEnd);
        if (rightEnd == i + 2 && o[i + 1].kind == O::Lit) {
            // The token holds SQL text: the outer quotes come off and doubled apostrophes become
            // single ones, so the converter sees the real pattern. SqlQuote puts both back around
            // the result.
            QString pattern = o[i + 1].text.mid(1, o[i + 1].text.size() - 2);
            pattern.replace(QLatin1String("''"), QLatin1String("'"));
            // The cast lets numbers and dates be matched as text. The ICU root collation makes ~*
            // fold letters beyond ASCII without depending on the locale of the database.
            append(r, {{O::Func, "CAST"}, {O::LParen, "("}});
            append(r, left);
            append(r,
                {{O::Kw, "AS"}, {O::Kw, "text"}, {O::RParen, ")"}, {O::Kw, "COLLATE"},
                    {O::Ident, "und-x-icu"}, {O::Op, "~*"},
                    {O::Lit, SqlQuote(likePatternToRegex(pattern))}});
        } else {
            append(
                r, {{O::Func, "jet_like"}, {O::LParen, "("}, {O::Func, "CAST"}, {O::LParen, "("}});
            append(r, left);
            append(r, {{O::Kw, "AS"}, {O::Kw, "text"}, {O::RParen, ")"}, {O::Comma, ","}});
            append(r, slice(o, i + 1, rightEnd));
            r.push_back({O::RParen, ")"});
        }
        r.push_back({O::RParen, ")"});
        o.erase(o.begin() + qsizetype(leftStart), o.begin() + qsizetype(rightEnd));
        o.insert(o.begin() + qsizetype(leftStart), r.begin(), r.end());
        // Continues after the closing parenthesis of the replacement, whose length differs from
        // that of the text it replaced.
        i = leftStart + r.size() - 1;
    }
}

QString render(const std::vector<Out> &o)
{
    QString s;
    s.reserve(int(o.size()) * 8);
    for (size_t i = 0; i < o.size(); ++i) {
        const Out &t = o[i];
        if (i > 0) {
            const O prev = o[i - 1].kind;
            // The blanks are more than layout: 5 - True has become the tokens 5, - and -1, and
            // without a blank "--1" would start an SQL comment.
            const bool tight = t.kind == O::Comma || t.kind == O::RParen || t.kind == O::Dot
                || prev == O::LParen || prev == O::Dot || (prev == O::Func && t.kind == O::LParen);
            if (!tight)
                s += QLatin1Char(' ');
        }
        // Names are quoted without exception, so blanks, umlauts and reserved words need no
        // special care; an inner double quote is doubled. Keywords and functions must therefore
        // not be stored as Ident, or they would be rendered as names.
        if (t.kind == O::Ident) {
            s += QLatin1Char('"');
            s += QString(t.text).replace(QLatin1Char('"'), QLatin1String("\"\""));
            s += QLatin1Char('"');
        } else {
            s += t.text;
        }
    }
    return s;
}

} // namespace jet

using namespace jet;

// Anchored at both ends because LIKE matches the whole text: a.b* becomes ^a\.b.*$ and [!0-9]#
// becomes ^[^0-9][0-9]$.
QString jet::likePatternToRegex(const QString &pattern)
{
    static const QString special = QStringLiteral(".^$|()[]{}*+?\\");
    QString re = QStringLiteral("^");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'*') {
            re += QLatin1String(".*");
        } else if (c == u'?') {
            re += QLatin1Char('.');
        } else if (c == u'#') {
            re += QLatin1String("[0-9]");
        } else if (c == u'[') {
            // The set ends at the first closing bracket, so a set cannot contain one. A missing
            // bracket raises the pattern error.
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0)
                throw Error(errInvalidPattern, QString::fromUtf8(kInvalidPatternMessage));
            QString body = pattern.mid(i + 1, close - i - 1);
            re += QLatin1Char('[');
            if (body.startsWith(u'!')) {
                re += QLatin1Char('^');
                body.remove(0, 1);
            }
            for (const QChar b : body) {
                // These characters have a meaning of their own inside a regular expression set; a
                // hyphen is left alone so that ranges such as 0-9 keep working.
                if (b == u'\\' || b == u'^' || b == u'[')
                    re += QLatin1Char('\\');
                re += b;
            }
            re += QLatin1Char(']');
            i = close;
        } else {
            if (special.contains(c))
                re += QLatin1Char('\\');
            re += c;
        }
    }
    return re + QLatin1Char('$');
}

// The result includes the outer quotes: it's becomes 'it''s'. Empty text gives two quotes, not
// NULL.
QString SqlQuote(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Puts each wildcard into a set of its own, so 50# becomes 50[#]. A closing bracket needs no
// escape because it matches itself outside a set. Apostrophes are not touched, so the finished
// pattern still has to go through SqlQuote.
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

QString TranslateJetSql(const QString &jetSql, const DateColumnTest &isDateColumn,
    const ColumnTypeOf &columnType, SqlDialect dialect, const StoredName &storedName)
{
    const std::vector<Tok> toks = lex(jetSql);
    // Only a bare word counts, so empty text or a bracketed first name leaves this empty and ends
    // in the invalid-statement error.
    const QString first
        = toks.empty() || toks[0].kind != T::Word ? QString() : toks[0].text.toUpper();
    if (first != QLatin1String("SELECT") && first != QLatin1String("UPDATE")
        && first != QLatin1String("DELETE") && first != QLatin1String("INSERT")) {
        throw Error(errInvalidStatement,
            QStringLiteral("Ungültige SQL-Anweisung; 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' "
                           "oder 'UPDATE' erwartet."));
    }
    const bool server = dialect == SqlDialect::PostgreSQL;
    std::vector<Out> o = translateTokens(toks);
    // Comes before the UPDATE rewrite, while the SET targets still have the qualifiers that the
    // date test may be asked about.
    rewriteDates(o, isDateColumn, server);
    if (isKw(o, 0, "UPDATE"))
        rewriteUpdate(o, jetSql);
    else if (isKw(o, 0, "DELETE"))
        rewriteDelete(o, jetSql);
    // Goes from the back because resolving may erase a token: that moves only tokens already
    // visited, and nested SELECTs are handled before the one around them.
    for (size_t i = o.size(); i-- > 0;) {
        if (isKw(o, i, "SELECT") && isKw(o, i + 1, "DISTINCTROW"))
            resolveDistinctRow(o, i);
    }
    // Must precede the server pass, which finds concatenations by the function name set here.
    rewriteConcat(o);
    rewriteAssignments(o, columnType);
    if (server) {
        rewriteYesNoConditions(o, columnType);
        rewriteForServer(o, storedName);
    }
    return render(o);
}

QString TranslateJetCriteria(const QString &criteria, const DateColumnTest &isDateColumn,
    SqlDialect dialect, const StoredName &storedName)
{
    std::vector<Out> o = translateTokens(lex(criteria));
    // Empty criteria are an error, not a condition that matches all rows; a caller without a
    // filter must not call this.
    if (o.empty())
        syntaxError(criteria);
    const bool server = dialect == SqlDialect::PostgreSQL;
    rewriteDates(o, isDateColumn, server);
    rewriteConcat(o);
    if (server)
        rewriteForServer(o, storedName);
    return render(o);
}

bool ParseAlterColumn(const QString &sql, QString *table, QString *column, int *size)
{
    // Every Execute asks: spare the lexer for all that cannot be one.
    if (!QStringView(sql).trimmed().startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive))
        return false;
    std::vector<Tok> t;
    try {
        t = lex(sql);
    } catch (const Error &) {
        // Unreadable text is simply not this statement. The error is swallowed so that the answer
        // stays a plain no.
        return false;
    }
    // Accepts bare words only, so a bracketed [TABLE] is not taken for the keyword; the table and
    // column names may be written either way.
    const auto word = [&](size_t i, const char *w) {
        return i < t.size() && t[i].kind == T::Word
            && t[i].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    };
    const auto name
        = [&](size_t i) { return i < t.size() && (t[i].kind == T::Ident || t[i].kind == T::Word); };
    // The pattern is ten tokens: ALTER TABLE t ALTER COLUMN c TEXT ( n ), with the names at 2 and
    // 5 and the size at 8.
    if (t.size() != 10 || !word(0, "ALTER") || !word(1, "TABLE") || !name(2) || !word(3, "ALTER")
        || !word(4, "COLUMN") || !name(5) || !word(6, "TEXT") || t[7].kind != T::LParen
        || t[8].kind != T::Num || t[9].kind != T::RParen)
        return false;
    bool ok = false;
    const int n = t[8].text.toInt(&ok);
    // A Jet text field holds 1 to 255 characters. toInt also fails on a fraction such as 1.5,
    // which is then refused in the same way.
    if (!ok || n < 1 || n > 255)
        return false;
    // The outputs are written only once all checks have passed, so they keep their values when the
    // result is false; each pointer may be null.
    if (table)
        *table = t[2].text;
    if (column)
        *column = t[5].text;
    if (size)
        *size = n;
    return true;
}

} // namespace dao
