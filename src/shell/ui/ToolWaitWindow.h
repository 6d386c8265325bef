// The small window shown while the program waits for an outside program: it keeps the other
// windows from taking input during the wait and lets the user stop waiting.
#pragma once

namespace shell::ui {

void InstallToolWaitWindow();

} // namespace shell::ui
