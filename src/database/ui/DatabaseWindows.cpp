/*
 * Supplies the opening code with its dialogs as two callbacks and closes other windows before a
 * compaction. InstallDatabaseWindows has to run before the opening uses those hooks.
 */
#include "database/ui/DatabaseWindows.h"

#include "common/ui/WindowHelpers.h"
#include "database/WorkDatabase.h"
#include "database/ui/FrmDBOpen.h"
#include "database/ui/FrmInitSystem.h"

#include <QApplication>

namespace database::ui {

void InstallDatabaseWindows()
{
    OpeningHooks &hooks = openingHooks();
    hooks.showInitSystem = [] {
        InitChoice choice;
        bool exit = false;
        {
            FrmInitSystem window(QApplication::activeWindow());
            exit = window.exec() != QDialog::Accepted;
            choice = window.Choice();
        }
        // The inner block has already destroyed the dialog and only the copied choice is left, so
        // EndProgram does not run underneath an open window.
        if (exit)
            EndProgram();
        return choice;
    };
    hooks.showDBOpen = [](bool startupMode) {
        FrmDBOpen window(QApplication::activeWindow());
        window.StartupMode = startupMode;
        window.exec();
    };
}

void CompactDatabase(QWidget *callingWindow)
{
    if (!callingWindow) {
        CompactWorkDatabase();
        return;
    }
    CompactWorkDatabase([callingWindow] { UnloadAllFormsExceptMain(callingWindow); });
}

} // namespace database::ui
