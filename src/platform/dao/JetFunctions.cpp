/*
 * Gives SQLite the text order, pattern matching and value conversions of Jet, and offers the
 * comparison, the matching and the day-number conversion to C++ callers too. SQL callbacks and C++
 * functions share the same folding, comparison and pattern code, so a query and an in-memory check
 * follow the same rules. Text arrives from SQLite as UTF-8, is decoded to UTF-16 where needed and
 * folded unit by unit. A pattern is compiled into items first and then matched, and SQLite may
 * keep the compiled form between rows. Registration has to come before any statement on the
 * connection that needs these names.
 */
#include "platform/dao/JetFunctions.h"

#include "platform/dao/DaoError.h"
#include "platform/dao/JetSqlInternal.h"

#include <QDate>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <cmath>
#include <sqlite3.h>
#include <vector>

namespace dao {

const char *const kInvalidPatternMessage = "Ungültige Musterzeichenfolge";

namespace {

// Maps one UTF-16 unit to exactly one unit, so folding keeps lengths and positions. Accents stay:
// Ä becomes ä, not a.
char16_t foldUnit(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
    return QChar(c).toCaseFolded().unicode();
}

// Base letter of a character, case folded: 0 for a combining mark (skipped), 0xDF for ß.
char16_t baseLetter(char16_t c)
{
    if (c < 0x80)
        return foldUnit(c);
    // The Latin letters of European languages, looked up once.
    static const std::vector<char16_t> latin = [] {
        // Built on first use and only read afterwards. A letter with a canonical decomposition is
        // replaced by the first character of it and then folded, so both É and é end up as e.
        std::vector<char16_t> table(0x250);
        for (char16_t u = 0; u < 0x250; ++u) {
            QChar ch(u);
            if (ch.category() == QChar::Mark_NonSpacing) {
                table[u] = 0;
                continue;
            }
            if (ch.decompositionTag() == QChar::Canonical)
                ch = ch.decomposition().at(0);
            const char16_t f = ch.toCaseFolded().unicode();
            table[u] = (f == 0x1E9E) ? char16_t(0xDF) : f;
        }
        return table;
    }();
    if (c < 0x250)
        return latin[c];
    const QChar ch(c);
    if (ch.category() == QChar::Mark_NonSpacing)
        return 0;
    if (c == 0x1E9E)
        return 0xDF;
    if (ch.decompositionTag() == QChar::Canonical)
        return ch.decomposition().at(0).toCaseFolded().unicode();
    return ch.toCaseFolded().unicode();
}

// Reads the base-letter key of a text one unit at a time: accents dropped, case folded,
// ß as ss. Texts with equal keys sort together.
class KeyReader {
public:
    explicit KeyReader(QStringView s)
        : m_s(s)
    {
    }
    // Returns -1 at the end, which is below every real unit, so a text whose key is the start of
    // another key sorts first. The result is an int to leave room for that value. "Maß" yields m,
    // a, s, s.
    int next()
    {
        if (m_pending) {
            const char16_t p = m_pending;
            m_pending = 0;
            return p;
        }
        while (m_i < m_s.size()) {
            const char16_t b = baseLetter(m_s[m_i++].unicode());
            if (b == 0)
                continue;
            if (b == 0xDF) {
                m_pending = u's';
                return u's';
            }
            return b;
        }
        return -1;
    }

private:
    // Only a view: the text must outlive the reader.
    QStringView m_s;
    qsizetype m_i = 0;
    // The second s of an ß, still to be delivered; 0 means nothing is waiting.
    char16_t m_pending = 0;
};

bool isAsciiBytes(const unsigned char *s, int n)
{
    for (int i = 0; i < n; ++i) {
        if (s[i] >= 0x80)
            return false;
    }
    return true;
}

// Compares the base-letter keys first and looks at accents only when these are equal. "Muller" and
// "Müller" have the same key, then u (0x75) against ü (0xFC) puts "Muller" first; any later letter
// that differs in the key would have outweighed the accent.
int compareTexts(QStringView a, QStringView b)
{
    KeyReader ka(a), kb(b);
    for (;;) {
        const int x = ka.next(), y = kb.next();
        if (x != y)
            return x < y ? -1 : 1;
        if (x < 0)
            break;
    }
    // Same letters: accents decide, letter case never does.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldUnit(a[i].unicode()), y = foldUnit(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Lengths can still differ here when the longer text ends in something without a key, such as
    // a combining accent. Calling those texts equal would merge different values in a unique
    // index.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// UTF-8 continuation bytes have the form 10xxxxxx, which the mask detects. The end of the text
// counts as a boundary too.
bool startsCharacter(const unsigned char *s, int n, int i)
{
    return i >= n || (s[i] & 0xC0) != 0x80;
}

int collateJet(void *, int n1, const void *s1, int n2, const void *s2)
{
    const auto *a = static_cast<const unsigned char *>(s1);
    const auto *b = static_cast<const unsigned char *>(s2);
    // Sorting a listing compares many equal titles, and titles sharing their start. Equal bytes
    // are equal texts, and whole characters both texts start with order nothing (each character
    // adds its own keys), so only what follows them is compared.
    const int common = std::min(n1, n2);
    int same = 0;
    while (same < common && a[same] == b[same])
        ++same;
    if (same == n1 && same == n2)
        return 0;
    const bool asciiStart = isAsciiBytes(a, same);
    // The common bytes may end inside a character: é (C3 A9) and è (C3 A8) share C3. Stepping back
    // to a boundary in both texts keeps the decoder from being handed half a character.
    while (same > 0 && !(startsCharacter(a, n1, same) && startsCharacter(b, n2, same)))
        --same;
    a += same;
    b += same;
    n1 -= same;
    n2 -= same;
    // For ASCII letters the base letter and the folded unit are the same, so one pass without
    // decoding decides. A change to the order in compareTexts has to be made here as well, or the
    // result would depend on which branch a pair takes.
    if (asciiStart && isAsciiBytes(a, n1) && isAsciiBytes(b, n2)) {
        const int n = std::min(n1, n2);
        for (int i = 0; i < n; ++i) {
            const int ca = (a[i] >= 'A' && a[i] <= 'Z') ? a[i] + 32 : a[i];
            const int cb = (b[i] >= 'A' && b[i] <= 'Z') ? b[i] + 32 : b[i];
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
    }
    // Decoded on the stack: no string allocated per comparison.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Up to 256 units fit inline, longer texts use the heap. requiredSpace is an upper bound, so
    // the views below end at the pointers the decoder returns, not at the array size. The
    // stateless flag lets one decoder serve both texts.
    QVarLengthArray<QChar, 256> ua(decoder.requiredSpace(n1)), ub(decoder.requiredSpace(n2));
    const QChar *ea = decoder.appendToBuffer(ua.data(), QByteArrayView(a, n1));
    const QChar *eb = decoder.appendToBuffer(ub.data(), QByteArrayView(b, n2));
    return compareTexts(QStringView(ua.data(), ea), QStringView(ub.data(), eb));
}

// SQLite evaluates "text LIKE pattern" as like(pattern, text), so the pattern is argument 0. A
// Null on either side gives Null, not False.
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL
        || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The text is fetched before its byte count, because the fetch may convert the value and so
    // change the count.
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    const QString text = QString::fromUtf8(t, sqlite3_value_bytes(argv[1]));
    // The compiled pattern stays with the statement while the pattern argument is constant.
    if (const auto *cached = static_cast<const JetPattern *>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, cached->matches(text) ? 1 : 0);
        return;
    }
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    std::unique_ptr<JetPattern> compiled;
    // A C++ exception must not unwind through SQLite's C code, so a bad pattern is turned into an
    // SQL error here.
    try {
        compiled = std::make_unique<JetPattern>(
            JetPattern::compile(QString::fromUtf8(p, sqlite3_value_bytes(argv[0]))));
    } catch (const Error &) {
        sqlite3_result_error(ctx, kInvalidPatternMessage, -1);
        return;
    }
    sqlite3_result_int(ctx, compiled->matches(text) ? 1 : 0);
    // Comes after the last use of the pattern: SQLite takes ownership and may run the deleter at
    // once, before this call returns.
    sqlite3_set_auxdata(
        ctx, 0, compiled.release(), [](void *d) { delete static_cast<JetPattern *>(d); });
}

[[noreturn]] void invalidPattern(const QString &pattern)
{
    throw Error(errInvalidPattern,
        QString::fromUtf8(kInvalidPatternMessage) + QStringLiteral(": ") + pattern);
}

} // namespace

// One pattern element. Only Literal uses ch, and only Class uses negate and ranges. All stored
// characters are folded and both ends of a range are included, so the text must be folded before
// it is tested.
struct JetPattern::Item {
    enum Kind { Literal, AnyOne, Digit, AnyRun, Class } kind;
    char16_t ch = 0;
    bool negate = false;
    std::vector<std::pair<char16_t, char16_t>> ranges;
};

JetPattern::JetPattern() = default;
JetPattern::~JetPattern() = default;
// Copies share one item list. It is const once compiled, so no copy can change another.
JetPattern::JetPattern(const JetPattern &other) = default;
JetPattern &JetPattern::operator=(const JetPattern &other) = default;

// Turns "a*[0-9]" into Literal a, AnyRun and Class 0-9. An empty pattern gives no items and
// matches only empty text.
JetPattern JetPattern::compile(const QString &pattern)
{
    auto items = std::make_shared<std::vector<Item>>();
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = pattern.at(i).unicode();
        Item item;
        switch (c) {
        case u'*':
            item.kind = Item::AnyRun;
            // A run of stars means the same as one, so "a**b" compiles like "a*b". The continue
            // belongs to the for loop and drops the item.
            if (!items->empty() && items->back().kind == Item::AnyRun)
                continue;
            break;
        case u'?':
            item.kind = Item::AnyOne;
            break;
        case u'#':
            item.kind = Item::Digit;
            break;
        case u'[': {
            // The first ] closes the class, so a class cannot contain one. Wildcards lose their
            // meaning inside: "[*]" matches a star and "[#]" a number sign.
            const qsizetype close = pattern.indexOf(u']', i + 1);
            if (close < 0)
                invalidPattern(pattern);
            QStringView body = QStringView(pattern).mid(i + 1, close - i - 1);
            i = close;
            if (body.isEmpty())
                continue; // "[]" matches the empty string
            item.kind = Item::Class;
            // A lone "!" is an ordinary member, so "[!]" matches an exclamation mark.
            if (body.size() > 1 && body.front() == u'!') {
                item.negate = true;
                body = body.mid(1);
            }
            for (qsizetype k = 0; k < body.size(); ++k) {
                const char16_t from = foldUnit(body.at(k).unicode());
                // A hyphen makes a range only with a character on both sides: "[a-c]" is one
                // range, while "[a-]" lists a and the hyphen. The ends are folded before they are
                // compared, so "[a-Z]" is valid and "[z-a]" is refused.
                if (k + 2 < body.size() && body.at(k + 1) == u'-') {
                    const char16_t to = foldUnit(body.at(k + 2).unicode());
                    if (to < from)
                        invalidPattern(pattern);
                    item.ranges.emplace_back(from, to);
                    k += 2;
                } else {
                    item.ranges.emplace_back(from, from);
                }
            }
            break;
        }
        default:
            item.kind = Item::Literal;
            item.ch = foldUnit(c);
        }
        items->push_back(std::move(item));
    }
    JetPattern p;
    p.m_items = std::move(items);
    return p;
}

bool JetPattern::matches(QStringView text) const
{
    static const std::vector<Item> none;
    // A default-constructed pattern has no list and behaves like the empty pattern.
    const std::vector<Item> &items = m_items ? *m_items : none;
    // Tests one item against one folded unit. AnyRun is handled by the loop below before this is
    // called.
    const auto one = [](const Item &item, char16_t c) {
        switch (item.kind) {
        case Item::Literal:
            return item.ch == c;
        case Item::AnyOne:
            return true;
        case Item::Digit:
            return c >= u'0' && c <= u'9';
        case Item::Class: {
            bool in = false;
            for (const auto &[from, to] : item.ranges) {
                if (c >= from && c <= to) {
                    in = true;
                    break;
                }
            }
            return in != item.negate;
        }
        case Item::AnyRun:
            break;
        }
        return false;
    };
    // Each item but * consumes exactly one character, so backtracking to the last * suffices.
    size_t p = 0;
    // p is the current item and t the text position; starItem and starText remember the last star
    // and where its run ends. For "*ab" on "aab", the second a fails against b, the star takes in
    // the first a, and matching restarts at position 1 and succeeds.
    qsizetype t = 0;
    size_t starItem = size_t(-1);
    qsizetype starText = 0;
    const qsizetype n = text.size();
    while (t < n) {
        if (p < items.size() && items[p].kind == Item::AnyRun) {
            starItem = p++;
            starText = t;
        } else if (p < items.size() && one(items[p], foldUnit(text[t].unicode()))) {
            ++p;
            ++t;
        } else if (starItem != size_t(-1)) {
            // Lets the last star take in one more unit and retries the items after it. Without a
            // star a mismatch is final.
            p = starItem + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so "ab*" accepts "ab".
    while (p < items.size() && items[p].kind == Item::AnyRun)
        ++p;
    return p == items.size();
}

int JetCompareText(const QString &a, const QString &b)
{
    return compareTexts(a, b);
}

// JetCompareText returns 0 only for texts of equal length whose folded units all agree, and these
// units are what this key holds. Both must go on using foldUnit, or equal texts would land under
// different hash keys.
QString JetFoldText(const QString &text)
{
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = QChar(foldUnit(text[i].unicode()));
    return folded;
}

bool JetLike(const QString &text, const QString &pattern)
{
    return JetPattern::compile(pattern).matches(text);
}

QString IsoFromDayNumber(double days)
{
    // The fraction is the time of day even before the base date, so its sign is dropped: -1.25 is
    // day -1 at 06:00, which gives "1899-12-29 06:00:00".
    const double whole = std::trunc(days);
    const qint64 msecs = std::llround(std::fabs(days - whole) * 86400000.0);
    const qint64 secs = (msecs + 500) / 1000;
    // Rounding to seconds can reach a full day. 1.999999 rounds to 86400 seconds, which carries
    // one day and gives "1900-01-01 00:00:00" instead of an hour of 24.
    const QDate date = QDate(1899, 12, 30).addDays(qint64(whole) + secs / 86400);
    const qint64 s = secs % 86400;
    return QStringLiteral("%1 %2:%3:%4")
        .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

namespace {

// Text length in UTF-16 units, as Jet and the fields count (a character outside the Basic
// Multilingual Plane counts two); bytes for binary data.
void lengthFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        // Leaving without setting a result makes it Null, which the functions below rely on too.
        return;
    case SQLITE_BLOB:
        sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
        return;
    default: {
        const auto *p = sqlite3_value_text(argv[0]);
        const int n = sqlite3_value_bytes(argv[0]);
        sqlite3_int64 units = 0;
        for (int i = 0; i < n; ++i) {
            const unsigned char c = p[i];
            // Counts first bytes and skips continuation bytes. A first byte from 0xF0 on opens a
            // four-byte character, which is a surrogate pair in UTF-16: "a" plus one such
            // character gives 3.
            if ((c & 0xC0) != 0x80)
                units += c >= 0xF0 ? 2 : 1;
        }
        sqlite3_result_int64(ctx, units);
    }
    }
}

// Jet's &: Null counts as empty text; only when every part is Null is the result Null.
void concatFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        any = true;
        out.append(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])),
            sqlite3_value_bytes(argv[i]));
    }
    // The buffer is gone when this function returns, so SQLite is told to make its own copy.
    if (any)
        sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// A value stored in a Yes/No column: any non-zero number is True (-1).
void boolFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return;
    // Text is read as a number first: '2' gives -1, and text without a leading number counts as 0
    // and gives False.
    sqlite3_result_int(ctx, sqlite3_value_double(v) != 0 ? -1 : 0);
}

// A value stored in a Currency column: four decimals, as a field rounds it.
void currencyFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_value *v = argv[0];
    // Numeric text such as '12.5' counts as a number here and is rounded as well.
    const int kind = sqlite3_value_numeric_type(v);
    if (kind == SQLITE_NULL)
        return;
    if (kind != SQLITE_INTEGER && kind != SQLITE_FLOAT) {
        sqlite3_result_value(ctx, v); // the column refuses what is no number
        return;
    }
    // In the default rounding mode a tie goes to the even digit: 0.03125 becomes 312.5, then 312,
    // and the result is 0.0312.
    sqlite3_result_double(ctx, std::nearbyint(sqlite3_value_double(v) * 10000.0) / 10000.0);
}

} // namespace

void RegisterJetFunctions(sqlite3 *db)
{
    // Usable in the schema's checks: innocuous.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // An argument count of -1 accepts any number of arguments. The "length" entry takes the place
    // of SQLite's own function of that name on this connection.
    const struct {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    } functions[] = {
        {"length", 1, lengthFunction},
        {jet::kConcatFunction, -1, concatFunction},
        {jet::kBoolFunction, 1, boolFunction},
        {jet::kCurrencyFunction, 1, currencyFunction},
    };
    for (const auto &f : functions) {
        if (sqlite3_create_function(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr)
            != SQLITE_OK)
            throw Error(errCannotOpen, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    int rc = sqlite3_create_collation(db, "JETNOCASE", SQLITE_UTF8, nullptr, collateJet);
    if (rc == SQLITE_OK) {
        // Redefining the two-argument like changes what the LIKE operator does on this connection.
        // It runs only if the collation was registered, so the error text below belongs to the
        // step that failed.
        rc = sqlite3_create_function(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
            likeFunction, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        throw Error(errCannotOpen, QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace dao
