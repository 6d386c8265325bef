// Which lines of a shopping list the grid shows and in which order: the row index, the
// comparison of two lines under the four sort options, the shop position and the food-group
// text of a line. Pure functions, so the window and the tests share them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace shopping {

// The sort options of the window (optSort), numbered as the option buttons.
enum class SortOrder { FoodGroup = 0, Alphabetical = 1, Recipe = 2, Shop = 3 };

// What the comparison reads of a line.
struct LineKey {
    QString name; // ClIngredient.Ingredient
    QString code; // ClIngredient.BLSCode
};

// True when line a is to stand after line b (equal lines never move).
bool CompareShoppingLines(
    const LineKey &a, const LineKey &b, SortOrder order, const QString &shopOrder);

// The position (from 1) of the code's group in the shop's order text; 999 for a code of at
// most 2 characters or a group the shop does not list.
qint32 ShopPosition(const QString &code, const QString &shopOrder);
// The grid's column "R": the same position, empty where the sort uses 999 or the line has no
// food key.
QString ShopPositionText(const QString &foodKey, const QString &code, const QString &shopOrder);

// The food-group text of a code from the food tree (entries: key padded to 10 characters, then
// the description): the main group, with detail also the detail group.
QString FoodGroupText(const QString &code, const QStringList &foodTree, bool detail);

// One line as the row index sees it.
struct RowSource {
    qint32 part = 0; // index of the line's part, 0 for a line entered by hand
    bool separator = false;
    LineKey key;
};

// Line numbers (from 1) in grid order. perRecipe shows only the lines of selectedPart (-1: a
// selection that matches no line); any order but the recipe order hides separators.
QList<qint32> BuildRowIndex(const std::vector<RowSource> &lines, bool perRecipe,
    qint32 selectedPart, SortOrder order, const QString &shopOrder);

} // namespace shopping
