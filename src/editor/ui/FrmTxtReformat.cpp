/*
 * Lets the user choose how recipe texts are cleaned up and then runs the clean-up once over the
 * recipes in IDList. The click handlers keep the boxes consistent, so that OK is available only
 * while there is something to do. Options() turns the boxes into the settings that cmdOK_Click
 * hands to RunTextReformat. IDList has to be set before OK is pressed; the outcome stays in
 * m_result for the caller.
 */
#include "editor/ui/FrmTxtReformat.h"

#include "common/WriteOutcome.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "platform/interaction/Interaction.h"
#include "ui_FrmTxtReformat.h"

using namespace interaction;

FrmTxtReformat::FrmTxtReformat(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmTxtReformat>())
{
    ui->setupUi(this);
    TranslateForm(this);
    // The umlaut options start disabled; chkUmlaute_Click enables them with their main box.
    EnableFrameControls(this, ui->FrameUmlaute, false, false);
    connect(ui->chkReformat, &QCheckBox::clicked, this, &FrmTxtReformat::chkReformat_Click);
    connect(ui->chkUmlaute, &QCheckBox::clicked, this, &FrmTxtReformat::chkUmlaute_Click);
    connect(
        ui->chkUmlauteZutaten, &QCheckBox::clicked, this, &FrmTxtReformat::chkUmlauteZutaten_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmTxtReformat::cmdCancel_Click);
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmTxtReformat::cmdOK_Click);
}

FrmTxtReformat::~FrmTxtReformat() = default;

editor::ReformatOptions FrmTxtReformat::Options() const
{
    editor::ReformatOptions o;
    o.reformat = ui->chkReformat->isChecked();
    o.umlauts = ui->chkUmlaute->isChecked();
    o.mode = ui->OptUmlaute_1->isChecked() ? editor::UmlautMode::Remove
                                           : editor::UmlautMode::Regenerate;
    o.titles = ui->chkUmlauteTitel->isChecked();
    o.ingredients = ui->chkUmlauteZutaten->isChecked();
    o.matchFood = ui->chkBLS->isChecked();
    o.sharpS = ui->chkEleminiereSZ->isChecked();
    o.dosToAnsi = ui->chkDOS2Ansi->isChecked();
    return o;
}

void FrmTxtReformat::chkReformat_Click()
{
    ui->cmdOK->setEnabled(ui->chkReformat->isChecked() || ui->chkUmlaute->isChecked());
}

void FrmTxtReformat::chkUmlaute_Click()
{
    // OK depends on both main boxes, and chkReformat_Click works out its state for either of them.
    chkReformat_Click();
    EnableFrameControls(this, ui->FrameUmlaute, ui->chkUmlaute->isChecked(), false);
    ui->FrameUmlaute->setEnabled(ui->chkUmlaute->isChecked());
    // Comes last, so that chkBLS ends up with the state both of its conditions give.
    chkUmlauteZutaten_Click();
}

void FrmTxtReformat::chkUmlauteZutaten_Click()
{
    // The check mark stays when the box is disabled.
    ui->chkBLS->setEnabled(ui->chkUmlaute->isChecked() && ui->chkUmlauteZutaten->isChecked());
}

void FrmTxtReformat::cmdCancel_Click()
{
    reject();
}

void FrmTxtReformat::cmdOK_Click()
{
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    // Locked for the length of the run. Nothing is enabled again, because the dialog closes after
    // each of the outcomes below.
    ui->chkReformat->setEnabled(false);
    ui->chkUmlaute->setEnabled(false);
    ui->FrameUmlaute->setEnabled(false);
    ui->cmdOK->setEnabled(false);
    ui->cmdCancel->setEnabled(false);
    // Created before the run; after a failure it chooses between the text for nothing saved and
    // the one for an unknown state.
    const WriteOutcome outcome(*db);
    {
        // The inner block ends the wait cursor before a message is shown.
        WaitCursor wait(true);
        m_result = editor::RunTextReformat(*db, IDList, Options());
    }
    switch (m_result.status) {
    case editor::ReformatResult::Status::NoRight:
        MsgBox(QStringLiteral("Sie haben nicht das Recht, Rezepte zu ändern."), vbExclamation);
        break;
    case editor::ReformatResult::Status::ReadOnly:
        MsgBox(QStringLiteral("Die Datenbank ist schreibgeschützt: die Texte können nicht "
                              "geändert werden."),
            vbExclamation);
        break;
    case editor::ReformatResult::Status::Failed:
        MsgBox(
            outcome.text(m_result.error,
                QStringLiteral("Die Texte konnten nicht geändert werden; es wurde nichts "
                               "gespeichert."),
                QStringLiteral("Ob die geänderten Texte gespeichert wurden, ist nicht bekannt.")),
            vbCritical);
        break;
    case editor::ReformatResult::Status::Done:
        break;
    }
    // The dialog is also accepted after a refusal or failure, so a caller has to look at
    // Result().status.
    accept();
}
