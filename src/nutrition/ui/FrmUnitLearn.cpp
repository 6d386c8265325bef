/*
 * Offers four mutually exclusive answers: the caller sets the texts and perhaps a preselection,
 * runs the dialog, then reads the checked radio button back through choice().
 */
#include "nutrition/ui/FrmUnitLearn.h"

#include "common/ui/TranslateForm.h"
#include "ui_FrmUnitLearn.h"

#include <QButtonGroup>

namespace nutrition::ui {

FrmUnitLearn::FrmUnitLearn(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmUnitLearn>())
{
    ui->setupUi(this);
    TranslateForm(this);
    // The index in this array is the Choice value, which setChoice() and choice() rely on.
    OptPosition = {ui->OptPosition_0, ui->OptPosition_1, ui->OptPosition_2, ui->OptPosition_3};
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        group->addButton(OptPosition[size_t(i)], i);
        // toggled also fires when setChoice() checks a button, so a preselection enables OK too.
        connect(OptPosition[size_t(i)], &QRadioButton::toggled, this, [this](bool on) {
            if (!on)
                return;
            ui->cmdOK->setEnabled(true);
            ui->cmdOK->setDefault(true);
        });
    }
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmUnitLearn::cmdOK_Click);
}

FrmUnitLearn::~FrmUnitLearn() = default;

void FrmUnitLearn::setLineText(const QString &text)
{
    ui->lblData->setText(text);
}

void FrmUnitLearn::setPairText(int index, const QString &text)
{
    (index == 0 ? ui->lblInfo_0 : ui->lblInfo_1)->setText(text);
}

void FrmUnitLearn::setChoice(Choice choice)
{
    // None is -1 and must not index the array; the selection then stays.
    if (choice >= Standard && choice <= IgnoreAndStop)
        OptPosition[size_t(choice)]->setChecked(true);
}

FrmUnitLearn::Choice FrmUnitLearn::choice() const
{
    for (int i = 0; i < 4; ++i)
        if (OptPosition[size_t(i)]->isChecked())
            return Choice(i);
    return None;
}

void FrmUnitLearn::cmdOK_Click()
{
    accept();
}

} // namespace nutrition::ui
