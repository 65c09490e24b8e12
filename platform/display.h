// The display backend: what shows the windows of the window core (platform/window.h). The core
// keeps every window's state and runs the message queues; it tells the backend what changed, and
// asks it for one thing, how a thread waits for work, so that a backend with a toolkit of its own
// can pump that toolkit's events while the thread waits. Exactly one backend is linked into each
// program (headless for tests and the command-line tool, GTK for the desktop program); it defines
// GetDisplay.
//
// Calling rules:
// - The core never calls the backend while it holds its own lock, so a backend may call any
//   window function from inside a notification (except that Waiter::Wake must not; see there).
// - Notifications come on the thread that made the change. That is the window's own thread for
//   everything the program does through messages; InvalidateRect, MoveWindow and ShowWindow may
//   come from another thread. A backend bound to one toolkit thread forwards them there.
// - A notification may name a window the backend no longer knows (a change racing with the
//   window's destruction on another thread); the backend ignores it.
// - The backend's construction (the first call of GetDisplay) may register the window classes it
//   supplies, such as "static", with RegisterClassW, and must call no other window function. The
//   core constructs it before it first looks up a class, creates a queue or asks for a rectangle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace platform {

// How one thread with a message queue waits for work. The core creates one per thread, the
// first time the thread needs a queue, and destroys it when the thread ends.
class Waiter {
 public:
  virtual ~Waiter() = default;

  // Called only on the waiter's own thread. Blocks until Wake has been called since the last
  // return from Wait (at once, if it already has); a return without a wake is harmless, the core
  // looks again and waits again. A toolkit backend handles its own events meanwhile.
  virtual void Wait() = 0;

  // Called from any thread, possibly while the core holds its lock, so it must not call back
  // into the core: makes the thread's current or next Wait return.
  virtual void Wake() = 0;
};

// A new window, as CreateWindowExW made it, told to the backend before WM_CREATE.
struct WindowDescription {
  HWND hwnd = nullptr;
  HWND parent = nullptr;  // the parent of a child window, the owner of a top-level one
  std::wstring className;
  std::wstring text;
  DWORD style = 0;
  DWORD exStyle = 0;
  int controlId = 0;
  RECT rect;  // in the parent's client coordinates for a child window, else on the screen
};

// One button of a menu bar (platform/menu_bar.h).
struct MenuBarButton {
  int command = 0;
  std::wstring label;
  HMENU popup = nullptr;  // the popup the button opens; nullptr for a plain command button
  bool enabled = true;
  bool hidden = false;
};

class Display {
 public:
  virtual ~Display() = default;

  // What the core asks.
  virtual std::unique_ptr<Waiter> CreateWaiter() = 0;
  // Position and size of a top-level window created with CW_USEDEFAULT.
  virtual RECT DefaultWindowRect() = 0;
  // The handheld screen the windows are laid out on (240 or 480 pixels wide), and the height of
  // a menu bar across its foot.
  virtual RECT ScreenRect() = 0;
  virtual int MenuBarHeight() = 0;

  // What the core tells. A destroyed window's children are reported destroyed before it.
  virtual void WindowCreated(const WindowDescription& window) = 0;
  virtual void WindowDestroyed(HWND hwnd) = 0;
  // The new rectangle, in the same coordinates as WindowDescription::rect.
  virtual void WindowMoved(HWND hwnd, const RECT& rect) = 0;
  virtual void WindowShown(HWND hwnd, bool visible) = 0;
  virtual void WindowTextChanged(HWND hwnd, const std::wstring& text) = 0;
  // Part of the client area (client coordinates) now needs painting; WM_PAINT will follow.
  virtual void WindowInvalidated(HWND hwnd, const RECT& rect) = 0;
  // Drawing on the window has ended (EndPaint, or ReleaseDC of a window's device context).
  virtual void WindowPainted(HWND hwnd) = 0;
  // The window with the keyboard focus, or nullptr for none.
  virtual void FocusChanged(HWND hwnd) = 0;
  // The foreground top-level window, or nullptr for none.
  virtual void ForegroundChanged(HWND hwnd) = 0;

  // What the standard controls tell (platform/html_view.h, platform/common_controls.h).
  // A viewer's shown document: empty when it was cleared, else the whole completed document.
  // Given by value: a page's document is some hundred kilobytes, and the display keeps it.
  virtual void HtmlDocumentShown(HWND viewer, std::wstring document) = 0;
  virtual void HtmlShrinkChanged(HWND viewer, bool shrink) = 0;
  // The zoom of every viewer, the ones made later too, in percent of the documents' own size.
  // A display that shows no documents has nothing to zoom.
  virtual void HtmlZoomChanged(int /*percent*/) {}
  virtual void ProgressChanged(HWND bar, int position, int minimum, int maximum) = 0;
  // A menu bar's whole row of buttons, hidden ones included, after every change.
  virtual void MenuBarChanged(HWND bar, const std::vector<MenuBarButton>& buttons) = 0;
  // The program opens the popup of the bar's button with this command, as a click on the button
  // would (the keyboard's way to a popup). A display without popups of its own does nothing.
  virtual void MenuBarPopupOpened(HWND /*bar*/, int /*command*/) {}
};

// The linked backend's one instance; it lives until the process ends.
Display& GetDisplay();

}  // namespace platform
