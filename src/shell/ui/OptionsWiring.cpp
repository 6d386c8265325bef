#include "shell/ui/OptionsWiring.h"

#include "common/ProgramGlobals.h"
#include "common/ResText.h"
#include "database/WorkDatabase.h"
#include "editor/ui/FrmEditor.h"
#include "editor/ui/FrmFloskelInfo.h"
#include "editor/ui/WordProcessorHandOff.h"
#include "exchange/ui/FrmBackup.h"
#include "export/ui/FrmPrint.h"
#include "options/OptionPages.h"
#include "options/SettingsTable.h"
#include "options/UmlautList.h"
#include "options/ui/OptionsHooks.h"
#include "options/ui/frmOptions1.h"
#include "platform/interaction/Interaction.h"
#include "shell/ExternalTools.h"
#include "shell/MenuCommands.h"
#include "shell/ShellGlobals.h"
#include "shell/ui/Mainform.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <QTextEdit>
#include <QToolBar>

using options::ui::frmOptions1;

namespace shell::ui {

namespace {

QPointer<frmOptions1> g_options;

void showModeless()
{
    Mainform *main = MainWindow();
    if (g_options) {
        g_options->raise();
        g_options->activateWindow();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    auto *dialog = new frmOptions1(main);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    g_options = dialog;
    dialog->show();
    dialog->activateWindow();
    QApplication::restoreOverrideCursor();
}

void showModal(QWidget *parent, int onlyPage)
{
    frmOptions1 dialog(parent ? parent : MainWindow());
    if (onlyPage != 0)
        dialog.OnlyAllowedTab(onlyPage);
    dialog.exec();
}

void editUmlautList(QWidget *owner)
{
    FrmEditor editor(owner);
    editor.setWindowTitle(LoadResText(1133));
    editor.FillText(options::UmlautEditorText());
    editor.exec();
    if (!editor.SaveMode())
        return;
    QString error;
    if (!options::SaveUmlautList(editor.txt()->toPlainText(), &error))
        interaction::MsgBox(
            QStringLiteral("Die Ausschlussliste konnte nicht gespeichert werden:\r\n")
                + QDir::toNativeSeparators(options::UmlautListPath()) + QStringLiteral("\r\n")
                + error + QStringLiteral("\r\n\r\nEs gilt weiter die bisherige Liste."),
            interaction::vbExclamation);
}

} // namespace

void InstallOptionsWiring()
{
    RegisterMenuCommand(QStringLiteral("Mnu01Einstellungen"), [] { showModeless(); });
    exporting::ui::printDialogHooks().showPrintOptions
        = [](QWidget *parent) { showModal(parent, options::kPrintPage); };
    database::openingHooks().showOptions = [] { showModal(nullptr, 0); };

    options::ui::OptionsDialogHooks &hooks = options::ui::optionsDialogHooks();
    hooks.showDatabaseChooser = [](QWidget *) {
        if (database::openingHooks().showDBOpen)
            database::openingHooks().showDBOpen(false);
    };
    hooks.closeOtherWindows = [](QWidget *) {
        if (Mainform *main = MainWindow())
            main->mdiArea()->closeAllSubWindows();
    };
    hooks.restartProgram = [] {
        if (database::openingHooks().restartProgram)
            database::openingHooks().restartProgram();
        else
            database::OpenWorkDatabase();
    };
    hooks.offerBackup = [] {
        using namespace interaction;
        const int answer = MsgBox(
            QStringLiteral("Vorher eine Datensicherung anlegen?"), vbYesNoCancel | vbQuestion);
        if (answer == vbCancel)
            return false;
        if (answer == vbYes)
            exchange::ui::ShowBackupWindow(MainWindow());
        return true;
    };
    hooks.testTool = [](const ToolDefinition &tool) { RunToolDefinition(tool, true); };
    hooks.actionFileOutsideCommand = &ActionFileOutsideCommand;
    hooks.storeToolTable = [] {
        WriteToolTable();
        if (Mainform *main = MainWindow())
            main->BuildToolMenus();
    };
    hooks.snippetsStored = [] {
        if (Mainform *main = MainWindow())
            if (auto *phrases = main->findChild<FrmFloskelInfo *>())
                phrases->FloskelUpdate();
    };
    hooks.showText = [](QWidget *owner, const QString &title, const QString &text) {
        FrmEditor editor(owner);
        editor.FillText(text);
        editor.SetRO(true);
        editor.setWindowTitle(title);
        editor.exec();
    };
    hooks.editUmlautList = &editUmlautList;
    hooks.wordProcessorAvailable = &WordProcessorAvailable;
    hooks.settingsApplied = [] {
        if (Mainform *main = MainWindow())
            if (auto *bar = main->findChild<QToolBar *>(QStringLiteral("Toolbar1")))
                bar->setVisible(options::ToolbarShown());
    };
    hooks.focusMainWindow = [] {
        if (Mainform *main = MainWindow())
            main->activateWindow();
    };
}

} // namespace shell::ui
