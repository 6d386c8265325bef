// Criteria texts (FindFirst) compiled once and evaluated against rows in memory.
#include "platform/dao/JetSqlInternal.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/JetFunctions.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <optional>

namespace dao {

using namespace jet;

// One node of the parsed criteria tree. CriteriaParser fills a node completely before linking it
// into a parent, and from then on it is reached through shared_ptr<const Node>, so eval() can walk
// the same tree for row after row without changing it.
struct JetCriteria::Node {
    enum Kind { Const, Field, Or, And, Not, Cmp, Like, IsNull, In, Between, Arith, Neg } kind;
    // Const only. An invalid QVariant stands for Null, here and in every result of eval().
    QVariant value;
    QString text; // Field: name; Cmp/Arith: operator
    // Turns IS NULL, LIKE, IN and BETWEEN into their NOT forms. A leading NOT is a node of its own
    // instead, because it applies to a whole condition.
    bool negate = false;
    // Operands in source order. In and Between keep the tested expression in kids[0]; the list
    // items, or the lower and then the upper bound, follow from kids[1].
    std::vector<std::shared_ptr<const Node>> kids;
    // Set only when the right side of LIKE is a constant other than Null; otherwise eval() works
    // the pattern out anew for each row.
    std::optional<JetPattern> pattern;
};

namespace {

using NodeP = std::shared_ptr<const JetCriteria::Node>;
using Node = JetCriteria::Node;

// Recursive descent over the token list, with one method per precedence level, loosest first: OR,
// AND, NOT, comparison, additive, multiplicative, sign, primary. Each method takes the tokens it
// understands and leaves m_pos on the first one it does not, which its caller then checks. So "a =
// 1 OR b = 2 AND c = 3" becomes Or(a = 1, And(b = 2, c = 3)).
class CriteriaParser {
public:
    CriteriaParser(const QString &text)
        : m_text(text)
        , m_toks(lex(text))
    {
    }

    NodeP parse()
    {
        // Empty criteria are an error, not a condition that matches every row.
        if (m_toks.empty())
            syntaxError(m_text);
        NodeP n = parseOr();
        // Tokens left over mean that no level could use them, as with the second "=" in "a = b =
        // c". Without this test the rest of the text would be dropped silently.
        if (m_pos != m_toks.size())
            syntaxError(m_text);
        return n;
    }

private:
    // Looks at a token without taking it; at counts from the current one, and a position past the
    // end is simply no match. Only T::Word qualifies, so a T::Ident spelled like a keyword remains
    // a name.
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
            // The tree built so far becomes the left operand, so chains group to the left. The
            // other binary levels do the same, which makes 10 - 3 - 2 come out as 5.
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
            // The operand comes from parseNot() again, which allows NOT NOT x and takes in a whole
            // comparison: NOT a = 1 means NOT (a = 1).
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
                // Takes one comparison and returns, so comparisons do not chain without
                // parentheses.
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
            // Casting const away is sound here: make() created the object as a non-const Node and
            // nothing else holds it yet. The same goes for the Like, In and Between nodes below.
            auto n = std::const_pointer_cast<Node>(make(Node::IsNull, {l}));
            n->negate = negate;
            return n;
        }
        // NOT is taken only if LIKE, IN or BETWEEN comes right after it; otherwise the token stays
        // where it is for the caller to reject.
        const bool negate = word("NOT") && (word("LIKE", 1) || word("IN", 1) || word("BETWEEN", 1));
        if (negate)
            ++m_pos;
        if (word("LIKE")) {
            ++m_pos;
            NodeP r = parseAdd();
            auto n = std::const_pointer_cast<Node>(make(Node::Like, {l, r}));
            n->negate = negate;
            // A fixed pattern is compiled once here instead of for each row. A Null constant
            // leaves pattern empty, and eval() then returns Null for it.
            if (r->kind == Node::Const && r->value.isValid())
                n->pattern = JetPattern::compile(r->value.toString());
            return n;
        }
        if (word("IN")) {
            ++m_pos;
            expect(T::LParen);
            std::vector<NodeP> kids {l};
            for (;;) {
                // At least one item is required: "IN ()" fails in parsePrimary(), which has no
                // case for the closing parenthesis.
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
            // The bounds are read with parseAdd(), which stops before AND. Going through
            // parseAnd() would swallow the AND that separates the two bounds.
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
        // The asterisk has a token kind of its own, so op() would not find it. The upper-casing
        // below lets eval() compare against "MOD" however it was typed.
        while (kind(T::Star) || op("/") || op("\\") || word("MOD")) {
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
        // The reference stays valid while m_pos moves on, since m_toks is not changed after
        // construction.
        const Tok &t = m_toks[m_pos];
        switch (t.kind) {
        case T::Num: {
            ++m_pos;
            bool ok = false;
            const qlonglong v = t.text.toLongLong(&ok);
            // Whole numbers become qlonglong and keep integer arithmetic in eval(); whatever
            // toLongLong() refuses, such as 2.5, becomes a double.
            return constant(ok ? QVariant(v) : QVariant(t.text.toDouble()));
        }
        case T::Str:
        case T::Date:
            ++m_pos;
            // Date literals are kept as text like strings; normalize() turns date fields into text
            // as well, so the two can be compared.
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
                    // True is -1, matching what normalize() makes of a Bool field.
                    return constant(QVariant(qlonglong(up == QLatin1String("TRUE") ? -1 : 0)));
                }
                if (up == QLatin1String("NULL")) {
                    ++m_pos;
                    return constant(QVariant());
                }
                // A word directly before "(" would be a function call, and no function is
                // supported in criteria. It is refused while parsing, before any row is looked at.
                if (m_pos + 1 < m_toks.size() && m_toks[m_pos + 1].kind == T::LParen)
                    throw Error(errUndefinedFunction,
                        QStringLiteral("Undefinierte Funktion '%1' in Ausdruck.").arg(t.text));
            }
            QString name = t.text;
            ++m_pos;
            // A dotted name is joined into one text, so the field callback is asked for
            // "Orders.ID" as a whole and has to resolve the qualifier itself.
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

// Brings a field's value into the forms the evaluator works with: any Null becomes an invalid
// QVariant, so that isValid() is the only Null test needed later, and dates become fixed-width
// text whose text order is also their time order. Integer types keep their width, so an Int field
// does not count as LongLong in eval()'s arithmetic.
QVariant normalize(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QVariant(qlonglong(v.toBool() ? -1 : 0));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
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
    // The length test spares most texts the regular expression. Only the shape is checked, not
    // whether month, day or time are in range.
    return t.size() == 19 && iso.match(t).hasMatch();
}

// Returns the sign of a compared with b, or nullopt when either is Null. If one side is a number,
// the other is read as a number too: 10 against the text "9" gives 1. Two texts are compared as
// texts even when both hold digits.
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
            // The number is converted to the stored date form and the texts are compared. The two
            // branches keep the result as a against b, whichever side held the number.
            const QString day = IsoFromDayNumber(na ? x : y);
            return na ? day.compare(text) : text.compare(day);
        }
    }
    return JetCompareText(a.toString(), b.toString());
}

using FieldFn = std::function<QVariant(const QString &)>;

// Reduces a value to true, false or unknown (nullopt, for Null). Numbers are true unless zero, and
// text that does not read as a number is false rather than unknown.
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

// Computes a node's value for one row, asking field for each column it meets. Conditions use
// three-valued logic: an invalid result means unknown and travels upwards until an operator can
// decide without it.
QVariant eval(const Node &n, const FieldFn &field)
{
    switch (n.kind) {
    case Node::Const:
        return n.value;
    case Node::Field:
        return normalize(field(n.text));
    case Node::Or: {
        const auto a = truth(eval(*n.kids[0], field));
        // An empty optional equals neither true nor false, so this holds only for a known true.
        // The right side is then not evaluated, and an error in it, such as a division by zero,
        // does not occur.
        if (a == true)
            return true;
        const auto b = truth(eval(*n.kids[1], field));
        if (b == true)
            return true;
        return (a && b) ? QVariant(false) : QVariant();
    }
    case Node::And: {
        const auto a = truth(eval(*n.kids[0], field));
        if (a == false)
            return false;
        const auto b = truth(eval(*n.kids[1], field));
        if (b == false)
            return false;
        // Reached when neither side is known to be false: True AND Null is Null, while False AND
        // Null was already settled as false above.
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
        return m != n.negate;
    }
    case Node::IsNull:
        // With a value of 5, isValid() is true: IS NULL (negate false) gives false and IS NOT NULL
        // (negate true) gives true. The result is never Null itself.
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
        // A Null in the list matters only when nothing matched: 5 IN (5, NULL) is true, but 5 IN
        // (1, NULL) and 5 NOT IN (1, NULL) are both Null.
        return sawNull ? QVariant() : QVariant(n.negate);
    }
    case Node::Between: {
        const QVariant v = eval(*n.kids[0], field);
        const auto lo = compareValues(v, eval(*n.kids[1], field));
        const auto hi = compareValues(v, eval(*n.kids[2], field));
        if (!lo || !hi)
            return QVariant();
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
        // Has to come before the Null test below, because joining with & is the one operator here
        // that accepts a Null operand.
        if (o == QLatin1String("&"))
            return a.toString() + b.toString(); // Null counts as empty text
        if (!a.isValid() || !b.isValid())
            return QVariant();
        // Plus joins two texts, "1" + "2" giving "12", but adds as soon as one side is a number: 1
        // + "2" gives 3.
        if (o == QLatin1String("+") && !isNumber(a) && !isNumber(b))
            return a.toString() + b.toString();
        // Integer results need LongLong on both sides; any other mix is computed in double.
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
        if (o == QLatin1String("/"))
            return x / y;
        if (o == QLatin1String("\\"))
            return ix / iy;
        // The result takes the sign of the left operand: -7 MOD 3 is -1.
        return ix % iy; // MOD
    }
    }
    return QVariant();
}

} // namespace

JetCriteria::JetCriteria() = default;
JetCriteria::~JetCriteria() = default;
// Copies share one tree, which is sound because nodes are not changed after parsing.
JetCriteria::JetCriteria(const JetCriteria &) = default;
JetCriteria &JetCriteria::operator=(const JetCriteria &) = default;

// Syntax errors and function calls are raised here. Division by zero depends on the row's values
// and surfaces only in matches().
JetCriteria JetCriteria::parse(const QString &criteria)
{
    JetCriteria c;
    c.m_root = CriteriaParser(criteria).parse();
    return c;
}

// Unknown counts as no match, so a comparison with a Null field rejects the row. A
// default-constructed object has no tree and matches nothing.
bool JetCriteria::matches(const std::function<QVariant(const QString &name)> &field) const
{
    if (!m_root)
        return false;
    return truth(eval(*m_root, field)).value_or(false);
}

// Recognises criteria that are just one field equal to one constant, in either order, so a caller
// can look the value up without evaluating rows. Parentheses leave no node behind, so (ID = 5)
// qualifies; ID = -5 does not, since its right side is a Neg node. Either pointer may be null, and
// both targets stay untouched when the result is false.
bool JetCriteria::isFieldEquals(QString *field, QVariant *value) const
{
    if (!m_root || m_root->kind != Node::Cmp || m_root->text != QLatin1String("="))
        return false;
    const Node *a = m_root->kids[0].get();
    const Node *b = m_root->kids[1].get();
    if (a->kind == Node::Const)
        std::swap(a, b);
    // After the swap a constant can remain in a only if both sides are constants, which is refused
    // here. A Null constant is refused too, because "= NULL" is unknown for every row.
    if (a->kind != Node::Field || b->kind != Node::Const || !b->value.isValid())
        return false;
    if (field)
        *field = a->text;
    if (value)
        *value = b->value;
    return true;
}

} // namespace dao
