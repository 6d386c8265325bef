#include "nutrition/FoodLookup.h"

#include "platform/dao/Dao.h"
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

// One pass: equal names (prefix false) or names beginning with the text (prefix true). The
// text is compared as a value, never read as a pattern.
std::optional<BLSLookupEntry> searchPass(
    dao::Database &db, const QString &upper, bool prefix, const QString &column)
{
    const QString criterion = prefix
        ? QStringLiteral(" LIKE ") + dao::SqlQuote(dao::LikeEscape(upper) + u'*')
        : QStringLiteral("=") + dao::SqlQuote(upper);
    PassState s;
    auto synonyms = [&] {
        auto rs = db.OpenRecordset(
            QStringLiteral("SELECT DISTINCTROW T_INFO_KEY.KEYTYPE, T_INFO_KEY.[KEY], T_BLS_KEY.ID, "
                           "T_BLS_KEY.SBLS, T_BLS_KEY.ProduktHauptFlag FROM T_INFO_KEY INNER JOIN "
                           "T_BLS_KEY ON T_INFO_KEY.ID = T_BLS_KEY.ID WHERE "
                           "(((T_INFO_KEY.KEYTYPE)=3) AND ((T_INFO_KEY.[KEY])")
                + criterion + QStringLiteral(")) ORDER BY Produkthauptflag DESC,T_INFO_KEY.[KEY]"),
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            takeSynonymRow(s, textOf(rs->Fields(1).Value()), rs->Fields(2).Value().toInt(),
                textOf(rs->Fields(3).Value()), rs->Fields(4).Value().toInt() != 0);
        }
    };
    if (prefix) {
        // In the prefix pass a failure only ends this step.
        try {
            synonyms();
        } catch (const dao::Error &) {
        }
    } else {
        synonyms();
    }
    try {
        auto rs = db.OpenRecordset(QStringLiteral("SELECT ID,%1,SBLS,ProduktHauptflag FROM "
                                                  "T_BLS_KEY WHERE %1")
                                       .arg(column)
                + criterion + QStringLiteral(" ORDER BY ProduktHauptFlag DESC,") + column,
            dao::dbOpenForwardOnly, dao::dbReadOnly);
        for (; !rs->EOF(); rs->MoveNext()) {
            takeNameRow(s, textOf(rs->Fields(1).Value()), rs->Fields(0).Value().toInt(),
                textOf(rs->Fields(2).Value()), rs->Fields(3).Value().toInt() != 0);
        }
    } catch (const dao::Error &) {
        // Passed over: the lookup goes on with what the synonyms gave.
    }
    if (!s.hasBest())
        return std::nullopt;
    s.best.SearchText = upper;
    return s.best;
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
    const QString column = englishNames ? QStringLiteral("STE") : QStringLiteral("ST");
    std::optional<BLSLookupEntry> found = searchPass(db, upper, false, column);
    if (!found && allowLike)
        found = searchPass(db, upper, true, column);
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
