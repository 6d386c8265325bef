// Food lookup by name: one food of T_BLS_KEY for a name, found through the food synonyms
// (T_INFO_KEY, area 3) and the food names, compared as whole words (FoodWords.h): first names
// with the same words, then names that begin with these words ("Salz" finds "Salz, jodiert",
// never "Salzbrezeln"). Every food found is remembered in one program-wide cache shared by all
// callers.
#pragma once

#include <QString>
#include <QStringView>

namespace dao {
class Database;
}

namespace nutrition {

struct BLSLookupEntry {
    QString KeyText; // the synonym or food name that matched, as stored
    qint32 ID = 0;
    QString SBLS;
    QString SearchText; // the text looked up; the ingredient matching puts the whole text here
    bool MainFlag = false;
    quint8 TrailingZeros = 0;
};

// The index (from 1) of the cache entry of the food found for text, or 0. allowLike adds the
// prefix pass; englishNames looks at STE instead of ST. Among several foods the plain one wins
// (a synonym, or a name with the word "roh"), then the shorter name, then the code with more
// trailing zeros, then a main food. Foods whose code starts with "X" or "Y" (composite dishes)
// are found only through a synonym. A failure to read the foods reaches the caller.
qint32 BLSFindByName(dao::Database &db, QStringView text, bool allowLike, bool englishNames);

// The entry at index (1 .. count); an empty entry for any other index.
const BLSLookupEntry &BLSLookupEntryAt(qint32 index);
void SetBLSLookupSearchText(qint32 index, const QString &searchText);

struct BLSLookupCounters {
    qint32 Entries = 0;
    qint32 Hits = 0; // lookups answered from the cache
    qint32 Calls = 0;
};
BLSLookupCounters BLSLookupStats();
// False when no lookup of a text with the first word of text (folded, FoodWords.h) can find a
// food by the foods' names and synonyms or by the name of a cache entry (the whole texts
// written back into the cache are not asked); a word longer than every word of the foods'
// names and synonyms and of the cache entries is not known. Reads the foods on first use.
bool BLSFirstWordKnown(dao::Database &db, QStringView text, bool englishNames);
// The length of the longest word (folded) of the foods' names and synonyms: no longer word can
// be found. Reads the foods on first use.
qsizetype BLSLongestWord(dao::Database &db, bool englishNames);

// Reads the foods' names and synonyms for that name column now, as the first lookup would
// (a failure reaches the caller): lookups on another thread then read nothing more from db.
void PrepareBLSLookup(dao::Database &db, bool englishNames);

// Counts a lookup that a caller answered itself (the matching's memory of whole texts), as
// answered from the cache when hit.
void CountBLSLookupCall(bool hit);

// Empties the cache (the counters start again with the next lookup). Called whenever a food
// or a food synonym is added, changed or deleted, and by the import and the food assignment.
void ResetBLSLookupCache();
// Counts the resets, so a caller can tell one batch from the next.
quint32 BLSLookupGeneration();

// The number of "0" characters at the end of a food code.
quint8 TrailingZeroCount(const QString &code);

} // namespace nutrition
