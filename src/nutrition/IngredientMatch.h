// Ingredient-to-food matching: the food an ingredient text such as "Tomaten, passiert" or
// "Mehl Type 405" stands for, tried whole and in a fixed series of fragments through the food
// lookup (FoodLookup.h), the first fragment that finds a food winning.
#pragma once

#include <QList>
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

// "getrocknete Aprikosen", "Aprikosen, getr.", "gedörrte Pflaumen", "Dörrpflaumen": the text
// without its state words ("Aprikosen", "Pflaumen"), whose food's dried form is looked for;
// empty for a text that says no such word.
QString DriedFoodText(const QString &cleaned);

// A text with a hyphenated word ("Gorgonzola-Käse, gewürfelt") is tried another way when it
// finds nothing as written: the word joined ("Gorgonzolakäse") or its parts as words
// ("Hähnchen Brustfilet") may name the whole. A part alone may stand for the whole only where
// it is the head of the compound, its last part, and the parts before it say no other kind
// (qualifiers such as "Bio", "TK": "Bio-Eier" are eggs); a part before the head that names a
// food of the head's kind names the whole more closely ("Amarettini-Kekse" are macaroons, not
// any biscuit). Otherwise ("Mu-Err-Pilze", "edelsüß-Paprika") the text stays without a food.
// Last, with qualifiers only, the endings of the head, its own head words
// ("Bio-Vollmilchjoghurt": "Joghurt").
struct HyphenatedWord {
    QString before, after; // the text around the word
    QStringList parts; // empty without such a word
    QString joined, spaced;
    // The endings of the head from the longest, none longer than the longest word given
    // (a hostile text's endings would grow with the square of its length).
    QStringList headEndings;
    QString textWith(const QString &replacement) const { return before + replacement + after; }
};
HyphenatedWord HyphenatedWordOf(const QString &cleaned, qsizetype longestWord);
// True for a part before the head that says no other kind of food ("Bio", "TK", "frisch").
bool IsQualifierPart(QStringView part);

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
