#include "database/ui/FrmInitSystem.h"

#include "common/AppContext.h"
#include "common/ResText.h"
#include "common/ui/TranslateForm.h"
#include "database/FoundDatabase.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmInitSystem.h"

#include <QKeyEvent>

using namespace interaction;

namespace database::ui {

FrmInitSystem::FrmInitSystem(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<::Ui::FrmInitSystem>())
{
    ui->setupUi(this);
    optMode = {ui->optMode_0, ui->optMode_1, ui->optMode_2, ui->optMode_3};
    for (int i = 0; i < int(optMode.size()); ++i)
        connect(optMode[i], &QRadioButton::clicked, this, [this, i] { optMode_Click(i); });
    connect(ui->cmdContinue, &QPushButton::clicked, this, &FrmInitSystem::cmdContinue_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &FrmInitSystem::cmdExit_Click);
    Form_Load();
}

FrmInitSystem::~FrmInitSystem() = default;

void FrmInitSystem::Form_Load()
{
    TranslateForm(this);
    optMode[0]->setChecked(true);
    const InitSystemCandidates found = FindInitSystemCandidates();
    if (found.standardExists) {
        optMode[3]->setEnabled(true);
        optMode[3]->setChecked(true);
    }
    for (const QString &file : found.files) {
        ui->lbdb->addItem(file, 1);
        optMode[1]->setEnabled(true);
    }
    if (ui->lbdb->count() > 0) {
        ui->lbdb->setCurrentIndex(0);
        optMode[1]->setChecked(true);
        optMode_Click(1);
    }
    for (const QString &path : found.recent) {
        ui->lbdb->addItem(path, 0);
        optMode[1]->setEnabled(true);
    }
    if (found.files.isEmpty())
        ui->lbdb->setCurrentIndex(-1);
}

void FrmInitSystem::optMode_Click(int index)
{
    if (index == 1)
        ui->lbdb->setEnabled(optMode[1]->isEnabled());
}

void FrmInitSystem::cmdContinue_Click()
{
    if (optMode[2]->isChecked()
        && MsgBox(LoadResText(759), vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return;
    accept();
}

void FrmInitSystem::cmdExit_Click()
{
    m_exit = true;
    reject();
}

InitChoice FrmInitSystem::Choice() const
{
    InitChoice choice;
    for (int i = 0; i < int(optMode.size()); ++i)
        if (optMode[i]->isChecked())
            choice.mode = i;
    if (choice.mode == 1 && ui->lbdb->currentIndex() >= 0) {
        choice.entryText = ui->lbdb->currentText();
        choice.entryData = ui->lbdb->currentData().toInt();
    }
    return choice;
}

void FrmInitSystem::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the window without a choice; only the two buttons end it.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace database::ui
