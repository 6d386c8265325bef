// The name and short description of a new or existing cookbook, with the categories its
// recipes use. KochbuchNr: the cookbook to edit (-999 new) on entry; its id after OK, 0 after
// Abbruch.
#pragma once

#include <QDialog>
#include <memory>

class clBook;
namespace dao {
class Database;
}
namespace Ui {
class FrmKochbuchEigenschaften;
}

namespace categories::ui {

class FrmKochbuchEigenschaften : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmKochbuchEigenschaften(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmKochbuchEigenschaften() override;

    qint32 KochbuchNr() const { return m_number; }
    void setKochbuchNr(qint32 number);

    void cmdSave_Click();
    void cmdExit_Click();

    std::unique_ptr<::Ui::FrmKochbuchEigenschaften> ui;

protected:
    void reject() override;

private:
    dao::Database *m_db;
    std::unique_ptr<clBook> m_book;
    qint32 m_number = 0;
};

} // namespace categories::ui
