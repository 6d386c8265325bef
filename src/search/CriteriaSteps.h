// The filter steps of a criteria search: title text, categories, origins, yield unit,
// ingredients, devices, languages, authors and publishers, literature, in that order. Each
// step that has its criterion selects recipe ids restricted to the cookbook scope and to the
// ids the step before left (a temporary id set); a step that leaves none ends the search.
#pragma once

#include "search/SearchCriteria.h"

class clsRecipeUnit;
namespace dao {
class Database;
}

namespace search {

// The spellings a search word is looked for in, lower-cased and each once: as typed, with
// umlauts and "ß" written as digraphs, and with digraphs written as umlauts and "ß".
QStringList SpellingVariants(const QString &word);

class CriteriaSteps {
public:
    // lastSql receives each query before it runs, for the error message.
    CriteriaSteps(dao::Database &db, SearchCriteria &criteria, QString &lastSql);

    // Runs the steps; false as soon as one leaves no recipe. Authors and publishers add their
    // literature to the criteria.
    bool Run();
    // "idColumn IN (...)" for the recipes the steps left; empty when no step ran.
    QString Remaining(const QString &idColumn) const;

private:
    bool title();
    bool categories();
    bool origins();
    bool yieldUnit();
    bool ingredients();
    bool devices();
    bool languages();
    bool literature();

    void progress(const QString &text);
    // Runs one step's query into the other set; false when it leaves no recipe.
    bool step(const QString &select);
    // A step over T_REZ_KOPF: the condition, the scope and the ids left so far.
    bool recipeStep(const QString &condition);
    // The recipe-id conditions every step adds: cookbook scope and the ids left so far.
    QString where(QStringList conditions, const QString &idColumn) const;

    dao::Database &m_db;
    SearchCriteria &c;
    QString &m_lastSql;
    QString m_sets[2];
    int m_current = -1; // the set holding the ids left; -1 before the first step
    qint32 m_stepNo = 0;
};

// The text after " nach " in a criteria search's caption; units names the yield unit.
QString CriteriaCaptionText(const SearchCriteria &criteria, const clsRecipeUnit *units);

} // namespace search
