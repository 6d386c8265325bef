// Says how many marked recipes cannot be deleted because other recipes or menus use them, and
// lets the user go on without them, cancel, or list the linked recipes. Linked recipes are
// never deleted, so the option to delete them as well is not offered.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QRadioButton;

namespace Ui {
class FrmDeleteRecipe;
}

namespace search::ui {

class FrmDeleteRecipe : public QDialog {
    Q_OBJECT
public:
    explicit FrmDeleteRecipe(QWidget *parent = nullptr);
    ~FrmDeleteRecipe() override;

    void optMode_Click();
    void cmdOK_Click();
    void cmdShow_Click();
    // True when the user chose to delete the other recipes.
    bool continueDeleting() const;

    bool OK = false;
    QString LinkedList;
    std::array<QRadioButton *, 2> optMode {};
    std::unique_ptr<::Ui::FrmDeleteRecipe> ui;
};

} // namespace search::ui
