#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/mutex.h"
#include "platform/text.h"

namespace platform {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using StringList = std::unique_ptr<curl_slist, ListDeleter>;

// The library's global state is set up once for the process and never torn down: worker threads
// may still be transferring while the process ends.
bool CurlReady() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct HttpSettings {
  platform::Mutex mutex;
  std::vector<std::string> mappings SL_GUARDED_BY(mutex);
  HttpLimits limits SL_GUARDED_BY(mutex);
  std::string caFile SL_GUARDED_BY(mutex);
};

HttpSettings& TheSettings() {
  static auto* setting = new HttpSettings;
  return *setting;
}

// The mappings as of now, as a list of the library's own. False when it cannot be had.
bool ConnectToList(StringList& list) {
  HttpSettings& setting = TheSettings();
  platform::MutexLock lock(setting.mutex);
  curl_slist* head = nullptr;
  for (const std::string& mapping : setting.mappings) {
    curl_slist* longer = curl_slist_append(head, mapping.c_str());
    if (longer == nullptr) {
      curl_slist_free_all(head);
      return false;
    }
    head = longer;
  }
  list.reset(head);
  return true;
}

// A bare host name: nothing that would make a URL name another port, path or user, and no
// blanks or control characters.
bool IsBareHost(std::wstring_view host) {
  if (host.empty()) return false;
  return std::ranges::none_of(host, [](wchar_t c) {
    return c <= L' ' || c == 0x7F ||
           std::wstring_view(L":/?#@[]\\%").find(c) != std::wstring_view::npos;
  });
}

// An IPv6 address in the brackets a URL writes it in: only hexadecimal digits, colons and the
// dots of an embedded IPv4 part; whether it is a well-formed address the library decides.
bool IsBracketedAddress(std::wstring_view host) {
  if (host.size() < 3 || host.front() != L'[' || host.back() != L']') return false;
  return std::ranges::all_of(host.substr(1, host.size() - 2), [](wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F') ||
           c == L':' || c == L'.';
  });
}

bool IsSendableTarget(std::wstring_view target) {
  return target.find_first_of(std::wstring_view(L"\r\n\0", 3)) == std::wstring_view::npos;
}

bool HasLineEnd(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string CaFile() {
  HttpSettings& setting = TheSettings();
  platform::MutexLock lock(setting.mutex);
  return setting.caFile;
}

// A whole address the client may ask: http or https, with a host.
UrlHandle ParseWholeUrl(const std::string& text) {
  if (HasLineEnd(text)) return nullptr;
  UrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return nullptr;
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return nullptr;
  const std::string_view name(scheme);
  const bool web = name == "http" || name == "https";
  curl_free(scheme);
  char* host = nullptr;
  if (!web || curl_url_get(url.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK) return nullptr;
  const bool named = host[0] != '\0';
  curl_free(host);
  return named ? std::move(url) : nullptr;
}

UrlHandle BuildUrl(const std::string& host, int port) {
  UrlHandle url(curl_url());
  if (!url) return nullptr;
  const std::string portText = std::to_string(port);
  if (curl_url_set(url.get(), CURLUPART_SCHEME, "http", 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PORT, portText.c_str(), 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_PATH, "/", 0) != CURLUE_OK) {
    return nullptr;
  }
  return url;
}

// Where a redirect's Location points, resolved against the request: its request target when
// it names the same scheme, host and port; empty otherwise.
std::string SameServerTarget(const std::string& host, int port, const std::string& target,
                             const std::string& location) {
  const UrlHandle url(curl_url());
  if (!url) return {};
  const std::string origin = "http://" + host + ":" + std::to_string(port);
  const std::string base = origin + (target.starts_with('/') ? target : std::string("/"));
  if (curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK &&
      curl_url_set(url.get(), CURLUPART_URL, (origin + "/").c_str(), 0) != CURLUE_OK) {
    return {};
  }
  if (curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) return {};
  auto part = [&url](CURLUPart which, unsigned int flags, std::string& text) {
    char* value = nullptr;
    if (curl_url_get(url.get(), which, &value, flags) != CURLUE_OK) return false;
    text = value;
    curl_free(value);
    return true;
  };
  std::string scheme;
  std::string resolvedHost;
  std::string resolvedPort;
  std::string path;
  std::string query;
  if (!part(CURLUPART_SCHEME, 0, scheme) || !part(CURLUPART_HOST, 0, resolvedHost) ||
      !part(CURLUPART_PORT, CURLU_DEFAULT_PORT, resolvedPort) || !part(CURLUPART_PATH, 0, path)) {
    return {};
  }
  const auto sameText = [](std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
      return std::tolower(static_cast<unsigned char>(x)) ==
             std::tolower(static_cast<unsigned char>(y));
    });
  };
  if (scheme != "http" || !sameText(resolvedHost, host) || resolvedPort != std::to_string(port)) {
    return {};
  }
  if (part(CURLUPART_QUERY, 0, query)) path += "?" + query;
  return path;
}

// A header's value: what follows the colon, without the blanks around it and the line end.
std::string_view HeaderValue(std::string_view line) {
  line.remove_prefix(std::min(line.find(':') + 1, line.size()));
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
    line.remove_prefix(1);
  while (!line.empty() && std::string_view(" \t\r\n").find(line.back()) != std::string_view::npos)
    line.remove_suffix(1);
  return line;
}

bool StartsWithName(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  return std::ranges::equal(line.substr(0, name.size()), name, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == y;
  });
}

struct Transfer {
  const HttpResponseHandler* handler = nullptr;
  std::string host;
  int port = 0;
  std::string target;
  bool answered = false;
  bool headDone = false;
  std::size_t received = 0;
  std::size_t headSize = 0;
  // The head being read: the latest status line's answer.
  HttpHead head;
  bool chunked = false;
  std::string location;
  // A GET of a whole address follows no Location, so it has no same-server target either.
  bool wholeUrl = false;

  void Answered() {
    if (answered) return;
    answered = true;
    if (handler->started) handler->started();
  }

  // Takes one header line; false ends the transfer.
  bool TakeHeaderLine(std::string_view line) {
    headSize += line.size();
    if (headSize > kMaxHttpHeadSize) return false;
    if (line.starts_with("HTTP/")) return TakeStatusLine(line);
    if (line == "\r\n" || line == "\n") return EndOfHead();
    if (StartsWithName(line, "content-length")) {
      const std::string_view value = HeaderValue(line);
      std::int64_t length = -1;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      head.length = error == std::errc() && end == value.data() + value.size() ? length : -1;
    } else if (StartsWithName(line, "transfer-encoding")) {
      // Chunked is the last coding when it is there at all.
      std::string value(HeaderValue(line));
      std::ranges::transform(value, value.begin(),
                             [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      chunked = value.ends_with("chunked");
    } else if (StartsWithName(line, "location")) {
      location = HeaderValue(line);
    } else if (StartsWithName(line, "etag")) {
      head.etag = HeaderValue(line);
    }
    return true;
  }

  bool TakeStatusLine(std::string_view line) {
    head = HttpHead();
    chunked = false;
    location.clear();
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return true;
    const std::string_view code = line.substr(blank + 1, 3);
    std::from_chars(code.data(), code.data() + code.size(), head.status);
    return true;
  }

  // An interim answer's head is followed by another; only the final one is told.
  bool EndOfHead() {
    if (head.status >= 100 && head.status < 200) return true;
    if (headDone) return true;
    headDone = true;
    head.delimited = chunked || head.length >= 0;
    if (!location.empty() && !wholeUrl)
      head.sameServerTarget = SameServerTarget(host, port, target, location);
    return !handler->head || handler->head(head);
  }
};

size_t OnHeader(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const size_t length = size * count;
  // The first header line is the status line: the server has answered.
  transfer->Answered();
  if (!transfer->TakeHeaderLine(std::string_view(data, length))) return 0;
  return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const size_t length = size * count;
  transfer->Answered();
  const std::size_t bound = transfer->handler->maxBodySize;
  transfer->received += length;
  if (bound > 0 && transfer->received > bound) return 0;  // ends as a refused piece does
  if (transfer->handler->stopped && transfer->handler->stopped()) return 0;
  if (transfer->handler->body && !transfer->handler->body(std::string_view(data, length))) {
    return 0;  // anything but length stops the transfer
  }
  return length;
}

// What every GET sets: the limits, the callbacks and the connect-to mappings.
bool SetCommonOptions(CURL* curl, curl_slist* connectTo, const HttpLimits& limits,
                      Transfer& transfer) {
  bool ok = curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  // Time-outs must not use signals: transfers run on worker threads.
  ok = ok && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                              static_cast<long>(limits.connectTimeoutSeconds)) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT,
                              static_cast<long>(limits.lowSpeedBytesPerSecond)) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                              static_cast<long>(limits.lowSpeedSeconds)) == CURLE_OK;
  // An announced length over the bound ends the transfer before any of the body is taken.
  const auto bound = static_cast<curl_off_t>(transfer.handler->maxBodySize);
  if (bound > 0) ok = ok && curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, bound) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075700
  // A transfer let go while its name is still being looked up must not wait for the lookup.
  ok = ok && curl_easy_setopt(curl, CURLOPT_QUICK_EXIT, 1L) == CURLE_OK;
#endif
  return ok;
}

bool SetRequestOptions(CURL* curl, CURLU* url, const std::string& target) {
  bool ok = curl_easy_setopt(curl, CURLOPT_CURLU, url) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, target.c_str()) == CURLE_OK;
  return ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
}

// A whole address: HTTP/1.1, whose framing tells a cut body from a whole one; peers verified
// (the library's default, said here so that no later change loses it).
bool SetUrlOptions(CURL* curl, CURLU* url, curl_slist* headers, const std::string& caFile) {
  bool ok = curl_easy_setopt(curl, CURLOPT_CURLU, url) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
  if (!caFile.empty()) {
    ok = ok && curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK;
  }
  return ok;
}

// How long the transfer waits for the network before it asks the stop question again.
constexpr int kStopLookMilliseconds = 100;

// Whether the transfer has run past the time it is given for what it has carried so far.
bool PastDeadline(const Transfer& transfer, std::chrono::steady_clock::time_point start,
                  const HttpLimits& limits) {
  const std::int64_t carried = static_cast<std::int64_t>(transfer.received + transfer.headSize);
  const std::int64_t perSecond = std::max<std::int64_t>(limits.deadlineBytesPerSecond, 1);
  const auto allowed = std::chrono::seconds(limits.deadlineSeconds) +
                       std::chrono::milliseconds(carried * 1000 / perSecond);
  return std::chrono::steady_clock::now() - start > allowed;
}

}  // namespace

struct HttpSession::Connections {
  MultiHandle multi{curl_multi_init()};
};

namespace {

// Runs the transfer on a multi handle, so that the wait for the network comes back
// to this loop often enough to honour a stop and the deadline. The result is the transfer's
// own, CURLE_ABORTED_BY_CALLBACK when it was stopped, or CURLE_OPERATION_TIMEDOUT past its
// deadline. A session's multi handle keeps the connections of the transfers it has run, for the
// next; without one, the transfer's connection ends with its own multi handle.
CURLcode Perform(CURL* curl, const Transfer& transfer, const HttpLimits& limits,
                 HttpSession* session) {
  const HttpResponseHandler& handler = *transfer.handler;
  MultiHandle own;
  CURLM* multi =
      session != nullptr && session->Shared() != nullptr ? session->Shared()->multi.get() : nullptr;
  if (multi == nullptr) {
    own.reset(curl_multi_init());
    multi = own.get();
  }
  if (multi == nullptr || curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
  const auto start = std::chrono::steady_clock::now();
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  for (;;) {
    if (handler.stopped && handler.stopped()) break;
    if (PastDeadline(transfer, start, limits)) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      const CURLMsg* message = curl_multi_info_read(multi, &left);
      result = message != nullptr && message->msg == CURLMSG_DONE ? message->data.result
                                                                  : CURLE_RECV_ERROR;
      break;
    }
    if (curl_multi_poll(multi, nullptr, 0, kStopLookMilliseconds, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  curl_multi_remove_handle(multi, curl);
  return result;
}

// Runs a transfer whose options are set, and tells what it came to.
HttpOutcome Finish(CURL* curl, const Transfer& transfer, const HttpLimits& limits,
                   HttpSession* session) {
  // Whatever ended the transfer after the answer began (a cut-off body, a stall, a refused
  // piece), what arrived has been handed over; only an answer that never began is no answer.
  // The library reports every other end as an error of its own: a body shorter than its
  // announced length, a stall, a bound reached, a refused piece or head.
  const CURLcode code = Perform(curl, transfer, limits, session);
  if (!transfer.answered) return HttpOutcome::kNoAnswer;
  return code == CURLE_OK ? HttpOutcome::kWhole : HttpOutcome::kCut;
}

}  // namespace

HttpSession::HttpSession() : connections_(CurlReady() ? new Connections : nullptr) {}

HttpSession::~HttpSession() = default;

HttpOutcome HttpGetRequest(const std::wstring& host, const std::wstring& target,
                           const HttpResponseHandler& handler, int port, HttpSession* session) {
  if (!(IsBareHost(host) || IsBracketedAddress(host)) || !IsSendableTarget(target) || port < 1 ||
      port > 65535) {
    return HttpOutcome::kNoAnswer;
  }
  if (!CurlReady()) return HttpOutcome::kNoAnswer;
  const UrlHandle url = BuildUrl(ToUtf8(host), port);
  if (!url) return HttpOutcome::kNoAnswer;
  StringList connectTo;
  if (!ConnectToList(connectTo)) return HttpOutcome::kNoAnswer;
  const EasyHandle curl(curl_easy_init());
  if (!curl) return HttpOutcome::kNoAnswer;

  Transfer transfer;
  transfer.handler = &handler;
  transfer.host = ToUtf8(host);
  transfer.port = port;
  transfer.target = target.empty() ? std::string("/") : ToUtf8(target);
  const HttpLimits limits = CurrentHttpLimits();
  if (!SetCommonOptions(curl.get(), connectTo.get(), limits, transfer) ||
      !SetRequestOptions(curl.get(), url.get(), transfer.target)) {
    return HttpOutcome::kNoAnswer;
  }
  return Finish(curl.get(), transfer, limits, session);
}

HttpOutcome HttpGetUrl(const std::string& address, const std::vector<std::string>& headers,
                       const HttpResponseHandler& handler, HttpSession* session) {
  if (!CurlReady()) return HttpOutcome::kNoAnswer;
  const UrlHandle url = ParseWholeUrl(address);
  if (!url) return HttpOutcome::kNoAnswer;
  StringList headerList;
  for (const std::string& header : headers) {
    if (HasLineEnd(header)) return HttpOutcome::kNoAnswer;
    curl_slist* longer = curl_slist_append(headerList.get(), header.c_str());
    if (longer == nullptr) return HttpOutcome::kNoAnswer;
    static_cast<void>(headerList.release());
    headerList.reset(longer);
  }
  StringList connectTo;
  if (!ConnectToList(connectTo)) return HttpOutcome::kNoAnswer;
  const EasyHandle curl(curl_easy_init());
  if (!curl) return HttpOutcome::kNoAnswer;

  Transfer transfer;
  transfer.handler = &handler;
  transfer.wholeUrl = true;
  const HttpLimits limits = CurrentHttpLimits();
  if (!SetCommonOptions(curl.get(), connectTo.get(), limits, transfer) ||
      !SetUrlOptions(curl.get(), url.get(), headerList.get(), CaFile())) {
    return HttpOutcome::kNoAnswer;
  }
  return Finish(curl.get(), transfer, limits, session);
}

void SetHttpCaFile(std::string path) {
  HttpSettings& setting = TheSettings();
  platform::MutexLock lock(setting.mutex);
  setting.caFile = std::move(path);
}

void SetHttpLimits(const HttpLimits& limits) {
  HttpSettings& setting = TheSettings();
  platform::MutexLock lock(setting.mutex);
  setting.limits = limits;
}

HttpLimits CurrentHttpLimits() {
  HttpSettings& setting = TheSettings();
  platform::MutexLock lock(setting.mutex);
  return setting.limits;
}

void SetHttpConnectTo(std::vector<std::string> mappings) {
  HttpSettings& setting = TheSettings();
  platform::MutexLock lock(setting.mutex);
  setting.mappings = std::move(mappings);
}

}  // namespace platform
