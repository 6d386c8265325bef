// The export mode number: ten times the format plus the target (units digit). One number
// chooses both what is written and where it goes.
#pragma once

#include <QString>

namespace exporting {

// The format part of a mode (mode / 10); stored numbers, do not renumber.
enum class ExportFormat : qint32 {
    MealMaster = 0,
    MealMasterPro = 1,
    ExchangeDatabase = 2,
    Html = 3,
    Rtf = 4,
    Rezkonv = 5,
    CookML = 6,
    AndroidCookbook = 7,
    RecipeStructure = 8,
    WeeklyPlanCsv = 9,
};

// The format of a mode; modes below 0 or above 99 have none (-1).
qint32 FormatOf(qint32 mode);
// Odd modes, 2 and 22 write a file; every other mode the clipboard (40/42 also Word).
bool IsFileBasedMode(qint32 mode);
// The name of the mode's format for the format list; "" for formats without an entry.
QString ModeTypeName(qint32 mode);
// Whether output of that mode may be added to an existing file.
bool IsAppendPossibleMode(qint32 mode);
// The unit display code a recipe gets in that mode (ClIngredient::ConvFlags bits); 0 for the
// recipe-structure mode, which leaves the recipe as it is.
qint32 UnitDisplayCode(qint32 mode);
// Modes whose text is UTF-8 (CookML and the Android cookbook numbers).
bool IsUtf8Mode(qint32 mode);

} // namespace exporting
