// Ingredient-to-food matching: the food an ingredient text such as "Tomaten, passiert" or
// "Mehl Type 405" stands for, tried whole and in a fixed series of fragments through the food
// lookup (FoodLookup.h), the first fragment that finds a food winning.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace dao {
class Database;
}

namespace nutrition {

// The cleaned text the fragments are made from: empty when the text starts with "-" or ";"
// (it is not matched at all), else only what comes before a ";", double quotes as apostrophes,
// trimmed.
QString CleanIngredientText(const QString &ingredientText);

// Every lookup text for a cleaned text, in the order they are tried (with strong: the stages
// with one and two characters cut off and the fragments at every further blank). A text may
// come more than once.
QStringList MatchFragments(const QString &cleaned, bool strong);

// "Dose Kichererbsen", "kleine Dose Mais, abgetropft": the words the food synonyms give a tinned
// food ("Kichererbsen aus der Dose", "Mais aus der Dose"), tried before the fragments; empty for
// a text that does not start with a tin.
QString TinnedFoodText(const QString &cleaned);

// The food id (T_BLS_KEY.ID) for the ingredient text, 0 when none. interactive never asks
// (every caller passes false). A database error ends this text's matching: it is reported
// once until the lookup cache is next emptied (later ones only go to the error log), and the
// text stays unmatched. The wait pointer shows while the lookups run. An import may call it on
// a thread of its own (one at a time, nobody else looking up meanwhile): then the pointer is
// left alone and the report goes to the application's thread.
qint32 MatchIngredientToBLS(
    dao::Database &db, const QString &ingredientText, bool interactive, bool englishNames);

// Tests replace the error report (what the user would see).
std::function<void(const QString &message)> &foodMatchErrorReport();

} // namespace nutrition
