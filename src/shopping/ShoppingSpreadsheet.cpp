#include "shopping/ShoppingSpreadsheet.h"

#include "common/Quantity.h"
#include "common/ResText.h"
#include "export/clExcel.h"
#include "recipes/ClIngredient.h"
#include "shopping/ClShoppingList.h"

#include <QRegularExpression>

namespace shopping {

namespace {

constexpr int kHeaderText = 3189; // "Menge" .. "Rezept": 3189 to 3195
constexpr int kColumns = 7;

// A spreadsheet would read these as the start of a formula.
bool looksLikeFormula(const QString &text)
{
    return !text.isEmpty()
        && (text.at(0) == u'=' || text.at(0) == u'+' || text.at(0) == u'-' || text.at(0) == u'@');
}

bool plainNumber(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^-?\\d{1,15}([.,]\\d+)?$"));
    return form.match(text).hasMatch();
}

TableCell formulaCell(const QString &text)
{
    if (text.isEmpty())
        return {};
    return {QuoteField(text), TableCell::Kind::Formula};
}

} // namespace

QString QuoteField(const QString &text)
{
    return QStringLiteral("=\"") + QString(text).replace(u'"', u'\'') + u'"';
}

QString FoodGroupDescription(const QString &code, const QStringList &foodTree, bool detail)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty() || (detail && trimmed.size() < 2))
        return QString();
    const QString key = detail ? trimmed.left(2) : trimmed.left(1) + u' ';
    for (const QString &entry : foodTree)
        if (entry.left(2) == key)
            return entry.mid(10).trimmed();
    return QString();
}

QString ShoppingTable::ClipboardText() const
{
    QString text;
    for (const QList<TableCell> &row : rows) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += u'\t';
            const TableCell &cell = row.at(c);
            text += cell.kind == TableCell::Kind::Text && looksLikeFormula(cell.text)
                ? QuoteField(cell.text)
                : cell.text;
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

ShoppingTable BuildShoppingTable(ClShoppingList &list, const QList<qint32> &rows,
    const QString &shopOrder, const QStringList &foodTree)
{
    ShoppingTable table;
    QList<TableCell> header;
    for (int c = 0; c < kColumns; ++c)
        header.append({LoadResText(kHeaderText + c), TableCell::Kind::Text});
    table.rows.append(header);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        ClIngredient *line = list.Ingred(rows.at(r));
        if (!line)
            continue;
        const bool separator = line->IsTrenner();
        QList<TableCell> cells;
        const QString amount = separator ? QString() : FormatKitchenQuantity(line->Menge());
        if (amount.contains(u'/'))
            cells.append(formulaCell(amount));
        else
            cells.append(
                {amount, plainNumber(amount) ? TableCell::Kind::Number : TableCell::Kind::Text});
        cells.append({separator || line->EinheitPtr() < 1 ? QString() : line->EinheitTxt(),
            TableCell::Kind::Text});
        // Continuation lines ("- in Scheiben") belong to the line before them.
        QString name = line->Ingredient();
        while (r + 1 < rows.size()) {
            ClIngredient *next = list.Ingred(rows.at(r + 1));
            if (!next || !next->Ingredient().startsWith(u'-'))
                break;
            name += u' ' + next->Ingredient().mid(1).trimmed();
            ++r;
        }
        cells.append(formulaCell(name));
        const QString code = separator ? QString() : line->BLSCode().trimmed();
        const qsizetype position
            = shopOrder.isEmpty() || code.isEmpty() ? -1 : shopOrder.indexOf(code.at(0));
        cells.append(
            {position < 0 ? QString() : QString::number(position + 1), TableCell::Kind::Number});
        cells.append(formulaCell(FoodGroupDescription(code, foodTree, true)));
        cells.append(formulaCell(FoodGroupDescription(code, foodTree, false)));
        // A line entered by hand belongs to no recipe.
        cells.append(formulaCell(list.RecipeTitle(list.LinePart(rows.at(r)))));
        table.rows.append(cells);
    }
    return table;
}

void FillShoppingSheet(
    clExcel &excel, const ShoppingTable &table, const QString &sheetName, const QString &headerText)
{
    excel.NewSheet(sheetName, false, false, headerText);
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        const QList<TableCell> &row = table.rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            const TableCell &cell = row.at(c);
            if (cell.text.isEmpty())
                continue;
            const qint32 at = qint32(r + 1);
            const qint32 column = qint32(c + 1);
            if (cell.kind == TableCell::Kind::Text)
                excel.setCellText(at, column, cell.text);
            else
                excel.setCell(at, column, cell.text);
        }
    }
    excel.ColumnAutofix(QStringLiteral("A:G"));
    excel.ColumnAutofilter(QStringLiteral("A:G"));
}

} // namespace shopping
