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
constexpr int VK_F5 = 0x74;
// The zoom keys: the plus key (US keyboards: with equals), minus, and the keypad's own.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_MINUS = 0xBD;

// The high bit set (a negative value) while the key is down, else 0.
short GetKeyState(int virtualKey);

// Bits of a key message's lParam with the modifiers held when the key went down or up. A
// display whose key messages may wait (the viewer looks at a key first) sets them, with
// KF_MODIFIERSKNOWN, so that a shortcut is matched against the keys of its own moment rather
// than against what is held when the message is read. KF_ALTDOWN is the platform's own context
// bit; the others lie in its reserved bits.
constexpr LPARAM KF_CONTROLDOWN = LPARAM{1} << 25;
constexpr LPARAM KF_SHIFTDOWN = LPARAM{1} << 26;
constexpr LPARAM KF_MODIFIERSKNOWN = LPARAM{1} << 28;
constexpr LPARAM KF_ALTDOWN = LPARAM{1} << 29;

namespace platform {

// What the display saw happen to a key. Keys outside 0..255 are ignored.
void SetKeyDown(int virtualKey, bool down);

// The modifier bits above for a key message, KF_MODIFIERSKNOWN included.
LPARAM KeyMessageModifiers(bool control, bool shift, bool alt);

// Whether the modifier (VK_CONTROL, VK_SHIFT or VK_MENU) was held for the key message with this
// lParam: from its bits when they are known, else from GetKeyState as it is now.
bool ModifierHeld(LPARAM keyFlags, int virtualKey);

}  // namespace platform
