#include "shopping/ShoppingPrint.h"

#include "common/PrintHelpers.h"
#include "common/Quantity.h"
#include "platform/printing/PrintCanvas.h"
#include "recipes/ClIngredient.h"
#include "shopping/ClShoppingList.h"
#include "shopping/ShoppingSpreadsheet.h"

#include <QLocale>

namespace shopping {

namespace {

const QString kUncategorised = QStringLiteral("Unkategorisiert");
const QString kMixedUnits = QStringLiteral("-");

// An amount in the user's number format ("2,5").
QString localAmount(Currency value)
{
    return value.toString().replace(u'.', QLocale().decimalPoint());
}

// The name of the main group or, when the tree has no main group first, the detail group.
QString groupName(const QString &code, const QStringList &foodTree)
{
    if (code.isEmpty())
        return kUncategorised;
    const QString main = code.left(1) + u' ';
    const QString detail = code.left(2);
    for (const QString &entry : foodTree) {
        const QString head = entry.left(2);
        if (head == main || head == detail)
            return entry.mid(10).trimmed();
    }
    return kUncategorised;
}

} // namespace

ShoppingListPrint::ShoppingListPrint(
    printing::PrintCanvas &printer, ClShoppingList &list, ShoppingPrintSetup setup)
    : m_printer(printer)
    , m_list(list)
    , m_setup(std::move(setup))
{
}

double ShoppingListPrint::lineHeight() const
{
    return m_printer.TextHeight(QStringLiteral("A"));
}

QString ShoppingListPrint::partHeader(qint32 part) const
{
    return m_list.RecipeTitle(part) + QStringLiteral(", ") + localAmount(m_list.RecipeYield(part))
        + u' ' + m_list.RecipeUnitName(part);
}

void ShoppingListPrint::PrintShoppingHeader(const QString &text, bool partOnly)
{
    if (!partOnly) {
        const QString title
            = m_setup.listName.isEmpty() ? QStringLiteral("Einkaufsliste") : m_setup.listName;
        PrintPageHeader(m_printer, title, printing::vbPRORLandscape, QString());
        m_printer.SetFontSize(10);
        m_printer.SetFontBold(false);
    }
    if (text.isEmpty() || m_setup.order != SortOrder::Recipe)
        return;
    m_printer.SetFontBold(true);
    m_printer.SetFontItalic(true);
    m_printer.SetCurrentX(700);
    m_printer.Print(text);
    m_printer.Line(700, m_printer.CurrentY(), m_printer.ScaleWidth() - 250, m_printer.CurrentY());
    m_printer.SetCurrentY(m_printer.CurrentY() + m_printer.TextHeight(text) / 2);
    m_printer.SetFontBold(false);
    m_printer.SetFontItalic(false);
}

void ShoppingListPrint::PrintColumnLeft(double left, double limit, QString text)
{
    m_printer.SetCurrentX(left);
    bool cut = false;
    while (!text.isEmpty() && left + m_printer.TextWidth(text) > limit) {
        text.chop(1);
        cut = true;
    }
    if (cut)
        text += QStringLiteral(" ...");
    m_printer.Print(text, false);
}

void ShoppingListPrint::PrintColumnRight(double right, const QString &text)
{
    m_printer.SetCurrentX(right - m_printer.TextWidth(text));
    m_printer.Print(text, false);
}

void ShoppingListPrint::Print(const QList<qint32> &rows)
{
    m_printer.SetOrientation(printing::vbPRORLandscape);
    PrintShoppingHeader(QString(), false);
    const qint32 total = qint32(rows.size());
    for (qint32 r = 0; r < total; ++r) {
        if (m_setup.progress)
            m_setup.progress(total, r + 1);
        if (m_setup.order == SortOrder::FoodGroup)
            printGroupLine(rows.at(r));
        else
            printLine(rows.at(r));
    }
    if (m_setup.order == SortOrder::FoodGroup)
        printSubtotal(QStringLiteral("\n")); // no run key looks like this
    PrintPageFrame(m_printer, kPrintKindShoppingList, false);
}

void ShoppingListPrint::printLine(qint32 row)
{
    ClIngredient *line = m_list.Ingred(row);
    if (!line)
        return;
    // A line entered by hand has no part and prints no recipe.
    const qint32 part = m_list.LinePart(row);
    m_headerText = part >= 1 ? partHeader(part) : QString();
    const bool newPart = part != m_part;
    const double height = lineHeight();
    if (m_printer.ScaleHeight() < m_printer.CurrentY() + 5 * height) {
        PrintPageFrame(m_printer, kPrintKindShoppingList, false);
        m_printer.NewPage();
        // A new part prints its heading below, once.
        PrintShoppingHeader(newPart ? QString() : m_headerText, false);
    }
    if (newPart) {
        m_part = part;
        if (m_setup.order == SortOrder::Recipe && !m_headerText.isEmpty()) {
            if (m_headingPrinted)
                m_printer.Print(QString());
            PrintShoppingHeader(m_headerText, true);
            m_headingPrinted = true;
        }
    }
    if (line->IsTrenner()) {
        m_printer.SetFontBold(true);
        m_printer.SetCurrentX(2600);
        m_printer.Print(line->Trennzeile(), false);
        m_printer.SetFontBold(false);
        m_printer.Print(QString());
        return;
    }
    const QString code = line->BLSCode().trimmed();
    if (m_setup.order == SortOrder::Shop) {
        // The groups of the shop's order, as the grid sorts them.
        const qint32 key = ShopPosition(code, m_setup.shopOrder);
        if (m_shopKey && *m_shopKey != key)
            m_printer.SetCurrentY(m_printer.CurrentY() + height / 2);
        m_shopKey = key;
    }
    PrintColumnRight(1000, FormatKitchenQuantity(line->Menge()));
    PrintColumnLeft(1000, 2550, u' ' + line->EinheitTxt());
    const double nameLimit = m_setup.showCategory ? 6000 : 8000;
    PrintColumnLeft(2600, nameLimit, line->Ingredient());
    if (m_setup.showCategory && !code.isEmpty())
        PrintColumnLeft(
            nameLimit, nameLimit + 3000, FoodGroupDescription(code, m_setup.foodTree, true));
    PrintColumnLeft(nameLimit + 3300, m_printer.ScaleWidth(), m_headerText);
    m_printer.Print(QString());
}

void ShoppingListPrint::printSubtotal(const QString &nextRunKey)
{
    // Lines without a food code are no like items of each other.
    if (m_runCount <= 1 || m_group.isEmpty() || m_runKey.isEmpty() || nextRunKey == m_runKey
        || m_runSum <= Currency() || m_runUnit == kMixedUnits)
        return;
    m_printer.SetFontBold(true);
    PrintColumnRight(m_printer.ScaleWidth() - 10500, localAmount(KitchenRounded(m_runSum)));
    m_printer.Print(u' ' + m_runUnit);
    m_printer.SetCurrentY(m_printer.CurrentY() + lineHeight() / 2);
    m_printer.SetFontBold(false);
    m_runCount = 0;
}

void ShoppingListPrint::printGroupLine(qint32 row)
{
    ClIngredient *line = m_list.Ingred(row);
    // Every line is printed, also one without amount or unit; headings are not part of this
    // order.
    if (!line || line->IsTrenner())
        return;
    const qint32 part = m_list.LinePart(row);
    const QString code = line->BLSCode().trimmed();
    const QString group = groupName(code, m_setup.foodTree);
    const QString runKey = code.left(4);
    const QString unit = line->EinheitTxt();
    printSubtotal(runKey);
    const double width = m_printer.ScaleWidth();
    if (m_printer.ScaleHeight() < m_printer.CurrentY() + 7 * lineHeight()) {
        PrintPageFrame(m_printer, kPrintKindShoppingList, false);
        m_printer.NewPage();
        PrintShoppingHeader(QString(), false);
    }
    if (group != m_group) {
        m_printer.Print(QString());
        m_printer.SetFontSize(12);
        m_printer.SetFontBold(true);
        m_printer.SetFontUnderline(true);
        m_printer.SetCurrentX(512);
        const double sixth = m_printer.TextHeight(group) / 6;
        m_printer.SetCurrentY(m_printer.CurrentY() + sixth);
        m_printer.Print(group);
        m_printer.SetCurrentY(m_printer.CurrentY() + sixth);
        m_printer.SetFontUnderline(false);
        m_printer.SetFontBold(false);
        m_printer.SetFontSize(10);
        m_runKey = runKey;
        m_runUnit = unit;
        m_runSum = Currency();
        m_runCount = 0;
    }
    m_group = group;
    if (runKey != m_runKey) {
        m_runCount = 0;
        m_runUnit = unit;
        m_runSum = Currency();
        m_runKey = runKey;
    }
    if (part >= 1) {
        const double x = width - 9000;
        PrintColumnLeft(x, x + 6400, m_list.RecipeTitle(part));
        PrintColumnRight(x + 6500, localAmount(m_list.RecipeYield(part)));
        PrintColumnLeft(x + 6500, width, u' ' + m_list.RecipeUnitName(part));
    }
    const double x = width - 10500;
    const QString amount = FormatKitchenQuantity(line->Menge());
    PrintColumnLeft(600, x - m_printer.TextWidth(amount), line->Ingredient());
    PrintColumnRight(x, amount);
    PrintColumnLeft(x, x + 1400, u' ' + unit);
    m_printer.Print(QString());
    ++m_runCount;
    m_runSum += line->Menge();
    if (unit != m_runUnit)
        m_runUnit = kMixedUnits;
}

} // namespace shopping
