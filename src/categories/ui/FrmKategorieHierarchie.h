// The level tree editor: mode 0 edits the category type levels (T_CAT_TYPE), mode 1 the menu
// folders (T_MENU_TREE). Every change is stored at once; IsChanged tells the caller.
#pragma once

#include <QDialog>
#include <memory>

class QTreeWidgetItem;
class QKeyEvent;
namespace dao {
class Database;
}
namespace Ui {
class FrmKategorieHierarchie;
}

namespace categories::ui {

class FrmKategorieHierarchie : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmKategorieHierarchie(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmKategorieHierarchie() override;

    bool IsChanged = false;
    void SetMode(int mode);

    void TrClass_NodeClick(QTreeWidgetItem *node);
    void cmdNeu_Click();
    void cmdRen_Click();
    void cmdDel_Click();

    std::unique_ptr<::Ui::FrmKategorieHierarchie> ui;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    dao::Database &db() const;
    void labelEdited(QTreeWidgetItem *item);
    dao::Database *m_db;
    int m_mode = 0;
    QString m_levelWord;
    QTreeWidgetItem *m_current = nullptr;
    qint32 m_currentId = 0;
    QTreeWidgetItem *m_editing = nullptr;
    QString m_oldLabel;
};

} // namespace categories::ui
