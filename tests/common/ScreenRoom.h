// The room a window has on a small screen at a large scale factor.
#pragma once

#include <QSize>

namespace testing_support {

// A 1280 × 1024 screen at 200 % leaves 640 × 512 of the window's own pixels; a window
// manager's title bar takes some of the height.
inline constexpr QSize kRoomAtTwiceTheScale {640, 480};

} // namespace testing_support
