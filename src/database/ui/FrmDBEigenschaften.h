// The properties of the open work database: file and type, origin, statistics, the user's
// comment (stored in the origin record) and the history of its schema versions.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmDBEigenschaften;
}

namespace database::ui {

class FrmDBEigenschaften : public QDialog {
    Q_OBJECT
public:
    explicit FrmDBEigenschaften(QWidget *parent = nullptr);
    ~FrmDBEigenschaften() override;

    bool Changed() const { return m_changed; }
    void cmdOK_Click();

protected:
    void done(int result) override;

private:
    std::unique_ptr<::Ui::FrmDBEigenschaften> ui;
    void Form_Load();
    void tbComment_Change();
    bool m_changed = false;
};

} // namespace database::ui
