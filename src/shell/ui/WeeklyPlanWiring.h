// The weekly-plan windows: the menu manager's new and open commands on the plan side, the
// options dialog's level editor and the card languages of the print dialog.
#pragma once

namespace shell::ui {

void InstallWeeklyPlanWiring();

} // namespace shell::ui
