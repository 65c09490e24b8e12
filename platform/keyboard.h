// The keyboard state that accelerators read: which of the modifier keys are held down. The
// display backend reports presses and releases as it sees them; GetKeyState answers from that
// record, for any thread, as the platform's call does for the window thread.
#pragma once

#include "platform/win_types.h"

constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;  // Alt
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
// The zoom keys: the plus key (US keyboards: with equals), minus, and the keypad's own.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_MINUS = 0xBD;

// The high bit set (a negative value) while the key is down, else 0.
short GetKeyState(int virtualKey);

namespace platform {

// What the display saw happen to a key. Keys outside 0..255 are ignored.
void SetKeyDown(int virtualKey, bool down);

}  // namespace platform
