// The user administration: list, create, edit and delete users with their right bits. The
// user table is saved when the window closes; deletions reach the database at once.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCheckBox;
namespace Ui {
class FrmUsermanager;
}

namespace users {
class ClsUser;
}

namespace users::ui {

class FrmUsermanager : public QWidget {
    Q_OBJECT
public:
    explicit FrmUsermanager(ClsUser &users, QWidget *parent = nullptr);
    ~FrmUsermanager() override;

    qint32 SelectedUser = 0;
    // Reported once the window closed and the table was saved (or failed to).
    std::function<void()> onClosed;

public slots:
    void lbUserList_Click();
    void cmdNeu_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdSave_Click();
    void chkFlags0_Click();
    void entryChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void fillList();
    void fitNarrowRoom();
    QString entryText(qint32 index) const;
    qint32 supervisorCount() const;
    void setFrameEnabled(bool enabled);

    std::unique_ptr<Ui::FrmUsermanager> ui;
    ClsUser &m_users;
    std::array<QCheckBox *, 12> chkFlags {};
};

} // namespace users::ui
