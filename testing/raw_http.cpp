#include "testing/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

namespace sltest {

namespace {

constexpr int kSilenceBoundSeconds = 30;

bool Connect(int fd, int port) {
  if (fd < 0) return false;
  const timeval bound{kSilenceBoundSeconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof(bound));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The Content-Length of a response head; nullopt when it has none.
std::optional<std::size_t> ContentLength(std::string_view head) {
  const std::string lower = Lower(head);
  const std::size_t name = lower.find("\r\ncontent-length:");
  if (name == std::string::npos) return std::nullopt;
  std::size_t start = name + std::string_view("\r\ncontent-length:").size();
  while (start < lower.size() && lower[start] == ' ')
    ++start;
  std::size_t length = 0;
  const auto [end, error] =
      std::from_chars(lower.data() + start, lower.data() + lower.size(), length);
  if (error != std::errc()) return std::nullopt;
  return length;
}

// The code of "HTTP/1.1 404 Not Found"; 0 when the line is no status line.
int StatusOf(std::string_view head) {
  if (!head.starts_with("HTTP/")) return 0;
  const std::size_t blank = head.find(' ');
  if (blank == std::string_view::npos) return 0;
  int status = 0;
  const char* start = head.data() + blank + 1;
  const auto [end, error] = std::from_chars(start, head.data() + head.size(), status);
  return error == std::errc() && end == start + 3 ? status : 0;
}

}  // namespace

RawConnection::RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  connected_ = Connect(fd_, port);
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::Send(std::string_view bytes) {
  return connected_ && SendAll(fd_, bytes);
}

bool RawConnection::Waiting() const {
  if (!connected_) return false;
  pollfd ready{fd_, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 0;
}

std::size_t RawConnection::SendUntilAnswered(std::string_view filler, std::size_t count) {
  std::size_t sent = 0;
  std::size_t at = 0;  // in filler
  while (connected_ && sent < count && !filler.empty()) {
    pollfd ready{fd_, POLLIN | POLLOUT, 0};
    if (::poll(&ready, 1, kSilenceBoundSeconds * 1000) <= 0) break;
    if ((ready.revents & POLLOUT) == 0) break;  // an answer, a close or an error
    if ((ready.revents & POLLIN) != 0) break;
    const std::size_t size = std::min(filler.size() - at, count - sent);
    const ssize_t got = ::send(fd_, filler.data() + at, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) break;
    sent += static_cast<std::size_t>(got);
    at = (at + static_cast<std::size_t>(got)) % filler.size();
  }
  return sent;
}

std::size_t RawConnection::ReadSome(std::size_t count) {
  if (!connected_ || count == 0) return 0;
  std::string bytes(count, '\0');
  const ssize_t got = ::recv(fd_, bytes.data(), count, MSG_DONTWAIT);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

RawResponse RawConnection::Receive() {
  RawResponse response;
  if (!connected_) return response;
  std::string received;
  std::size_t bodyStart = std::string::npos;
  std::optional<std::size_t> length;
  char chunk[8192];
  for (;;) {
    if (bodyStart != std::string::npos && length && received.size() - bodyStart >= *length) break;
    const ssize_t got = ::recv(fd_, chunk, sizeof(chunk), 0);
    if (got <= 0) break;  // closed, or silent past the bound
    received.append(chunk, static_cast<std::size_t>(got));
    if (bodyStart == std::string::npos) {
      const std::size_t end = received.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      bodyStart = end + 4;
      length = ContentLength(std::string_view(received).substr(0, end + 2));
    }
  }
  if (bodyStart == std::string::npos) return response;
  response.head = received.substr(0, bodyStart);
  response.body = received.substr(bodyStart);
  if (length && response.body.size() > *length) response.body.resize(*length);
  response.status = StatusOf(response.head);
  return response;
}

StreamedRequest StreamRequest(int port, const std::string& start, const std::string& filler,
                              std::size_t total) {
  StreamedRequest streamed;
  RawConnection connection(port);
  if (!connection.Send(start)) return streamed;
  streamed.sent =
      start.size() + connection.SendUntilAnswered(filler, total - std::min(total, start.size()));
  streamed.response = connection.Receive();
  return streamed;
}

RawResponse RawRequest(int port, const std::string& request) {
  RawConnection connection(port);
  if (!connection.Send(request)) return {};
  return connection.Receive();
}

RawResponse RawGet(int port, const std::string& target, const std::string& host) {
  return RawRequest(
      port, "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
}

}  // namespace sltest
