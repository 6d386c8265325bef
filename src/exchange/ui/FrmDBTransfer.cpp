#include "exchange/ui/FrmDBTransfer.h"

#include "common/ResText.h"
#include "common/ui/ImageList.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/TranslateForm.h"
#include "exchange/ExchangeExport.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmDBTransfer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>

using namespace interaction;

FrmDBTransfer::FrmDBTransfer(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmDBTransfer>())
{
    ui->setupUi(this);
    TranslateForm(this);
    setWindowIcon(ImageListIcon(QStringLiteral("Export")));
    Timer1 = new QTimer(this);
    Timer1->setInterval(250);
    connect(Timer1, &QTimer::timeout, this, &FrmDBTransfer::Timer1_Timer);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmDBTransfer::cmdCancel_Click);
    m_clock.start();
}

FrmDBTransfer::~FrmDBTransfer()
{
    SetBusy(false);
}

std::function<bool(
    QWidget *, dao::Database &, dao::Database &, std::vector<exchange::TransferItem> &)> &
FrmDBTransfer::reviewHook()
{
    static std::function<bool(
        QWidget *, dao::Database &, dao::Database &, std::vector<exchange::TransferItem> &)>
        hook;
    return hook;
}

std::function<void()> &FrmDBTransfer::menusChangedHook()
{
    static std::function<void()> hook;
    return hook;
}

exchange::TransferResult FrmDBTransfer::Start(qint32 DupeModus, qint32 KochbuchID, bool ShowResult,
    bool FlagInteraktiv, bool FlagMenuMode, const QString &MenuList, bool ZIPFlag, bool ZIPKillFlag,
    const QString &QuellenFlag, bool FlagFPIgnore, qint32 NewMenuID, bool FlagTransferImportList,
    bool FlagNoPicture, bool WPMode, bool FlagGuestData)
{
    exchange::TransferParameters p;
    p.Modus = Modus;
    p.DupeModus = DupeModus;
    p.KochbuchID = KochbuchID;
    p.ShowResult = ShowResult;
    p.FlagInteraktiv = FlagInteraktiv;
    p.FlagMenuMode = FlagMenuMode;
    p.MenuList = MenuList;
    p.ZIPFlag = ZIPFlag;
    p.ZIPKillFlag = ZIPKillFlag;
    p.QuellenFlag = QuellenFlag;
    p.FlagFPIgnore = FlagFPIgnore;
    p.NewMenuID = NewMenuID;
    p.FlagTransferImportList = FlagTransferImportList;
    p.FlagNoPicture = FlagNoPicture;
    p.WPMode = WPMode;
    p.FlagGuestData = FlagGuestData;
    return Start(p);
}

exchange::TransferResult FrmDBTransfer::Start(const exchange::TransferParameters &parameters)
{
    exchange::TransferResult result;
    if (!dbsource || !dbdest) {
        result.Error = QStringLiteral("Keine Quell- oder Zieldatenbank angegeben.");
        MsgBox(result.Error, vbCritical);
        return result;
    }
    exchange::TransferParameters p = parameters;
    p.Modus = Modus;
    exchange::TransferRun run(*dbsource, *dbdest, this);
    run.OrgSet = OrgSet;
    run.OrgList = OrgList;
    run.UseOrgList = UseOrgList || !OrgList.isEmpty();
    m_run = &run;
    result = run.Start(p);
    m_run = nullptr;
    Timer1->stop();
    SetBusy(false);
    hide();
    return result;
}

void FrmDBTransfer::Timer1_Timer()
{
    if (!Timer1->isActive())
        Timer1->start();
    const qint32 count = m_run ? m_run->ProgressCount() : 0;
    if (ui->Prozent->isVisible())
        ui->Prozent->setValue(qMin(count, ui->Prozent->maximum()));
    ui->lblProzent->setText(m_progress.Refresh(
        count, ui->Prozent->maximum(), !ui->Prozent->isHidden(), m_clock.elapsed()));
}

void FrmDBTransfer::cmdCancel_Click()
{
    if (!m_run || m_run->CancelRequested() || m_asking)
        return;
    m_asking = true;
    const bool busy = m_busy;
    SetBusy(false);
    const bool yes = MsgBox(LoadResText(3841), vbYesNo | vbDefaultButton2) == vbYes;
    if (yes && m_run)
        m_run->RequestCancel();
    SetBusy(busy);
    m_asking = false;
}

void FrmDBTransfer::closeEvent(QCloseEvent *event)
{
    // Closing the window while a run goes on is the cancel button.
    if (m_run) {
        event->ignore();
        cmdCancel_Click();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmDBTransfer::reject()
{
    if (m_run) {
        cmdCancel_Click();
        return;
    }
    QDialog::reject();
}

void FrmDBTransfer::ShowDatabases(const QString &source, const QString &target)
{
    // Long paths are shortened in the middle, where the folders are; the tip holds them whole.
    for (auto [label, text] : {std::pair {ui->lblSource, source}, {ui->lblDestination, target}}) {
        label->setToolTip(text);
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, 420));
    }
}

void FrmDBTransfer::ShowWindow()
{
    show();
    raise();
}

void FrmDBTransfer::HideWindow()
{
    Timer1->stop();
    hide();
}

void FrmDBTransfer::ShowInfo(const QString &text)
{
    ui->lblInfo->setText(text);
    if (text.isEmpty())
        ui->lblProzent->clear();
    DoEvents();
}

void FrmDBTransfer::StartPhase(qint32 maximum)
{
    ui->Prozent->setMaximum(qMax(0, maximum));
    ui->Prozent->setValue(0);
    Timer1_Timer();
}

void FrmDBTransfer::Step(qint32 count)
{
    if (count == 0)
        Timer1_Timer();
    DoEventsSometimes();
}

void FrmDBTransfer::SetBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

bool FrmDBTransfer::Review(std::vector<exchange::TransferItem> &recipes)
{
    if (!reviewHook())
        return true;
    Timer1_Timer(); // the analysis' last count stays visible behind the review
    Timer1->stop();
    return reviewHook()(this, *dbsource, *dbdest, recipes);
}

void FrmDBTransfer::ShowResult(const QString &idList)
{
    bool newWindow = true; // a window of its own, never the user's open search
    QWidget *window = nullptr;
    ShowRecipeList(idList, 0, LoadResText(1226).trimmed(), QString(), newWindow, window);
}

void FrmDBTransfer::MenusChanged()
{
    if (menusChangedHook())
        menusChangedHook()();
}

namespace exchange::ui {

QString RunExchangeExport(
    QWidget *parent, dao::Database &work, const exchange::ExchangeExportRequest &request)
{
    exchange::ExchangeExport job(request);
    if (!job.Prepare())
        return job.Error();
    exchange::TransferResult result;
    {
        auto rows = job.OpenRecipes(work);
        FrmDBTransfer window(parent);
        window.dbsource = &work;
        window.dbdest = &job.Target();
        window.OrgSet = rows.get();
        window.OrgList = job.ResultList();
        result = window.Start(job.Parameters());
    }
    // "Complete" is said only once the archive is.
    const bool written = job.Finish(result);
    const QString closing = job.ClosingMessage(result, written);
    if (!closing.isEmpty())
        MsgBox(closing, result.Error.isEmpty() ? vbInformation : vbCritical);
    return job.Error();
}

} // namespace exchange::ui
