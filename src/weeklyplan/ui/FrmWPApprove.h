// The approval of a weekly plan: the plan's generic recipes and its time-lock violations on two
// tabs, approving and cancelling an approval, the visible list copied or printed, and a generic
// recipe opened for completion. The plan editor saves the plan, calls SetWP and shows it
// modally; what changed is in the plan record afterwards.
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui {
class FrmWPApprove;
}
namespace dao {
class Database;
}
class ClMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace weeklyplan::ui {

class FrmWPEdit;

class FrmWPApprove : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmWPApprove(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmWPApprove() override;

    // The plan (which must outlive the window) and the editor that receives a recipe opened
    // from here as its opener; opener may be null.
    void SetWP(ClMenu &plan, FrmWPEdit *opener);

    // The list of a tab: 0 generic recipes, 1 violations.
    QTreeWidget *List(int index) const;

public slots:
    void TabApproval_Click(int index);
    void lbrez_ItemClick(QTreeWidgetItem *item);
    void lbrez_DblClick();
    void cmdOK_Click();
    void cmdCancelApproval_Click();
    void cmdCancel_Click();
    void cmdPrint_Click(int index);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ListGenericRecipes();
    void ListViolations();
    void placeholder(QTreeWidget *list, const QString &text);
    void adjustPrintButtons();
    bool storeApproval(bool approve);
    void copyList();
    void printList();
    dao::Database &database() const;

    std::unique_ptr<Ui::FrmWPApprove> ui;
    dao::Database *m_db = nullptr;
    ClMenu *m_plan = nullptr;
    QPointer<FrmWPEdit> m_opener;
    QString m_chosenKey; // the key of the generic item last clicked
};

} // namespace weeklyplan::ui
