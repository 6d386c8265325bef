#include "shell/ui/ExchangeWiring.h"

#include "exchange/ui/FrmDBTransfer.h"
#include "import/ui/FrmMMImport.h"
#include "platform/dao/Dao.h"

namespace shell::ui {

void InstallExchangeWiring()
{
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
}

} // namespace shell::ui
