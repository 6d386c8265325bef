// Statement reuse: callers splice ids and texts into their Jet SQL, so most statements differ only
// in their literals. Each shape is translated once; its integer and text literals become bound
// parameters of one prepared statement that is kept between uses.
#include "platform/dao/DaoInternal.h"
#include "platform/dao/JetSqlInternal.h"
#include "platform/dao/Query.h"

#include <QHash>

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dao::detail {

namespace {

constexpr int kMaxIdlePerText = 4;
constexpr int kMaxIdle = 400;
constexpr int kMaxShapes = 2000;

// A literal of the Jet text: 'i' integer, 'r' other number (kept in the text), 's' text.
struct JetLiteral {
    char kind;
    QString text; // integer/number as written, text unquoted
};

// Word characters of plain ASCII, looked up for every character of every statement: a table
// measured faster here than QChar's own inline test.
constexpr std::array<bool, 128> kAsciiWord = [] {
    std::array<bool, 128> table {};
    for (int c = 0; c < 128; ++c)
        table[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '_';
    return table;
}();

inline bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 ? kAsciiWord[u] : c.isLetterOrNumber();
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The Jet text with every literal replaced by a mark (\x01 and its kind); false when the text
// cannot be read this way (the translator then reports what is wrong with it).
bool jetShape(const QString &sql, QString *key, std::vector<JetLiteral> *literals)
{
    // Every open and every Execute passes through here: the key is written into a buffer of
    // its largest size (a one-digit number becomes a two-character mark) and cut to length.
    const qsizetype n = sql.size();
    key->resize(2 * n);
    QChar *out = key->data();
    const QChar *in = sql.constData();
    const auto copy = [&](qsizetype from, qsizetype to) {
        std::copy(in + from, in + to, out);
        out += to - from;
    };
    const auto mark = [&](char kind) {
        *out++ = QChar(0x01);
        *out++ = QLatin1Char(kind);
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = in[i];
        if (c == u'"' || c == u'\'') {
            QString text;
            const qsizetype j = jet::quotedEnd(sql, i, &text);
            if (j < 0)
                return false;
            literals->push_back({'s', text});
            mark('s');
            i = j + 1;
        } else if (c == u'[' || c == u'#') {
            const qsizetype close = sql.indexOf(c == u'[' ? u']' : u'#', i + 1);
            if (close < 0)
                return false;
            copy(i, close + 1);
            i = close + 1;
        } else if (isAsciiDigit(c) || (c.unicode() >= 0x80 && c.isDigit())
            || (c == u'.' && i + 1 < n && in[i + 1].isDigit())) {
            bool integer = true;
            const qsizetype j = jet::numberEnd(sql, i, &integer);
            if (j < n && isWordChar(in[j]))
                return false;
            literals->push_back({integer ? 'i' : 'r', sql.mid(i, j - i)});
            mark(integer ? 'i' : 'r');
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(in[j]))
                ++j;
            copy(i, j);
            i = j;
        } else {
            // Control characters cannot be marks of the caller's own.
            if (c.unicode() < 0x20 && !c.isSpace())
                return false;
            *out++ = c;
            ++i;
        }
    }
    key->truncate(out - key->constData());
    return true;
}

// Jet text of a shape with the given literal texts ('s' quoted here).
QString jetText(const QString &key, const std::vector<JetLiteral> &literals)
{
    QString out;
    out.reserve(key.size() + 16 * qsizetype(literals.size()));
    size_t k = 0;
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (key.at(i) != u'\x01') {
            out += key.at(i);
            continue;
        }
        const JetLiteral &l = literals[k++];
        ++i;
        if (l.kind == 's') {
            out += u'\'';
            out += QString(l.text).replace(QLatin1String("'"), QLatin1String("''"));
            out += u'\'';
        } else {
            out += l.text;
        }
    }
    return out;
}

bool parseInteger(const QString &digits, qint64 *value)
{
    bool ok = false;
    *value = digits.toLongLong(&ok);
    return ok;
}

bool isKeyword(QStringView word, const char *kw)
{
    return word.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
}

// Replaces the integer and text literals of translated SQL by ? (values in order). Literals of
// select lists (they name result columns) and of ORDER/GROUP BY lists (a number there is a column
// position) stay. False when the text is not one this can read safely.
bool liftLiterals(const QString &sql, QString *templ, std::vector<Literal> *values)
{
    struct Level {
        bool selectList = false;
        bool byList = false;
    };
    std::vector<Level> levels(1);
    const auto liftable = [&] {
        for (const Level &l : levels)
            if (l.selectList || l.byList)
                return false;
        return true;
    };
    const qsizetype n = sql.size();
    templ->reserve(n);
    QStringView previousWord;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'') {
            QString text;
            const qsizetype j = jet::quotedEnd(sql, i, &text);
            if (j < 0)
                return false;
            // X'..' is a blob.
            const bool blob = i > 0 && (sql.at(i - 1) == u'x' || sql.at(i - 1) == u'X');
            if (!blob && liftable()) {
                values->push_back({true, 0, text});
                *templ += u'?';
            } else {
                *templ += QStringView(sql).mid(i, j + 1 - i);
            }
            i = j + 1;
            previousWord = QStringView();
        } else if (c == u'"' || c == u'[' || c == u'`') {
            const qsizetype j
                = c == u'[' ? sql.indexOf(u']', i + 1) : jet::quotedEnd(sql, i, nullptr);
            if (j < 0)
                return false;
            *templ += QStringView(sql).mid(i, j + 1 - i);
            i = j + 1;
            previousWord = QStringView();
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            // A number; only a plain integer is lifted.
            bool integer = true;
            qsizetype j = jet::numberEnd(sql, i, &integer);
            while (j < n && isWordChar(sql.at(j))) {
                integer = false;
                ++j;
            }
            qint64 v = 0;
            if (integer && liftable() && parseInteger(sql.mid(i, j - i), &v)) {
                values->push_back({false, v, QString()});
                *templ += u'?';
            } else {
                *templ += QStringView(sql).mid(i, j - i);
            }
            previousWord = QStringView();
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql.at(j)))
                ++j;
            const QStringView word = QStringView(sql).mid(i, j - i);
            *templ += word;
            Level &top = levels.back();
            if (isKeyword(word, "SELECT")) {
                top.selectList = true;
                top.byList = false;
            } else if (isKeyword(word, "FROM")) {
                top.selectList = false;
            } else if (isKeyword(word, "BY")
                && (isKeyword(previousWord, "ORDER") || isKeyword(previousWord, "GROUP"))) {
                top.byList = true;
            } else if (isKeyword(word, "LIMIT") || isKeyword(word, "HAVING")
                || isKeyword(word, "UNION") || isKeyword(word, "INTERSECT")
                || isKeyword(word, "EXCEPT") || isKeyword(word, "WINDOW")) {
                top.byList = false;
            }
            previousWord = word;
            i = j;
        } else if (c == u'?' || c == u':' || c == u'@' || c == u'$'
            || (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-')
            || (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*')) {
            return false; // parameters or comments of its own
        } else {
            if (c == u'(') {
                levels.push_back(Level());
            } else if (c == u')') {
                if (levels.size() > 1)
                    levels.pop_back();
            }
            *templ += c;
            if (!c.isSpace())
                previousWord = QStringView();
            ++i;
        }
    }
    return true;
}

} // namespace

Stmt::~Stmt()
{
    if (m_pool && m_s)
        m_pool->giveBack(m_s, m_text, m_generation);
    else
        sqlite3_finalize(m_s);
}

void bindLiterals(sqlite3_stmt *stmt, const std::vector<Literal> &values)
{
    for (size_t k = 0; k < values.size(); ++k) {
        const Literal &v = values[k];
        if (v.isText)
            bindText(stmt, int(k) + 1, v.text);
        else
            sqlite3_bind_int64(stmt, int(k) + 1, v.number);
    }
}

Stmt DatabaseImpl::take(const QByteArray &utf8)
{
    if (!db)
        raise(errObjectClosed);
    auto it = idleStmts.find(utf8);
    if (it != idleStmts.end() && !it->empty()) {
        sqlite3_stmt *s = it->back();
        it->pop_back();
        --idleCount;
        return Stmt(s, this, utf8, stmtGeneration);
    }
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &s, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(db, rc);
    return Stmt(s, this, utf8, stmtGeneration);
}

void DatabaseImpl::giveBack(sqlite3_stmt *stmt, const QByteArray &text, int generation)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!db || sqlite3_db_handle(stmt) != db || generation != stmtGeneration) {
        sqlite3_finalize(stmt);
        return;
    }
    if (idleCount >= kMaxIdle)
        dropIdleStatements();
    std::vector<sqlite3_stmt *> &idle = idleStmts[text];
    if (int(idle.size()) >= kMaxIdlePerText) {
        sqlite3_finalize(stmt);
        return;
    }
    idle.push_back(stmt);
    ++idleCount;
}

void DatabaseImpl::dropIdleStatements()
{
    ++stmtGeneration;
    for (auto &idle : idleStmts)
        for (sqlite3_stmt *s : idle)
            sqlite3_finalize(s);
    idleStmts.clear();
    idleCount = 0;
}

ShapePlan *DatabaseImpl::shapeOf(const QString &jetSql, std::vector<Literal> *values)
{
    if (server)
        return nullptr; // the server keeps its own statement plans
    // Scratch kept between calls: the key and the literal list are needed only for the look-up.
    thread_local QString key;
    thread_local std::vector<JetLiteral> literals;
    literals.clear();
    if (!jetShape(jetSql, &key, &literals))
        return nullptr;
    auto it = shapes.find(key);
    if (it == shapes.end()) {
        if (shapes.size() >= kMaxShapes)
            shapes.clear();
        ShapePlan plan;
        plan.literalCount = int(literals.size());
        // The same shape translated with other literals must give the same text with exactly
        // those literals in place: then (and only then) the literals can be bound.
        std::vector<JetLiteral> probe = literals;
        bool distinct = true;
        for (size_t k = 0; k < probe.size(); ++k) {
            if (probe[k].kind == 's')
                probe[k].text = QStringLiteral("\x02%1\x03").arg(k);
            else if (probe[k].kind == 'i')
                probe[k].text = QString::number(1000000007 + qint64(k) * 1000);
            distinct = distinct && (probe[k].kind == 'r' || probe[k].text != literals[k].text);
        }
        try {
            QString templ, probeTempl;
            std::vector<Literal> bound, probeBound;
            const auto translateProbe = [&] {
                probeTempl.clear();
                probeBound.clear();
                return liftLiterals(translate(jetText(key, probe)), &probeTempl, &probeBound);
            };
            const bool lifted = distinct && liftLiterals(translate(jetSql), &templ, &bound);
            bool same = lifted && translateProbe() && templ == probeTempl;
            // Literals of a select list (a sub-select there included) stay in the text, so
            // their probes show there as written: probed again with those kept, the others
            // can still be bound (the kept ones must then come again as written).
            if (lifted && !same) {
                bool kept = false;
                for (size_t k = 0; k < probe.size(); ++k) {
                    if (probe[k].kind != 'r' && probeTempl.contains(probe[k].text)) {
                        probe[k].text = literals[k].text;
                        kept = true;
                    }
                }
                same = kept && translateProbe() && templ == probeTempl;
            }
            if (same && bound.size() == probeBound.size()) {
                plan.reusable = true;
                std::vector<char> used(literals.size(), 0);
                // The literals that could stand behind a probed value, in their order: an id
                // list of many thousand literals must not be searched once per bound value.
                const auto keyOf = [](const Literal &l) {
                    return l.isText ? u's' + l.text : u'i' + QString::number(l.number);
                };
                QHash<QString, std::vector<size_t>> byProbe;
                for (size_t k = 0; k < probe.size(); ++k) {
                    Literal probed {
                        probe[k].kind == 's', 0, probe[k].kind == 's' ? probe[k].text : QString()};
                    if (probe[k].kind == 'r'
                        || (!probed.isText && !parseInteger(probe[k].text, &probed.number)))
                        continue;
                    byProbe[keyOf(probed)].push_back(k);
                }
                for (size_t j = 0; j < bound.size() && plan.reusable; ++j) {
                    if (bound[j] == probeBound[j]) {
                        plan.source.push_back(-1); // the translator's own constant
                        plan.constants.push_back(bound[j]);
                        continue;
                    }
                    int from = -1;
                    const auto candidates = byProbe.constFind(keyOf(probeBound[j]));
                    for (size_t c = 0;
                         candidates != byProbe.cend() && c < candidates->size() && from < 0; ++c) {
                        const size_t k = (*candidates)[c];
                        if (literals[k].kind == 'r' || used[k])
                            continue;
                        const bool isText = literals[k].kind == 's';
                        Literal original {isText, 0, isText ? literals[k].text : QString()};
                        Literal probed {isText, 0, isText ? probe[k].text : QString()};
                        if (!isText
                            && (!parseInteger(literals[k].text, &original.number)
                                || !parseInteger(probe[k].text, &probed.number)))
                            continue;
                        if (bound[j] == original && probeBound[j] == probed)
                            from = int(k);
                    }
                    if (from < 0) {
                        plan.reusable = false;
                        break;
                    }
                    used[size_t(from)] = 1;
                    plan.source.push_back(from);
                    plan.constants.push_back(Literal());
                }
                // A literal that stayed in the text must come again exactly as written.
                for (size_t k = 0; k < literals.size() && plan.reusable; ++k) {
                    if (used[k])
                        continue;
                    plan.fixed.push_back({int(k), literals[k].text});
                }
                if (plan.reusable) {
                    plan.sql = templ;
                    plan.utf8 = templ.toUtf8();
                }
            }
        } catch (const Error &) {
            plan.reusable = false; // the text itself reports its error on the ordinary path
        }
        it = shapes.insert(key, plan);
    }
    ShapePlan &plan = it.value();
    if (!plan.reusable || plan.isTable || plan.literalCount != int(literals.size()))
        return nullptr;
    for (const auto &[k, text] : plan.fixed)
        if (literals[size_t(k)].text != text)
            return nullptr;
    values->clear();
    values->reserve(plan.source.size());
    for (size_t j = 0; j < plan.source.size(); ++j) {
        const int k = plan.source[j];
        if (k < 0) {
            values->push_back(plan.constants[j]);
        } else if (literals[size_t(k)].kind == 's') {
            values->push_back({true, 0, literals[size_t(k)].text});
        } else {
            Literal v;
            if (!parseInteger(literals[size_t(k)].text, &v.number))
                return nullptr;
            values->push_back(v);
        }
    }
    return &plan;
}

// ---------------------------------------------------------------------------------------------
// Typed queries

class QueryImpl {
public:
    ~QueryImpl()
    {
        if (db)
            db->queries.erase(this);
    }

    DatabaseImpl *db = nullptr;
    QString source; // the Jet text as prepared
    bool shaped = false; // key and literals hold the text's shape
    QString key;
    // Current values ('s' unquoted, 'i' digits). A number set is written as digits only when
    // the text is asked for (numberTextDue): a bound run reads `numbers`, and a query run once
    // per recipe of an export would otherwise make a string each time.
    mutable std::vector<JetLiteral> literals;
    std::vector<qint64> numbers; // current values of the 'i' literals
    mutable std::vector<bool> numberTextDue;

    const QString &literalText(size_t k) const
    {
        if (numberTextDue[k]) {
            literals[k].text = QString::number(numbers[k]);
            numberTextDue[k] = false;
        }
        return literals[k].text;
    }

    // The prepared statement while the shape binds every value; otherwise each run opens a
    // record set of the Jet text with the values written in (a server, or a text that cannot
    // be bound).
    Stmt stmt;
    int generation = -1;
    std::vector<int> sourceMap;
    std::vector<Literal> constants;
    std::vector<std::pair<int, QString>> fixed;
    std::vector<Literal> bound;

    bool running = false;
    bool prepared = false; // the last run used stmt
    bool first = false;
    int firstRc = SQLITE_DONE;
    std::unique_ptr<Recordset> rs;
    // The current row's values, each fetched on its first read: a typed read often asks a
    // column twice (Null, then its value), and every fetch takes the connection's lock.
    mutable std::vector<sqlite3_value *> rowValues;

    QString text() const
    {
        if (!shaped)
            return source;
        for (size_t k = 0; k < literals.size(); ++k)
            literalText(k);
        return jetText(key, literals);
    }

    void requireOpen() const
    {
        if (!db || !db->isOpen())
            raise(errObjectClosed);
    }

    // Prepares the statement of the current shape when it can bind these values.
    bool prepareFast()
    {
        if (db->server || !shaped)
            return false;
        if (stmt && generation == db->stmtGeneration)
            return true;
        stmt = Stmt();
        std::vector<Literal> values;
        const ShapePlan *plan = db->shapeOf(text(), &values);
        if (!plan)
            return false;
        sourceMap = plan->source;
        constants = plan->constants;
        fixed = plan->fixed;
        stmt = db->take(plan->utf8); // from the connection's pool, and back to it
        if (!stmt || !sqlite3_stmt_readonly(stmt)) {
            stmt = Stmt();
            raise(errInvalidArgument, source);
        }
        generation = db->stmtGeneration;
        return true;
    }

    bool bindsCurrentValues() const
    {
        for (const auto &[k, written] : fixed)
            if (literalText(size_t(k)) != written)
                return false;
        return true;
    }

    int stepFirst()
    {
        bound.resize(sourceMap.size());
        for (size_t j = 0; j < sourceMap.size(); ++j) {
            const int k = sourceMap[j];
            if (k < 0)
                bound[j] = constants[j];
            else if (literals[size_t(k)].kind == 's')
                bound[j] = {true, 0, literals[size_t(k)].text};
            else
                bound[j] = {false, numbers[size_t(k)], QString()};
        }
        sqlite3_reset(stmt);
        bindLiterals(stmt, bound);
        return sqlite3_step(stmt);
    }

    void start()
    {
        requireOpen();
        db->syncSchema(false);
        if (prepareFast() && bindsCurrentValues()) {
            firstRc = stepFirst();
            // The first step started the read: a schema change committed meanwhile is seen now.
            if (db->dataVersionMoved()) {
                const int before = db->cachedSchemaVersion;
                db->syncSchema(true);
                if (db->cachedSchemaVersion != before) {
                    sqlite3_reset(stmt);
                    start();
                    return;
                }
            }
            rs.reset();
            prepared = true;
        } else {
            stmt = Stmt();
            rs = db->openRecordset(text(), dbOpenForwardOnly, dbReadOnly);
            prepared = false;
        }
        running = true;
        first = true;
    }

    bool next()
    {
        if (!running)
            start();
        else
            requireOpen();
        const bool wasFirst = std::exchange(first, false);
        if (rs) {
            if (!wasFirst)
                rs->MoveNext();
            if (!rs->EOF())
                return true;
            rs.reset();
            running = false;
            return false;
        }
        const int rc = wasFirst ? firstRc : sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            rowValues.assign(size_t(sqlite3_column_count(stmt)), nullptr);
            return true;
        }
        running = false;
        if (rc != SQLITE_DONE) {
            Error e = sqliteError(db->db, rc);
            sqlite3_reset(stmt);
            throw e;
        }
        sqlite3_reset(stmt);
        return false;
    }

    void reset()
    {
        if (stmt)
            sqlite3_reset(stmt);
        rs.reset();
        running = false;
    }

    void setValue(int literal, char kind)
    {
        if (literal < 0 || size_t(literal) >= literals.size()
            || literals[size_t(literal)].kind != kind)
            raise(errInvalidArgument, QString::number(literal));
        reset();
    }

    QVariant value(int column) const
    {
        requireCurrent();
        return rs->Fields(column).Value();
    }

    void requireCurrent() const
    {
        requireOpen();
        if (!running || first)
            raise(errNoCurrentRecord);
    }

    sqlite3_value *column(int index) const
    {
        requireCurrent();
        if (index < 0 || size_t(index) >= rowValues.size())
            raise(errItemNotFound, QString::number(index));
        sqlite3_value *&value = rowValues[size_t(index)];
        if (!value)
            value = sqlite3_column_value(stmt, index);
        return value;
    }
};

void detachQuery(QueryImpl *query)
{
    query->reset();
    query->stmt = Stmt();
    query->db = nullptr;
}

} // namespace dao::detail

namespace dao {

namespace {

// Writes the 16 bytes at in as characters at out and returns how many of them come before the
// first that is not ASCII (16 when all are).
int widenAscii16(const unsigned char *in, char16_t *out)
{
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    const unsigned high = unsigned(_mm_movemask_epi8(bytes));
    return high == 0 ? 16 : int(qCountTrailingZeroBits(high));
#else
    int k = 0;
    for (; k < 16 && in[k] < 0x80; ++k)
        out[k] = in[k];
    return k;
#endif
}

// UTF-8 of n > 0 bytes into `into` (in its own storage when that is not shared), for the texts
// a recipe holds: ASCII sixteen bytes a step, and the two-byte sequences (Latin-1, the umlauts
// among them) one by one. False at any other sequence or an invalid one, which is left to
// QString::fromUtf8; what is decoded here is exactly what it gives.
bool decodeShortUtf8(const unsigned char *p, qsizetype n, QString &into)
{
    // A string read again row after row often has the length it needs already.
    if (into.size() != n)
        into.resize(n);
    char16_t *out = reinterpret_cast<char16_t *>(into.data());
    qsizetype i = 0;
    qsizetype o = 0; // never past i: the sixteen characters written ahead stay inside n
    if (n < 16) {
        // Plain ASCII (most short texts) in one simple pass that copies and looks at once.
        unsigned char any = 0;
        for (qsizetype k = 0; k < n; ++k) {
            out[k] = p[k];
            any |= p[k];
        }
        if (any < 0x80)
            return true;
    } else {
        // Longer texts sixteen bytes a step while they stay ASCII; the last step ends at the
        // last byte (it writes again what the step before wrote, unchanged).
        while (n - i >= 16) {
            const int ascii = widenAscii16(p + i, out + i);
            i += ascii;
            if (ascii != 16)
                break;
        }
        if (i == n || (n - i < 16 && widenAscii16(p + n - 16, out + n - 16) == 16))
            return true;
        o = i;
    }
    while (i < n) {
        if (n - i >= 16) {
            const int ascii = widenAscii16(p + i, out + o);
            i += ascii;
            o += ascii;
            if (ascii == 16)
                continue;
        } else if (p[i] < 0x80) {
            out[o++] = p[i++];
            continue;
        }
        const unsigned lead = p[i];
        if (lead < 0xC2 || lead > 0xDF || i + 1 >= n || (p[i + 1] & 0xC0) != 0x80)
            return false;
        out[o++] = char16_t(((lead & 0x1F) << 6) | (p[i + 1] & 0x3F));
        i += 2;
    }
    into.truncate(o);
    return true;
}

} // namespace

using detail::QueryImpl;

Query::Query(std::unique_ptr<QueryImpl> impl)
    : d(std::move(impl))
{
}

Query::~Query() = default;

int Query::Values() const
{
    return int(d->literals.size());
}

void Query::SetText(int literal, const QString &value)
{
    d->setValue(literal, 's');
    d->literals[size_t(literal)].text = value;
}

void Query::SetNumber(int literal, qint64 value)
{
    d->setValue(literal, 'i');
    d->numbers[size_t(literal)] = value;
    d->numberTextDue[size_t(literal)] = true;
}

bool Query::Next()
{
    return d->next();
}

void Query::Reset()
{
    d->reset();
}

bool Query::Prepared() const
{
    return d->prepared;
}

bool Query::IsNull(int column) const
{
    if (d->rs)
        return d->value(column).isNull();
    return sqlite3_value_type(d->column(column)) == SQLITE_NULL;
}

qint64 Query::Number(int column) const
{
    if (d->rs)
        return d->value(column).toLongLong();
    return sqlite3_value_int64(d->column(column));
}

double Query::Double(int column) const
{
    if (d->rs)
        return d->value(column).toDouble();
    return sqlite3_value_double(d->column(column));
}

bool Query::Bool(int column) const
{
    if (d->rs)
        return d->value(column).toBool();
    // A stored whole number (-1/0) is the usual form: no QVariant for it.
    sqlite3_value *v = d->column(column);
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v) != 0;
    return detail::columnValue(d->stmt, column, dbBoolean).toBool();
}

QString Query::Text(int column) const
{
    if (d->rs)
        return d->value(column).toString();
    sqlite3_value *v = d->column(column);
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return QString();
    const auto *p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    QString text;
    if (n > 0 && decodeShortUtf8(p, n, text))
        return text;
    return QString::fromUtf8(reinterpret_cast<const char *>(p), n);
}

void Query::ReadText(int column, QString &into) const
{
    if (d->rs) {
        into = d->value(column).toString();
        return;
    }
    sqlite3_value *v = d->column(column);
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        into = QString();
        return;
    }
    const auto *p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    if (n == 0 || !decodeShortUtf8(p, n, into))
        into = QString::fromUtf8(reinterpret_cast<const char *>(p), n);
}

void Query::AppendUtf8(int column, QByteArray &to) const
{
    if (d->rs) {
        to += d->value(column).toString().toUtf8();
        return;
    }
    sqlite3_value *v = d->column(column);
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return;
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    to.append(p, sqlite3_value_bytes(v));
}

QDateTime Query::Date(int column) const
{
    if (d->rs)
        return d->value(column).toDateTime();
    d->column(column);
    return detail::presentDate(detail::columnValue(d->stmt, column, dbDate)).toDateTime();
}

std::unique_ptr<Query> Prepare(Database &db, const QString &jetSql)
{
    detail::DatabaseImpl *d = detail::implOf(db);
    if (!d || !d->isOpen())
        detail::raise(errObjectClosed);
    auto impl = std::make_unique<QueryImpl>();
    impl->source = jetSql;
    impl->shaped = detail::jetShape(jetSql, &impl->key, &impl->literals);
    if (!impl->shaped)
        impl->literals.clear();
    impl->numbers.assign(impl->literals.size(), 0);
    impl->numberTextDue.assign(impl->literals.size(), false);
    for (size_t k = 0; k < impl->literals.size(); ++k) {
        if (impl->literals[k].kind == 'i')
            detail::parseInteger(impl->literals[k].text, &impl->numbers[k]);
    }
    impl->db = d;
    d->queries.insert(impl.get());
    return std::unique_ptr<Query>(new Query(std::move(impl)));
}

} // namespace dao
