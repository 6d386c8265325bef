// A stored menu or weekly plan as the export writes it.
#pragma once

#include "export/ExportHooks.h"

namespace menus {

// The menu of that id with its courses (and a plan's levels); none when there is no such menu.
std::optional<exporting::ExportMenu> LoadExportMenu(dao::Database &db, qint32 menuId);

} // namespace menus
