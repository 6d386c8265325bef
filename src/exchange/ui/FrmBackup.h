// The window in which the user backs up the work database file and restores a backup.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QKeyEvent;
class QTreeWidgetItem;
namespace Ui {
class FrmBackup;
}

class FrmBackup : public QDialog {
    Q_OBJECT
public:
    explicit FrmBackup(QWidget *parent = nullptr);
    ~FrmBackup() override;

    // The standard backup folder: "BACKUP" in the data folder.
    static QString StandardFolder();
    // The restore source: a file name of the list, or the path of the file field.
    QString RestoreSource() const { return m_source; }
    // Moves a file during the restore; tests make it fail. Empty: the file system's rename.
    std::function<bool(const QString &from, const QString &to)> renameFile;

public slots:
    void optDest_Click(int index);
    void txtFolder_LostFocus();
    void cmdExplorer_Click();
    void chkReminder_Click();
    void cmdStart0_Click();
    void TabStrip_Click();
    void optSource_Click(int index);
    void lstBackups_ItemClick(QTreeWidgetItem *item);
    void txtFile_Change();
    void cmdBrowse_Click();
    void cmdDelete_Click();
    void cmdStart1_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setDestination(int index);
    void setSource(int index);
    void fillBackupList();
    void updateBackupStart();
    void setBusy(bool busy);
    // The restore panel's Start and Delete, for the supervisor only.
    void offerRestore(bool start, bool remove);

    std::unique_ptr<Ui::FrmBackup> ui;
    QString m_standardFolder;
    QString m_source;
    bool m_onNetwork = false;
    bool m_mayRestore = true;
};

namespace exchange::ui {
// Shows the window modally; for a work database on a server it explains why not and returns.
void ShowBackupWindow(QWidget *parent);
// Removes what killed backups left in the standard and the user's backup folder (start-up).
void RemoveBackupLeftovers();
} // namespace exchange::ui
