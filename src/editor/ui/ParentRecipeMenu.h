// The recipe window's parent button pops up the main window's parent and child menu through
// this hook (filled by the shell); it works on the window's recipe, which keeps any change
// until the window saves.
#pragma once

#include <QPoint>
#include <functional>

namespace editor::ui {

class FrmMenuData;

std::function<void(FrmMenuData &window, const QPoint &at)> &parentRecipeMenu();

} // namespace editor::ui
