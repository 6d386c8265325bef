// "Einheiten-Abgleich": one recipe of the nutrient calculation at a time, each ingredient line
// beside the grams the calculation will use; the user corrects or excludes lines, continues to
// the nutrient table (and may let the program learn the corrected unit sizes) or skips.
#pragma once

#include "nutrition/IngredientGrams.h"

#include <QDialog>
#include <QList>
#include <memory>

class ClRecipe;
class QTableWidgetItem;
namespace Ui {
class FrmUnitAbgleich;
}

namespace nutrition::ui {

class FrmUnitAbgleich : public QDialog {
    Q_OBJECT
public:
    enum Column { ColAmount = 0, ColUnit, ColGrams, ColGramUnit, ColProduct, ColFood };

    explicit FrmUnitAbgleich(QWidget *parent = nullptr);
    ~FrmUnitAbgleich() override;

    // The recipes still to calculate, the first one next.
    QList<qint32> IDList;
    // The servings the caller gives for every recipe; without, each recipe's own yield.
    void SetServings(qint32 servings) { m_servings = servings; }
    qint32 Servings() const { return m_recipeServings; }
    // Shows the next recipe of IDList; when there is none, closes the window and returns false.
    bool NextID();

    qint32 CurrentRecipeID() const { return m_recipeId; }
    const QList<GramLine> &GramLines() const { return m_lines; }
    const QList<bool> &LineEdited() const { return m_edited; }
    const BaseUnits &Base() const { return m_base; }

public slots:
    void cmdOK_Click();
    void cmdClearOne_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fillRow(int row);
    void cellChanged(QTableWidgetItem *item);
    void productButton(int row);
    void LearnUnits();
    QString unitName(qint32 unitId) const;

    std::unique_ptr<Ui::FrmUnitAbgleich> ui;
    std::unique_ptr<ClRecipe> m_recipe;
    qint32 m_recipeId = 0;
    qint32 m_servings = 0;
    qint32 m_recipeServings = 0; // of the recipe shown
    BaseUnits m_base;
    QList<GramLine> m_lines;
    QList<bool> m_edited;
    bool m_filling = false;
};

} // namespace nutrition::ui
