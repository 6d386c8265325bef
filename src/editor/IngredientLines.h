// Rules of the recipe window's ingredient editor that need no window: reading a typed amount,
// the entries of the unit box, the food and recipe look-ups of the ingredient box, and what a
// line hands to other windows.
#pragma once

#include "common/Currency.h"

#include <QList>
#include <QString>
#include <QStringList>

class ClRecipe;
class ClUnit;
namespace dao {
class Database;
}

namespace editor {

// An amount as a cook types it, read the German way: "1,5", "1.5", "1 1/2", "3/4", "½", "1½",
// "1 ½", "0,25"; a word after the number is ignored ("2 EL" gives 2). Empty text gives 0.
// ok becomes false for a text that holds no number at all, or a fraction over 0.
Currency ReadAmount(const QString &typed, bool *ok = nullptr);
// The amount as the box shows it while it is edited: the plain number with a decimal comma.
QString PlainAmountText(Currency amount);

// Item data of the unit box's special entries.
inline constexpr qint32 kNoUnitEntry = -1; // "" and "(ohne Menge)"
inline constexpr qint32 kHeadingEntry = -2; // "-----"
// The widths of a line's text columns (ZutText, ZutVerarbeitung).
inline constexpr int kListTextLength = 255;
inline constexpr int kProcessingLength = 64;

struct ChoiceEntry {
    QString text;
    qint32 data = 0;
    bool operator==(const ChoiceEntry &) const = default;
};

// The entries of the unit box: "", "(ohne Menge)", "-----" and the ingredient units
// (metricOnly keeps the units whose US factor is 1; "Tasse" and "Bund" are ordinary units of
// the base data and are offered). The text is the long name (the US one for English), with
// the short English name in front when metricOnly is off; a text already listed is not listed
// again. Item data = the unit's id.
QList<ChoiceEntry> UnitEntries(ClUnit &units, bool metricOnly, bool english);
// The entry text for one unit id as UnitEntries writes it; empty for an unknown id.
QString UnitEntryText(ClUnit &units, qint32 unitId, bool metricOnly, bool english);

// The first entry whose text begins with typed (letter case ignored); an empty text matches
// the first entry. -1 when none does.
int MatchEntry(const QStringList &texts, const QString &typed);

// ---- food and recipe look-ups ----

struct FoodSearch {
    QString text; // as typed; a double quote counts as an apostrophe
    bool mainOnly = false; // main products only ("BLS Detail-Suche" unchecked)
    bool excludeXY = true; // leave out food codes starting with X or Y (EditNoBLSXY)
    bool english = false; // English food names (language letter "E")
};
// Foods whose name or a further name (T_INFO_KEY, type 3) begins with the text; a match
// through a further name already listed under its own name reads "name {listed}". The
// text is a bound value with its wildcards escaped. Item data = the food id.
QList<ChoiceEntry> SearchFoods(dao::Database &db, const FoodSearch &search);
// Recipes whose title begins with the text (else: contains it), by title, with their source
// in brackets; only the cookbook's recipes when bookId > 0; never recipes in the recycle bin.
QList<ChoiceEntry> SearchRecipes(dao::Database &db, const QString &text, qint32 bookId);

// Code and name of a food by its id; both empty when there is none.
struct FoodName {
    QString code;
    QString name;
};
FoodName LookUpFood(dao::Database &db, qint32 foodId, bool english);
// The information line of a picked food: "group [code]  name" when a group of the food-group
// list (key padded to 10 characters, then the name) starts with the code's first two
// characters, else the group with the longest key the code starts with, else the code alone.
QString FoodInfoText(const QString &code, const QString &name, const QStringList &foodGroups);

// The groups an empty ingredient box offers in shopping-list mode: every group whose key lies
// outside "A".."Z" (character codes), with item data -(position in the list, from 1).
QList<ChoiceEntry> ShoppingGroupEntries(const QStringList &foodGroups);

// ---- one line for another window ----

struct IngredientLineData {
    Currency amount;
    qint32 unit = 0; // position of the unit in the unit table, 0: none
    QString name;
    QString code; // food code, recipe number text, or the group key of a negative link
    QString amountText;
    bool heading = false;
};
// Line n (1 .. IngredCount) of the recipe; empty data outside that range.
IngredientLineData GetZutLine(ClRecipe &recipe, qint32 n, const QStringList &foodGroups);

} // namespace editor
