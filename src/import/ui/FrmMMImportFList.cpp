#include "import/ui/FrmMMImportFList.h"

#include "common/ResText.h"
#include "common/Status.h"
#include "common/TextHelpers.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "import/ImportHistory.h"
#include "platform/dao/Dao.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmMMImportFList.h"

#include <QApplication>
#include <QIcon>

namespace import::ui {

FrmMMImportFList::FrmMMImportFList(QWidget *parent, dao::Database *db)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmMMImportFList>())
    , m_db(db ? db : database::WorkDatabase())
{
    ui->setupUi(this);
    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdDel, &QPushButton::clicked, this, &FrmMMImportFList::cmdDel_Click);
    connect(ui->lbList, &QListWidget::itemSelectionChanged, this, &FrmMMImportFList::lbList_Click);
    Form_Load();
}

FrmMMImportFList::~FrmMMImportFList() = default;

void FrmMMImportFList::Form_Load()
{
    TranslateForm(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui->lbList->clear();
    if (m_db) {
        qint32 total = 0;
        try {
            auto rs = m_db->OpenRecordset(QStringLiteral("SELECT COUNT(Datum) FROM T_REZ_IMPORT"),
                dao::dbOpenForwardOnly, dao::dbReadOnly);
            total = rs->EOF() ? 0 : rs->Fields(0).Value().toInt();
        } catch (const dao::Error &) {
        }
        ShowStatus(total, 0, LoadResText(3782));
        try {
            qint32 k = 0;
            for (const ImportHistoryRow &e : ImportHistoryRows(*m_db)) {
                ShowStatus(total, ++k, QString());
                // The name rides in the item data, so a name with blanks is deleted whole.
                auto *item = new QListWidgetItem(ShortDateText(e.Datum.date()) + u' ' + e.FName);
                item->setData(Qt::UserRole, e.FName);
                ui->lbList->addItem(item);
            }
        } catch (const dao::Error &e) {
            interaction::MsgBox(e.description(), interaction::vbExclamation);
        }
    }
    QApplication::restoreOverrideCursor();
    ShowStatus(-1, -1, QString());
    ui->cmdDel->setEnabled(false);
}

void FrmMMImportFList::lbList_Click()
{
    ui->cmdDel->setEnabled(!ui->lbList->selectedItems().isEmpty());
}

void FrmMMImportFList::cmdDel_Click()
{
    const qsizetype selected = ui->lbList->selectedItems().size();
    if (selected == 0 || !m_db)
        return;
    const QString text = LoadResText(3778) + QString::number(selected) + LoadResText(3779) + u'\n'
        + LoadResText(3780) + LoadResText(3781);
    if (interaction::MsgBox(
            text, interaction::vbYesNo | interaction::vbQuestion | interaction::vbDefaultButton2)
        != interaction::vbYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    interaction::DoEvents();
    QStringList failed;
    for (int i = ui->lbList->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = ui->lbList->item(i);
        if (!item->isSelected())
            continue;
        item->setSelected(false);
        const QString name = item->data(Qt::UserRole).toString();
        try {
            if (RemoveImportHistoryRows(*m_db, name) == 1)
                delete ui->lbList->takeItem(i);
        } catch (const dao::Error &e) {
            failed << name + QStringLiteral(": ") + e.description();
        }
    }
    QApplication::restoreOverrideCursor();
    if (!failed.isEmpty())
        interaction::MsgBox(failed.join(u'\n'), interaction::vbExclamation);
    lbList_Click();
}

} // namespace import::ui
