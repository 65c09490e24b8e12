// The platform's standard controls that the program uses: "static" (a text label; its text is
// the window text) and "msctls_progress32" (a progress bar with a range and a position, both
// told to the display backend when they change). The display backend registers them when it is
// constructed, by calling RegisterCommonControls.
#pragma once

#include "platform/win_types.h"

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;

// lParam: the minimum in the low word, the maximum in the high word.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
// wParam: the new position, kept within the range. Returns the previous position.
constexpr UINT PBM_SETPOS = WM_USER + 2;
// The range in full ints: wParam the minimum, lParam the maximum. Returns the previous range as
// PBM_SETRANGE gives it.
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;

inline constexpr wchar_t kStaticClassName[] = L"static";
inline constexpr wchar_t kProgressClassName[] = L"msctls_progress32";

namespace platform {

// Registers both classes; later calls do nothing.
void RegisterCommonControls();

}  // namespace platform
