#include "platform/headless/message_pump.h"

#include "platform/window.h"

namespace platform::headless {

bool RunQueuedMessages(AtQuit atQuit) {
  bool quit = false;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) > 0) {
    if (msg.message == WM_QUIT) {
      quit = true;
      if (atQuit == AtQuit::kStop) break;
      continue;
    }
    DispatchMessageW(&msg);
  }
  return quit;
}

}  // namespace platform::headless
