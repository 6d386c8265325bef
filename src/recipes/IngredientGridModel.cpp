#include "recipes/IngredientGridModel.h"

#include "common/ResText.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"

#include <QBrush>
#include <QColor>

namespace recipes {

IngredientGridModel::IngredientGridModel(Layout layout, QObject *parent)
    : QAbstractTableModel(parent)
    , m_layout(layout)
{
}

void IngredientGridModel::setRecipe(ClRecipe *recipe)
{
    beginResetModel();
    m_recipe = recipe;
    endResetModel();
}

void IngredientGridModel::rebind()
{
    beginResetModel();
    endResetModel();
}

ClIngredient *IngredientGridModel::line(int row) const
{
    if (!m_recipe || row < 0)
        return nullptr;
    // A recipe whose lines cannot be read shows an empty grid.
    try {
        return m_recipe->Ingredient(row + 1);
    } catch (const std::exception &) {
        return nullptr;
    }
}

QString IngredientGridModel::unitText(const ClIngredient &line)
{
    ClUnit *units = GlobalUnits();
    const qint32 position = line.EinheitPtr();
    // A unit the table no longer has still shows the name the line carries.
    return units && position > 0 ? units->UnitLongD(position) : line.EinheitTxt();
}

QString IngredientGridModel::cellText(const ClIngredient &line, int column)
{
    if (line.IsTrenner()) {
        switch (column) {
        case Product:
            return line.Trennzeile();
        case Preparation:
            return line.Verarbeitung();
        default:
            return {};
        }
    }
    switch (column) {
    case Amount:
        return line.MengeTxt();
    case Unit:
        return unitText(line);
    case Product:
        return line.Ingredient();
    case Processing:
        return line.Verarbeitung();
    case Preparation:
        return line.Zubereitung();
    default:
        return {};
    }
}

bool IngredientGridModel::moveLine(qint32 n, qint32 target)
{
    if (!m_recipe)
        return false;
    const qint32 count = m_recipe->IngredCount();
    if (n < 1 || n > count || target < 1 || target > count || n == target)
        return false;
    // The recipe inserts a copy: keep one of the line before it leaves the list.
    ClIngredient kept;
    kept.Copy2Me(*m_recipe->Ingredient(n), true);
    m_recipe->IngredDel(n);
    m_recipe->IngredAdd(kept, target);
    renumber();
    rebind();
    return true;
}

bool IngredientGridModel::deleteLine(qint32 n)
{
    if (!m_recipe || !m_recipe->IngredDel(n))
        return false;
    renumber();
    rebind();
    return true;
}

void IngredientGridModel::renumber()
{
    if (!m_recipe)
        return;
    const qint32 count = m_recipe->IngredCount();
    for (qint32 i = 1; i <= count; ++i)
        m_recipe->Ingredient(i)->setIngredNo(i);
}

QString IngredientGridModel::shownText(const ClIngredient &line, int column) const
{
    if (m_layout == Layout::RecipeWindow)
        return cellText(line, column);
    if (line.IsTrenner())
        return column == Product ? line.Trennzeile() : QString();
    switch (column) {
    case Amount:
    case Unit:
        return cellText(line, column);
    case Product:
        return line.ZutatVerarbeitung();
    default:
        return {};
    }
}

int IngredientGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_recipe)
        return 0;
    try {
        return qMax(0, int(m_recipe->IngredCount()));
    } catch (const std::exception &) {
        return 0;
    }
}

int IngredientGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_layout == Layout::RecipeWindow ? kColumns : Product + 1);
}

QVariant IngredientGridModel::data(const QModelIndex &index, int role) const
{
    const ClIngredient *l = index.isValid() ? line(index.row()) : nullptr;
    if (!l)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return shownText(*l, index.column());
    case Qt::ToolTipRole:
        // The narrow pane shows each cell's whole text on demand.
        if (m_layout == Layout::SearchPane)
            return shownText(*l, index.column());
        if (l->IsTrenner())
            return {};
        if (index.column() == Processing && !l->Verarbeitung().isEmpty())
            return l->Verarbeitung();
        if (index.column() == Preparation && !l->Zubereitung().isEmpty())
            return l->Zubereitung();
        return {};
    case Qt::BackgroundRole:
        if (l->IsTrenner())
            return QBrush(QColor(128, 128, 128));
        if (l->IsRecipe())
            return QBrush(QColor(220, 220, 220));
        return QBrush(Qt::white);
    case Qt::ForegroundRole:
        return QBrush(l->IsTrenner() ? Qt::white : Qt::black);
    default:
        return {};
    }
}

QVariant IngredientGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static constexpr qint32 kCaptions[kColumns] = {1467, 1468, 1469, 1472, 1473};
    return section >= 0 && section < columnCount() ? LoadResText(kCaptions[section]) : QVariant();
}

} // namespace recipes
