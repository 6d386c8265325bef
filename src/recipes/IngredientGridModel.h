// The grid of a recipe's ingredient lines, as the recipe window and the search window's detail
// pane show them: a model over the recipe's own lines that keeps no copy, so what it shows is
// always what the recipe holds (and what will be saved). Both windows share its cell texts.
#pragma once

#include <QAbstractTableModel>

class ClIngredient;
class ClRecipe;

namespace recipes {

class IngredientGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The recipe window's columns.
    enum Column { Amount = 0, Unit = 1, Product = 2, Processing = 3, Preparation = 4 };
    static constexpr int kColumns = 5;
    // The recipe window's grid (the columns above), or the search pane's short one: amount,
    // unit, and the product with its processing in one column.
    enum class Layout { RecipeWindow, SearchPane };

    explicit IngredientGridModel(Layout layout = Layout::RecipeWindow, QObject *parent = nullptr);

    // The recipe whose lines are shown (not owned); null shows nothing.
    void setRecipe(ClRecipe *recipe);
    ClRecipe *recipe() const { return m_recipe; }
    // Reads every row again from the recipe (after any change of its lines).
    void rebind();

    // The line of a row (0-based), null outside the lines or when the lines cannot be read.
    ClIngredient *line(int row) const;
    // The text of a cell as the recipe window's grid shows it.
    static QString cellText(const ClIngredient &line, int column);
    // The unit as shown: the unit table's name, or the line's own text for a unit the table no
    // longer has.
    static QString unitText(const ClIngredient &line);

    // Moves line n (1-based) to position target; false when either is outside the lines.
    bool moveLine(qint32 n, qint32 target);
    // Deletes line n (1-based); false outside the lines.
    bool deleteLine(qint32 n);
    // Gives every line its position as number, as the recipe's save does.
    void renumber();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QString shownText(const ClIngredient &line, int column) const;

    Layout m_layout;
    ClRecipe *m_recipe = nullptr;
};

} // namespace recipes
