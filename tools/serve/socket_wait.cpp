/*
 * Polls one socket until a fixed deadline, working out the time left again after each interrupted
 * poll.
 */
#include "tools/serve/socket_wait.h"

#include <poll.h>

#include <cerrno>

bool AwaitSocket(int socket, short events, SocketClock::time_point deadline) {
  for (;;) {
    // Rounded up, since 0.4 ms cut to 0 would end the wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SocketClock::now());
    pollfd wanted{socket, events, 0};
    const int ready = ::poll(&wanted, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}
