// The string key of every node of a lexicon or food tree. Other windows read these keys by
// character position, so one builder writes them and one parser reads them:
//   area root            "T" + area digit (hexadecimal, 0-9, A, B)
//   level                "T" + digit + level code (one character per level)
//   food group           "T3" + group code
//   category             "T4" + category id
//   category letter      ("T4" + id, padded to 10) + "A".."Z" or "*" (all recipes)
//   entry                (level key, padded to 10) + (entry id, padded to 10) + name
//   food                 (group key, padded to 10) + (food code, padded to 10)
//   recipe               (letter key, padded to 20) + recipe id
#pragma once

#include <QString>

namespace lexicon {

// The named areas; every other number is none.
enum LexArea : qint32 {
    areaTerms = 0,
    areaAdditives = 1,
    areaUtensils = 2,
    areaFoods = 3,
    areaRecipes = 4,
    areaTechniques = 5,
    areaWines = 6,
    areaVitamins = 10,
    areaMinerals = 11,
};

// The area filter of the keyword search that takes every area.
constexpr qint32 kAllAreas = 16383;

// The display name of an area in the interface language; "" for a number that is no area.
QString GetLexAreaName(qint32 area);
// Whether the area's entries are texts (and may move between these areas).
bool IsTextArea(qint32 area);

enum class LexNodeKind {
    Invalid,
    AreaRoot,
    Level, // also a food group (area 3) and a category (area 4)
    CategoryLetter, // a letter or the all-recipes node of a category
    Entry, // an entry of a text area, an additive or a utensil
    Food,
    Recipe,
};

struct LexNodeKeyParts {
    LexNodeKind kind = LexNodeKind::Invalid;
    qint32 area = -1;
    QString levelCode; // level, food group or (as text) category id; trimmed
    qint32 entryId = 0; // entry, recipe or category id
    QString foodCode; // foods: the 7-character code
    QChar letter; // category letter nodes: "A".."Z" or "*"
    QString name; // entries: the name written after the id
};

namespace LexNodeKey {

// text followed by blanks, cut to exactly n characters.
QString Pad(const QString &text, int n);
QString AreaDigit(qint32 area); // "0".."9", "A", "B"; "" for a number outside 0..15

QString AreaRoot(qint32 area);
QString Level(qint32 area, const QString &code);
QString FoodGroup(const QString &groupCode);
QString Category(qint32 categoryId);
// letter: "A".."Z", or "*" for all recipes of the category.
QString CategoryLetter(qint32 categoryId, QChar letter);
QString Entry(const QString &levelKey, qint32 entryId, const QString &name);
QString Food(const QString &groupKey, const QString &foodCode);
QString Recipe(const QString &letterKey, qint32 recipeId);
// A food as the keyword search writes it: the group is the code's first two characters.
QString FoodHit(const QString &foodCode);

} // namespace LexNodeKey

LexNodeKeyParts ParseLexNodeKey(const QString &key);

// The area of a key (character 2 as a hexadecimal digit); -1 for a key without one.
qint32 LexKeyArea(const QString &key);
// Whether a tree node with this key is an entry that a picker may hand back.
bool IsLexEntryKey(const QString &key);

} // namespace lexicon
