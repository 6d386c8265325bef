// The history of imported recipe files: one line per file with the date of its import, newest
// first; selected lines can be deleted.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class FrmMMImportFList;
}
namespace dao {
class Database;
}

namespace import::ui {

class FrmMMImportFList : public QDialog {
    Q_OBJECT
public:
    // db: the database whose history is shown (the work database when null).
    explicit FrmMMImportFList(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmMMImportFList() override;

    void cmdDel_Click();
    void lbList_Click();

private:
    void Form_Load();

    std::unique_ptr<::Ui::FrmMMImportFList> ui;
    dao::Database *m_db = nullptr;
};

} // namespace import::ui
