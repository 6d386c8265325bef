// The food picker's search and the details it shows for a food: foods whose name begins with
// the term, foods one of whose synonyms begins with it, then every further name of the foods
// found, in a tree of one folder per food group ("T" + the code's first two characters) with
// the hits as "B" + hit number; and a food's info text, season months and picture, borrowed
// from the first food of its family that has an info text when it has none of its own.
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace dao {
class Database;
}
namespace fill {
class TreeSink;
}

namespace nutrition {

// One hit of a food search; hits are numbered from 1 in the order they were added.
struct FoodHit {
    qint32 ID = 0;
    qint32 KeyType = 3;
    QString SBLS;
};

struct FoodSearchOptions {
    bool detail = false; // the term may stand anywhere in the name
    bool synonyms = true; // second pass: synonyms that begin with the term
    bool allNames = true; // third pass: every further name of the foods found
    bool mainOnly = false; // first two passes: main foods only
    bool userOnly = false; // first two passes: foods entered by the user only
    bool english = false; // names from STE instead of ST
};

// The words of an ingredient text a food search can find: its state and preparation words
// ("getr.", "getrocknete", "gehackt", "frisch", "fein", "TK", ...), remarks in brackets and what
// follows a ";" left out ("getr. Cranberries" -> "Cranberries", "Zwiebeln, fein gehackt" ->
// "Zwiebeln"). A text of such words alone stays as it is.
QString SearchTermOfIngredient(const QString &ingredientText);

// The LIKE pattern of a term as typed: "*" and "?" stay wildcards, "#" and "[" are plain
// characters; "*" is appended, and put in front with detail.
QString FoodSearchPattern(const QString &term, bool detail);

// Whether a name or synonym matches a search pattern (Jet's LIKE, as FoodSearchPattern makes
// it): as typed, or with both folded (FoodWords.h), so "Crème" finds what "Creme" finds and
// "Moehren" the "Möhren". Throws dao::Error 93 for a pattern Jet refuses.
class FoodTermMatcher {
public:
    explicit FoodTermMatcher(const QString &pattern);
    ~FoodTermMatcher();
    FoodTermMatcher(const FoodTermMatcher &) = delete;
    FoodTermMatcher &operator=(const FoodTermMatcher &) = delete;
    bool matches(const QString &text) const;

private:
    struct Patterns;
    std::unique_ptr<Patterns> m;
};

// Names of one food that differ only in letter case, accents and umlaut spellings are spelling
// twins ("Crème fraîche" and "Creme fraiche", "Allgäuer Bergkäse" and "Allgaeuer Bergkaese": the
// shipped synonyms hold both spellings for old files). The food lists show a food under one of
// them, the one written with the most umlauts and accents.
class SpellingTwins {
public:
    struct Name {
        qint32 id = 0; // the food
        QString word; // its name or synonym as stored
    };
    // Of the names one pass of a list adds, in list order, the positions of those to list: the
    // best spelling of each set of twins at the place of the first, and none whose twin an
    // earlier pass listed.
    std::vector<size_t> pick(const std::vector<Name> &names);

private:
    QSet<QString> m_listed;
};

// The text of the folder of group code group: the name of the food tree entry (groupList, as
// FoodTreeList holds it: code padded to 10, then the name) whose code is group, else of the
// longest entry code group begins with, then " [" group "]"; just "[" group "]" without one.
QString FoodGroupFolderText(const QString &group, const QStringList &groupList);

// Runs one search: clears the tree and hits and fills them. nodeAdded is told the key of every
// hit node as it is added (the picker selects the first). Returns the number of tree nodes.
// Database errors reach the caller.
int RunFoodSearch(dao::Database &db, const QString &term, const FoodSearchOptions &options,
    const QStringList &groupList, fill::TreeSink &tree, std::vector<FoodHit> &hits,
    const std::function<void(const QString &key)> &nodeAdded = {});

// ProduktSaison as month bits (bit 0 January .. bit 11 December); Null, a text that is no
// whole number and bits outside the twelve months count as no months.
qint32 SeasonMonths(const QVariant &value);

struct FoodDetails {
    bool found = false; // the code has a row of its own
    QString info; // own info text, else the family's; "" when none
    QString infoCode; // the code of the food that supplied info
    qint32 season = 0; // the season of the food that supplied info; 0 without info
    QByteArray picture; // own picture, else that of the food that supplied info
};

// The details the picker shows for the food with this code.
FoodDetails ResolveFoodDetails(dao::Database &db, const QString &code);

// The check of a new food code against its template, rule by rule (the first broken one
// wins). Rules 1 (length) and 6 (code in use) are hard: the code cannot be kept. Rules 2 and
// 3 put the template's characters back into code.
struct FoodCodeCheck {
    int rule = 0; // 0: no problem
    QString problem;
    QString code; // the code as the box should now show it
    int selectionStart = -1;
    int selectionLength = 0;
    bool hard() const { return rule == 1 || rule == 6; }
};
FoodCodeCheck CheckNewFoodCode(dao::Database &db, const QString &templateCode, const QString &code);

} // namespace nutrition
