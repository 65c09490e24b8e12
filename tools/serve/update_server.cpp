#include "tools/serve/update_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/serve/byte_ranges.h"
#include "tools/serve/update_index.h"
#include "tools/serve/whole_number.h"

namespace {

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

// Several ranges as one multipart/byteranges body: the part heads are made once for the
// answer; the parts' bytes are the held ones.
void ProvideParts(HttpResponse& response, std::shared_ptr<const ServedState> state,
                  std::string_view bytes, const std::vector<ByteRange>& ranges) {
  struct Parts {
    std::shared_ptr<const ServedState> state;
    std::vector<std::string> heads;
  };
  auto parts = std::make_shared<Parts>();
  parts->state = std::move(state);
  const std::string boundary = "scorelane-" + QuotedHash(bytes).substr(1, 16);
  std::vector<std::string>& heads = parts->heads;
  for (const ByteRange& range : ranges) {
    heads.push_back((heads.empty() ? "--" : "\r\n--") + boundary +
                    "\r\nContent-Type: " + kDocumentType +
                    "\r\nContent-Range: " + ContentRange(range, bytes.size()) + "\r\n\r\n");
  }
  heads.push_back("\r\n--" + boundary + "--\r\n");
  std::vector<std::string_view> pieces;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    pieces.push_back(heads[i]);
    pieces.push_back(bytes.substr(ranges[i].first, ranges[i].last - ranges[i].first + 1));
  }
  pieces.push_back(heads.back());
  response.SetPieces(std::move(pieces), std::move(parts),
                     "multipart/byteranges; boundary=" + boundary);
}

void NotFound(HttpResponse& response) {
  static const std::string body = "not found\n";
  static const std::string etag = QuotedHash(body);
  response.status = 404;
  response.SetHeader("ETag", etag);
  response.SetHeader("Cache-Control", kAskAgain);
  response.SetBody(body, "text/plain; charset=US-ASCII");
}

// The server's refusals of what it does not answer (a malformed request, a method other than
// GET) are never kept.
void Refuse(HttpResponse& response, int status) {
  static const std::string etag = QuotedHash("");
  response.status = status;
  response.SetHeader("ETag", etag);
  response.SetHeader("Cache-Control", "no-store");
}

// The server answers GET and HEAD. The methods that may carry content find nothing here (a
// body too large to have taken is refused as such); the rest are bad requests. PUT and PATCH
// count as the former only with a body.
constexpr std::size_t kBodyLimit = 64 * 1024;

void AnswerOtherMethod(const HttpRequest& request, HttpResponse& response) {
  const std::string_view method = request.method;
  const std::string_view length = request.Header("Content-Length");
  std::size_t size = 0;
  const bool sized = ReadWholeNumber(length, size);
  const bool body = (sized && size > 0) || request.HasHeader("Transfer-Encoding");
  const bool mayHaveContent = method == "POST" || method == "DELETE" || method == "OPTIONS" ||
                              ((method == "PUT" || method == "PATCH") && body);
  if (!mayHaveContent) return Refuse(response, 400);
  if (sized && size > kBodyLimit) return Refuse(response, 413);
  NotFound(response);
}

// The mark of a document address's "m", or nullopt for none or one that is not a mark.
std::optional<std::int64_t> MarkOf(const HttpRequest& request) {
  if (!request.HasParam("m")) return std::nullopt;
  std::int64_t mark = 0;
  if (!ReadWholeNumber(request.Param("m"), mark)) return std::nullopt;
  return mark;
}

// The address the connection arrived at, as digits, for a request that names no host.
std::string LocalAddress(int socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  char text[INET6_ADDRSTRLEN] = "";
  const void* bytes =
      address.ss_family == AF_INET6
          ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr)
          : &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr;
  if (::inet_ntop(address.ss_family, bytes, text, sizeof text) == nullptr) return {};
  return text;
}

// An index as answered: what it was asked with, of which state, and its bytes and tag.
struct IndexAnswer {
  std::weak_ptr<const ServedState> state;
  std::string lastChange;
  std::string leagues;
  std::string host;
  std::shared_ptr<const std::string> bytes;
  std::string etag;
};

// The index answers a loop thread made last: clients ask with the few marks handed out lately,
// so most indexes have been made just before, and making one again costs more than answering
// it. An answer of an earlier state never matches, and holds none of that state's documents.
class RecentIndexes {
 public:
  const IndexAnswer* Find(const std::shared_ptr<const ServedState>& state,
                          std::string_view lastChange, std::string_view leagues,
                          std::string_view host) const {
    for (const IndexAnswer& answer : answers_) {
      if (answer.bytes && answer.lastChange == lastChange && answer.leagues == leagues &&
          answer.host == host && answer.state.lock() == state) {
        return &answer;
      }
    }
    return nullptr;
  }

  const IndexAnswer& Add(IndexAnswer answer) {
    IndexAnswer& slot = answers_[next_];
    next_ = (next_ + 1) % answers_.size();
    slot = std::move(answer);
    return slot;
  }

 private:
  std::array<IndexAnswer, 16> answers_;
  std::size_t next_ = 0;
};

}  // namespace

bool IsPublicHostName(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

struct UpdateServer::Impl {
  Impl(PublishedCatalog& c, std::string host, RequestLog l, const ServeLimits& limits)
      : catalog(c),
        publicHost(std::move(host)),
        log(std::move(l)),
        loop(limits, [this](const HttpRequest& request, int socket, HttpResponse& response) {
          Handle(request, socket, response);
        }) {}

  PublishedCatalog& catalog;
  std::string publicHost;
  RequestLog log;
  ServeLoop loop;

  void Handle(const HttpRequest& request, int socket, HttpResponse& response) {
    if (request.malformed) {
      Refuse(response, 400);
    } else if (request.method == "GET" || request.method == "HEAD") {
      if (request.path == kIndexPath) {
        AnswerIndex(request, socket, response);
      } else {
        AnswerDocument(request, response);
      }
    } else {
      AnswerOtherMethod(request, response);
    }
    if (log) log(request.method + " " + request.target + " " + std::to_string(response.status));
  }

  std::string HostFor(const HttpRequest& request, int socket) const {
    if (!publicHost.empty()) return publicHost;
    const std::string_view header = request.Header("Host");
    const std::string_view named = HostOfHeader(header);
    if (IsPublicHostName(named)) return std::string(named) + PortSuffixOfHeader(header);
    const std::string local = LocalAddress(socket);
    return IsPublicHostName(local) ? local : "localhost";
  }

  void AnswerIndex(const HttpRequest& request, int socket, HttpResponse& response) {
    thread_local RecentIndexes recent;
    const std::string_view lastChange = request.Param("lastchange");
    const std::string_view leagues = request.Param("leagues");
    const std::string host = HostFor(request, socket);
    const std::shared_ptr<const ServedState> state = catalog.Current();
    const IndexAnswer* made = recent.Find(state, lastChange, leagues, host);
    if (made == nullptr) {
      auto bytes = std::make_shared<const std::string>(
          BuildUpdateIndex(state->catalog, {std::string(lastChange), std::string(leagues), host}));
      std::string etag = QuotedHash(*bytes);
      made = &recent.Add({state, std::string(lastChange), std::string(leagues), host,
                          std::move(bytes), std::move(etag)});
    }
    response.SetHeader("ETag", made->etag);
    response.SetHeader("Cache-Control", kAskAgain);
    if (Matches(request.Header("If-None-Match"), made->etag)) {
      response.status = 304;
      return;
    }
    response.SetPieces({*made->bytes}, made->bytes, kDocumentType);
  }

  // A document's bytes, whole or in the ranges the request asks, or 304 when it holds them
  // already. A range asked If-Range of another version gets the whole document.
  static void AnswerBytes(const HttpRequest& request, HttpResponse& response,
                          const std::shared_ptr<const ServedState>& state,
                          const ServedDocument& document, const char* cacheControl) {
    response.SetHeader("ETag", document.etag);
    response.SetHeader("Cache-Control", cacheControl);
    if (Matches(request.Header("If-None-Match"), document.etag)) {
      response.status = 304;
      return;
    }
    const std::string_view bytes = document.bytes;
    RangeAnswer ranges = AnswerToRanges(request.Header("Range"), bytes.size());
    if (request.HasHeader("If-Range") && request.Header("If-Range") != document.etag)
      ranges = RangeAnswer{};
    switch (ranges.kind) {
      case RangeAnswer::Kind::kWhole:
        return response.SetPieces({bytes}, state, kDocumentType);
      case RangeAnswer::Kind::kUnsatisfiable:
        response.status = 416;
        response.SetHeader("Content-Range", "bytes */" + std::to_string(bytes.size()));
        return response.SetBody(std::string(), kDocumentType);
      case RangeAnswer::Kind::kPartial:
        break;
    }
    response.status = 206;
    if (ranges.ranges.size() > 1) return ProvideParts(response, state, bytes, ranges.ranges);
    const ByteRange& range = ranges.ranges.front();
    response.SetHeader("Content-Range", ContentRange(range, bytes.size()));
    response.SetPieces({bytes.substr(range.first, range.last - range.first + 1)}, state,
                       kDocumentType);
  }

  // A document at the mark it has now may be kept for ever. At an earlier mark it is answered
  // as it is now, to be asked again: the address is old, and its bytes must not be kept under
  // it as if they were the old ones. A mark newer than the one held may have just been
  // published (by a publisher beside another server): the state is looked at once more, and a
  // mark still unknown finds nothing rather than older bytes.
  void AnswerDocument(const HttpRequest& request, HttpResponse& response) {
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

UpdateServer::UpdateServer(PublishedCatalog& catalog, std::string publicHost, RequestLog log,
                           const ServeLimits& limits)
    : impl_(std::make_unique<Impl>(catalog, std::move(publicHost), std::move(log), limits)) {}

UpdateServer::~UpdateServer() = default;

int UpdateServer::Bind(const std::string& address, int port) {
  return impl_->loop.Bind(address, port);
}

bool UpdateServer::Run() {
  return impl_->loop.Run();
}

void UpdateServer::Stop() {
  impl_->loop.Stop();
}
