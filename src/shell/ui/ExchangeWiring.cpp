#include "shell/ui/ExchangeWiring.h"

#include "exchange/ui/FrmBackup.h"
#include "exchange/ui/FrmDBTransfer.h"
#include "exchange/ui/FrmExportLexikon.h"
#include "exchange/ui/FrmZIP.h"
#include "import/ui/FrmMMImport.h"
#include "menus/ui/FrmMenuManagement.h"
#include "platform/dao/Dao.h"
#include "shell/MenuCommands.h"
#include "shell/ui/MainMenuCommands.h"
#include "shell/ui/Mainform.h"

namespace shell::ui {

void InstallExchangeWiring()
{
    RegisterMenuCommand(
        QStringLiteral("MenuExtraBackup"), [] { exchange::ui::ShowBackupWindow(MainWindow()); });
    RegisterMenuCommand(QStringLiteral("MnuExtraTeamDBInitExport"),
        [] { exchange::ui::ShowBaseDataExport(MainWindow()); });
    // The main menu shows the window also for an archive it cannot read (the list stays
    // empty); the import wizard only for one it can.
    mainMenuHooks().openArchive = [](QWidget *parent, const QString &file) {
        return exchange::ui::ShowArchiveWindow(parent, file, false);
    };
    auto &archiveWindow = import::ui::FrmMMImport::archiveWindowHook();
    archiveWindow = [](QWidget *parent, const QString &file) {
        return exchange::ui::ShowArchiveWindow(parent, file, true);
    };

    // The Meal-Master and CookML import: every recipe of the temporary database, reviewed, shown
    // in a result list, with the import history along.
    auto &importTransfer = import::ui::FrmMMImport::transferHook();
    importTransfer = [](dao::Database &source, dao::Database &target, qint16 dupeMode) {
        auto rows = source.OpenRecordset(
            QStringLiteral("SELECT * FROM T_REZ_KOPF"), dao::dbOpenSnapshot, dao::dbReadOnly);
        FrmDBTransfer window;
        window.dbsource = &source;
        window.dbdest = &target;
        window.OrgSet = rows.get();
        const exchange::TransferResult result = window.Start(
            dupeMode, 0, true, true, false, QString(), false, false, QString(), false, 0, true);
        return result.Error.isEmpty() && !result.Cancelled && !result.ReviewDeclined;
    };
    // Menus copied into the work database show at once in an open menu manager.
    FrmDBTransfer::menusChangedHook() = [] {
        if (auto *manager = menus::ui::OpenMenuManagement())
            manager->RefreshTree(false);
    };
}

} // namespace shell::ui
