// The in-memory display: windows without pixels on screen, for tests and the command-line tool.
// It keeps what the window core has told it about each window, so that a test can check what a
// real display would show: which windows exist with which class, text, rectangle and visibility,
// and which window has the focus and which is in front. Threads wait on a condition variable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/win_types.h"

namespace platform::headless {

struct WindowState {
  std::wstring className;
  std::wstring text;
  // Every text the window has had, in order: the one it was created with, then each one set.
  std::vector<std::wstring> texts;
  HWND parent = nullptr;
  int controlId = 0;
  RECT rect;  // in the parent's client coordinates for a child window, else on the screen
  bool visible = false;     // the window's own WS_VISIBLE, whatever its parent's
  int paints = 0;           // how often drawing on it has ended
  std::uint64_t order = 0;  // creation order among all windows
  // A viewer's shown document (empty until one is complete) and how many have been shown,
  // counting clears.
  std::wstring document;
  int documents = 0;
  bool shrink = false;
  // A progress bar's state.
  int position = 0;
  int minimum = 0;
  int maximum = 0;
  // A menu bar's row of buttons.
  std::vector<MenuBarButton> buttons;
};

// What the display knows of the window; std::nullopt once it has been destroyed.
std::optional<WindowState> StateOf(HWND hwnd);
// The live child windows of parent, in creation order.
std::vector<HWND> ChildrenOf(HWND parent);
// The first live child of parent with this class (compared without regard to case), or nullptr.
HWND FindChild(HWND parent, const std::wstring& className);
HWND FocusWindow();
HWND ForegroundWindow();

}  // namespace platform::headless
