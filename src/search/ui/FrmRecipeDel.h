// Asks for the options of a deletion before anything happens: into the recycle bin or for
// good. The link checks always run, so their boxes are shown ticked and cannot be switched
// off. The caller sets the caption, shows the dialog modally and reads OK and the boxes.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmRecipeDel;
}

namespace search::ui {

class FrmRecipeDel : public QDialog {
    Q_OBJECT
public:
    explicit FrmRecipeDel(QWidget *parent = nullptr);
    ~FrmRecipeDel() override;

    void cmdOK_Click();
    void cmdCancel_Click();
    bool toRecycleBin() const;

    bool OK = false;
    std::unique_ptr<::Ui::FrmRecipeDel> ui;

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace search::ui
