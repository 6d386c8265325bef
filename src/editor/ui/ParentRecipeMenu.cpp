/*
 * Hands out one shared hook by reference; it stays empty until assigned.
 */
#include "editor/ui/ParentRecipeMenu.h"

namespace editor::ui {

std::function<void(FrmMenuData &window, const QPoint &at)> &parentRecipeMenu()
{
    static std::function<void(FrmMenuData &, const QPoint &)> hook;
    return hook;
}

} // namespace editor::ui
