// The plan editor's search dialog: every recipe whose text begins with the typed text, a
// description of the clicked one, and taking it for the current level outside the plan's
// rules (optionally with the editor's category). It only selects; the editor places.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmWPEditRezSearch;
}
namespace dao {
class Database;
}
class QPushButton;
class QTreeWidgetItem;

namespace weeklyplan::ui {

class FrmWPEditRezSearch : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmWPEditRezSearch(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmWPEditRezSearch() override;

    QString wplevel; // the level's name, shown in the confirmation
    bool blnAdjustCategory = false;

    void SetSearch(const QString &text);
    // The recipe id taken, 0 when nothing was taken.
    qint32 getSearch() const { return m_chosen; }
    QPushButton *AddButton() const;

public slots:
    void lbrez_ItemClick(QTreeWidgetItem *item);
    void cmdAddRez_Click();
    void cmdCancel_Click();

protected:
    void reject() override;

private:
    std::unique_ptr<Ui::FrmWPEditRezSearch> ui;
    dao::Database *m_db = nullptr;
    qint32 m_chosen = 0;
};

} // namespace weeklyplan::ui
