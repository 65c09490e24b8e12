#include "platform/headless/headless_display.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cwctype>
#include <map>
#include <memory>

#include "platform/common_controls.h"
#include "platform/display.h"
#include "platform/mutex.h"

namespace platform::headless {
namespace {

// A phone-sized portrait window, as the program was laid out for.
constexpr RECT kDefaultWindowRect{0, 0, 480, 640};
constexpr RECT kScreenRect{0, 0, 480, 640};
constexpr int kMenuBarHeight = 52;

bool SameClassName(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

class HeadlessWaiter : public Waiter {
 public:
  void Wait() override {
    MutexLock lock(mutex_);
    while (!wakePending_)
      lock.Wait(woken_);
    wakePending_ = false;
  }

  void Wake() override {
    MutexLock lock(mutex_);
    wakePending_ = true;
    woken_.notify_one();
  }

 private:
  Mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ SL_GUARDED_BY(mutex_) = false;
};

class HeadlessDisplay : public Display {
 public:
  HeadlessDisplay() { RegisterCommonControls(); }

  std::unique_ptr<Waiter> CreateWaiter() override { return std::make_unique<HeadlessWaiter>(); }
  RECT DefaultWindowRect() override { return kDefaultWindowRect; }
  RECT ScreenRect() override { return kScreenRect; }
  int MenuBarHeight() override { return kMenuBarHeight; }

  void WindowCreated(const WindowDescription& window) override {
    MutexLock lock(mutex_);
    WindowState& state = windows_[window.hwnd];
    state.order = nextOrder_++;
    state.className = window.className;
    state.text = window.text;
    state.texts.push_back(window.text);
    state.parent = window.parent;
    state.controlId = window.controlId;
    state.rect = window.rect;
    state.visible = (window.style & WS_VISIBLE) != 0;
  }

  void WindowDestroyed(HWND hwnd) override {
    MutexLock lock(mutex_);
    windows_.erase(hwnd);
  }

  void WindowMoved(HWND hwnd, const RECT& rect) override {
    Update(hwnd, [&rect](WindowState& state) { state.rect = rect; });
  }

  void WindowShown(HWND hwnd, bool visible) override {
    Update(hwnd, [visible](WindowState& state) { state.visible = visible; });
  }

  void WindowTextChanged(HWND hwnd, const std::wstring& text) override {
    Update(hwnd, [&text](WindowState& state) {
      state.text = text;
      state.texts.push_back(text);
    });
  }

  void WindowInvalidated(HWND /*hwnd*/, const RECT& /*rect*/) override {}

  void WindowPainted(HWND hwnd) override {
    Update(hwnd, [](WindowState& state) { ++state.paints; });
  }

  void FocusChanged(HWND hwnd) override {
    MutexLock lock(mutex_);
    focus_ = hwnd;
  }

  void ForegroundChanged(HWND hwnd) override {
    MutexLock lock(mutex_);
    foreground_ = hwnd;
  }

  void HtmlDocumentShown(HWND viewer, std::wstring document) override {
    Update(viewer, [&document](WindowState& state) {
      state.document = std::move(document);
      ++state.documents;
    });
  }

  void HtmlShrinkChanged(HWND viewer, bool shrink) override {
    Update(viewer, [shrink](WindowState& state) { state.shrink = shrink; });
  }

  void ProgressChanged(HWND bar, int position, int minimum, int maximum) override {
    Update(bar, [=](WindowState& state) {
      state.position = position;
      state.minimum = minimum;
      state.maximum = maximum;
    });
  }

  void MenuBarChanged(HWND bar, const std::vector<MenuBarButton>& buttons) override {
    Update(bar, [&buttons](WindowState& state) { state.buttons = buttons; });
  }

  std::optional<WindowState> StateOf(HWND hwnd) {
    MutexLock lock(mutex_);
    const auto it = windows_.find(hwnd);
    if (it == windows_.end()) return std::nullopt;
    return it->second;
  }

  std::vector<HWND> ChildrenOf(HWND parent) {
    MutexLock lock(mutex_);
    std::vector<std::pair<std::uint64_t, HWND>> found;
    for (const auto& [hwnd, state] : windows_) {
      if (state.parent == parent) found.emplace_back(state.order, hwnd);
    }
    std::ranges::sort(found);
    std::vector<HWND> children;
    for (const auto& entry : found)
      children.push_back(entry.second);
    return children;
  }

  // Looked up in place: a copy of each child's state would copy its document too.
  HWND FindChild(HWND parent, const std::wstring& className) {
    MutexLock lock(mutex_);
    HWND found = nullptr;
    std::uint64_t foundOrder = 0;
    for (const auto& [hwnd, state] : windows_) {
      if (state.parent != parent || !SameClassName(state.className, className)) continue;
      if (found == nullptr || state.order < foundOrder) {
        found = hwnd;
        foundOrder = state.order;
      }
    }
    return found;
  }

  HWND Focus() {
    MutexLock lock(mutex_);
    return focus_;
  }

  HWND Foreground() {
    MutexLock lock(mutex_);
    return foreground_;
  }

 private:
  // Windows it does not know (a change racing with a destruction) are left alone.
  template <typename Change>
  void Update(HWND hwnd, Change change) {
    MutexLock lock(mutex_);
    const auto it = windows_.find(hwnd);
    if (it != windows_.end()) change(it->second);
  }

  Mutex mutex_;
  std::map<HWND, WindowState> windows_ SL_GUARDED_BY(mutex_);
  HWND focus_ SL_GUARDED_BY(mutex_) = nullptr;
  HWND foreground_ SL_GUARDED_BY(mutex_) = nullptr;
  std::uint64_t nextOrder_ SL_GUARDED_BY(mutex_) = 0;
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
std::vector<HWND> ChildrenOf(HWND parent) {
  return TheHeadlessDisplay().ChildrenOf(parent);
}

HWND FindChild(HWND parent, const std::wstring& className) {
  return TheHeadlessDisplay().FindChild(parent, className);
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
