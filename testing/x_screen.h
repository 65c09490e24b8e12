// A test's view of an X screen from outside the program under test, as a user sees and uses
// it: screenshots of the whole screen, the top-level windows by title, and input through the
// XTest extension (pointer clicks, key presses), which reaches the program as real events do.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace sltest {

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row after row

  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  // How many pixels of the rectangle have exactly this colour.
  int Count(int left, int top, int right, int bottom, std::uint32_t colour) const;
  bool SavePng(const std::filesystem::path& file) const;
};

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  unsigned long window = 0;  // the X window shown there
};

class XScreen {
 public:
  explicit XScreen(const std::string& display);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool Connected() const { return display_ != nullptr; }
  Screenshot Capture();
  // The mapped top-level windows with this title (WM_NAME), with their places on the screen.
  std::vector<ScreenRect> WindowsTitled(const std::string& title);
  // The program under test is another process: there is nothing to wait on but what it shows.
  // WaitForShot captures the screen until check holds for a capture (true) or limit has passed
  // (false); last is the final capture either way. WaitForWindowTitled polls until a window of
  // this title is mapped, and has this width when one is given.
  bool WaitForShot(const std::function<bool(const Screenshot&)>& check,
                   std::chrono::milliseconds limit, Screenshot& last);
  std::optional<ScreenRect> WaitForWindowTitled(const std::string& title, std::optional<int> width,
                                                std::chrono::milliseconds limit);
  // Captures until two captures a quarter of a second apart are the same: a page loaded and
  // painted, the keys typed so far shown (a fixed pause is too short on a busy machine). True,
  // with that capture in last; false once limit has passed, last unchanged.
  bool WaitForStill(std::chrono::milliseconds limit, Screenshot& last);
  // Moves the focus on with Tab and waits until the screen shows it, changed from last as
  // changed tells, and stands still again (in last). A viewer that has just shown a new document
  // may take the first Tab for itself with nothing drawn, so a Tab that changes nothing within a
  // few seconds is pressed again, a few times at most: a Tab lost would put the next key on
  // another field (a select, which it would open).
  bool TabToNextField(
      const std::function<bool(const Screenshot& before, const Screenshot& now)>& changed,
      Screenshot& last);
  void MovePointer(int x, int y);
  void Click(int x, int y);
  // A key by its keysym name ("q", "Tab", "Return"), with Control held when asked.
  void PressKey(const std::string& keysym, bool control = false);
  // Keys held together, as a user presses "Alt_L" and "Left": each goes down in order, then up
  // in the reverse order.
  void PressChord(const std::vector<std::string>& keysyms);
  // What the desktop's close button of a window does: asks the window to close itself
  // (WM_DELETE_WINDOW), as a window manager does.
  void AskToClose(const ScreenRect& window);
  // What a window manager does when the user drags a window's edge or maximises it: moves
  // and sizes the window (its outside, menu bar included).
  void MoveResize(const ScreenRect& window, int x, int y, int width, int height);
  // Whether the window lets itself be sized, as a window manager reads it from its size hints:
  // not when its smallest and largest sizes are the same.
  bool Resizable(const ScreenRect& window);
  // A key with Shift held, and Control when asked.
  void PressShiftedKey(const std::string& keysym, bool control);

 private:
  ::Display* display_ = nullptr;
};

}  // namespace sltest
