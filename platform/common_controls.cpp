#include "platform/common_controls.h"

#include <algorithm>
#include <map>

#include "platform/display.h"
#include "platform/mutex.h"
#include "platform/window.h"

namespace {

struct ProgressState {
  int minimum = 0;
  int maximum = 100;  // a new bar's range, as on the platform
  int position = 0;
};

struct ProgressBars {
  platform::Mutex mutex;
  std::map<HWND, ProgressState> byWindow SL_GUARDED_BY(mutex);
};

ProgressBars& Bars() {
  static ProgressBars* bars = new ProgressBars;
  return *bars;
}

// Applies change to the bar's state and returns the state after it and the result.
template <typename Change>
ProgressState Modify(HWND hwnd, Change change) {
  ProgressBars& bars = Bars();
  platform::MutexLock lock(bars.mutex);
  ProgressState& state = bars.byWindow[hwnd];
  change(state);
  return state;
}

void Report(HWND hwnd, const ProgressState& state) {
  platform::GetDisplay().ProgressChanged(hwnd, state.position, state.minimum, state.maximum);
}

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      Report(hwnd, Modify(hwnd, [](ProgressState&) {}));
      return 0;
    case PBM_SETRANGE: {
      LRESULT previous = 0;
      const ProgressState state = Modify(hwnd, [&](ProgressState& s) {
        previous = MAKELPARAM(static_cast<WORD>(s.minimum), static_cast<WORD>(s.maximum));
        s.minimum = LOWORD(static_cast<std::uintptr_t>(lParam));
        s.maximum = HIWORD(static_cast<std::uintptr_t>(lParam));
        s.position = std::clamp(s.position, s.minimum, std::max(s.minimum, s.maximum));
      });
      Report(hwnd, state);
      return previous;
    }
    case PBM_SETRANGE32: {
      LRESULT previous = 0;
      const ProgressState state = Modify(hwnd, [&](ProgressState& s) {
        previous = MAKELPARAM(static_cast<WORD>(s.minimum), static_cast<WORD>(s.maximum));
        s.minimum = static_cast<int>(wParam);
        s.maximum = static_cast<int>(lParam);
        s.position = std::clamp(s.position, s.minimum, std::max(s.minimum, s.maximum));
      });
      Report(hwnd, state);
      return previous;
    }
    case PBM_SETPOS: {
      int previous = 0;
      const ProgressState state = Modify(hwnd, [&](ProgressState& s) {
        previous = s.position;
        s.position =
            std::clamp(static_cast<int>(wParam), s.minimum, std::max(s.minimum, s.maximum));
      });
      Report(hwnd, state);
      return previous;
    }
    case WM_DESTROY: {
      ProgressBars& bars = Bars();
      platform::MutexLock lock(bars.mutex);
      bars.byWindow.erase(hwnd);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void Register(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = name;
  RegisterClassW(&windowClass);
}

}  // namespace

namespace platform {

void RegisterCommonControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    Register(kStaticClassName, DefWindowProcW);
    Register(kProgressClassName, ProgressProc);
  });
}

}  // namespace platform
