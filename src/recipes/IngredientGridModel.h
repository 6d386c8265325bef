// The recipe window's ingredient grid as a model over the recipe's own lines: the grid keeps
// no copy, so what it shows is always what will be saved.
#pragma once

#include <QAbstractTableModel>

class ClIngredient;
class ClRecipe;

namespace editor {

class IngredientGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Amount = 0, Unit = 1, Product = 2, Processing = 3, Preparation = 4 };
    static constexpr int kColumns = 5;

    explicit IngredientGridModel(QObject *parent = nullptr);

    // The recipe whose lines are shown (not owned); null shows nothing.
    void setRecipe(ClRecipe *recipe);
    ClRecipe *recipe() const { return m_recipe; }
    // Reads every row again from the recipe (after any change of its lines).
    void rebind();

    // The line of a row (0-based), null outside the lines.
    ClIngredient *line(int row) const;
    // The text of a cell as the grid shows it.
    static QString cellText(const ClIngredient &line, int column);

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
    ClRecipe *m_recipe = nullptr;
};

} // namespace editor
