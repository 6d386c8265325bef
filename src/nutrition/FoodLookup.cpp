#include "nutrition/FoodLookup.h"

#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"
#include "platform/dao/JetSql.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace nutrition {

namespace {

struct LookupCache {
    std::vector<BLSLookupEntry> entries; // slot 0 unused; empty = never created
    qint32 calls = 0;
    qint32 hits = 0;
    // Upper-cased KeyText and SearchText to the ascending indexes of the entries holding them,
    // so a scan for the first equal entry costs one hash look-up.
    QHash<QString, std::vector<qint32>> byKey;
    QHash<QString, std::vector<qint32>> bySearch;
    // Texts the database had no food for (with the pass options), until the next reset: a
    // repeated unknown ingredient costs no queries. Only kept for one database.
    QSet<QString> misses;
    const dao::Database *missesOf = nullptr;
    quint32 generation = 0;
};

LookupCache &cache()
{
    static LookupCache c;
    return c;
}

void addIndex(QHash<QString, std::vector<qint32>> &map, const QString &text, qint32 index)
{
    std::vector<qint32> &list = map[text.toUpper()];
    list.insert(std::lower_bound(list.begin(), list.end(), index), index);
}

void removeIndex(QHash<QString, std::vector<qint32>> &map, const QString &text, qint32 index)
{
    const auto it = map.find(text.toUpper());
    if (it == map.end())
        return;
    std::vector<qint32> &list = *it;
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
    if (list.empty())
        map.erase(it);
}

qint32 firstIndex(const QHash<QString, std::vector<qint32>> &map, const QString &upper)
{
    const auto it = map.constFind(upper);
    return it == map.constEnd() || it->empty() ? 0 : it->front();
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

bool isComponentCode(const QString &code)
{
    return code.startsWith(u'X') || code.startsWith(u'Y');
}

struct PassState {
    BLSLookupEntry best;
    bool hasBest() const { return best.ID != 0; }
};

void takeSynonymRow(PassState &s, const QString &key, qint32 id, const QString &code, bool main)
{
    if (isComponentCode(code))
        return;
    const quint8 z = TrailingZeroCount(code);
    const bool better
        = !s.hasBest() || (main && !s.best.MainFlag) || key.size() < s.best.KeyText.size();
    const bool general = z > s.best.TrailingZeros || (s.best.TrailingZeros == 0 && !s.hasBest());
    if (better && general)
        s.best = {key, id, code, QString(), main, z};
}

void takeNameRow(PassState &s, const QString &name, qint32 id, const QString &code, bool main)
{
    if (isComponentCode(code))
        return;
    const quint8 z = TrailingZeroCount(code);
    if (z > s.best.TrailingZeros || (!s.hasBest() && s.best.TrailingZeros == 0))
        s.best = {name, id, code, QString(), main, z};
}

// The synonyms and names a pass looks at, read once per cache generation: a long import
// repeats thousands of lookups, and a pattern over every food name cannot use an index. The
// rows keep the order the queries sort by (main foods first, then the name in Jet's order);
// composite dishes, which a pass always passes over, are left out.
struct Candidate {
    QString text;
    qint32 id = 0;
    QString code;
    bool main = false;
};

struct CandidateList {
    std::vector<Candidate> rows;
    QHash<QString, std::vector<qint32>> equal; // JetFoldText -> rows, in order
    QHash<char16_t, std::vector<qint32>> byFirst; // folded first character -> rows, in order

    void finish()
    {
        std::stable_sort(rows.begin(), rows.end(), [](const Candidate &a, const Candidate &b) {
            if (a.main != b.main)
                return a.main;
            return dao::JetCompareText(a.text, b.text) < 0;
        });
        for (qint32 i = 0; i < qint32(rows.size()); ++i) {
            equal[dao::JetFoldText(rows[size_t(i)].text)].push_back(i);
            byFirst[rows[size_t(i)].text[0].toCaseFolded().unicode()].push_back(i);
        }
    }
};

struct Snapshot {
    const dao::Database *db = nullptr;
    QString dbName;
    quint32 generation = 0;
    bool english = false;
    CandidateList synonyms;
    CandidateList names;
};

void readRows(dao::Database &db, const QString &sql, CandidateList &list)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        const QString text = textOf(rs->Fields(0).Value());
        const QString code = textOf(rs->Fields(2).Value());
        if (text.isEmpty() || isComponentCode(code))
            continue;
        list.rows.push_back(
            {text, rs->Fields(1).Value().toInt(), code, rs->Fields(3).Value().toInt() != 0});
    }
    list.finish();
}

// The candidates of db for the name column; read again after a reset. A failure to read them
// reaches the caller.
const Snapshot &snapshot(dao::Database &db, bool english, quint32 generation)
{
    static std::optional<Snapshot> kept[2];
    std::optional<Snapshot> &s = kept[english ? 1 : 0];
    if (s && s->db == &db && s->dbName == db.Name() && s->generation == generation)
        return *s;
    s.reset();
    Snapshot fresh;
    fresh.db = &db;
    fresh.dbName = db.Name();
    fresh.generation = generation;
    fresh.english = english;
    readRows(db,
        QStringLiteral("SELECT T_INFO_KEY.[KEY], T_BLS_KEY.ID, T_BLS_KEY.SBLS, "
                       "T_BLS_KEY.ProduktHauptFlag FROM T_INFO_KEY INNER JOIN T_BLS_KEY ON "
                       "T_INFO_KEY.ID = T_BLS_KEY.ID WHERE T_INFO_KEY.KEYTYPE=3"),
        fresh.synonyms);
    readRows(db,
        QStringLiteral("SELECT %1, ID, SBLS, ProduktHauptFlag FROM T_BLS_KEY")
            .arg(english ? QStringLiteral("STE") : QStringLiteral("ST")),
        fresh.names);
    s = std::move(fresh);
    return *s;
}

// The rows of a list a pass takes in order: equal texts (letter case ignored), or texts that
// begin with the text (Jet's LIKE of the escaped text and one trailing "*").
std::vector<qint32> passRows(const CandidateList &list, const QString &upper, bool prefix)
{
    if (!prefix)
        return list.equal.value(dao::JetFoldText(upper));
    std::vector<qint32> rows;
    const auto bucket = list.byFirst.constFind(upper[0].toCaseFolded().unicode());
    if (bucket == list.byFirst.constEnd())
        return rows;
    // Jet's LIKE decides; a text that does not even start with the text in another letter case
    // is passed over before it (most lookups of an import find nothing here).
    std::optional<dao::JetPattern> pattern;
    for (qint32 i : *bucket) {
        const QString &text = list.rows[size_t(i)].text;
        if (!text.startsWith(upper, Qt::CaseInsensitive))
            continue;
        if (!pattern)
            pattern = dao::JetPattern::compile(dao::LikeEscape(upper) + u'*');
        if (pattern->matches(text))
            rows.push_back(i);
    }
    return rows;
}

// One pass: equal names (prefix false) or names beginning with the text (prefix true). The
// text is compared as a value, never read as a pattern of its own.
std::optional<BLSLookupEntry> searchPass(const Snapshot &s, const QString &upper, bool prefix)
{
    PassState state;
    for (qint32 i : passRows(s.synonyms, upper, prefix)) {
        const Candidate &c = s.synonyms.rows[size_t(i)];
        takeSynonymRow(state, c.text, c.id, c.code, c.main);
    }
    for (qint32 i : passRows(s.names, upper, prefix)) {
        const Candidate &c = s.names.rows[size_t(i)];
        takeNameRow(state, c.text, c.id, c.code, c.main);
    }
    if (!state.hasBest())
        return std::nullopt;
    state.best.SearchText = upper;
    return state.best;
}

qint32 append(LookupCache &c, BLSLookupEntry entry)
{
    c.entries.push_back(std::move(entry));
    const qint32 index = qint32(c.entries.size() - 1);
    addIndex(c.byKey, c.entries.back().KeyText, index);
    addIndex(c.bySearch, c.entries.back().SearchText, index);
    return index;
}

} // namespace

quint8 TrailingZeroCount(const QString &code)
{
    quint8 n = 0;
    for (qsizetype i = code.size() - 1; i >= 0 && code[i] == u'0'; --i)
        ++n;
    return n;
}

qint32 BLSFindByName(dao::Database &db, const QString &text, bool allowLike, bool englishNames)
{
    LookupCache &c = cache();
    const QString upper = text.toUpper();
    if (c.entries.size() <= 1) {
        c.entries.assign(1, BLSLookupEntry());
        c.calls = 0;
        c.hits = 0;
    }
    ++c.calls;
    const qint32 byKey = firstIndex(c.byKey, upper);
    const qint32 bySearch = firstIndex(c.bySearch, upper);
    if (byKey || bySearch) {
        ++c.hits;
        return byKey && bySearch ? std::min(byKey, bySearch) : std::max(byKey, bySearch);
    }
    if (c.missesOf != &db) {
        c.misses.clear();
        c.missesOf = &db;
    }
    const QString missKey = upper + (allowLike ? u'\x01' : u'\x02') + (englishNames ? u'E' : u'D');
    if (c.misses.contains(missKey))
        return 0;
    const Snapshot &rows = snapshot(db, englishNames, c.generation);
    std::optional<BLSLookupEntry> found = searchPass(rows, upper, false);
    if (!found && allowLike && !upper.isEmpty())
        found = searchPass(rows, upper, true);
    if (!found) {
        c.misses.insert(missKey);
        return 0;
    }
    return append(c, std::move(*found));
}

const BLSLookupEntry &BLSLookupEntryAt(qint32 index)
{
    static const BLSLookupEntry none;
    const LookupCache &c = cache();
    if (index < 1 || index >= qint32(c.entries.size()))
        return none;
    return c.entries[size_t(index)];
}

void SetBLSLookupSearchText(qint32 index, const QString &searchText)
{
    LookupCache &c = cache();
    if (index < 1 || index >= qint32(c.entries.size()))
        return;
    BLSLookupEntry &e = c.entries[size_t(index)];
    removeIndex(c.bySearch, e.SearchText, index);
    e.SearchText = searchText;
    addIndex(c.bySearch, e.SearchText, index);
}

BLSLookupCounters BLSLookupStats()
{
    const LookupCache &c = cache();
    return {c.entries.empty() ? 0 : qint32(c.entries.size() - 1), c.hits, c.calls};
}

void ResetBLSLookupCache()
{
    LookupCache &c = cache();
    c.entries.assign(1, BLSLookupEntry());
    c.byKey.clear();
    c.bySearch.clear();
    c.misses.clear();
    c.missesOf = nullptr;
    ++c.generation;
}

quint32 BLSLookupGeneration()
{
    return cache().generation;
}

} // namespace nutrition
