#include "shell/ui/ExchangeWiring.h"

#include "exchange/ui/FrmBackup.h"
#include "exchange/ui/FrmZIP.h"
#include "import/ui/FrmMMImport.h"
#include "shell/MenuCommands.h"
#include "shell/ui/MainMenuCommands.h"
#include "shell/ui/Mainform.h"

namespace shell::ui {

void InstallExchangeWiring()
{
    RegisterMenuCommand(
        QStringLiteral("MenuExtraBackup"), [] { exchange::ui::ShowBackupWindow(MainWindow()); });
    // The main menu shows the window also for an archive it cannot read (the list stays
    // empty); the import wizard only for one it can.
    mainMenuHooks().openArchive = [](QWidget *parent, const QString &file) {
        return exchange::ui::ShowArchiveWindow(parent, file, false);
    };
    import::ui::FrmMMImport::archiveWindowHook() = [](QWidget * parent, const QString &file) {
        return exchange::ui::ShowArchiveWindow(parent, file, true);
};
} // namespace shell::ui

} // namespace shell::ui
