// The further names (synonyms) of a food or a lexicon entry: rows of T_INFO_KEY under the
// entry's id and area. Every name reaches SQL as a quoted literal, so a name holding a double
// quote (written by an import) is found, changed and deleted like any other. Each change to a
// food's names resets the food lookup cache.
#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace dao {
class Database;
}

namespace nutrition {

struct EntryName {
    QString name;
    qint32 language = 0;
    QString tree; // the level code
};

// The name rows of an entry in the order read; empty names and (when given) the main name
// are left out.
std::vector<EntryName> LoadEntryNames(
    dao::Database &db, qint32 area, qint32 id, const std::optional<QString> &mainName = {});
// The first row of the entry with exactly this name.
std::optional<EntryName> FindEntryName(
    dao::Database &db, qint32 area, qint32 id, const QString &name);
// Adds a name; the name is cut to the column size. A refused row reaches the caller.
void AddEntryName(dao::Database &db, qint32 area, qint32 id, const QString &name, qint32 language,
    const QString &tree);
// Changes the first row named oldName: its name and language; its level stays.
void UpdateEntryName(dao::Database &db, qint32 area, qint32 id, const QString &oldName,
    const QString &newName, qint32 language);
// Deletes every row of the entry with this name, whatever its language.
void DeleteEntryName(dao::Database &db, qint32 area, qint32 id, const QString &name);
// Moves the first row named name to another level of its area.
void SetEntryNameLevel(
    dao::Database &db, qint32 area, qint32 id, const QString &name, const QString &tree);

// The German (english: English) name of a food by id.
std::optional<QString> FoodNameOfId(dao::Database &db, qint32 id, bool english = false);

// The synonym overview: each food with at least one name row, once, sorted by the shown name.
struct FoodWithNames {
    qint32 ID = 0;
    QString name;
};
std::vector<FoodWithNames> FoodsWithSynonyms(dao::Database &db, bool english);
// A food's names as the overview shows them: the name, then a blank and the language's code
// word unless the language is 0; sorted.
QStringList FoodSynonymLines(dao::Database &db, qint32 foodId);

} // namespace nutrition
