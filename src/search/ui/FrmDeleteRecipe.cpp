#include "search/ui/FrmDeleteRecipe.h"

#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "ui_FrmDeleteRecipe.h"

namespace search::ui {

FrmDeleteRecipe::FrmDeleteRecipe(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmDeleteRecipe>())
{
    ui->setupUi(this);
    TranslateForm(this);
    optMode = {ui->optMode_0, ui->optMode_1};
    // The recursive deletion its label promises would purge recipes in use; not offered.
    ui->OptDel_0->setVisible(false);
    ui->OptDel_1->setChecked(true);
    for (QRadioButton *option : optMode)
        connect(option, &QRadioButton::toggled, this, [this] { optMode_Click(); });
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmDeleteRecipe::cmdOK_Click);
    connect(ui->cmdShow, &QPushButton::clicked, this, &FrmDeleteRecipe::cmdShow_Click);
    ui->optMode_0->setChecked(true);
    optMode_Click();
}

FrmDeleteRecipe::~FrmDeleteRecipe() = default;

void FrmDeleteRecipe::optMode_Click()
{
    EnableFrameControls(this, ui->FrameContinue, ui->optMode_1->isChecked(), false);
}

void FrmDeleteRecipe::cmdOK_Click()
{
    OK = true;
    accept();
}

void FrmDeleteRecipe::cmdShow_Click()
{
    ui->optMode_0->setChecked(true);
    OK = false;
    reject();
}

bool FrmDeleteRecipe::continueDeleting() const
{
    return OK && ui->optMode_1->isChecked();
}

} // namespace search::ui
