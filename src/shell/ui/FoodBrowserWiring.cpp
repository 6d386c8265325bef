// The food browser ("Nahrungsmittel" in the main menu) and its synonym editor, which the
// food matching window and the lexicon reach too.
#include "shell/ui/NutritionWiring.h"

#include "lexicon/ui/FrmLexiHierarchie.h"
#include "nutrition/ui/FrmBLSAbgleich.h"
#include "nutrition/ui/FrmNaehrwerte.h"
#include "nutrition/ui/FrmSynonym.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "shell/MenuCommands.h"
#include "shell/ui/ShellIcons.h"

namespace shell::ui {

void InstallFoodBrowserWiring()
{
    RegisterMenuCommand(QStringLiteral("Mnu02Zutaten"), [] {
        nutrition::ui::FrmNaehrwerte *w = nutrition::ui::FrmNaehrwerte::Instance();
        w->setWindowIcon(ShellIcon(QStringLiteral("Zutat")));
        nutrition::ui::FrmNaehrwerte::Open();
    });
    nutrition::ui::synonymEditorHook()
        = [](qint32 foodId, QWidget *owner) { nutrition::ui::EditFoodNames(foodId, owner); };
    nutrition::ui::synonymWindowHooks().pickLevel = [](const QString &levelKey, QWidget *owner) {
        lexicon::ui::FrmLexiHierarchie picker(owner);
        // Only the levels of the name's own area: its row keeps that area.
        picker.FilterKey(levelKey.mid(1, 1).toInt(nullptr, 16));
        picker.SetKey(levelKey);
        nutrition::ui::RunModal(picker);
        return picker.GetKey();
    };
}

} // namespace shell::ui
