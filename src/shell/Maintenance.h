// Care of base data and of databases damaged by earlier faults (the hidden "TellaronTeam
// Specials" menu): lexicon names that duplicate food names, lexicon keys without text, and
// recipe pictures whose recipe is gone. Each command finds first, then asks, then changes the
// database in one transaction; no transaction waits for an answer.
#pragma once

#include <QList>
#include <QString>

namespace dao {
class Database;
}

namespace shell {

// The report of lexicon names equal (case ignored) to a food name: a header and one line per
// match (area, name, food key, food name), tab separated; empty when nothing matches.
QString LexiconFoodDuplicateReport(dao::Database &db);

struct LexiconKey {
    qint32 id = 0;
    qint32 area = 0;
    bool operator==(const LexiconKey &) const = default;
};
// Lexicon entries of the areas 1, 2, 5 and 6 that have no text; keyRows receives the number of
// their name rows in T_INFO_KEY (names and synonyms), the number the question reports.
QList<LexiconKey> FindOrphanLexiconKeys(dao::Database &db, qint64 *keyRows);
// Deletes the name rows of those entries that still have no text, in one transaction; returns
// the number of rows deleted.
qint64 DeleteOrphanLexiconKeys(dao::Database &db, const QList<LexiconKey> &keys);
// The whole command: find, ask (text 378/379), delete on Yes; text 380 when there is nothing.
// Returns the number of rows deleted.
qint64 RemoveOrphanLexiconKeys(dao::Database &db);

// Recipe ids that own pictures (T_BLOB kind 5) but have no row in T_REZ_KOPF; pictures
// receives the number of their picture rows.
QList<qint32> FindOrphanPictureOwners(dao::Database &db, qint64 *pictures);
// Deletes the pictures of those owners that still have no recipe, in one transaction.
qint64 DeleteOrphanPictures(dao::Database &db, const QList<qint32> &owners);
// The whole command: ask first, then find and delete, and say how many pictures went; -1 when
// the user said No.
qint64 CleanUpOrphanPictures(dao::Database &db);

} // namespace shell
