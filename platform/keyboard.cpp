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
  return KeysDown()[static_cast<std::size_t>(virtualKey)].load() ? static_cast<short>(0x8000) : 0;
}

namespace platform {

void SetKeyDown(int virtualKey, bool down) {
  if (!InRange(virtualKey)) return;
  KeysDown()[static_cast<std::size_t>(virtualKey)].store(down);
}

}  // namespace platform
