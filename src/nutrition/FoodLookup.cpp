#include "nutrition/FoodLookup.h"

#include "nutrition/FoodWords.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

namespace nutrition {

namespace {

struct LookupCache {
    std::vector<BLSLookupEntry> entries; // slot 0 unused; empty = never created
    qint32 calls = 0;
    qint32 hits = 0;
    // The words of KeyText and SearchText (FoodWordKey) to the ascending indexes of the
    // entries holding them, so a scan for the first equal entry costs one hash look-up.
    QHash<QString, std::vector<qint32>> byKey;
    QHash<QString, std::vector<qint32>> bySearch;
    quint32 generation = 0;
};

LookupCache &cache()
{
    static LookupCache c;
    return c;
}

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

bool isComponentCode(const QString &code)
{
    return code.startsWith(u'X') || code.startsWith(u'Y');
}

void addIndex(QHash<QString, std::vector<qint32>> &map, const QString &key, qint32 index)
{
    std::vector<qint32> &list = map[key];
    list.insert(std::lower_bound(list.begin(), list.end(), index), index);
}

void removeIndex(QHash<QString, std::vector<qint32>> &map, const QString &key, qint32 index)
{
    const auto it = map.find(key);
    if (it == map.end())
        return;
    std::vector<qint32> &list = *it;
    list.erase(std::remove(list.begin(), list.end(), index), list.end());
    if (list.empty())
        map.erase(it);
}

qint32 firstIndex(const QHash<QString, std::vector<qint32>> &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() || it->empty() ? 0 : it->front();
}

// One synonym or food name a lookup can find.
struct Candidate {
    QString text; // as stored
    qint32 id = 0;
    QString code;
    bool main = false;
    bool synonym = false;
    // The plain food a cook means: a synonym (chosen for that), or a name with the word "roh".
    bool plain = false;
    quint8 zeros = 0;
};

// True when a is the better of two candidates for the same words: the plain raw food, then
// the shorter text, then the more general code (trailing zeros), then a main food; a tie
// stays with the earlier candidate.
bool better(const Candidate &a, const Candidate &b)
{
    if (a.plain != b.plain)
        return a.plain;
    if (a.text.size() != b.text.size())
        return a.text.size() < b.text.size();
    if (a.zeros != b.zeros)
        return a.zeros > b.zeros;
    return a.main && !b.main;
}

// The synonyms and names of one database, read once per cache generation, indexed by their
// whole words: every leading run of words of a candidate ("kartoffel", "kartoffel geschaelt",
// "kartoffel geschaelt roh") leads to the best candidate that has exactly these words and to
// the best one that begins with them. A lookup is one hash look-up of the text's words.
// The part of a food name before its first comma, bracket or slash.
QStringView headOf(const QString &name)
{
    qsizetype end = name.size();
    for (const QChar c : {QChar(u','), QChar(u'('), QChar(u'/')}) {
        const qsizetype at = name.indexOf(c);
        if (at >= 0)
            end = std::min(end, at);
    }
    return QStringView(name).left(end);
}

struct Catalogue {
    const dao::Database *db = nullptr;
    QString dbName;
    quint32 generation = 0;
    std::vector<Candidate> rows; // synonyms first, each kind main foods first, then by text
    struct Best {
        qint32 equal = -1;
        qint32 prefix = -1;
    };
    QHash<QString, Best> byWords;

    void take(qint32 &best, qint32 row)
    {
        if (best < 0 || better(rows[size_t(row)], rows[size_t(best)]))
            best = row;
    }

    void finish()
    {
        std::stable_sort(rows.begin(), rows.end(), [](const Candidate &a, const Candidate &b) {
            if (a.synonym != b.synonym)
                return a.synonym;
            if (a.main != b.main)
                return a.main;
            return dao::JetCompareText(a.text, b.text) < 0;
        });
        for (qint32 i = 0; i < qint32(rows.size()); ++i) {
            const QString &text = rows[size_t(i)].text;
            const QStringList words = FoodWords(text);
            // A text that starts with a small letter starts with an adjective ("getrocknete
            // Tomaten", "saure Sahne"): the adjective alone names no food. A tinned food
            // ("Rinderroulade Konserve") is not what a text means that does not say so.
            const bool noun = !text.trimmed().isEmpty() && !text.trimmed().front().isLower()
                && !words.contains(QLatin1String("konserve"));
            // A food name leads with its head, up to the first comma ("Hähnchen Brustfilet, roh",
            // "Chicken egg raw"): the head's first word alone names another food, unless only
            // "roh" follows it ("Tomate roh").
            const Candidate &c = rows[size_t(i)];
            const qsizetype head
                = c.synonym ? 1 : std::max<qsizetype>(1, FoodWords(headOf(text)).size());
            const bool rawRest = words.size() >= 2
                && (words.back() == QLatin1String("roh") || words.back() == QLatin1String("raw"));
            QString key;
            for (qsizetype w = 0; w < words.size(); ++w) {
                if (w > 0)
                    key += u' ';
                key += words[w];
                const bool whole = w + 1 == words.size();
                if (!whole && (!noun || (w + 1 < head && !(rawRest && w + 2 == words.size()))))
                    continue;
                Best &best = byWords[key];
                take(whole ? best.equal : best.prefix, i);
            }
        }
    }
};

void readRows(dao::Database &db, const QString &sql, bool synonyms, Catalogue &into)
{
    auto rs = db.OpenRecordset(sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
    for (; !rs->EOF(); rs->MoveNext()) {
        Candidate c;
        c.text = textOf(rs->Fields(0).Value());
        c.code = textOf(rs->Fields(2).Value());
        if (c.text.trimmed().isEmpty() || isComponentCode(c.code))
            continue;
        c.id = rs->Fields(1).Value().toInt();
        c.main = rs->Fields(3).Value().toInt() != 0;
        c.synonym = synonyms;
        const QStringList words = FoodWords(c.text);
        c.plain = synonyms || words.contains(QLatin1String("roh"))
            || words.contains(QLatin1String("raw"));
        c.zeros = TrailingZeroCount(c.code);
        into.rows.push_back(std::move(c));
    }
}

// The catalogue of db for the name column; read again after a reset. A failure to read it
// reaches the caller.
const Catalogue &catalogue(dao::Database &db, bool english, quint32 generation)
{
    static std::optional<Catalogue> kept[2];
    std::optional<Catalogue> &s = kept[english ? 1 : 0];
    if (s && s->db == &db && s->dbName == db.Name() && s->generation == generation)
        return *s;
    s.reset();
    Catalogue fresh;
    fresh.db = &db;
    fresh.dbName = db.Name();
    fresh.generation = generation;
    readRows(db,
        QStringLiteral("SELECT T_INFO_KEY.[KEY], T_BLS_KEY.ID, T_BLS_KEY.SBLS, "
                       "T_BLS_KEY.ProduktHauptFlag FROM T_INFO_KEY INNER JOIN T_BLS_KEY ON "
                       "T_INFO_KEY.ID = T_BLS_KEY.ID WHERE T_INFO_KEY.KEYTYPE=3"),
        true, fresh);
    readRows(db,
        QStringLiteral("SELECT %1, ID, SBLS, ProduktHauptFlag FROM T_BLS_KEY")
            .arg(english ? QStringLiteral("STE") : QStringLiteral("ST")),
        false, fresh);
    fresh.finish();
    s = std::move(fresh);
    return *s;
}

qint32 append(LookupCache &c, BLSLookupEntry entry)
{
    c.entries.push_back(std::move(entry));
    const qint32 index = qint32(c.entries.size() - 1);
    addIndex(c.byKey, FoodWordKey(c.entries.back().KeyText), index);
    addIndex(c.bySearch, FoodWordKey(c.entries.back().SearchText), index);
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
    if (c.entries.size() <= 1) {
        c.entries.assign(1, BLSLookupEntry());
        c.calls = 0;
        c.hits = 0;
    }
    ++c.calls;
    const QString key = FoodWordKey(text);
    const qint32 byKey = firstIndex(c.byKey, key);
    const qint32 bySearch = firstIndex(c.bySearch, key);
    if (byKey || bySearch) {
        ++c.hits;
        return byKey && bySearch ? std::min(byKey, bySearch) : std::max(byKey, bySearch);
    }
    if (key.isEmpty())
        return 0;
    const Catalogue &foods = catalogue(db, englishNames, c.generation);
    const auto found = foods.byWords.constFind(key);
    if (found == foods.byWords.constEnd())
        return 0;
    const qint32 row = found->equal >= 0 ? found->equal : allowLike ? found->prefix : -1;
    if (row < 0)
        return 0;
    const Candidate &best = foods.rows[size_t(row)];
    return append(c, {best.text, best.id, best.code, text.toUpper(), best.main, best.zeros});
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
    removeIndex(c.bySearch, FoodWordKey(e.SearchText), index);
    e.SearchText = searchText;
    addIndex(c.bySearch, FoodWordKey(e.SearchText), index);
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
    ++c.generation;
}

quint32 BLSLookupGeneration()
{
    return cache().generation;
}

} // namespace nutrition
