// The shopping list as a table of seven columns (amount, unit, name, shop position, detail and
// main food group, recipe): tab-separated text for the clipboard and the cells of a worksheet.
// Only the table's own text formulas are formulas; what a user typed stays text.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class ClShoppingList;
class clExcel;

namespace shopping {

struct TableCell {
    enum class Kind { Text, Number, Formula };
    QString text; // for a formula: the whole formula
    Kind kind = Kind::Text;
};

struct ShoppingTable {
    QList<QList<TableCell>> rows; // the header line first
    // Lines ended by CR LF, cells separated by TAB; a text that a spreadsheet would take for a
    // formula is written as a text formula.
    QString ClipboardText() const;
};

// The text formula that shows text itself: ="text", with every double quote turned into an
// apostrophe.
QString QuoteField(const QString &text);

// The description (text from character 11 on) of the food tree's detail group (first two code
// characters) or main group (first character and a blank) of a code; empty when none matches.
QString FoodGroupDescription(const QString &code, const QStringList &foodTree, bool detail);

// The table of the lines in rows (line numbers from 1, grid order). A line followed by lines
// whose names begin with "-" takes their texts into its name. shopOrder: the chosen shop's
// order text (empty: no shop).
ShoppingTable BuildShoppingTable(ClShoppingList &list, const QList<qint32> &rows,
    const QString &shopOrder, const QStringList &foodTree);

// A new workbook with one landscape sheet holding the table, columns A to G sized to their
// contents and an autofilter on the header line.
void FillShoppingSheet(clExcel &excel, const ShoppingTable &table, const QString &sheetName,
    const QString &headerText);

} // namespace shopping
