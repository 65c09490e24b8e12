#include "tools/serve/request_head.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>

#include "tools/serve/socket_wait.h"

namespace {

constexpr std::size_t kChunk = 4096;

// A whole response that ends the connection, with a short plain text saying why.
std::string Refusal(std::string_view statusLine, std::string_view reason) {
  std::string response(statusLine);
  response +=
      "\r\nCache-Control: no-store\r\nContent-Type: text/plain; charset=US-ASCII\r\n"
      "Content-Length: ";
  response += std::to_string(reason.size() + 1);
  response += "\r\nConnection: close\r\n\r\n";
  response += reason;
  response += '\n';
  return response;
}

// Follows the head as its bytes come in, looking at each byte once.
class HeadScan {
 public:
  HeadScan(const RequestHeadLimits& limits, const std::string& bytes)
      : limits_(limits), bytes_(bytes) {}

  // Where the received bytes stand: complete or over a limit; nothing while more must come.
  std::optional<RequestHead> Judge() {
    if (lineEnd_ == std::string::npos) {
      lineEnd_ = bytes_.find('\n');
      if (lineEnd_ == std::string::npos)
        return bytes_.size() >= limits_.requestLine
                   ? std::optional(RequestHead::kRequestLineTooLong)
                   : std::nullopt;
      if (lineEnd_ + 1 > limits_.requestLine) return RequestHead::kRequestLineTooLong;
      scanned_ = lineEnd_;
    }
    // The blank line ends the head: "\n\r\n" or "\n\n", its first '\n' ending the line before.
    for (; scanned_ < bytes_.size(); ++scanned_) {
      if (bytes_[scanned_] != '\n') continue;
      std::size_t next = scanned_ + 1;
      if (next < bytes_.size() && bytes_[next] == '\r') ++next;
      if (next >= bytes_.size()) break;  // look again once more has come
      if (bytes_[next] == '\n')
        return Fits(next + 1) ? RequestHead::kComplete : RequestHead::kHeaderFieldsTooLarge;
    }
    if (Fits(bytes_.size())) return std::nullopt;
    return RequestHead::kHeaderFieldsTooLarge;
  }

 private:
  // Whether the header fields up to end stay within their limit.
  bool Fits(std::size_t end) const { return end - (lineEnd_ + 1) <= limits_.headerFields; }

  const RequestHeadLimits& limits_;
  const std::string& bytes_;
  std::size_t lineEnd_ = std::string::npos;
  std::size_t scanned_ = 0;
};

}  // namespace

RequestHead ReadRequestHead(int socket, const RequestHeadLimits& limits, std::string& bytes) {
  bytes.clear();
  const SocketClock::time_point deadline = SocketClock::now() + limits.time;
  HeadScan scan(limits, bytes);
  char chunk[kChunk];
  for (;;) {
    if (!AwaitSocket(socket, POLLIN, deadline)) return RequestHead::kTimedOut;
    const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return RequestHead::kClosed;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (const std::optional<RequestHead> judged = scan.Judge()) return *judged;
  }
}

std::string_view RefusalFor(RequestHead head) {
  static const std::string lineTooLong =
      Refusal("HTTP/1.1 414 URI Too Long", "request line too long");
  static const std::string fieldsTooLarge =
      Refusal("HTTP/1.1 431 Request Header Fields Too Large", "header fields too large");
  static const std::string timedOut = Refusal("HTTP/1.1 408 Request Timeout", "request too slow");
  switch (head) {
    case RequestHead::kRequestLineTooLong:
      return lineTooLong;
    case RequestHead::kHeaderFieldsTooLarge:
      return fieldsTooLarge;
    case RequestHead::kTimedOut:
      return timedOut;
    case RequestHead::kComplete:
    case RequestHead::kClosed:
      break;
  }
  return {};
}
