#pragma once

// What the source files of FrmMenuData share; no other class includes this.

#include "database/WorkDatabase.h"

namespace editor::ui::recipewindow {

// Design sizes are in twips; the layout file uses 13 twips to the pixel.
inline constexpr double kTwips = 13.0;
inline int tw(int twips)
{
    return int(twips / kTwips + 0.5);
}

inline dao::Database *workDb()
{
    return database::WorkDatabase();
}

} // namespace editor::ui::recipewindow
