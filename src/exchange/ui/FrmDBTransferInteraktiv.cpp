#include "exchange/ui/FrmDBTransferInteraktiv.h"

#include "common/ResText.h"
#include "common/ui/ImageList.h"
#include "common/ui/ScrollableContent.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "platform/interaction/Interaction.h"
#include "recipes/ClRecipe.h"
#include "ui_FrmDBTransferInteraktiv.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyledItemDelegate>

using exchange::TransferAction;
using exchange::TransferReviewModel;
using namespace interaction;

namespace {

constexpr int kHelpTopic = 591;

// The action cell is edited by choosing one of the action texts.
class ActionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setMaxVisibleItems(5);
        for (const TransferAction action : TransferReviewModel::Actions())
            combo->addItem(exchange::TransferActionText(action), qint32(action));
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        combo->setCurrentIndex(combo->findData(index.data(TransferReviewModel::ActionRole)));
    }
    void setModelData(
        QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentData(), Qt::EditRole);
    }
};

} // namespace

FrmDBTransferInteraktiv::FrmDBTransferInteraktiv(
    std::vector<exchange::TransferItem> &items, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmDBTransferInteraktiv>())
{
    ui->setupUi(this);
    TranslateForm(this);
    setWindowIcon(ImageListIcon(QStringLiteral("Import")));
    m_model = new TransferReviewModel(items, this);
    ui->lbListe->setModel(m_model);
    ui->lbListe->setItemDelegateForColumn(
        TransferReviewModel::ActionColumn, new ActionDelegate(ui->lbListe));
    ui->lbListe->horizontalHeader()->setSectionsMovable(false);
    ui->lbListe->horizontalHeader()->setSectionsClickable(true);
    ui->lbListe->setColumnWidth(0, 280);
    ui->lbListe->setColumnWidth(1, 170);

    ui->lbFilter->addItem(LoadResText(3860), TransferReviewModel::kNoFilter);
    for (const TransferAction action : TransferReviewModel::Actions())
        ui->lbFilter->addItem(exchange::TransferActionText(action), qint32(action));
    connect(ui->lbFilter, &QComboBox::activated, this, [this] { lbFilter_Click(); });
    connect(ui->lbListe->horizontalHeader(), &QHeaderView::sectionClicked, this,
        &FrmDBTransferInteraktiv::lbListe_HeadClick);
    connect(ui->lbListe->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { lbListe_Click(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { lbListe_Click(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { lbListe_Click(); });
    connect(ui->cmdSet_0, &QPushButton::clicked, this, [this] { cmdSet_Click(0); });
    connect(ui->cmdSet_1, &QPushButton::clicked, this, [this] { cmdSet_Click(1); });
    connect(ui->cmdSet_2, &QPushButton::clicked, this, [this] { cmdSet_Click(2); });
    connect(ui->cmdGo, &QPushButton::clicked, this, &FrmDBTransferInteraktiv::cmdGo_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmDBTransferInteraktiv::cmdCancel_Click);
    ui->lbFilter->setCurrentIndex(0);
    lbFilter_Click();
    fitNarrowScreen();
}

void FrmDBTransferInteraktiv::fitNarrowScreen()
{
    // The designed least width (the bulk buttons, the filter and the two command buttons in
    // one row) exceeds a small screen at a large scale factor: the bulk buttons then get a row
    // of their own, and the window may be as narrow as the screen.
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size();
    layout()->activate();
    if (layout()->totalMinimumSize().width() > room.width()) {
        auto *bulk = new QHBoxLayout;
        for (QPushButton *button : {ui->cmdSet_0, ui->cmdSet_1, ui->cmdSet_2}) {
            ui->buttonRow->removeWidget(button);
            bulk->addWidget(button);
        }
        bulk->addStretch();
        int row = 0;
        while (row < ui->dialogLayout->count()
            && ui->dialogLayout->itemAt(row)->layout() != ui->buttonRow)
            ++row;
        ui->dialogLayout->insertLayout(row, bulk);
        layout()->activate();
    }
    // Where the screen is smaller than the designed least size, the controls' own least size
    // is the limit, so the window fits inside the screen with its frame.
    const QSize controls = layout()->totalMinimumSize();
    QSize least = minimumSize();
    if (least.width() > room.width())
        least.setWidth(controls.width());
    if (least.height() > room.height())
        least.setHeight(controls.height());
    setMinimumSize(least);
}

FrmDBTransferInteraktiv::~FrmDBTransferInteraktiv() = default;

void FrmDBTransferInteraktiv::AdjustInfo()
{
    if (TargetDB && exchange::TransferRun::IsWorkDatabase(*TargetDB))
        ui->FrameInfo_1->setTitle(QStringLiteral("Ziel: Aktuelle Datenbank"));
    if (SourceDB && exchange::TransferRun::IsWorkDatabase(*SourceDB))
        ui->FrameInfo_0->setTitle(QStringLiteral("Quelle: Aktuelle Datenbank"));
}

void FrmDBTransferInteraktiv::lbFilter_Click()
{
    const qint32 filter = ui->lbFilter->currentData().isValid()
        ? ui->lbFilter->currentData().toInt()
        : TransferReviewModel::kNoFilter;
    {
        WaitCursor wait;
        m_model->ApplyFilter(filter);
    }
    ui->lblFilter->setText(m_model->FilterLabel());
    if (m_model->rowCount() > 0)
        ui->lbListe->setCurrentIndex(m_model->index(0, 0));
    ui->cmdSet_2->setEnabled(m_model->CanSetReplace());
    ui->cmdSet_1->setEnabled(m_model->CanSetNew());
    ui->cmdSet_0->setEnabled(true);
    lbListe_Click();
}

void FrmDBTransferInteraktiv::lbListe_HeadClick(int column)
{
    {
        WaitCursor wait;
        m_model->SortByColumn(column);
    }
    lbFilter_Click();
}

QString FrmDBTransferInteraktiv::infoText(
    dao::Database *db, exchange::TransferItem &item, bool source, QString &title)
{
    const qint32 id = source ? item.SourceID : item.TargetID;
    try {
        // Only the shown row's recipe is read: the decisions hold none.
        if (!db)
            return QString();
        ClRecipe recipe;
        recipe.SetDB(*db);
        recipe.LoadByID(id, 1, true);
        title = recipe.Title();
        return QStringLiteral("Titel: %1 (#%2)\n").arg(title).arg(id) + recipe.RecipeCellTip(id);
    } catch (const std::exception &) {
        // A recipe that cannot be read (also every one of a CalcMenu source) shows the title
        // the analysis read.
        if (source)
            title = item.SourceTitle;
        return QStringLiteral("Titel: %1 (#%2)\n").arg(title).arg(id);
    }
}

void FrmDBTransferInteraktiv::lbListe_Click()
{
    const QModelIndex current = ui->lbListe->currentIndex();
    exchange::TransferItem *item = current.isValid() ? m_model->ItemAt(current.row()) : nullptr;
    bool warn = false;
    if (!item) {
        ui->tbInfo_0->clear();
        ui->tbInfo_1->clear();
    } else {
        QString sourceTitle, targetTitle;
        ui->tbInfo_0->setPlainText(infoText(SourceDB, *item, true, sourceTitle));
        // An empty target keeps the source's ids: only a matching recipe has something to show.
        if (item->TargetID > 0 && TransferReviewModel::HasMatch(*item)) {
            ui->tbInfo_1->setPlainText(infoText(TargetDB, *item, false, targetTitle));
            warn
                = sourceTitle != targetTitle && item->Action != TransferAction::StoreNewFingerprint;
        } else {
            ui->tbInfo_1->clear();
        }
    }
    if (warn) {
        ui->lblWarning->setText(QStringLiteral(
            "Bitte überprüfen: Rezepttitel in Quelle und Ziel nicht gleich. Ist das ein Problem?"));
        ui->lblWarning->setStyleSheet(
            QStringLiteral("QLabel { color: black; background-color: rgb(255, 128, 128); }"));
    } else {
        ui->lblWarning->clear();
        ui->lblWarning->setStyleSheet(QString());
    }
}

void FrmDBTransferInteraktiv::cmdSet_Click(int index)
{
    if (MsgBox(LoadResText(3859), vbYesNo | vbQuestion) != vbYes)
        return;
    const TransferAction action = index == 0 ? TransferAction::IgnoreOlder
        : index == 1                         ? TransferAction::StoreNew
                                             : TransferAction::Replace;
    m_model->SetAll(action);
}

void FrmDBTransferInteraktiv::cmdGo_Click()
{
    Confirmed = true;
    hide();
}

void FrmDBTransferInteraktiv::cmdCancel_Click()
{
    Confirmed = false;
    hide();
}

void FrmDBTransferInteraktiv::showEvent(QShowEvent *event)
{
    // Kept inside the screen once the window manager's frame is known.
    ScrollDialogToFitScreen(this);
    QDialog::showEvent(event);
}

void FrmDBTransferInteraktiv::keyPressEvent(QKeyEvent *event)
{
    if (HelpKey(event, kHelpTopic))
        return;
    QDialog::keyPressEvent(event);
}

namespace exchange::ui {

bool ReviewTransfer(
    QWidget *parent, dao::Database &source, dao::Database &target, std::vector<TransferItem> &items)
{
    FrmDBTransferInteraktiv window(items, parent);
    window.TargetDB = &target;
    window.SourceDB = &source;
    window.AdjustInfo();
    window.lbListe_Click();
    // At a large scale the designed size may exceed the screen: it is fitted and centred.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.resize(window.size().boundedTo(area.size() * 9 / 10));
        window.move(area.center() - window.rect().center());
    }
    window.exec();
    return window.Confirmed;
}

} // namespace exchange::ui
