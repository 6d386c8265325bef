// The transfer window: shows the two databases, the phase, a progress bar with the remaining
// time and a cancel button while a TransferRun copies recipes and menus. The caller sets the
// public fields and calls Start, which runs to the end.
#pragma once

#include "exchange/TransferRun.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>

class QTimer;
namespace Ui {
class FrmDBTransfer;
}

class FrmDBTransfer : public QDialog, private exchange::TransferView {
    Q_OBJECT
public:
    explicit FrmDBTransfer(QWidget *parent = nullptr);
    ~FrmDBTransfer() override;

    // Set before Start (the databases must outlive the run).
    qint32 Modus = 0;
    dao::Database *dbsource = nullptr;
    dao::Database *dbdest = nullptr;
    bool FlagForeignMode = true;
    dao::Recordset *OrgSet = nullptr;
    QStringList OrgList; // item keys "R" and the recipe id; used when not empty
    bool UseOrgList = false;

    exchange::TransferResult Start(qint32 DupeModus, qint32 KochbuchID, bool ShowResult,
        bool FlagInteraktiv, bool FlagMenuMode, const QString &MenuList = QString(),
        bool ZIPFlag = false, bool ZIPKillFlag = false, const QString &QuellenFlag = QString(),
        bool FlagFPIgnore = false, qint32 NewMenuID = 0, bool FlagTransferImportList = false,
        bool FlagNoPicture = false, bool WPMode = false, bool FlagGuestData = false);
    exchange::TransferResult Start(const exchange::TransferParameters &parameters);

    // The review window of the decisions (not built yet: without it the run goes on).
    static std::function<bool(QWidget *parent, dao::Database &source, dao::Database &target,
        std::vector<exchange::TransferItem> &recipes)> &
    reviewHook();
    // Called after menus were written into the work database (the menu manager's tree).
    static std::function<void()> &menusChangedHook();

    void Timer1_Timer();
    void cmdCancel_Click();
    bool CancelRequested() const { return m_run && m_run->CancelRequested(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void ShowDatabases(const QString &source, const QString &target) override;
    void ShowWindow() override;
    void HideWindow() override;
    void ShowInfo(const QString &text) override;
    void StartPhase(qint32 maximum) override;
    void Step(qint32 count) override;
    void SetBusy(bool busy) override;
    bool Review(std::vector<exchange::TransferItem> &recipes) override;
    void ShowResult(const QString &idList) override;
    void MenusChanged() override;

    std::unique_ptr<Ui::FrmDBTransfer> ui;
    QTimer *Timer1 = nullptr;
    QElapsedTimer m_clock;
    exchange::ProgressDisplay m_progress;
    exchange::TransferRun *m_run = nullptr;
    bool m_busy = false;
    bool m_asking = false;
};

namespace exchange {
struct ExchangeExportRequest;
}
namespace exchange::ui {
// The exchange-database export with the transfer window showing the run; returns what went
// wrong for the user, empty when nothing did.
QString RunExchangeExport(
    QWidget *parent, dao::Database &work, const exchange::ExchangeExportRequest &request);
} // namespace exchange::ui
