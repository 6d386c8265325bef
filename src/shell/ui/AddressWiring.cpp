#include "shell/ui/AddressWiring.h"

#include "addresses/ui/FrmShops.h"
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
}

} // namespace shell::ui
