// The logged-in user changes his own password; the old one is checked first.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmLoginChange;
}

namespace users {
class ClsUser;
}

namespace users::ui {

class frmLoginChange : public QDialog {
    Q_OBJECT
public:
    explicit frmLoginChange(ClsUser &users, QWidget *parent = nullptr);
    ~frmLoginChange() override;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void txtPassword_Change();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::frmLoginChange> ui;
    ClsUser &m_users;
};

} // namespace users::ui
