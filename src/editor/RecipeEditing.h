// Rules of the recipe window that need no window: who may change recipes, how the header
// boxes read numbers and times, and the plausibility tests run before a recipe is saved.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

struct CurrentUser;

namespace editor {

// The one test before anything changes a recipe: the database can be written and the user
// (when one is logged in) is an administrator or holds the right "Rezepte &verändern".
bool canChangeRecipes(const CurrentUser &user, bool databaseWritable);
// The same for the logged-in user and the work database.
bool canChangeRecipes();
// Entering a new recipe: a writable database and the right "Rezepte erfassen/importieren" or
// the right to change recipes.
bool canEnterRecipes(const CurrentUser &user, bool databaseWritable);
bool canEnterRecipes();

// The number a text begins with, read the German way: a comma (or a point) is the decimal
// separator; "14 Tage" gives 14, "1,5" gives 1.5, "abc" gives 0.
double LeadingNumber(const QString &text);
// LeadingNumber rounded to a whole number, halves to the even neighbour ("2,5" gives 2).
qint32 LeadingWholeNumber(const QString &text);

// A preparation or cooking time typed by the user, as days: "1:30" is 0.0625, "12:00" 0.5,
// "90" 90 days, "1,5" one and a half days. Empty and unreadable texts give nothing.
std::optional<double> ParseRecipeTime(const QString &text);
// Preparation and cooking times are stored as date-time values counted from 30 December 1899.
double DaysOfTime(const QDateTime &value);
QDateTime TimeOfDays(double days);
// How a time is shown again after it was typed: below one day as hh:mm, else whole days.
QString FormatTypedTime(double days);
// How a stored time is shown when a recipe is loaded: empty for 0 or less, hh:mm below one
// day, else the days with a decimal comma.
QString FormatStoredTime(double days);

// The tabs and controls the plausibility tests point the user to.
enum class PlausibilityFocus { None, CategoryTree, CookbookList, Origin, Yield, YieldUnit };

// What the save run knows when it tests a recipe.
struct PlausibilityInput {
    bool templateSave = false; // the template button (or a loaded template) runs the save
    bool generic = false; // the generic box is checked: the tests are off
    int categoryCount = 0;
    int cookbookCount = 0;
    QString originText; // as typed
    bool originSelected = false; // the text names an entry of the origin list
    QString yieldText;
    bool yieldUnitChosen = false;
};

// The questions the tests may ask; the answer true means "Ja".
enum class PlausibilityQuestion {
    NoFurtherCookbook, // 1403
    NewOrigin, // 1405 + origin + 1406
    NoOrigin, // 1408
};

struct PlausibilityResult {
    QString problems; // each problem followed by CR LF, the last found first
    PlausibilityFocus focus = PlausibilityFocus::None;
    int tab = 0; // 1-based tab of the last problem found
    bool newOriginConfirmed = false; // the typed origin is to be created
    bool ok() const { return problems.isEmpty(); }
};

// The plausibility tests of the save run, in their order; ask answers the questions.
PlausibilityResult CheckPlausibility(
    const PlausibilityInput &in, const std::function<bool(PlausibilityQuestion)> &ask);

// The text of a question, as the user sees it (the origin question names the typed origin).
QString PlausibilityQuestionText(PlausibilityQuestion question, const QString &origin);

} // namespace editor
