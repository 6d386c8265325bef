#include "weeklyplan/ui/FrmWPApprove.h"

#include "common/ErrorHandler.h"
#include "common/ProgramGlobals.h"
#include "common/TextHelpers.h"
#include "common/UserRights.h"
#include "common/ui/PrintJob.h"
#include "common/ui/RecipeWindows.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "menus/ClMenu.h"
#include "platform/dao/DaoError.h"
#include "platform/interaction/Interaction.h"
#include "platform/printing/PrintCanvas.h"
#include "ui_FrmWPApprove.h"
#include "weeklyplan/PlanApproval.h"
#include "weeklyplan/ui/FrmWPEdit.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace interaction;

namespace weeklyplan::ui {

namespace {

const QString kPlaceholderKey = QStringLiteral("X");

// The columns of both lists; the violations list has all five.
enum Column { TitleColumn, DayColumn, LevelColumn, ViolationColumn, LastUseColumn };

void fillList(QTreeWidget *list, const QList<ApprovalRow> &rows)
{
    for (const ApprovalRow &row : rows) {
        auto *item = new QTreeWidgetItem(
            list, {row.title, row.day, row.level, row.violation, row.lastUse});
        item->setData(0, Qt::UserRole, row.key);
    }
}

QList<ApprovalRow> rowsOf(const QTreeWidget *list)
{
    QList<ApprovalRow> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        ApprovalRow row;
        row.key = item->data(0, Qt::UserRole).toString();
        row.title = item->text(TitleColumn);
        row.day = item->text(DayColumn);
        row.level = item->text(LevelColumn);
        row.violation = item->text(ViolationColumn);
        row.lastUse = item->text(LastUseColumn);
        rows.append(row);
    }
    return rows;
}

} // namespace

FrmWPApprove::FrmWPApprove(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmWPApprove>())
    , m_db(db)
{
    ui->setupUi(this);
    connect(ui->TabApproval, &QTabWidget::currentChanged, this, &FrmWPApprove::TabApproval_Click);
    connect(ui->lbrez_0, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem *item) { lbrez_ItemClick(item); });
    connect(ui->lbrez_0, &QTreeWidget::itemDoubleClicked, this, [this] { lbrez_DblClick(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmWPApprove::cmdOK_Click);
    connect(
        ui->cmdCancelApproval, &QPushButton::clicked, this, &FrmWPApprove::cmdCancelApproval_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmWPApprove::cmdCancel_Click);
    connect(ui->cmdPrint_0, &QPushButton::clicked, this, [this] { cmdPrint_Click(0); });
    connect(ui->cmdPrint_1, &QPushButton::clicked, this, [this] { cmdPrint_Click(1); });
    ui->cmdOK->setDefault(false);
    ui->cmdOK->setAutoDefault(false);
    ui->cmdCancelApproval->setAutoDefault(false);
    ui->cmdPrint_0->setAutoDefault(false);
    ui->cmdPrint_1->setAutoDefault(false);
}

FrmWPApprove::~FrmWPApprove() = default;

void FrmWPApprove::showEvent(QShowEvent *event)
{
    ScrollDialogToFitScreen(this);
    QDialog::showEvent(event);
}

QTreeWidget *FrmWPApprove::List(int index) const
{
    return index == 0 ? ui->lbrez_0 : ui->lbrez_1;
}

dao::Database &FrmWPApprove::database() const
{
    return m_db ? *m_db : *database::WorkDatabase();
}

void FrmWPApprove::SetWP(ClMenu &plan, FrmWPEdit *opener)
{
    m_plan = &plan;
    m_opener = opener;
    m_chosenKey.clear();
    setWindowTitle(
        QStringLiteral("Wochenplangenehmigung - [") + ShortDateText(plan.MenuDate().date()) + u']');
    for (QTreeWidget *list : {ui->lbrez_0, ui->lbrez_1}) {
        list->setEnabled(true);
        list->clear();
    }
    const QDateTime approvedAt = plan.WPApproveDate();
    const bool approved = approvedAt.isValid();
    QPalette palette = ui->Label2->palette();
    if (!approved) {
        ui->Label2->setText(QStringLiteral("Der Wochenplan ist aktuell noch nicht genehmigt."));
        palette.setColor(QPalette::WindowText, palette.color(QPalette::ButtonText));
    } else {
        ui->Label2->setText(QStringLiteral("Der Wochenplan wurde am ")
            + ShortDateText(approvedAt.date()) + QStringLiteral(" um ")
            + approvedAt.time().toString(QStringLiteral("hh:mm")) + QStringLiteral(" genehmigt."));
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        placeholder(ui->lbrez_1,
            QStringLiteral("Verstösse werden nur bei nicht genehmigten Wochenplänen berechnet"));
    }
    ui->Label2->setPalette(palette);
    // Right 2048 (or the supervisor's 1, or nobody logged in) may approve; the approval save
    // lifts the plan's read-only mode itself, so a user without the editing right 1024 gets a
    // stored approval too.
    const bool entitled = hasRight(rights::ApproveWeeklyPlans);
    ui->cmdOK->setEnabled(entitled && !approved);
    ui->cmdCancelApproval->setEnabled(entitled && approved);
    if (!entitled) {
        const QString why
            = QStringLiteral("Wochenpläne genehmigen darf nur, wer das Recht dazu hat.");
        ui->cmdOK->setToolTip(why);
        ui->cmdCancelApproval->setToolTip(why);
    }
    TabApproval_Click(ui->TabApproval->currentIndex());
}

void FrmWPApprove::TabApproval_Click(int index)
{
    QTreeWidget *list = List(index);
    if (list->isEnabled() && list->topLevelItemCount() == 0) {
        if (index == 0)
            ListGenericRecipes();
        else
            ListViolations();
    }
    adjustPrintButtons();
}

void FrmWPApprove::adjustPrintButtons()
{
    QTreeWidget *list = List(ui->TabApproval->currentIndex());
    ui->cmdPrint_0->setEnabled(list->isEnabled());
    ui->cmdPrint_1->setEnabled(list->isEnabled());
    AutoSizeListViewColumns(this, list, false, false);
}

void FrmWPApprove::placeholder(QTreeWidget *list, const QString &text)
{
    ApprovalRow row;
    row.key = kPlaceholderKey;
    row.title = text;
    fillList(list, {row});
    list->setEnabled(false);
}

void FrmWPApprove::ListGenericRecipes()
{
    if (!m_plan)
        return;
    try {
        fillList(ui->lbrez_0, GenericRecipeRows(*m_plan));
    } catch (const dao::Error &e) {
        HandleError(e, false, QStringLiteral("FrmWPApprove.ListGenericRecipes"));
    }
    if (ui->lbrez_0->topLevelItemCount() == 0)
        placeholder(ui->lbrez_0, QStringLiteral("Es sind keine Rezepte zu komplettieren."));
}

void FrmWPApprove::ListViolations()
{
    if (!m_plan)
        return;
    if (m_plan->WPApproveDate().isValid()) {
        placeholder(ui->lbrez_1,
            QStringLiteral("Verstösse werden nur bei nicht genehmigten Wochenplänen berechnet"));
        return;
    }
    try {
        WaitCursor wait;
        fillList(ui->lbrez_1, ViolationRows(database(), *m_plan));
    } catch (const dao::Error &e) {
        // A list that could not be worked out must not read as "no violations".
        HandleError(e, false, QStringLiteral("FrmWPApprove.ListViolations"));
        ui->lbrez_1->clear();
        placeholder(ui->lbrez_1,
            QStringLiteral("Die Verstösse konnten nicht berechnet werden: ") + e.description());
        return;
    }
    if (ui->lbrez_1->topLevelItemCount() == 0)
        placeholder(ui->lbrez_1, QStringLiteral("Es gibt keine Verstösse"));
}

void FrmWPApprove::lbrez_ItemClick(QTreeWidgetItem *item)
{
    if (item)
        m_chosenKey = item->data(0, Qt::UserRole).toString();
}

void FrmWPApprove::lbrez_DblClick()
{
    // Nothing is chosen before the first click (and a placeholder names no recipe).
    if (!m_chosenKey.startsWith(u'R'))
        return;
    const qint32 recipeId = m_chosenKey.mid(1, m_chosenKey.indexOf(u'@') - 1).toInt();
    if (recipeId < 1)
        return;
    RecipeWindowFactories &factories = recipeWindowFactories();
    QWidget *window = factories.createRecipeWindow ? factories.createRecipeWindow() : nullptr;
    auto *recipeWindow = dynamic_cast<RecipeEditorWindow *>(window);
    if (!recipeWindow) {
        delete window;
        MsgBox(QStringLiteral("Das Rezeptfenster kann nicht geöffnet werden."), vbExclamation);
        return;
    }
    hide();
    DoEvents();
    // The editor hears of the recipe's saves; this window closes at once.
    if (m_opener)
        m_opener->RefreshID = recipeId;
    recipeWindow->setOpener(m_opener);
    if (factories.showWindow)
        factories.showWindow(window);
    else
        window->show();
    recipeWindow->setRezNummer(recipeId);
    accept();
}

bool FrmWPApprove::storeApproval(bool approve)
{
    ClMenu &plan = *m_plan;
    const QDateTime before = plan.WPApproveDate();
    const bool wasReadOnly = plan.ROMode();
    const bool wasChanged = plan.IsChanged();
    setEnabled(false);
    bool saved = false;
    {
        WaitCursor wait(true);
        // The plan editor holds the plan read-only for a user without the editing right; the
        // approval is stored all the same (cancelling and approving alike).
        plan.setROMode(false);
        plan.WPApprove(approve, approve ? programGlobals().User.TellaronUser : QString());
        saved = plan.Save(false);
    }
    if (saved) {
        if (approve)
            plan.setROMode(wasReadOnly);
        return true;
    }
    plan.RestoreWPApproval(before);
    if (!wasChanged)
        plan.CancelChange();
    plan.setROMode(wasReadOnly);
    setEnabled(true);
    QString text = approve ? QStringLiteral("Der Wochenplan konnte nicht genehmigt werden.")
                           : QStringLiteral("Die Genehmigung konnte nicht aufgehoben werden.");
    if (plan.LastError() == dao::errDataChanged)
        text += QStringLiteral("\r\n\r\nDer Wochenplan wurde inzwischen in einem anderen Fenster "
                               "oder Programm geändert.");
    else if (!plan.LastErrorText().isEmpty())
        text += QStringLiteral("\r\n\r\n") + plan.LastErrorText();
    MsgBox(text, vbExclamation);
    return false;
}

void FrmWPApprove::cmdOK_Click()
{
    if (!m_plan || !ui->cmdOK->isEnabled())
        return;
    if (MsgBox(QStringLiteral("Mit der Genehmigung des Wochenplanes kann dieser nicht mehr "
                              "verändert werden!\r\n\r\nWirklich genehmigen?"),
            vbYesNo | vbExclamation | vbDefaultButton2)
        != vbYes)
        return;
    if (storeApproval(true))
        accept();
}

void FrmWPApprove::cmdCancelApproval_Click()
{
    if (!m_plan || !ui->cmdCancelApproval->isEnabled())
        return;
    if (MsgBox(QStringLiteral("Soll die Genehmigung wirklich aufgehoben werden?\r\n\r\nDamit "
                              "kann der Wochenplan wieder verändert werden."),
            vbYesNo | vbExclamation | vbDefaultButton2)
        != vbYes)
        return;
    if (storeApproval(false))
        accept();
}

void FrmWPApprove::cmdCancel_Click()
{
    ui->lbrez_0->clear();
    ui->lbrez_1->clear();
    reject();
}

void FrmWPApprove::cmdPrint_Click(int index)
{
    const int tab = ui->TabApproval->currentIndex();
    QTreeWidget *list = List(tab);
    if (!m_plan || !list->isEnabled())
        return;
    ApprovalListing listing;
    {
        WaitCursor wait(true);
        listing = MakeApprovalListing(*m_plan, tab == 1, rowsOf(list));
    }
    if (index == 0) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(ApprovalClipboardText(listing));
        MsgBox(QStringLiteral("Die Daten sind in der Zwischenablage"), vbInformation);
        return;
    }
    // The program's current printer; without any printer that is the PDF file printer.
    common::ui::PrintTexts texts;
    texts.pdfName = ApprovalFileName(*m_plan, listing.violations);
    texts.failed = QStringLiteral("Die Liste konnte nicht gedruckt werden.");
    texts.orientation = printing::vbPRORLandscape;
    common::ui::PrintPages(texts, [&listing](printing::PrintCanvas &canvas, QString &) {
        WaitCursor wait;
        PrintApprovalList(canvas, listing);
        return true;
    });
}

} // namespace weeklyplan::ui
