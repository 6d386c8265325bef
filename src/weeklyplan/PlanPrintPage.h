// The print dialog's weekly-plan page: the stored plan in a card language, with the logo file
// "WPLOGO.JPG" when there is one.
#pragma once

#include <QString>
#include <functional>

namespace printing {
class PrintCanvas;
}

namespace weeklyplan {

// The logo printed at the top left of a plan, looked for in the program folder and then in the
// data folder (the program folder is often not writable); empty when there is none.
QString PlanLogoFile();

// Prints plan menuId of the work database in card language (1 to 5) on the started document
// of printer. False when the page was discarded (the plan did not fit and the user cancelled,
// or the plan did not load after a message); the caller ends the document otherwise.
bool PrintPlanPage(printing::PrintCanvas &printer, qint32 menuId, qint32 language,
    const std::function<void()> &coursePrinted);

} // namespace weeklyplan
