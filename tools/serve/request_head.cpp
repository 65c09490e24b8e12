#include "tools/serve/request_head.h"

#include <string>

namespace {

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

}  // namespace

std::optional<RequestHead> RequestHeadScan::Judge(std::string_view bytes) {
  if (lineEnd_ == std::string_view::npos) {
    lineEnd_ = bytes.find('\n', scanned_);
    if (lineEnd_ == std::string_view::npos) {
      scanned_ = bytes.size();
      return bytes.size() >= limits_->requestLine ? std::optional(RequestHead::kRequestLineTooLong)
                                                  : std::nullopt;
    }
    if (lineEnd_ + 1 > limits_->requestLine) return RequestHead::kRequestLineTooLong;
    scanned_ = lineEnd_;
  }
  // The blank line ends the head: "\n\r\n" or "\n\n", its first '\n' ending the line before.
  for (; scanned_ < bytes.size(); ++scanned_) {
    if (bytes[scanned_] != '\n') continue;
    std::size_t next = scanned_ + 1;
    if (next < bytes.size() && bytes[next] == '\r') ++next;
    if (next >= bytes.size()) break;  // look again once more has come
    if (bytes[next] != '\n') continue;
    if (!Fits(next + 1)) return RequestHead::kHeaderFieldsTooLarge;
    headSize_ = next + 1;
    return RequestHead::kComplete;
  }
  if (Fits(bytes.size())) return std::nullopt;
  return RequestHead::kHeaderFieldsTooLarge;
}

void RequestHeadScan::Reset() {
  lineEnd_ = std::string_view::npos;
  scanned_ = 0;
  headSize_ = 0;
}

// Whether the header fields up to end stay within their limit.
bool RequestHeadScan::Fits(std::size_t end) const {
  return end - (lineEnd_ + 1) <= limits_->headerFields;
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
      break;
  }
  return {};
}
