// Small helpers the cookbook and category windows share.
#pragma once

class QKeyEvent;
class QWidget;
namespace dao {
class Database;
}

namespace categories::ui {

// The wait pointer for one scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Shrinks the window to the screen's free area (never below what its layout needs), so a
// large scale factor does not push its right part off the screen.
void FitToScreen(QWidget *window);

// F1 without Shift, Ctrl or Alt opens the help topic; true when the key was taken.
bool HelpKey(QKeyEvent *event, int topic);

// The user may change cookbooks (cookbooks true) or categories in db; otherwise says why
// (missing right, read-only database) and returns false.
bool MayChangeOrSay(bool cookbooks, dao::Database &db);

} // namespace categories::ui
