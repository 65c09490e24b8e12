#include "tools/serve/update_server.h"

#include <httplib.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "tools/serve/request_head.h"
#include "tools/serve/socket_wait.h"
#include "tools/serve/update_index.h"

namespace {

// The library reads a request line and header fields of any length before it judges them, and
// gives each connection a worker for as long as its client trickles bytes. So every connection
// first passes ReadRequestHead (see request_head.h), and only a complete head reaches the
// library's parser: a slow client holds its worker for kHead.time at most, and there are enough
// workers that a few hundred of them leave room for everyone else.
const RequestHeadLimits kHead{};
// Once the head is in, each read and each write must make progress within this time.
constexpr std::chrono::seconds kProgressTime{5};
constexpr std::size_t kWorkers = 256;
// The server answers GET only; a body, if one comes, is never needed whole.
constexpr std::size_t kBodyLimit = 64 * 1024;
// After the answer, what the client still sends is read and dropped for a moment, so that its
// unread bytes do not turn the close into a reset that can destroy the answer on its way.
constexpr std::chrono::seconds kDrainTime{1};
constexpr std::size_t kDrainLimit = 1024 * 1024;

// Waits kProgressTime at most.
bool AwaitProgress(int socket, short events) {
  return AwaitSocket(socket, events, SocketClock::now() + kProgressTime);
}

void NumericAddress(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
  char host[NI_MAXHOST] = "";
  char service[NI_MAXSERV] = "";
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return;
  }
  ip = host;
  port = std::atoi(service);
}

// A connection whose head has been read already: the library reads it from here, then the rest
// from the socket, with kProgressTime for each step.
class HeadFirstStream : public httplib::Stream {
 public:
  HeadFirstStream(int socket, std::string head) : socket_(socket), head_(std::move(head)) {}

  bool is_readable() const override {
    return taken_ < head_.size() || AwaitProgress(socket_, POLLIN);
  }
  bool is_writable() const override { return AwaitProgress(socket_, POLLOUT); }

  ssize_t read(char* ptr, size_t size) override {
    if (taken_ < head_.size()) {
      const std::size_t count = std::min(size, head_.size() - taken_);
      std::copy_n(head_.data() + taken_, count, ptr);
      taken_ += count;
      return static_cast<ssize_t>(count);
    }
    if (!is_readable()) return -1;
    return Retried([&] { return ::recv(socket_, ptr, size, 0); });
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return Retried([&] { return ::send(socket_, ptr, size, MSG_NOSIGNAL); });
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      NumericAddress(address, length, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      NumericAddress(address, length, ip, port);
  }
  socket_t socket() const override { return socket_; }

 private:
  template <typename Call>
  static ssize_t Retried(Call call) {
    ssize_t result = -1;
    do {
      result = call();
    } while (result < 0 && errno == EINTR);
    return result;
  }

  int socket_;
  std::string head_;
  std::size_t taken_ = 0;
};

// Ends a connection once its answer is written (see kDrainTime).
void CloseAfterAnswer(int socket) {
  ::shutdown(socket, SHUT_WR);
  const SocketClock::time_point deadline = SocketClock::now() + kDrainTime;
  char chunk[16384];
  for (std::size_t dropped = 0; dropped < kDrainLimit;) {
    if (!AwaitSocket(socket, POLLIN, deadline)) break;
    const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    dropped += static_cast<std::size_t>(got);
  }
  ::close(socket);
}

void SendAll(int socket, std::string_view bytes) {
  while (!bytes.empty() && AwaitProgress(socket, POLLOUT)) {
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// The library's server with each connection taken through ReadRequestHead first, one request
// per connection.
class LimitedServer : public httplib::Server {
 public:
  LimitedServer() {
    new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    set_payload_max_length(kBodyLimit);
  }

  // Lets connections that arrive at once wait for the accepting thread; the library listens
  // with a queue of only a few.
  void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }

 private:
  bool process_and_close_socket(socket_t socket) override {
    std::string head;
    const RequestHead read = ReadRequestHead(socket, kHead, head);
    bool answered = false;
    if (read == RequestHead::kComplete) {
      HeadFirstStream stream(socket, std::move(head));
      bool closed = false;
      answered = process_request(stream, true, closed, nullptr);
    } else {
      SendAll(socket, RefusalFor(read));
    }
    CloseAfterAnswer(socket);
    return answered;
  }
};

// kIndexPath as the pattern the routes are matched with.
constexpr char kIndexPattern[] = R"(/admin/scorelane/update\.php)";
constexpr char kDocumentType[] = "text/plain; charset=ISO-8859-1";

// The host of a Host header, without its port; empty when there is none.
std::string_view HostOfHeader(std::string_view header) {
  const std::size_t colon = header.rfind(':');
  return colon == std::string_view::npos ? header : header.substr(0, colon);
}

void NotFound(httplib::Response& response) {
  response.status = 404;
  response.set_content("not found\n", "text/plain; charset=US-ASCII");
}

}  // namespace

bool IsPublicHostName(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

struct UpdateServer::Impl {
  DocumentCatalog& catalog;
  std::string publicHost;
  RequestLog log;
  LimitedServer server;
  std::atomic<bool> stopping{false};
  std::atomic<bool> ended{false};

  std::string HostFor(const httplib::Request& request) const {
    if (!publicHost.empty()) return publicHost;
    const std::string header = request.get_header_value("Host");
    const std::string_view named = HostOfHeader(header);
    if (IsPublicHostName(named)) return std::string(named);
    return IsPublicHostName(request.local_addr) ? request.local_addr : "localhost";
  }

  void AnswerIndex(const httplib::Request& request, httplib::Response& response) {
    const std::string lastChange = request.get_param_value("lastchange");
    const std::string leagues = request.get_param_value("leagues");
    const std::string host = HostFor(request);
    const CatalogSnapshot snapshot = catalog.Refresh();
    response.set_header("Cache-Control", "no-store");
    response.set_content(BuildUpdateIndex(snapshot, {lastChange, leagues, host}), kDocumentType);
  }

  void AnswerDocument(const httplib::Request& request, httplib::Response& response) {
    std::string bytes;
    const std::string_view path = request.path;
    if (path.size() < 2 || path.front() != '/' || !catalog.ReadDocument(path.substr(1), bytes)) {
      NotFound(response);
      return;
    }
    response.set_content(std::move(bytes), kDocumentType);
  }
};

UpdateServer::UpdateServer(DocumentCatalog& catalog, std::string publicHost, RequestLog log)
    : impl_(new Impl{catalog, std::move(publicHost), std::move(log), {}, {}, {}}) {
  Impl& impl = *impl_;
  impl.server.Get(kIndexPattern,
                  [&impl](const httplib::Request& request, httplib::Response& response) {
                    impl.AnswerIndex(request, response);
                  });
  impl.server.Get(".*", [&impl](const httplib::Request& request, httplib::Response& response) {
    impl.AnswerDocument(request, response);
  });
  impl.server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.status == 404) NotFound(response);
  });
  impl.server.set_logger(
      [&impl](const httplib::Request& request, const httplib::Response& response) {
        if (impl.log) {
          impl.log(request.method + " " + request.target + " " + std::to_string(response.status));
        }
      });
}

UpdateServer::~UpdateServer() = default;

int UpdateServer::Bind(const std::string& address, int port) {
  const int bound = port == 0 ? impl_->server.bind_to_any_port(address)
                              : (impl_->server.bind_to_port(address, port) ? port : -1);
  if (bound > 0) impl_->server.WidenBacklog();
  return bound;
}

bool UpdateServer::Run() {
  const bool ran = impl_->stopping || impl_->server.listen_after_bind();
  impl_->ended = true;
  return ran;
}

void UpdateServer::Stop() {
  impl_->stopping = true;
  // The server only takes a stop once it is listening; until Run gets there, wait for it.
  while (!impl_->ended && !impl_->server.is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  impl_->server.stop();
}
