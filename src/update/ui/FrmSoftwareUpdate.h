// The update window: which program channels and content files have something newer on the
// update server, the subscribed channel, and fetching a verified update. Program packages go to
// the download folder for the system's package tools; content files replace the program
// folder's copies through the updated-content folder.
#pragma once

#include "update/UpdateSession.h"

#include <QDialog>
#include <memory>

class QKeyEvent;
class QTreeWidgetItem;
namespace Ui {
class FrmSoftwareUpdate;
}

class FrmSoftwareUpdate : public QDialog {
    Q_OBJECT
public:
    // Loads the window's state (the load handler): channel table, stored values, the stored
    // analysis of at most five days. The session's server and installation come from the
    // settings unless given.
    explicit FrmSoftwareUpdate(QWidget *parent = nullptr);
    FrmSoftwareUpdate(std::unique_ptr<update::UpdateSession> session, QWidget *parent = nullptr);
    ~FrmSoftwareUpdate() override;

    // The start-up check: at most once in six hours and only for a user with the update right.
    // It runs behind the start: the result is false now, and silentCheckEnded tells it later.
    bool SilentCheck();
    // True while the start-up check waits for the server.
    bool SilentCheckRunning() const { return m_silentCheck; }
    // Fetches and analyses the version file; true when a listed row is newer and the
    // installation is registered right.
    bool InitTest();
    // Analyses the stored version file and fills the list.
    bool AnalyseTest();

    update::UpdateSession &session() { return *m_session; }
    // The program-channel row "Programm aktualisieren" installs; 0 while it is disabled.
    qint32 InstallChannel = 0;
    bool SubscribedNewer = false;

    // Closing the window ends a running transfer: nothing goes on behind a closed window.
    void reject() override;

public slots:
    void lbChannel_Click();
    void lbStatus_ItemClick(QTreeWidgetItem *item);
    void cmdTest_Click();
    void cmdUpdate_Click();
    void cmdUpdateHlp_Click();
    void cmdOnline_Click();
    void cmdBeta_Click();
    void cmdRegister_Click();

signals:
    // A content file (manual, help, template archive, lexicon data) was replaced.
    void contentUpdated();
    // The start-up check has ended; newer: something is newer (UpdateAvailable is set).
    void silentCheckEnded(bool newer);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void init();
    // Shows the end of a check (the error unless the window is hidden); true: something newer.
    bool checkEnded(const QString &error);
    void fillChannelBox();
    void showLastCheck();
    // Refuses with a message when the logged-in user may not update.
    bool mayUpdate();
    void DownloadAndStartUpdate(int row, const QString &title);
    int selectedRow() const;

    std::unique_ptr<Ui::FrmSoftwareUpdate> ui;
    std::unique_ptr<update::UpdateSession> m_session;
    bool m_busy = false;
    bool m_silentCheck = false;
};

namespace update::ui {

// The folder a program package is saved to (the user's download folder). Tests point it
// elsewhere; empty restores the default.
QString DownloadFolder();
void SetDownloadFolder(const QString &folder);

} // namespace update::ui
