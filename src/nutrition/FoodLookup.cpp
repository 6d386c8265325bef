#include "nutrition/FoodLookup.h"

#include "nutrition/FoodWords.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetFunctions.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace nutrition {

namespace {

// The words of a text (FoodWordKey) with their hash, worked out once for the look-ups of the
// cache and of the catalogue. A key kept in a map owns its text; a key made for one look-up
// only views a buffer that is used again, so a look-up allocates nothing.
class WordKey {
public:
    static WordKey owning(QString words)
    {
        WordKey k;
        k.m_owned = std::move(words);
        k.m_words = k.m_owned; // the characters stay where they are when the key is moved
        k.m_hash = hashOf(k.m_words);
        return k;
    }
    static WordKey viewing(QStringView words)
    {
        WordKey k;
        k.m_words = words;
        k.m_hash = hashOf(words);
        return k;
    }
    QStringView words() const { return m_words; }
    size_t hash() const { return m_hash; }
    bool operator==(const WordKey &other) const
    {
        return m_hash == other.m_hash && m_words == other.m_words;
    }

private:
    static size_t hashOf(QStringView words)
    {
        size_t h = 1469598103934665603ULL; // FNV-1a over the UTF-16 units
        for (const QChar c : words)
            h = (h ^ c.unicode()) * 1099511628211ULL;
        return h;
    }
    QString m_owned;
    QStringView m_words;
    size_t m_hash = 0;
};

size_t qHash(const WordKey &key, size_t seed = 0) noexcept
{
    return key.hash() ^ seed;
}

struct LookupCache {
    std::vector<BLSLookupEntry> entries; // slot 0 unused; empty = never created
    std::vector<QString> searchKeys; // FoodWordKey of each entry's SearchText
    // Counted by the one thread that looks up (an import's matching may run on its own), read
    // by the window that shows them.
    std::atomic<qint32> calls {0};
    std::atomic<qint32> hits {0};
    std::atomic<qint32> entryCount {0};
    // The words (FoodWordKey) of KeyText and of SearchText to the ascending indexes of the
    // entries holding them, so a scan for the first equal entry costs one hash look-up.
    struct Holders {
        std::vector<qint32> byKey;
        std::vector<qint32> bySearch;
    };
    QHash<WordKey, Holders> byWords;
    // The first words of those keys: a text whose first word is none of them and none of the
    // foods' costs no more look-ups. Those of KeyText go into the catalogues' first words too.
    QSet<WordKey> firstWords;
    QSet<WordKey> searchFirstWords;
    qsizetype longestKey = 0; // of the keys above: a longer text finds no entry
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

using Holders = LookupCache::Holders;

// One thread counts, others only read: no locked increment needed.
void countOne(std::atomic<qint32> &counter)
{
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void addIndex(LookupCache &c, const WordKey &key, std::vector<qint32> Holders::*list, qint32 index)
{
    std::vector<qint32> &l = c.byWords[key].*list;
    l.insert(std::lower_bound(l.begin(), l.end(), index), index);
}

void removeIndex(
    LookupCache &c, const WordKey &key, std::vector<qint32> Holders::*list, qint32 index)
{
    const auto it = c.byWords.find(key);
    if (it == c.byWords.end())
        return;
    std::vector<qint32> &l = (*it).*list;
    l.erase(std::remove(l.begin(), l.end(), index), l.end());
    if (it->byKey.empty() && it->bySearch.empty())
        c.byWords.erase(it);
}

// The first entry whose KeyText or SearchText has these words; 0 when none.
qint32 firstIndex(const LookupCache &c, const WordKey &key)
{
    const auto it = c.byWords.constFind(key);
    if (it == c.byWords.constEnd())
        return 0;
    const qint32 byKey = it->byKey.empty() ? 0 : it->byKey.front();
    const qint32 bySearch = it->bySearch.empty() ? 0 : it->bySearch.front();
    return byKey && bySearch ? std::min(byKey, bySearch) : std::max(byKey, bySearch);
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
    QHash<WordKey, Best> byWords;
    QSet<WordKey> firstWords;
    // The longest key and the longest word of a name or synonym: no longer text or word can be
    // found, however long an ingredient text is.
    qsizetype longestKey = 0;
    qsizetype longestWord = 0;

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
            if (!words.isEmpty())
                firstWords.insert(WordKey::owning(words.front()));
            for (const QString &word : words)
                longestWord = std::max(longestWord, word.size());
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
                longestKey = std::max(longestKey, key.size());
                Best &best = byWords[WordKey::owning(key)];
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
        // A composite dish (codes X and Y) is found only by a synonym that names it: the liquid
        // broths are such dishes, while a dish's own name would catch its ingredient.
        if (c.text.trimmed().isEmpty() || (!synonyms && isComponentCode(c.code)))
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
std::optional<Catalogue> &keptCatalogue(bool english)
{
    static std::optional<Catalogue> kept[2];
    return kept[english ? 1 : 0];
}

const Catalogue &catalogue(dao::Database &db, bool english, LookupCache &c)
{
    std::optional<Catalogue> &s = keptCatalogue(english);
    if (s && s->db == &db && s->generation == c.generation && s->dbName == db.Name())
        return *s;
    s.reset();
    Catalogue fresh;
    fresh.db = &db;
    fresh.dbName = db.Name();
    fresh.generation = c.generation;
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
    // The first words of the cache count too: one look-up tells whether a text can be found.
    fresh.firstWords.unite(c.firstWords);
    s = std::move(fresh);
    return *s;
}

// Files index under the words key, noting their first word.
void addKey(LookupCache &c, const QString &key, std::vector<qint32> Holders::*list, qint32 index)
{
    addIndex(c, WordKey::owning(key), list, index);
    c.longestKey = std::max(c.longestKey, key.size());
    const qsizetype blank = key.indexOf(QChar(u' '));
    const QStringView first = blank < 0 ? QStringView(key) : QStringView(key).left(blank);
    if (c.firstWords.contains(WordKey::viewing(first)))
        return;
    const WordKey owned = WordKey::owning(first.toString());
    c.firstWords.insert(owned);
    for (const bool english : {false, true})
        if (std::optional<Catalogue> &kept = keptCatalogue(english))
            kept->firstWords.insert(owned);
}

void addSearchKey(LookupCache &c, const QString &key, qint32 index)
{
    addIndex(c, WordKey::owning(key), &Holders::bySearch, index);
    c.longestKey = std::max(c.longestKey, key.size());
    const qsizetype blank = key.indexOf(QChar(u' '));
    const QStringView first = blank < 0 ? QStringView(key) : QStringView(key).left(blank);
    if (!c.searchFirstWords.contains(WordKey::viewing(first)))
        c.searchFirstWords.insert(WordKey::owning(first.toString()));
}

qint32 append(LookupCache &c, BLSLookupEntry entry)
{
    c.entries.push_back(std::move(entry));
    const qint32 index = qint32(c.entries.size() - 1);
    c.entryCount.store(index, std::memory_order_relaxed);
    c.searchKeys.resize(c.entries.size());
    c.searchKeys.back() = FoodWordKey(c.entries.back().SearchText);
    addKey(c, FoodWordKey(c.entries.back().KeyText), &Holders::byKey, index);
    addSearchKey(c, c.searchKeys.back(), index);
    return index;
}

// The key of text (FoodWordKey; with firstWordOnly its first word only) in a buffer that the
// next call writes over: look-ups run on one thread, one at a time. Longer than limit when
// the key is, however long the text.
QStringView foldedKey(QStringView text, bool firstWordOnly, qsizetype limit)
{
    static std::vector<char16_t> buffer;
    // Room for the limit, a blank and the two characters of the last one written.
    if (buffer.size() < size_t(limit + 4))
        buffer.resize(size_t(limit + 4));
    return QStringView(buffer.data(), WriteFoodWordKey(buffer.data(), text, firstWordOnly, limit));
}

} // namespace

quint8 TrailingZeroCount(const QString &code)
{
    quint8 n = 0;
    for (qsizetype i = code.size() - 1; i >= 0 && code[i] == u'0'; --i)
        ++n;
    return n;
}

qint32 BLSFindByName(dao::Database &db, QStringView text, bool allowLike, bool englishNames)
{
    LookupCache &c = cache();
    if (c.entries.size() <= 1) {
        c.entries.assign(1, BLSLookupEntry());
        c.searchKeys.assign(1, QString());
        c.calls.store(0, std::memory_order_relaxed);
        c.hits.store(0, std::memory_order_relaxed);
        c.entryCount.store(0, std::memory_order_relaxed);
    }
    countOne(c.calls);
    const Catalogue &foods = catalogue(db, englishNames, c);
    // No longer text finds anything: a huge text costs no more than the longest key.
    const qsizetype limit = std::max(foods.longestKey, c.longestKey);
    // Most texts an ingredient line is cut into find nothing; their first word tells.
    const QStringView firstWord = foldedKey(text, true, limit);
    if (firstWord.isEmpty() || firstWord.size() > limit)
        return 0;
    const WordKey first = WordKey::viewing(firstWord);
    if (!foods.firstWords.contains(first) && !c.searchFirstWords.contains(first))
        return 0;
    const QStringView words = foldedKey(text, false, limit);
    if (words.size() > limit)
        return 0;
    const WordKey key = WordKey::viewing(words);
    if (const qint32 cached = firstIndex(c, key)) {
        countOne(c.hits);
        return cached;
    }
    const auto found = foods.byWords.constFind(key);
    if (found == foods.byWords.constEnd())
        return 0;
    const qint32 row = found->equal >= 0 ? found->equal : allowLike ? found->prefix : -1;
    if (row < 0)
        return 0;
    const Candidate &best = foods.rows[size_t(row)];
    return append(
        c, {best.text, best.id, best.code, text.toString().toUpper(), best.main, best.zeros});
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
    QString &key = c.searchKeys[size_t(index)];
    removeIndex(c, WordKey::viewing(key), &Holders::bySearch, index);
    e.SearchText = searchText;
    key = FoodWordKey(searchText);
    addSearchKey(c, key, index);
}

qsizetype BLSLongestWord(dao::Database &db, bool englishNames)
{
    return catalogue(db, englishNames, cache()).longestWord;
}

bool BLSFirstWordKnown(dao::Database &db, QStringView text, bool englishNames)
{
    LookupCache &c = cache();
    const Catalogue &foods = catalogue(db, englishNames, c);
    // No food's or cache entry's word is longer: a huge word costs no more than the longest.
    const qsizetype limit = std::max(foods.longestWord, c.longestKey);
    const QStringView first = foldedKey(text, true, limit);
    return !first.isEmpty() && first.size() <= limit
        && foods.firstWords.contains(WordKey::viewing(first));
}

void PrepareBLSLookup(dao::Database &db, bool englishNames)
{
    catalogue(db, englishNames, cache());
}

void CountBLSLookupCall(bool hit)
{
    LookupCache &c = cache();
    if (c.entries.size() <= 1)
        return;
    countOne(c.calls);
    if (hit)
        countOne(c.hits);
}

BLSLookupCounters BLSLookupStats()
{
    const LookupCache &c = cache();
    return {c.entryCount.load(std::memory_order_relaxed), c.hits.load(std::memory_order_relaxed),
        c.calls.load(std::memory_order_relaxed)};
}

void ResetBLSLookupCache()
{
    LookupCache &c = cache();
    c.entries.assign(1, BLSLookupEntry());
    c.searchKeys.assign(1, QString());
    c.entryCount.store(0, std::memory_order_relaxed);
    c.byWords.clear();
    c.firstWords.clear();
    c.searchFirstWords.clear();
    c.longestKey = 0;
    ++c.generation;
}

quint32 BLSLookupGeneration()
{
    return cache().generation;
}

} // namespace nutrition
