// The modal nutrient table "Nährwertangaben": the rows of a NutrientTable in a grid, the
// weight line, the lines left out and the print button.
#pragma once

#include "nutrition/NutrientTable.h"

#include <QDialog>
#include <memory>

namespace Ui {
class FrmNaehrdata;
}

namespace nutrition::ui {

class FrmNaehrdata : public QDialog {
    Q_OBJECT
public:
    // On the work database's nutrient descriptors.
    explicit FrmNaehrdata(dao::Database &db, QWidget *parent = nullptr);
    ~FrmNaehrdata() override;

    void SetServings(qint32 servings) { m_table.SetServings(servings); }
    bool AddItems(const QString &key, Currency grams);
    void AddLeftOutLines(qint32 count) { m_table.AddLeftOutLines(count); }
    void AddMissingFood(Currency grams) { m_table.AddMissingFood(grams); }
    // Fills the grid; false (after saying so) when there is nothing to show.
    bool ShowItems();
    const NutrientTable &Table() const { return m_table; }

public slots:
    void cmdOK_Click();
    void cmdPrint_Click();

private:
    // Sizes the window to its rows, within the screen.
    void fitToRows();

    std::unique_ptr<Ui::FrmNaehrdata> ui;
    NutrientTable m_table;
};

} // namespace nutrition::ui
