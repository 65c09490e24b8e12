// Waiting for a socket of the server's with a bound: until it is ready for the events asked
// (poll's POLLIN, POLLOUT) or the deadline passes. A signal does not cut the wait short.
#pragma once

#include <chrono>

using SocketClock = std::chrono::steady_clock;

// True once the socket is ready (or has an error or a hang-up to tell); false when the deadline
// passes first or the wait fails.
bool AwaitSocket(int socket, short events, SocketClock::time_point deadline);
