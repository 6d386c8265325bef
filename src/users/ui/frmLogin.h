// The login after the work database opened: at most three tries, with a growing wait after
// each wrong one, during which the dialog takes no input.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmLogin;
}

namespace users {
class ClsUser;
}

namespace users::ui {

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(ClsUser &users, QWidget *parent = nullptr);
    ~frmLogin() override;

    bool LoginOK = false;
    quint8 LoginAttempts = 0;
    bool Waiting() const { return m_waiting; }

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void txtUserName_Change();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    std::unique_ptr<Ui::frmLogin> ui;
    ClsUser &m_users;
    bool m_waiting = false;
};

} // namespace users::ui
