// The handheld screen the desktop lays its windows out on. Its width is 480 pixels, or 240 when
// the DWORD value "ScreenWidth" of the registry key HKEY_CURRENT_USER "Platform\Display" says
// 240; any other value, another type or no value at all means 480. The menu bar across the foot
// of the screen is 52 pixels high (26 on the small screen), and a window created without a place
// of its own covers the screen below a task bar as high as a menu bar.
#pragma once

#include "platform/win_types.h"

namespace platform::gtk {

struct ScreenGeometry {
  RECT screen;
  int menuBarHeight = 0;
  RECT defaultWindow;
};

// Reads the registry each time it is called.
ScreenGeometry ReadScreenGeometry();

}  // namespace platform::gtk
