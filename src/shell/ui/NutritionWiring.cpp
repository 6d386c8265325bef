#include "shell/ui/NutritionWiring.h"

#include "common/IdLists.h"
#include "database/WorkDatabase.h"
#include "editor/EditorHooks.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/IngredientLineEditor.h"
#include "import/ImportSave.h"
#include "nutrition/FoodCode.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/IngredientMatch.h"
#include "nutrition/ui/FoodChoice.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/interaction/Interaction.h"
#include "shell/ui/RecipeActionMenu.h"

namespace shell::ui {

void InstallNutritionWiring()
{
    ImportFoodHooks &import = importFoodHooks();
    import.match = [](dao::Database & work, const QString &text, bool english) {
        return nutrition::MatchIngredientToBLS(work, text, false, english);
};
import.resetCache = [] { nutrition::ResetBLSLookupCache();
}; // namespace shell::ui
import.counters = [] { const nutrition::BLSLookupCounters c = nutrition::BLSLookupStats();
return ImportFoodHooks::Counters {c.Entries, c.Hits, c.Calls};
}
;

editor::editorHooks().matchIngredientToBLS = [](const QString &text) -> qint32 {
    dao::Database *db = database::WorkDatabase();
    return db ? nutrition::MatchIngredientToBLS(*db, text, false, false) : 0;
};

editor::ui::ingredientEditorHooks().showFoodInfo = [](qint32 foodId, const QString &code) {
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    nutrition::ShowBLSInfo(*db, foodId > 0 ? QVariant(foodId) : QVariant(code));
};

nutrition::foodMatchErrorReport()
    = [](const QString &message) { interaction::MsgBox(message, interaction::vbExclamation); };

editor::ui::recipeWindowHooks().calculateNutrients = [](qint32 recipeID, qint32 servings) {
    nutrition::ui::CalculateNutrients({recipeID}, servings);
};
editor::ui::ingredientEditorHooks().pickFood =
    [](QWidget *owner) -> std::optional<editor::ui::PickedFood> {
    const nutrition::ui::ChosenFood food = nutrition::ui::PickFood(owner);
    if (food.id <= 0)
        return std::nullopt;
    return editor::ui::PickedFood {food.code, food.name, food.id};
};
recipeActionHooks().matchFoods = [](const QString &ids, bool skipComplete) {
    nutrition::ui::MatchFoods(ids, skipComplete);
};
recipeActionHooks().calculateNutrients = [](const QString &ids) {
    QList<qint32> list;
    if (ParseIdList(ids, list))
        nutrition::ui::CalculateNutrients(list, 0);
};
}

} // namespace shell::ui
