#include "nutrition/ui/FrmSynonymList.h"

#include "common/AppContext.h"
#include "common/ErrorHandler.h"
#include "common/ResText.h"
#include "common/Status.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "nutrition/FoodRecord.h"
#include "nutrition/FoodSynonyms.h"
#include "nutrition/ui/FrmNaehrdataInfo.h"
#include "nutrition/ui/FrmSynonym.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "ui_FrmSynonymList.h"

#include <QApplication>

namespace nutrition::ui {

FrmSynonymList::FrmSynonymList(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmSynonymList>())
    , m_db(db)
{
    ui->setupUi(this);
    TranslateForm(this);
    if (parent)
        setWindowIcon(parent->windowIcon());
    CenterForm(this);
    connect(ui->lbBLS, &QListWidget::itemClicked, this, [this] { lbBLS_Click(); });
    connect(ui->lbBLS, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            lbBLS_Click();
    });
    connect(ui->cmdSynonym, &QPushButton::clicked, this, &FrmSynonymList::cmdSynonym_Click);
    connect(
        ui->cmdEigenschaften, &QPushButton::clicked, this, &FrmSynonymList::cmdEigenschaften_Click);
    LoadSynonymList();
}

FrmSynonymList::~FrmSynonymList() = default;

dao::Database &FrmSynonymList::db() const
{
    return m_db ? *m_db : *database::WorkDatabase();
}

void FrmSynonymList::LoadSynonymList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowStatus(100, 0, LoadResText(4304));
    const QSignalBlocker block(ui->lbBLS);
    ui->lbBLS->clear();
    try {
        const bool english = appContext().LanguageLetter == u"E";
        for (const FoodWithNames &food : FoodsWithSynonyms(db(), english)) {
            auto *item = new QListWidgetItem(food.name, ui->lbBLS);
            item->setData(Qt::UserRole, food.ID);
        }
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmSynonymList.LoadSynonymList"));
    }
    QApplication::restoreOverrideCursor();
    ShowStatus(-1, -1, QString());
}

void FrmSynonymList::lbBLS_Click()
{
    QListWidgetItem *item = ui->lbBLS->currentItem();
    if (!item)
        return;
    CurrentFoodID = item->data(Qt::UserRole).toInt();
    ui->lbSynonyme->clear();
    try {
        ui->lbSynonyme->addItems(FoodSynonymLines(db(), CurrentFoodID));
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmSynonymList.lbBLS_Click"));
    }
    ui->cmdSynonym->setEnabled(true);
    ui->cmdEigenschaften->setEnabled(true);
}

void FrmSynonymList::refresh()
{
    const qint32 food = CurrentFoodID;
    LoadSynonymList();
    ui->lbSynonyme->clear();
    for (int i = 0; i < ui->lbBLS->count(); ++i)
        if (ui->lbBLS->item(i)->data(Qt::UserRole).toInt() == food) {
            ui->lbBLS->setCurrentRow(i);
            lbBLS_Click();
            break;
        }
}

void FrmSynonymList::cmdSynonym_Click()
{
    FrmSynonym editor(this, m_db);
    editor.SetProduktID(CurrentFoodID);
    RunModal(editor);
    if (editor.Stored())
        refresh();
}

void FrmSynonymList::cmdEigenschaften_Click()
{
    QString code;
    try {
        code = FoodCodeOfId(db(), CurrentFoodID);
    } catch (const std::exception &e) {
        HandleError(e, false, QStringLiteral("FrmSynonymList.cmdEigenschaften_Click"));
        return;
    }
    if (code.isEmpty())
        return;
    if (OpenFoodRecord(code, FoodRecordMode::Edit, this))
        refresh();
}

} // namespace nutrition::ui
