// The food browser's logic: the classification tree built from the food tree list, the foods
// (and their synonyms) of a tree node, the browser's search, and a new food made from a
// template food. Every text reaches SQL as a quoted literal.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace dao {
class Database;
}

namespace nutrition {

// One node of the classification tree; parentKey is empty for a root.
struct FoodTreeNode {
    QString key;
    QString parentKey;
    QString text;
};

// The tree from the food tree list (code in the first 10 characters, then the name), in list
// order. Only keys from "A" to "Z" (compared as text) count, so "Z1" is left out. A key whose
// parent is missing becomes a root, so no group is hidden.
std::vector<FoodTreeNode> BuildFoodTree(const QStringList &treeList);

// The season boxes of the browser: box i (0 = January) is set for bit i of ProduktSaison.
std::vector<bool> SeasonChecks(qint32 season);

// The lexicon key of a food's entry: "T3", the code's first 2 characters padded to 8, the
// code padded to 10.
QString FoodLexiconEntryKey(const QString &code);

// One line of the browser's food list: a food or a synonym naming one.
struct FoodListLine {
    QString text;
    QString SBLS;
    qint32 ID = 0;
};

// The foods whose code begins with nodeKey, ordered by name, then (withSynonyms) one line per
// synonym of those foods with the synonym alone. mainOnly: codes ending in "00".
std::vector<FoodListLine> ListNodeFoods(
    dao::Database &db, const QString &nodeKey, bool mainOnly, bool withSynonyms, bool english);

struct FoodBrowserSearch {
    QString term; // as typed, not trimmed
    bool detail = false; // anywhere in the name
    bool synonyms = true; // also synonyms that begin with the term
    bool allNames = true; // add every synonym of the foods found
    bool mainOnly = false; // ProduktHauptFlag<>0
    bool userOnly = false; // Userflag<>0
    bool english = false;
};

// The browser's search: names (a typed "*" or "?" stays a wildcard), then synonyms as
// "synonym [Synonym name]", then every further synonym of the foods found unless its line is
// listed already. A pattern the LIKE function refuses (error 93) falls back to the exact name.
std::vector<FoodListLine> SearchBrowserFoods(dao::Database &db, const FoodBrowserSearch &search);

// Makes a new food from a template: a T_BLS_KEY row (a fresh id, the name in ST, STE and STF,
// a main food entered by the user, a new fingerprint) and a copy of the template's T_BLS_DAT
// row under the new code with SKT = the name cut to its column size. One transaction: a
// failure rolls both back and reaches the caller. Returns the new food's id.
qint32 CreateFoodFromTemplate(
    dao::Database &db, const QString &templateCode, const QString &newCode, const QString &name);

} // namespace nutrition
