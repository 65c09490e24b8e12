// The head of an HTTP request (its request line and header fields, up to the blank line) judged
// as it arrives on a connection, within limits, before anything parses it.
//
// RequestHeadScan follows the bytes received for one request, looking at each byte once however
// they are cut, and tells as soon as the head is complete or the request line or the header
// fields pass their limit: the reader stops reading there, so the bytes a client sends past a
// limit are never read and a huge request costs no more than the limits. What follows a complete
// head (a body, the next request) is no part of it. The time for a head is the reader's to keep
// (RequestHeadLimits::time). RefusalFor gives the whole response that ends a refused head, with
// "Connection: close".
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

struct RequestHeadLimits {
  std::size_t requestLine = 8 * 1024;    // with its line end
  std::size_t headerFields = 64 * 1024;  // all the lines after it, with the blank one
  std::chrono::milliseconds time{5000};  // for the whole head, from its first byte
};

enum class RequestHead {
  kComplete,
  kRequestLineTooLong,    // 414
  kHeaderFieldsTooLarge,  // 431
  kTimedOut,              // 408, when the reader finds the time has run out
};

class RequestHeadScan {
 public:
  explicit RequestHeadScan(const RequestHeadLimits& limits) : limits_(&limits) {}

  // Where the request stands, given every byte received of it so far (the same start at every
  // call, a longer text each time): complete, or over a limit; nullopt while more must come.
  std::optional<RequestHead> Judge(std::string_view bytes);

  // The length of the head, its blank line included, once Judge said kComplete.
  std::size_t HeadSize() const { return headSize_; }

  // For the next request: its bytes start anew.
  void Reset();

 private:
  bool Fits(std::size_t end) const;

  const RequestHeadLimits* limits_;
  std::size_t lineEnd_ = std::string_view::npos;
  std::size_t scanned_ = 0;
  std::size_t headSize_ = 0;
};

// The response to a refused head; empty for a complete one.
std::string_view RefusalFor(RequestHead head);
