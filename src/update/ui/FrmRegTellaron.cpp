/*
 * Makes sure that the desktop entry starts this very program, and asks the user before correcting
 * it. CheckInstallRegistration compares entry and program, shows the dialog through
 * AskInstallRegistration, has the entry rewritten and then checks again. Its paths come from a
 * process-wide environment, which must be set before the check if the defaults are not wanted.
 */
#include "update/ui/FrmRegTellaron.h"

#include "platform/interaction/Interaction.h"
#include "update/InstallRegistration.h"

#include "ui_FrmRegTellaron.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

using namespace interaction;

namespace update::ui {

namespace {

RegistrationEnvironment &environment()
{
    // Created on first use, so it does not depend on the order in which static objects are
    // initialised.
    static RegistrationEnvironment e;
    return e;
}

} // namespace

void SetRegistrationEnvironment(const RegistrationEnvironment &e)
{
    environment() = e;
}

} // namespace update::ui

FrmRegTellaron::FrmRegTellaron(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmRegTellaron>())
{
    ui->setupUi(this);
    ui->lblMeldung->setText(QStringLiteral("Tellaron")
        + QStringLiteral(" kann nur korrekt aktualisiert werden, wenn es sich den Ort der "
                         "Installation merken kann. Wir stellen gerade fest, dass das Programm "
                         "von einem anderen Ort her gestartet wurde als von jenem, der bisher "
                         "vermerkt wurde"));
    connect(ui->cmdOK, &QPushButton::clicked, this, &FrmRegTellaron::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &FrmRegTellaron::cmdCancel_Click);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
FrmRegTellaron::~FrmRegTellaron() = default;

void FrmRegTellaron::cmdOK_Click()
{
    // The answer is stored before the dialog closes, since AskInstallRegistration reads Result as
    // soon as exec returns.
    Result = true;
    hide();
    accept();
}

void FrmRegTellaron::cmdCancel_Click()
{
    Result = false;
    hide();
    reject();
}

bool AskInstallRegistration(const QString &CurrentFolder, const QString &RegisteredPath)
{
    FrmRegTellaron dialog(QApplication::activeWindow());
    dialog.ui->lblRegistrierung->setText(RegisteredPath);
    dialog.ui->lblCurrent->setText(CurrentFolder);
    dialog.exec();
    return dialog.Result;
}

// Returns true when the registration is still wrong at the end, whether by refusal, failure or
// CheckOnly, and false when it is right. With CheckOnly nothing is shown or written.
bool CheckInstallRegistration(bool CheckOnly)
{
    const update::ui::RegistrationEnvironment &e = update::ui::environment();
    const QString program
        = e.ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : e.ProgramFile;
    const QStringList folders
        = e.ApplicationFolders.isEmpty() ? update::ApplicationFolders() : e.ApplicationFolders;
    // value(0) gives an empty string for an empty list, where an index access would fail.
    const QString userFolder = e.UserFolder.isEmpty() ? folders.value(0) : e.UserFolder;
    // One correction is tried; an entry that still starts another program after it is
    // reported instead of asking again and again.
    for (int attempt = 0;; ++attempt) {
        // The state is read anew in each round, so a successful write is confirmed by a second
        // check: round 0 asks and writes, round 1 either returns false or reports the entry.
        const update::RegistrationState state = update::CheckRegistration(program, folders);
        if (state.Right)
            return false;
        if (CheckOnly)
            return true;
        if (attempt > 0) {
            MsgBox(QStringLiteral("Der Starteintrag \"%1\" startet weiterhin ein anderes "
                                  "Programm. Bitte das Handbuch für eine Lösung lesen!")
                       .arg(QDir::toNativeSeparators(state.EntryFile)),
                vbCritical);
            return true;
        }
        // Without a registered program the dialog shows an empty field.
        const QString registered = state.RegisteredProgram.isEmpty()
            ? QString()
            : QDir::toNativeSeparators(state.RegisteredProgram);
        if (!AskInstallRegistration(
                QDir::toNativeSeparators(QFileInfo(program).absoluteFilePath()), registered))
            return true;
        QString reason;
        if (!update::WriteUserDesktopEntry(program, userFolder, state.EntryFile, reason)) {
            MsgBox(
                QStringLiteral("Der Starteintrag konnte nicht korrigiert werden.\r\n\r\n") + reason,
                vbCritical);
            return true;
        }
    }
}
