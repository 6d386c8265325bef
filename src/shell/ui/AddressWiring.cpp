#include "shell/ui/AddressWiring.h"

#include "addresses/ui/FrmShops.h"
#include "lexicon/LexNodeKey.h"
#include "menus/ui/FrmGastGeschichte.h"
#include "nutrition/ui/FrmNaehrSuche.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "shell/MenuCommands.h"
#include "shell/ui/Mainform.h"

namespace shell::ui {

void InstallAddressWindows()
{
    RegisterMenuCommand(QStringLiteral("Mnu02EinkaufenShops"), [] {
        addresses::ui::ShowAddressWindow([](QWidget *w) {
            if (Mainform *main = MainWindow())
                main->showChild(w);
            else
                w->show();
        });
    });
    addresses::ui::AddressWindowHooks &hooks = addresses::ui::addressWindowHooks();
    hooks.showGuestHistory
        = [](QWidget *parent, qint32 addressId) { menus::ui::ShowGuestHistory(parent, addressId); };
    hooks.lexiconAreaName = [](qint32 area) { return lexicon::GetLexAreaName(area); };
    // A supplier product is any lexicon entry, a food most of the time.
    hooks.pickLexiconEntry = [](QWidget *parent) {
        addresses::ui::AddressWindowHooks::LexiconEntry entry;
        nutrition::ui::FrmNaehrSuche search(MainWindow() ? MainWindow() : parent);
        search.SearchOnlyBLS(false);
        nutrition::ui::RunModal(search);
        if (search.ResultID > 0) {
            entry.id = search.ResultID;
            entry.area = search.ResultArea;
            entry.code = search.ResultCode;
            entry.name = search.ResultText;
        }
        return entry;
    };
}

} // namespace shell::ui
