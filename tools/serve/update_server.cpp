#include "tools/serve/update_server.h"

#include <httplib.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <thread>

#include "tools/serve/byte_ranges.h"
#include "tools/serve/request_head.h"
#include "tools/serve/socket_wait.h"
#include "tools/serve/update_index.h"
#include "tools/serve/whole_number.h"

namespace {

// The library reads a request line and header fields of any length before it judges them, and
// gives each connection a worker for as long as its client trickles bytes. So every connection
// first passes ReadRequestHead (see request_head.h), and only a complete head reaches the
// library's parser: a slow client holds its worker for kHead.time at most, and there are enough
// workers that a few hundred of them leave room for everyone else.
const RequestHeadLimits kHead{};
// Once the head is in, each read and each write must make progress within this time.
constexpr std::chrono::seconds kProgressTime{5};
// A worker per connection being answered: enough per core to keep the cores busy while some
// wait on their clients, and never fewer than a crowd of slow clients needs.
std::size_t WorkerCount() {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(32 * cores, 256, 4096);
}
// Connections that arrive at once wait for the accepting thread in this queue (the system may
// cap it at net.core.somaxconn).
constexpr int kBacklog = std::max(4096, SOMAXCONN);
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
    new_task_queue = [] { return new httplib::ThreadPool(WorkerCount()); };
    set_payload_max_length(kBodyLimit);
  }

  // The library listens with a queue of only a few.
  void WidenBacklog() { ::listen(svr_sock_, kBacklog); }

 private:
  bool process_and_close_socket(socket_t socket) override {
    // The answer goes out in two writes, its head and its body: without this the body would wait
    // for the client to acknowledge the head, which it may delay.
    const int noDelay = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    std::string head;
    const RequestHead read = ReadRequestHead(socket, kHead, head);
    bool answered = false;
    if (read == RequestHead::kComplete) {
      HideRangeField(head);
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
// A marked document's address never changes its bytes: anyone may keep it for a year.
constexpr char kForever[] = "public, max-age=31536000, immutable";
// Everything else may be kept but is asked again each time (with If-None-Match).
constexpr char kAskAgain[] = "no-cache";

// The host of a Host header, without its port; empty when there is none.
std::string_view HostOfHeader(std::string_view header) {
  const std::size_t colon = header.rfind(':');
  return colon == std::string_view::npos ? header : header.substr(0, colon);
}

// ":PORT" when the Host header names a port other than HTTP's own, else empty: a program that
// reached this server on a port of its own fetches the documents from the same port.
std::string PortSuffixOfHeader(std::string_view header) {
  const std::size_t colon = header.rfind(':');
  if (colon == std::string_view::npos || header.find(']', colon) != std::string_view::npos)
    return {};
  const std::string_view digits = header.substr(colon + 1);
  int port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (error != std::errc() || end != digits.data() + digits.size() || digits.front() == '0' ||
      port < 1 || port > 65535 || port == 80) {
    return {};
  }
  return ":" + std::string(digits);
}

std::string QuotedHash(std::string_view bytes) {
  char text[19] = "\"";
  const auto end = std::to_chars(text + 1, text + 17, HashOfBytes(bytes), 16).ptr;
  *end = '"';
  return std::string(text, end + 1);
}

// True when the If-None-Match header names the tag (or is "*"); weak tags compare as strong
// ones, as a GET allows.
bool Matches(std::string_view header, std::string_view etag) {
  while (!header.empty()) {
    const std::size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
      item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
      item.remove_suffix(1);
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == "*" || item == etag) return true;
  }
  return false;
}

// Answers with the bytes, or 304 when the request already holds them.
void Answer(const httplib::Request& request, httplib::Response& response, std::string bytes,
            const std::string& etag, const char* cacheControl) {
  response.set_header("ETag", etag);
  response.set_header("Cache-Control", cacheControl);
  if (Matches(request.get_header_value("If-None-Match"), etag)) {
    response.status = 304;
    return;
  }
  response.set_content(std::move(bytes), kDocumentType);
}

// The bytes go out from where they are held, a piece at a time: an answer costs no copy of
// them, however many clients are being answered or however slowly they read. holder keeps the
// bytes alive until the answer is done.
constexpr std::size_t kPiece = 64 * 1024;

void ProvideBytes(httplib::Response& response, std::shared_ptr<const void> holder,
                  std::string_view bytes, const std::string& type) {
  if (bytes.empty()) return response.set_content(std::string(), type);
  response.set_content_provider(
      bytes.size(), type,
      [holder = std::move(holder), bytes](std::size_t offset, std::size_t length,
                                          httplib::DataSink& sink) {
        if (offset >= bytes.size()) return false;
        return sink.write(bytes.data() + offset, std::min({length, kPiece, bytes.size() - offset}));
      });
}

// Several ranges as one multipart/byteranges body: the part heads are made once for the
// answer; the parts' bytes are the held ones.
void ProvideParts(httplib::Response& response, std::shared_ptr<const void> holder,
                  std::string_view bytes, const std::vector<ByteRange>& ranges) {
  const std::string boundary = "scorelane-" + QuotedHash(bytes).substr(1, 16);
  auto heads = std::make_shared<std::vector<std::string>>();
  std::vector<std::string_view> pieces;
  for (const ByteRange& range : ranges) {
    heads->push_back((heads->empty() ? "--" : "\r\n--") + boundary +
                     "\r\nContent-Type: " + kDocumentType +
                     "\r\nContent-Range: " + ContentRange(range, bytes.size()) + "\r\n\r\n");
  }
  heads->push_back("\r\n--" + boundary + "--\r\n");
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    pieces.push_back((*heads)[i]);
    pieces.push_back(bytes.substr(ranges[i].first, ranges[i].last - ranges[i].first + 1));
  }
  pieces.push_back(heads->back());
  std::size_t total = 0;
  for (const std::string_view piece : pieces)
    total += piece.size();
  response.set_content_provider(
      total, "multipart/byteranges; boundary=" + boundary,
      [holder = std::move(holder), heads, pieces](std::size_t offset, std::size_t length,
                                                  httplib::DataSink& sink) {
        for (const std::string_view piece : pieces) {
          if (offset >= piece.size()) {
            offset -= piece.size();
            continue;
          }
          return sink.write(piece.data() + offset,
                            std::min({length, kPiece, piece.size() - offset}));
        }
        return false;
      });
}

void NotFound(httplib::Response& response) {
  static const std::string body = "not found\n";
  static const std::string etag = QuotedHash(body);
  response.status = 404;
  response.set_header("ETag", etag);
  response.set_header("Cache-Control", kAskAgain);
  response.set_content(body, "text/plain; charset=US-ASCII");
}

// The mark of a document address's "m", or nullopt for none or one that is not a mark.
std::optional<std::int64_t> MarkOf(const httplib::Request& request) {
  if (!request.has_param("m")) return std::nullopt;
  std::int64_t mark = 0;
  if (!ReadWholeNumber(request.get_param_value("m"), mark)) return std::nullopt;
  return mark;
}

}  // namespace

bool IsPublicHostName(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

struct UpdateServer::Impl {
  PublishedCatalog& catalog;
  std::string publicHost;
  RequestLog log;
  LimitedServer server;
  std::atomic<bool> stopping{false};
  std::atomic<bool> ended{false};

  std::string HostFor(const httplib::Request& request) const {
    if (!publicHost.empty()) return publicHost;
    const std::string header = request.get_header_value("Host");
    const std::string_view named = HostOfHeader(header);
    if (IsPublicHostName(named)) return std::string(named) + PortSuffixOfHeader(header);
    return IsPublicHostName(request.local_addr) ? request.local_addr : "localhost";
  }

  void AnswerIndex(const httplib::Request& request, httplib::Response& response) {
    const std::string lastChange = request.get_param_value("lastchange");
    const std::string leagues = request.get_param_value("leagues");
    const std::string host = HostFor(request);
    const std::shared_ptr<const ServedState> state = catalog.Current();
    std::string index = BuildUpdateIndex(state->catalog, {lastChange, leagues, host});
    const std::string etag = QuotedHash(index);
    Answer(request, response, std::move(index), etag, kAskAgain);
  }

  // A document's bytes, whole or in the ranges the request asks, or 304 when it holds them
  // already. A range asked If-Range of another version gets the whole document.
  static void AnswerBytes(const httplib::Request& request, httplib::Response& response,
                          const std::shared_ptr<const ServedState>& state,
                          const ServedDocument& document, const char* cacheControl) {
    response.set_header("ETag", document.etag);
    response.set_header("Cache-Control", cacheControl);
    if (Matches(request.get_header_value("If-None-Match"), document.etag)) {
      response.status = 304;
      return;
    }
    const std::string_view bytes = document.bytes;
    RangeAnswer ranges = AnswerToRanges(request.get_header_value(kHiddenRangeField), bytes.size());
    if (request.has_header("If-Range") && request.get_header_value("If-Range") != document.etag)
      ranges = RangeAnswer{};
    switch (ranges.kind) {
      case RangeAnswer::Kind::kWhole:
        return ProvideBytes(response, state, bytes, kDocumentType);
      case RangeAnswer::Kind::kUnsatisfiable:
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(bytes.size()));
        return response.set_content(std::string(), kDocumentType);
      case RangeAnswer::Kind::kPartial:
        break;
    }
    response.status = 206;
    if (ranges.ranges.size() > 1) return ProvideParts(response, state, bytes, ranges.ranges);
    const ByteRange& range = ranges.ranges.front();
    response.set_header("Content-Range", ContentRange(range, bytes.size()));
    ProvideBytes(response, state, bytes.substr(range.first, range.last - range.first + 1),
                 kDocumentType);
  }

  // A document at the mark it has now may be kept for ever. At an earlier mark it is answered
  // as it is now, to be asked again: the address is old, and its bytes must not be kept under
  // it as if they were the old ones. A mark newer than the one held may have just been
  // published (by a publisher beside another server): the state is looked at once more, and a
  // mark still unknown finds nothing rather than older bytes.
  void AnswerDocument(const httplib::Request& request, httplib::Response& response) {
    const std::string_view path = request.path;
    if (path.size() < 2 || path.front() != '/') return NotFound(response);
    const std::string_view name = path.substr(1);
    std::shared_ptr<const ServedState> state = catalog.Current();
    const ServedDocument* document = state->Find(name);
    const std::optional<std::int64_t> mark = MarkOf(request);
    if (document && mark && *mark > document->mark) {
      state = catalog.CheckNow();
      document = state->Find(name);
      if (document && *mark > document->mark) return NotFound(response);
    }
    if (!document) return NotFound(response);
    const bool forever = document->asPublished && mark && *mark == document->mark;
    AnswerBytes(request, response, state, *document, forever ? kForever : kAskAgain);
  }
};

UpdateServer::UpdateServer(PublishedCatalog& catalog, std::string publicHost, RequestLog log)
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
    if (response.has_header("ETag")) return;
    if (response.status == 404) return NotFound(response);
    // The library's own refusals (a bad request, a method other than GET) are never kept.
    response.set_header("ETag", QuotedHash(response.body));
    response.set_header("Cache-Control", "no-store");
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
