// The in-memory display: windows without pixels on screen, for tests and the command-line tool.
// It keeps what the window core has told it about each window, so that a test can check what a
// real display would show: which windows exist with which class, text, rectangle and visibility,
// and which window has the focus and which is in front. Threads wait on a condition variable.
#pragma once

#include <optional>
#include <string>

#include "platform/win_types.h"

namespace platform::headless {

struct WindowState {
  std::wstring className;
  std::wstring text;
  HWND parent = nullptr;
  int controlId = 0;
  RECT rect;  // in the parent's client coordinates for a child window, else on the screen
  bool visible = false;  // the window's own WS_VISIBLE, whatever its parent's
  int paints = 0;        // how often drawing on it has ended
};

// What the display knows of the window; std::nullopt once it has been destroyed.
std::optional<WindowState> StateOf(HWND hwnd);
HWND FocusWindow();
HWND ForegroundWindow();

}  // namespace platform::headless
