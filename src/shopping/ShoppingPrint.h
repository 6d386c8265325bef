// The printout of a shopping list, landscape, in one of two layouts: by food group (every line
// under the name of its group, a bold subtotal after a run of like items) or line by line
// (with the recipe as a heading in the recipe order).
#pragma once

#include "common/Currency.h"
#include "shopping/ShoppingOrder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ClShoppingList;
namespace printing {
class PrintCanvas;
}

namespace shopping {

struct ShoppingPrintSetup {
    SortOrder order = SortOrder::Recipe; // FoodGroup prints the food-group layout
    bool showCategory = false; // the line layout's detail-group column
    QString listName; // empty for a list never saved
    QString shopOrder;
    QStringList foodTree;
    std::function<void(qint32 total, qint32 current)> progress;
};

class ShoppingListPrint {
public:
    ShoppingListPrint(
        printing::PrintCanvas &printer, ClShoppingList &list, ShoppingPrintSetup setup);

    // Prints the lines of rows (line numbers from 1, grid order) with page heads and footers;
    // the caller ends the document.
    void Print(const QList<qint32> &rows);

    // The page head (unless partOnly) and, in the recipe order, the recipe heading text.
    void PrintShoppingHeader(const QString &text, bool partOnly);
    // The text from left on, cut (and ended by " ...") where it would pass limit.
    void PrintColumnLeft(double left, double limit, QString text);
    // The text ending at right.
    void PrintColumnRight(double right, const QString &text);

private:
    void printLine(qint32 row);
    void printGroupLine(qint32 row);
    void printSubtotal(const QString &nextRunKey);
    QString partHeader(qint32 part) const;
    double lineHeight() const;

    printing::PrintCanvas &m_printer;
    ClShoppingList &m_list;
    ShoppingPrintSetup m_setup;
    QString m_headerText; // the current part's heading
    qint32 m_part = -1; // part of the line before (line layout)
    bool m_headingPrinted = false;
    std::optional<qint32> m_shopKey; // shop position of the line before (line layout)
    // Food-group layout: the group printed last and the run of like items.
    QString m_group = QStringLiteral("-");
    QString m_runKey;
    QString m_runUnit;
    Currency m_runSum;
    qint32 m_runCount = 0;
};

} // namespace shopping
