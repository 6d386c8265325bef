// "Portionsgrösse erlernen": asks whether a corrected line's unit size becomes the food's
// standard pair, its alternative pair, or is ignored.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QRadioButton;
namespace Ui {
class FrmUnitLearn;
}

namespace nutrition::ui {

class FrmUnitLearn : public QDialog {
    Q_OBJECT
public:
    enum Choice { Standard = 0, Alternative = 1, Ignore = 2, IgnoreAndStop = 3, None = -1 };

    explicit FrmUnitLearn(QWidget *parent = nullptr);
    ~FrmUnitLearn() override;

    void setLineText(const QString &text);
    void setPairText(int index, const QString &text);
    void setChoice(Choice choice);
    Choice choice() const;

public slots:
    void cmdOK_Click();

private:
    std::unique_ptr<Ui::FrmUnitLearn> ui;
    std::array<QRadioButton *, 4> OptPosition {};
};

} // namespace nutrition::ui
