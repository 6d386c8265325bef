#include "editor/IngredientGridModel.h"

#include "common/ResText.h"
#include "recipes/ClRecipe.h"
#include "recipes/ClUnit.h"

#include <QBrush>
#include <QColor>

namespace editor {

IngredientGridModel::IngredientGridModel(QObject *parent)
    : QAbstractTableModel(parent)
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
    return m_recipe ? m_recipe->Ingredient(row + 1) : nullptr;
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
    case Unit: {
        ClUnit *units = GlobalUnits();
        const qint32 position = line.EinheitPtr();
        // A unit the table no longer has still shows the name the line carries.
        return units && position > 0 ? units->UnitLongD(position) : line.EinheitTxt();
    }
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

int IngredientGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_recipe ? 0 : int(m_recipe->IngredCount());
}

int IngredientGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant IngredientGridModel::data(const QModelIndex &index, int role) const
{
    const ClIngredient *l = index.isValid() ? line(index.row()) : nullptr;
    if (!l)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(*l, index.column());
    case Qt::ToolTipRole:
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
    return section >= 0 && section < kColumns ? LoadResText(kCaptions[section]) : QVariant();
}

} // namespace editor
