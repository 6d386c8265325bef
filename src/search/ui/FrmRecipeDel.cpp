#include "search/ui/FrmRecipeDel.h"

#include "common/AppContext.h"
#include "common/ui/TranslateForm.h"
#include "ui_FrmRecipeDel.h"

#include <QCloseEvent>

namespace search::ui {

FrmRecipeDel::FrmRecipeDel(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmRecipeDel>())
{
    ui->setupUi(this);
    TranslateForm(this);
    ui->chkTray->setChecked(appContext().SaveToRecycleBin);
    // Nothing in use may be deleted, whatever the number of recipes: the checks always run.
    for (QCheckBox *check : {ui->chkZutat, ui->chkMenu}) {
        check->setChecked(true);
        check->setEnabled(false);
    }
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmRecipeDel::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmRecipeDel::cmdCancel_Click);
}

FrmRecipeDel::~FrmRecipeDel() = default;

void FrmRecipeDel::cmdOK_Click()
{
    OK = true;
    accept();
}

void FrmRecipeDel::cmdCancel_Click()
{
    OK = false;
    reject();
}

bool FrmRecipeDel::toRecycleBin() const
{
    return ui->chkTray->isChecked();
}

void FrmRecipeDel::closeEvent(QCloseEvent *event)
{
    // Closing the window is Cancel: every way out but OK deletes nothing.
    OK = false;
    QDialog::closeEvent(event);
}

} // namespace search::ui
