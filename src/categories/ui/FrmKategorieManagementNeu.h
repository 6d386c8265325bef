// The dialog for a new category (the caller reads the name, parent and activation from its
// controls) and for editing one (OK writes the answers into the caller's ClCategory, which the
// caller saves). A name another category has is refused.
#pragma once

#include <QDialog>
#include <memory>

class ClCategory;
class QTreeWidget;
namespace dao {
class Database;
}

namespace Ui {
class FrmKategorieManagementNeu;
}

namespace categories::ui {

class FrmKategorieManagementNeu : public QDialog {
    Q_OBJECT
public:
    // db null: the work database (the name test of a new category runs there).
    explicit FrmKategorieManagementNeu(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmKategorieManagementNeu() override;

    // Offers every node of the tree as a parent except ownID and its sub-categories;
    // preselects parentID.
    void LoadCatTree(QTreeWidget *tree, qint32 parentID, qint32 ownID);
    void LoadCat(QTreeWidget *tree, ClCategory &category);

    // The answers: an empty name means Cancel.
    QString Name() const;
    qint32 ChosenParent() const;
    bool Activated() const;

    void cmdOK_Click();
    void cmdCancel_Click();

    std::unique_ptr<::Ui::FrmKategorieManagementNeu> ui;

protected:
    void reject() override;

private:
    void tbName_Change();
    dao::Database *m_db;
    ClCategory *m_category = nullptr;
    std::unique_ptr<ClCategory> m_newCategory;
};

} // namespace categories::ui
