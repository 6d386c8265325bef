// The reference import wizard: choose a delimited file and a default source, choose which of
// its cookbooks and recipes to take, then import them as references to paper cookbooks.
#pragma once

#include "import/GenericImport.h"

#include <QDialog>
#include <memory>

namespace Ui {
class frmGenericImportWizard;
}
namespace dao {
class Database;
}

namespace import::ui {

class frmGenericImportWizard : public QDialog {
    Q_OBJECT
public:
    // db: the database imported into (the work database when null).
    explicit frmGenericImportWizard(QWidget *parent = nullptr, dao::Database *db = nullptr);
    ~frmGenericImportWizard() override;

    void cmdForward_Click();
    void cmdBack_Click();
    void cmdBrowse_Click();
    void tbFilename_Change();
    void tbFilename_Lostfocus();
    void lbBook_Click();
    void lbrecipe_Click();
    void tbsOptions_Click();
    void selectTab(int index);

    const GenericImportFile &File() const { return m_file; }
    const GenericImportReport &Report() const { return m_report; }
    bool Imported() const { return m_done; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool noRows() const { return m_file.RowCount() <= 0; }
    void Wizard_1();
    void Wizard_2();
    void Wizard_3();
    void fillBookList();
    void setRunning(bool running);

    std::unique_ptr<::Ui::frmGenericImportWizard> ui;
    dao::Database *m_db = nullptr;
    GenericImportFile m_file;
    GenericImportReport m_report;
    bool m_running = false;
    bool m_done = false;
    int m_shownTab = 0;
};

// The menu entry's way in: shows the wizard modally and opens the result list afterwards.
void ShowGenericImportWizard(QWidget *parent);

} // namespace import::ui
