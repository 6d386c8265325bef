// The pictures of the main window's image lists by their keys ("Buch", "Drucker", "Lupe", ...),
// taken from the desktop's icon theme with the widget style's pictures as fall-back.
#pragma once

#include <QIcon>
#include <QString>

namespace shell::ui {

QIcon ShellIcon(const QString &key);
// Chooses a usable icon theme and makes ShellIcon the look-up of ApplyIcon.
void InstallShellIcons();

} // namespace shell::ui
