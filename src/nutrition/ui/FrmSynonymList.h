// "Synonym-Übersicht": every food that has further names, and the names of the food clicked.
// Both lists are read again after the synonym editor or the food record window saved.
#pragma once

#include <QDialog>
#include <memory>

namespace dao {
class Database;
}
namespace Ui {
class FrmSynonymList;
}

namespace nutrition::ui {

class FrmSynonymList : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmSynonymList(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmSynonymList() override;

    void LoadSynonymList();
    void lbBLS_Click();
    void cmdSynonym_Click();
    void cmdEigenschaften_Click();

    qint32 CurrentFoodID = 0;

    std::unique_ptr<::Ui::FrmSynonymList> ui;

private:
    dao::Database &db() const;
    // Reads both lists again, keeping the food clicked when it is still listed.
    void refresh();

    dao::Database *m_db = nullptr;
};

} // namespace nutrition::ui
