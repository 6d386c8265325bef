#include "nutrition/ui/FoodChoice.h"

#include "common/ResText.h"
#include "nutrition/ui/FrmBLSAbgleich.h"
#include "nutrition/ui/FrmNaehrSuche.h"
#include "nutrition/ui/NutritionDialogs.h"
#include "platform/interaction/Interaction.h"

namespace nutrition::ui {

ChosenFood PickFood(QWidget *owner)
{
    FrmNaehrSuche picker(owner);
    RunModal(picker);
    ChosenFood food;
    if (picker.ResultID <= 0 || picker.ResultCode.isEmpty())
        return food;
    food.id = picker.ResultID;
    food.code = picker.ResultCode;
    food.name = picker.ResultText;
    // A synonym line reads "synonym [Synonym food]": the ingredient is the synonym.
    const qsizetype note = food.name.indexOf(LoadResText(4204));
    if (note > 0)
        food.name = food.name.left(note);
    return food;
}

void MatchFoods(const QString &ids, bool skipComplete)
{
    FrmBLSAbgleich window;
    window.ShowSeries(ids.contains(u','));
    window.SkipComplete = skipComplete;
    window.IDList = ids;
    window.NextID();
    if (!window.Unloaded())
        RunModal(window);
    else if (window.Listed() == 0 && window.SkippedComplete() > 0)
        interaction::MsgBox(LoadResText(3011), interaction::vbInformation); // all were complete
}

} // namespace nutrition::ui
