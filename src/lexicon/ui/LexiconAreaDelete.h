// "Lexikoneinträge entfernen": deletes every entry of one chosen lexicon area, after asking.
// Opened from the main window's special menu.
#pragma once

#include <QDialog>
#include <memory>

namespace dao {
class Database;
}
namespace Ui {
class FrmSpecialLexDel;
}

namespace lexicon::ui {

class FrmSpecialLexDel : public QDialog {
    Q_OBJECT
public:
    // db null: the work database.
    explicit FrmSpecialLexDel(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~FrmSpecialLexDel() override;

    void lbLexikonArea_Click();
    void cmdOK_Click();

    std::unique_ptr<::Ui::FrmSpecialLexDel> ui;

private:
    dao::Database *database() const;
    dao::Database *m_db;
};

} // namespace lexicon::ui
