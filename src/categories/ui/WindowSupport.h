// Small helpers the cookbook and category windows share.
#pragma once

#include "common/ui/WindowHelpers.h"

class QWidget;
namespace dao {
class Database;
}

namespace categories::ui {

// The user may change cookbooks (cookbooks true) or categories in db; otherwise says why
// (missing right, read-only database) and returns false.
bool MayChangeOrSay(bool cookbooks, dao::Database &db);
// Enables or disables a frame together with every control inside it.
void EnableWholeFrame(QWidget *frame, bool enabled);

} // namespace categories::ui
