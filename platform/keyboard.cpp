/*
 * Keeps one atomic down flag per virtual key, written by SetKeyDown and read by GetKeyState
 * without a lock. KeyMessageModifiers packs the modifiers into a message's bits, and ModifierHeld
 * reads them back, turning to the live flags when the marker bit is absent.
 */
#include "platform/keyboard.h"

#include <array>
#include <atomic>

namespace {

std::array<std::atomic<bool>, 256>& KeysDown() {
  static std::array<std::atomic<bool>, 256> keys{};
  return keys;
}

bool InRange(int virtualKey) {
  return virtualKey >= 0 && virtualKey < 256;
}

}  // namespace

short GetKeyState(int virtualKey) {
  if (!InRange(virtualKey)) return 0;
  // The cast turns 0x8000 into -32768 in a 16-bit short, which is why ModifierHeld can test for a
  // value below zero.
  return KeysDown()[static_cast<std::size_t>(virtualKey)].load() ? static_cast<short>(0x8000) : 0;
}

namespace platform {

void SetKeyDown(int virtualKey, bool down) {
  if (!InRange(virtualKey)) return;
  KeysDown()[static_cast<std::size_t>(virtualKey)].store(down);
}

LPARAM KeyMessageModifiers(bool control, bool shift, bool alt) {
  LPARAM bits = KF_MODIFIERSKNOWN;
  if (control) bits |= KF_CONTROLDOWN;
  if (shift) bits |= KF_SHIFTDOWN;
  if (alt) bits |= KF_ALTDOWN;
  return bits;
}

bool ModifierHeld(LPARAM keyFlags, int virtualKey) {
  if ((keyFlags & KF_MODIFIERSKNOWN) == 0) return GetKeyState(virtualKey) < 0;
  switch (virtualKey) {
    case VK_CONTROL:
      return (keyFlags & KF_CONTROLDOWN) != 0;
    case VK_SHIFT:
      return (keyFlags & KF_SHIFTDOWN) != 0;
    case VK_MENU:
      return (keyFlags & KF_ALTDOWN) != 0;
    default:
      return GetKeyState(virtualKey) < 0;
  }
}

}  // namespace platform
