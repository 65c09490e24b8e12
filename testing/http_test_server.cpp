#include "testing/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr std::size_t kMaxRequestHead = 64 * 1024;

// A socket of 127.0.0.1 bound to a port of the system's choosing; -1 when none could be had.
int BoundSocket(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t size = sizeof(address);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string Mapping(const std::string& host, int port) {
  return host + ":80:127.0.0.1:" + std::to_string(port);
}

bool SendAll(int connection, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(connection, bytes, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// The request head up to its blank line; empty when the client closed first.
std::string ReadRequestHead(int connection) {
  std::string head;
  char chunk[1024];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kMaxRequestHead) {
    const ssize_t got = ::recv(connection, chunk, sizeof(chunk), 0);
    if (got <= 0) return {};
    head.append(chunk, static_cast<std::size_t>(got));
  }
  return head;
}

// "GET /a b?c HTTP/1.1" gives "/a b?c": the target may hold blanks, the version never does.
std::string TargetOf(const std::string& requestLine) {
  const std::size_t start = requestLine.find(' ');
  const std::size_t end = requestLine.rfind(" HTTP/");
  if (start == std::string::npos || end == std::string::npos || end <= start) return {};
  return requestLine.substr(start + 1, end - start - 1);
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 503:
      return "Service Unavailable";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

HttpTestServer::HttpTestServer() {
  listener_ = BoundSocket(port_);
  if (listener_ < 0) return;
  if (::listen(listener_, 16) != 0) {
    ::close(listener_);
    listener_ = -1;
    return;
  }
  thread_ = std::thread([this] { AcceptLoop(); });
}

HttpTestServer::~HttpTestServer() {
  Release();
  if (listener_ < 0) return;
  // Wakes the blocked accept, which then fails and ends the loop.
  ::shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
}

std::string HttpTestServer::ConnectTo(const std::string& host) const {
  return Mapping(host, port_);
}

void HttpTestServer::Serve(const std::string& target, HttpTestResponse response) {
  std::lock_guard<std::mutex> lock(mutex_);
  responses_[target] = std::move(response);
}

void HttpTestServer::Serve(const std::string& target, int status, std::string body) {
  HttpTestResponse response;
  response.status = status;
  response.body = std::move(body);
  Serve(target, std::move(response));
}

void HttpTestServer::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  release_ = true;
  released_.notify_all();
}

void HttpTestServer::OnRequest(std::function<void()> listener) {
  std::lock_guard<std::mutex> lock(mutex_);
  onRequest_ = std::move(listener);
}

std::vector<std::string> HttpTestServer::RequestLines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requestLines_;
}

std::vector<std::string> HttpTestServer::Targets() const {
  std::vector<std::string> targets;
  for (const std::string& line : RequestLines())
    targets.push_back(TargetOf(line));
  return targets;
}

bool HttpTestServer::Received(const std::string& target) const {
  const std::vector<std::string> targets = Targets();
  return std::ranges::find(targets, target) != targets.end();
}

void HttpTestServer::AcceptLoop() {
  for (;;) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    Answer(connection);
    ::close(connection);
  }
}

HttpTestResponse HttpTestServer::ResponseFor(const std::string& target) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = responses_.find(target);
  if (it == responses_.end()) it = responses_.find(target.substr(0, target.find('?')));
  if (it != responses_.end()) return it->second;
  HttpTestResponse missing;
  missing.status = 404;
  missing.body = "no such document";
  return missing;
}

void HttpTestServer::WaitUntilReleased() {
  std::unique_lock<std::mutex> lock(mutex_);
  released_.wait(lock, [this] { return release_; });
}

void HttpTestServer::Answer(int connection) {
  const std::string head = ReadRequestHead(connection);
  if (head.empty()) return;
  const std::string requestLine = head.substr(0, head.find("\r\n"));
  std::function<void()> listener;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requestLines_.push_back(requestLine);
    listener = onRequest_;
  }
  if (listener) listener();

  const HttpTestResponse response = ResponseFor(TargetOf(requestLine));
  if (response.held) WaitUntilReleased();
  const std::string statusLine =
      "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
  if (!SendAll(connection, statusLine.data(), statusLine.size())) return;
  if (response.heldAfterStatusLine) WaitUntilReleased();
  if (!SendHead(connection, response)) return;
  const bool chunked = response.framing == HttpTestResponse::Framing::kChunked;
  const std::size_t length = std::min(response.body.size(), response.cutOffAfter);
  const std::size_t piece =
      response.pieceSize > 0 ? response.pieceSize : std::max<std::size_t>(length, 1);
  for (std::size_t sent = 0; sent < length; sent += piece) {
    if (sent > 0 && response.pause.count() > 0) std::this_thread::sleep_for(response.pause);
    const std::size_t size = std::min(piece, length - sent);
    if (chunked && !SendChunkHead(connection, size)) return;
    if (!SendAll(connection, response.body.data() + sent, size)) return;
    if (chunked && !SendAll(connection, "\r\n", 2)) return;
  }
  if (chunked && length == response.body.size() && !SendAll(connection, "0\r\n\r\n", 5)) return;
  if (length < response.body.size() && response.resetAtCut) {
    // Closing without lingering makes the system send a reset.
    const linger abort{1, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    return;
  }
  ::shutdown(connection, SHUT_WR);
}

bool HttpTestServer::SendHead(int connection, const HttpTestResponse& response) {
  std::string head;
  switch (response.framing) {
    case HttpTestResponse::Framing::kLength:
      head += "Content-Length: " +
              std::to_string(response.announcedLength.value_or(response.body.size())) + "\r\n";
      break;
    case HttpTestResponse::Framing::kChunked:
      head += "Transfer-Encoding: chunked\r\n";
      break;
    case HttpTestResponse::Framing::kClose:
      break;
  }
  for (const std::string& header : response.headers)
    head += header + "\r\n";
  head += "Connection: close\r\n";
  if (!SendAll(connection, head.data(), head.size())) return false;
  // Lines of a kilobyte, sent as they are made, so a long head costs no memory here.
  const std::string padding = "X-Padding: " + std::string(1000, 'p') + "\r\n";
  for (std::size_t sent = 0; sent < response.headPadding; sent += padding.size()) {
    if (!SendAll(connection, padding.data(), padding.size())) return false;
  }
  return SendAll(connection, "\r\n", 2);
}

bool HttpTestServer::SendChunkHead(int connection, std::size_t size) {
  char text[32];
  const int length = std::snprintf(text, sizeof(text), "%zx\r\n", size);
  return SendAll(connection, text, static_cast<std::size_t>(length));
}

RefusingPort::RefusingPort() {
  socket_ = BoundSocket(port_);
}

RefusingPort::~RefusingPort() {
  if (socket_ >= 0) ::close(socket_);
}

std::string RefusingPort::ConnectTo(const std::string& host) const {
  return Mapping(host, port_);
}
