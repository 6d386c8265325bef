#include "shell/ui/NutritionWiring.h"

#include "common/IdLists.h"
#include "database/WorkDatabase.h"
#include "editor/EditorHooks.h"
#include "editor/ui/EditFullText.h"
#include "editor/ui/FrmMenuData.h"
#include "editor/ui/IngredientLineEditor.h"
#include "import/ImportSave.h"
#include "lexicon/ui/FrmLexSelect.h"
#include "lexicon/ui/FrmLexikonEdit.h"
#include "nutrition/FoodCode.h"
#include "nutrition/FoodLookup.h"
#include "nutrition/IngredientMatch.h"
#include "nutrition/ui/FoodChoice.h"
#include "nutrition/ui/FrmNaehrdataInfo.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/interaction/Interaction.h"
#include "search/ui/SearchWindowHooks.h"
#include "shell/ui/RecipeActionMenu.h"

namespace shell::ui {

namespace {

// The food record window: read-only from the food information, editing from the lexicon, and
// what it reaches of the editor and the lexicon.
void InstallFoodRecordWiring()
{
    using nutrition::ui::FoodRecordMode;
    nutrition::foodInfoHooks().showFoodRecord
        = [](const QString &code) { nutrition::ui::OpenFoodRecord(code, FoodRecordMode::View); };
    lexicon::ui::lexiconWindowHooks().showFoodRecord
        = [](const QString &code, bool readOnly, QWidget *owner) {
              nutrition::ui::OpenFoodRecord(
                  code, readOnly ? FoodRecordMode::View : FoodRecordMode::LexiconEntry, owner);
          };
    nutrition::ui::FoodRecordHooks &hooks = nutrition::ui::foodRecordHooks();
    hooks.editFullText = [](QTextEdit *box, const QString &title, bool editable) {
        return editor::ui::EditFullText(box, title, editable, 0);
    };
    hooks.pickLexiconEntry = [](QWidget *owner) -> std::optional<std::pair<QString, QString>> {
        lexicon::ui::FrmLexSelect picker(owner);
        picker.exec();
        if (!picker.ResultChosen)
            return std::nullopt;
        return std::make_pair(picker.ResultKey, picker.ResultText);
    };
    hooks.showLexiconEntry = [](const QString &key, QObject *opener, std::function<void()> closed) {
        const bool wasOpen = lexicon::ui::FrmLexikonEdit::Instance(false) != nullptr;
        lexicon::ui::FrmLexikonEdit *w = lexicon::ui::FrmLexikonEdit::Instance();
        w->SetROMode(true);
        if (!w->LexActivateKey(key, false)) {
            if (!wasOpen)
                w->deleteLater();
            return false;
        }
        w->UnloadMel(opener, std::move(closed));
        lexicon::ui::ShowLexicon(true);
        return true;
    };
    hooks.lookUpWord = [](const QString &text, qsizetype caret, QWidget *owner) {
        const editor::EditorHooks &words = editor::editorHooks();
        if (!words.setLexiconWord || !words.selectLexiconKey)
            return;
        const QString word = words.setLexiconWord(text, caret);
        if (!word.isEmpty())
            words.selectLexiconKey(word, owner);
    };
}

} // namespace

void InstallNutritionWiring()
{
    ImportFoodHooks &import = importFoodHooks();
    import.match = [](dao::Database & work, const QString &text, bool english) {
        return nutrition::MatchIngredientToBLS(work, text, false, english);
};
import.resetCache = [] { nutrition::ResetBLSLookupCache();
}; // namespace shell::ui
import.prepare = [](dao::Database & work, bool english) {
    nutrition::PrepareBLSLookup(work, english);
}
;

editor::editorHooks().matchIngredientToBLS = [](const QString &text) -> qint32 {
    dao::Database *db = database::WorkDatabase();
    return db ? nutrition::MatchIngredientToBLS(*db, text, false, false) : 0;
};

// The ingredient line's food information opens the food record for editing.
editor::ui::ingredientEditorHooks().showFoodInfo = [](qint32 foodId, const QString &code) {
    dao::Database *db = database::WorkDatabase();
    if (!db)
        return;
    const QString food
        = nutrition::FoodCodeOfReference(*db, foodId > 0 ? QVariant(foodId) : QVariant(code));
    if (food.size() < 3) {
        nutrition::ShowBLSInfo(*db, food);
        return;
    }
    nutrition::ui::OpenFoodRecord(food, nutrition::ui::FoodRecordMode::Edit);
};
// The search window's detail pane shows the food information read-only.
search::ui::searchWindowHooks().showFoodInfo = [](qint32, const QString &code) {
    if (dao::Database *db = database::WorkDatabase())
        nutrition::ShowBLSInfo(*db, code);
};
search::ui::searchWindowHooks().pickFood = [](QWidget *owner) {
    const nutrition::ui::ChosenFood food = nutrition::ui::PickFood(owner);
    return std::pair {food.id, food.name};
};
InstallFoodRecordWiring();
InstallFoodBrowserWiring();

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
