// The criteria of one recipe search as its definition gives them, and the small SQL pieces
// the search builds from them. Used inside the search only.
#pragma once

#include "search/SearchDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace search {

constexpr qint32 kRecycleBin = -3;

struct SearchIngredient {
    bool isKey = false; // a food key (ZutBLSID) rather than a text
    qint32 key = 0;
    QString text;
};

struct SearchCriteria {
    QStringList titleWords; // at most five
    QList<qint32> categories;
    QList<SearchIngredient> ingredients;
    QList<qint32> origins;
    qint32 scopeId = 0;
    QList<qint32> scopeList; // distinct cookbook ids
    QString scopeName;
    QList<qint32> devices;
    QList<qint32> literature;
    bool literatureFlag = false;
    std::optional<qint32> wpExclude;
    bool fieldStart = false;
    bool textNot = false;
    bool anyWord = false;
    bool freeSearch = false;
    bool picturesOnly = false;
    bool parentsOnly = false;
    bool allCategories = true;
    bool mainOnly = false;
    bool catNot = false;
    std::optional<qint32> yieldUnit;
    bool allIngredients = false;
    bool ingredientsNot = false;
    bool originNot = false;
    bool devicesNot = false;
    QList<qint32> languages;
    QList<qint32> authors;
    QList<qint32> publishers;
    qint32 stepCount = 0;
    bool special = false;
    SpecialSearch specialCode {}; // any number the definition holds; unknown ones list nothing
    std::optional<DefinitionToken> specialValue;

    // The whole collection: no cookbook named, or cookbook 0 alone.
    bool scopeAll() const { return scopeList.isEmpty() || scopeList == QList<qint32> {0}; }
    bool recycleBin() const { return scopeList == QList<qint32> {kRecycleBin}; }
    bool hasCriteria() const;
    // Restricts an id column to the cookbook scope; empty for the whole collection.
    QString scopeCondition(const QString &idColumn) const;
};

// Thrown while a definition is read; the search shows the message and runs nothing.
struct MalformedDefinition {
    QString message;
};

// Reads the items of a definition, up to and including a special search (code 6). A cookbook
// id other than 0 is the first cookbook of the scope; bookName names the first cookbook of the
// definition. Throws MalformedDefinition for a value that is missing or not a number.
SearchCriteria ReadSearchCriteria(const SearchDefinition &definition, qint32 cookbookId,
    const std::function<QString(qint32)> &bookName);

// The non-empty conditions joined by " AND ".
QString AndJoin(const QStringList &conditions);

// Temporary id sets are named by nesting depth: a search started while another one lets
// window events run must not overwrite the other's working set.
class IdSetScope {
public:
    IdSetScope();
    ~IdSetScope();
    IdSetScope(const IdSetScope &) = delete;
    IdSetScope &operator=(const IdSetScope &) = delete;
    // The set's name at the current depth.
    static QString name(const char *what);
};
// "column IN (SELECT ID FROM set)".
QString InIdSet(const QString &column, const QString &set);

} // namespace search
