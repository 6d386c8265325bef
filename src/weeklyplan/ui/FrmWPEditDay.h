// The day and level editor: the courses of one cell of a weekly plan, their order, their
// menu-card text (optionally written back into the recipe) and the way to the recipe window.
// It changes the plan object of the editor that opened it and never saves the plan.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmWPEditDay;
}
namespace dao {
class Database;
}
class ClMenu;
class QLineEdit;

namespace weeklyplan::ui {

class FrmWPEditDay : public QDialog {
    Q_OBJECT
public:
    // opener: the plan editor, which recipe windows opened from here report to. db null: the
    // work database.
    explicit FrmWPEditDay(QWidget *opener, dao::Database *db = nullptr);
    ~FrmWPEditDay() override;

    void SetMenu(ClMenu &plan);
    void SetDay(qint32 day);
    void SetWPLevel(qint32 level);
    void SelectLine(qint32 day) { SetDay(day); }
    void RefreshLines();
    // The lines as shown.
    QStringList Lines() const;

public slots:
    void lbRezeptList_Click();
    void tbText_Change();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdAuf_Click();
    void cmdAb_Click();
    void cmdRemove_Click();
    void cmdRezept_Click();
    void cmdOK_Click();

protected:
    void reject() override;

private:
    void lbEditTeller_Click();
    void StoreText();
    bool editable() const;
    qint32 courseOf(int row) const;

    std::unique_ptr<Ui::FrmWPEditDay> ui;
    QWidget *m_opener = nullptr;
    dao::Database *m_db = nullptr;
    ClMenu *m_plan = nullptr;
    int m_currentLine = -1;
    int m_editedLine = -1;
    bool m_textChanged = false;
    bool m_rebuilding = false;
};

} // namespace weeklyplan::ui
