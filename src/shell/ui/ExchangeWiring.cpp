#include "shell/ui/ExchangeWiring.h"

#include "common/Settings.h"
#include "common/UserRights.h"
#include "database/WorkDatabase.h"
#include "exchange/ExchangeExport.h"
#include "exchange/ui/FrmBackup.h"
#include "exchange/ui/FrmDBImport.h"
#include "exchange/ui/FrmDBTransfer.h"
#include "exchange/ui/FrmDBTransferInteraktiv.h"
#include "exchange/ui/FrmExportLexikon.h"
#include "exchange/ui/FrmZIP.h"
#include "export/ui/FrmExport.h"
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
        auto rows = exchange::OpenTransferRows(source, 0);
        FrmDBTransfer window;
        window.dbsource = &source;
        window.dbdest = &target;
        window.OrgSet = rows.get();
        const exchange::TransferResult result = window.Start(
            dupeMode, 0, true, true, false, QString(), false, false, QString(), false, 0, true);
        return result.Error.isEmpty() && !result.Cancelled && !result.ReviewDeclined;
    };
    // The review of the decisions before an interactive transfer writes.
    FrmDBTransfer::reviewHook() = [](QWidget *parent, dao::Database &source, dao::Database &target,
                                      std::vector<exchange::TransferItem> &recipes) {
        return exchange::ui::ReviewTransfer(parent, source, target, recipes);
    };
    // The import of another database of the program's own format (kind 0) or of a CalcMenu
    // database (kind 1); Access files are read through libmdb.
    mainMenuHooks().databaseImport = [](qint32 kind, const QString &startFolder) {
        if (kind != 0 && kind != 1)
            return std::optional<QString>();
        return exchange::ui::ShowDatabaseImport(MainWindow(), startFolder, false, kind);
    };
    mainMenuHooks().foreignDatabaseImport = true;
    // The menu manager's import: recipes of a source without menus may become a new menu.
    menus::ui::menuManagerHooks().importDatabase = [](QWidget *) {
        if (!CheckRight(rights::NewRecipes))
            return;
        const QString folder
            = GetSetting(QString(), QStringLiteral("MDBImportPath"), QString(), false);
        exchange::ui::ShowDatabaseImport(MainWindow(), folder, true);
    };
    // "Tellaron Datenbank" in the export dialog.
    exporting::ui::exportDialogHooks().exportExchangeDatabase
        = [](QWidget *parent, const exporting::ui::ExchangeExportJob &job) {
              dao::Database *work = database::WorkDatabase();
              if (!work)
                  return QStringLiteral("Keine Datenbank geöffnet.");
              exchange::ExchangeExportRequest request;
              request.FileName = job.FileName;
              request.Append = job.Append;
              request.Description = job.Description;
              request.RecipeIds = job.RecipeIds;
              request.ResultList = job.ResultList;
              request.MenuIds = job.MenuIds;
              request.WeeklyPlans = job.WeeklyPlans;
              request.Guests = job.Guests;
              request.Source = job.Source;
              return exchange::ui::RunExchangeExport(parent, *work, request);
          };
    // Menus copied into the work database show at once in an open menu manager.
    FrmDBTransfer::menusChangedHook() = [] {
        if (auto *manager = menus::ui::OpenMenuManagement())
            manager->RefreshTree(false);
    };
}

} // namespace shell::ui
