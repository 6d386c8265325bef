// The level editor: the program-wide default levels or the own levels of one weekly plan, edited
// in a working copy and applied on OK.
#pragma once

#include "weeklyplan/LevelEditSession.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmWPOptions;
}
class ClMenu;
class QTreeWidgetItem;

namespace weeklyplan::ui {

class frmWPOptions : public QDialog {
    Q_OBJECT
public:
    // Opens on the program-wide defaults.
    explicit frmWPOptions(QWidget *parent = nullptr);
    ~frmWPOptions() override;

    // Edits the plan's own levels instead.
    void SetWPMode(ClMenu &plan);

    void RefreshLevelList();
    void CheckChanged();
    qint32 CurrentSlot() const { return m_currentSlot; }

public slots:
    void lbWochenplan_ItemClick(QTreeWidgetItem *item);
    void cmdSave_Click();
    void cmdWPDel_Click();
    void cmdNeu_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowLevel(QTreeWidgetItem *row, qint32 slot);
    void moveTo(qint32 slot);

    std::unique_ptr<Ui::frmWPOptions> ui;
    LevelEditSession m_session;
    clsWPLevel *m_target = nullptr;
    qint32 m_currentSlot = 0;
    QTreeWidgetItem *m_currentRow = nullptr;
    bool m_loading = false;
    bool m_keepSlot = false; // a rebuild keeps the current slot (a new or moved level)
};

// The default-level editor, modal, owned by owner (the options dialog's weekly-plan button and
// the new-plan wizard's "Stammdaten").
void ShowWeeklyPlanLevels(QWidget *owner);

} // namespace weeklyplan::ui
