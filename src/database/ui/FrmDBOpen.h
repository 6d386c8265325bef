// The database chooser: a database file (typed, browsed, or from the list of recent and found
// databases) or an ODBC data source with its logon; creates a new database from the init
// files.
#pragma once

#include <QDialog>
#include <array>
#include <memory>

class QRadioButton;
class QTreeWidgetItem;

namespace Ui {
class FrmDBOpen;
}

namespace dao {
class Database;
}

namespace database {
class DatabaseSearch;
}

namespace database::ui {

class FrmDBOpen : public QDialog {
    Q_OBJECT
public:
    explicit FrmDBOpen(QWidget *parent = nullptr);
    ~FrmDBOpen() override;

    // Set by the opening during start-up: it waits for this window, and the main window does
    // not exist yet.
    bool StartupMode = false;
    bool Changed() const { return m_changed; }

    // Searches folder and everything below it for Tellaron databases; the list then holds
    // what was found. A second call while one runs cancels it.
    void FileSearch(const QString &folder);
    void MeTranslate();

    std::array<QRadioButton *, 2> OptAlgType {};
    std::array<QRadioButton *, 3> OptDBLogon {};

    void OptAlgType_Click(int index);
    void optDBLogon_Click();
    void cmdBrowseDB_Click();
    void cmdCreate_Click();
    void cmdDSNInit_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdSearch_Click();
    void cmdSelectResult_Click();
    void lbResultMDB_ItemClick(QTreeWidgetItem *item);
    void lbResultMDB_DblClick();
    void lbResultMDB_ColumnClick(int column);

    // A running search ends with the window.
    void done(int result) override;

private:
    std::unique_ptr<::Ui::FrmDBOpen> ui;
    void Form_Load();
    void fillDataSources();
    void listRecentDatabases();
    void AddFoundDatabase(const QString &folder, const QString &fileName);
    // Puts the path box's database information into lblInfo, or empties the path box.
    void showInfoOfPathBox();
    void SaveDBSettings();
    void saveOdbcLogon();
    bool dataSourceOpens(std::unique_ptr<dao::Database> *opened = nullptr);
    void setChanged() { m_changed = true; }
    void autoSizeColumns();

    bool m_changed = false;
    QString m_selectedKey; // the row last clicked
    std::unique_ptr<DatabaseSearch> m_search;
};

} // namespace database::ui
