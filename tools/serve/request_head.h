// The head of an HTTP request (its request line and header fields, up to the blank line) as it
// arrives on an accepted connection, read within limits before anything parses it.
//
// ReadRequestHead reads from the socket until the head is complete, and stops as soon as the
// request line or the header fields pass their limit or the time for the whole head runs out:
// the bytes a client sends past a limit are never read, so a huge request costs no more than the
// limits. A head that stays within them may arrive with the first bytes after it (a body); they
// are kept with it. RefusalFor gives the whole response that ends a refused head, with
// "Connection: close".
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

struct RequestHeadLimits {
  std::size_t requestLine = 8 * 1024;    // with its line end
  std::size_t headerFields = 64 * 1024;  // all the lines after it, with the blank one
  std::chrono::milliseconds time{5000};  // for the whole head, from the call
};

enum class RequestHead {
  kComplete,
  kRequestLineTooLong,    // 414
  kHeaderFieldsTooLarge,  // 431
  kTimedOut,              // 408
  kClosed,                // the client closed or the connection failed: nothing to answer
};

// Reads the head into bytes (emptied first).
RequestHead ReadRequestHead(int socket, const RequestHeadLimits& limits, std::string& bytes);

// The response to a head that is neither complete nor closed; empty for those two.
std::string_view RefusalFor(RequestHead head);
