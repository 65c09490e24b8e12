#include "platform/headless/headless_display.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "platform/display.h"

namespace platform::headless {
namespace {

// A phone-sized portrait window, as the program was laid out for.
constexpr RECT kDefaultWindowRect{0, 0, 480, 640};

class HeadlessWaiter : public Waiter {
 public:
  void Wait() override {
    std::unique_lock<std::mutex> lock(mutex_);
    woken_.wait(lock, [this] { return wakePending_; });
    wakePending_ = false;
  }

  void Wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    wakePending_ = true;
    woken_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;
};

class HeadlessDisplay : public Display {
 public:
  std::unique_ptr<Waiter> CreateWaiter() override { return std::make_unique<HeadlessWaiter>(); }
  RECT DefaultWindowRect() override { return kDefaultWindowRect; }

  void WindowCreated(const WindowDescription& window) override {
    std::lock_guard<std::mutex> lock(mutex_);
    WindowState& state = windows_[window.hwnd];
    state.className = window.className;
    state.text = window.text;
    state.parent = window.parent;
    state.controlId = window.controlId;
    state.rect = window.rect;
    state.visible = (window.style & WS_VISIBLE) != 0;
  }

  void WindowDestroyed(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.erase(hwnd);
  }

  void WindowMoved(HWND hwnd, const RECT& rect) override {
    Update(hwnd, [&rect](WindowState& state) { state.rect = rect; });
  }

  void WindowShown(HWND hwnd, bool visible) override {
    Update(hwnd, [visible](WindowState& state) { state.visible = visible; });
  }

  void WindowTextChanged(HWND hwnd, const std::wstring& text) override {
    Update(hwnd, [&text](WindowState& state) { state.text = text; });
  }

  void WindowInvalidated(HWND /*hwnd*/, const RECT& /*rect*/) override {}

  void WindowPainted(HWND hwnd) override {
    Update(hwnd, [](WindowState& state) { ++state.paints; });
  }

  void FocusChanged(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    focus_ = hwnd;
  }

  void ForegroundChanged(HWND hwnd) override {
    std::lock_guard<std::mutex> lock(mutex_);
    foreground_ = hwnd;
  }

  std::optional<WindowState> StateOf(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = windows_.find(hwnd);
    if (it == windows_.end()) return std::nullopt;
    return it->second;
  }

  HWND Focus() {
    std::lock_guard<std::mutex> lock(mutex_);
    return focus_;
  }

  HWND Foreground() {
    std::lock_guard<std::mutex> lock(mutex_);
    return foreground_;
  }

 private:
  // Windows it does not know (a change racing with a destruction) are left alone.
  template <typename Change>
  void Update(HWND hwnd, Change change) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = windows_.find(hwnd);
    if (it != windows_.end()) change(it->second);
  }

  std::mutex mutex_;
  std::map<HWND, WindowState> windows_;
  HWND focus_ = nullptr;
  HWND foreground_ = nullptr;
};

// Never destroyed: threads still running at exit may report to it.
HeadlessDisplay& TheHeadlessDisplay() {
  static HeadlessDisplay* display = new HeadlessDisplay;
  return *display;
}

}  // namespace

std::optional<WindowState> StateOf(HWND hwnd) {
  return TheHeadlessDisplay().StateOf(hwnd);
}
HWND FocusWindow() {
  return TheHeadlessDisplay().Focus();
}
HWND ForegroundWindow() {
  return TheHeadlessDisplay().Foreground();
}

}  // namespace platform::headless

platform::Display& platform::GetDisplay() {
  return headless::TheHeadlessDisplay();
}
