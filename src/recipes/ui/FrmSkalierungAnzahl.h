// The scale dialog: asks for a new yield and scales a recipe to it.
#pragma once

#include "common/Currency.h"

#include <QDialog>
#include <memory>

class ClRecipe;
namespace Ui {
class FrmSkalierungAnzahl;
}

class FrmSkalierungAnzahl : public QDialog {
    Q_OBJECT
public:
    explicit FrmSkalierungAnzahl(QWidget *parent = nullptr);
    ~FrmSkalierungAnzahl() override;

    // The recipe to scale (not owned; it must outlive the dialog).
    void SetRecipeID(ClRecipe &recipe);
    void SetDecimal(bool allow) { m_decimals = allow; }
    // The accepted amount (the yield when nothing was accepted) and the unit text.
    Currency GetMenge() const { return m_amount; }
    QString GetEinheit() const { return m_unitText; }
    // True after Abbruch; False after OK, also when the recipe was not scaled.
    bool Cancelled = true;
    // Whether OK scaled the recipe (the user may have declined the permanent change).
    bool Scaled() const { return m_scaled; }

public slots:
    void cmdOK_Click();
    void cmdExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void leave();

    std::unique_ptr<Ui::FrmSkalierungAnzahl> ui;
    ClRecipe *m_recipe = nullptr;
    Currency m_amount;
    QString m_unitText;
    bool m_decimals = false;
    bool m_scaled = false;
    bool m_cursorOverridden = false;
    bool m_leaving = false;
};
