// A small HTTP client: one GET of one resource per call, on libcurl (the only unit that reaches
// it). The caller names a bare host, a request target and a port; the response body is handed
// to a callback in chunks, in the order it arrives. The client itself does not judge the status
// code: an error page is a body like any other, unless the caller's head callback, told the
// status, the announced framing and where a redirect points, ends the transfer there.
//
// - The host is a host name (or IPv4 address) only, or an IPv6 address in brackets
//   ("[::1]"). A text that is neither (a scheme, a port, a path, blanks) is never turned into
//   another address: the request is not sent.
// - The target goes into the request line as UTF-8 bytes, unchanged (no encoding, blanks and
//   all); an empty one asks for "/". A target holding CR, LF or NUL cannot be sent and is not.
// - A connection that cannot be made within 30 seconds fails the call; a transfer that moves
//   less than 100 bytes a second over 60 seconds has stalled and ends there, as a transfer that
//   breaks off does. Beside that, every transfer has a deadline that grows with what it
//   carries: 60 seconds plus a second for every kilobyte received (head and body), so a server
//   trickling just above the stall limit cannot hold a caller for hours either. An answer
//   whose head grows past kMaxHttpHeadSize ends there. A caller may bound the body's size: an
//   answer announcing more, or sending more, ends there.
//   The limits are process-wide and may be changed (tests shorten them). Redirects are not
//   followed; nothing is cached, and nothing but a session's open connections (below) is kept
//   from one call to the next. The environment's proxy settings apply.
// - A caller may ask to be let go: the handler's stop question is put at least ten times a
//   second while the call waits (on a name, a connection or bytes), and a yes ends the
//   transfer there, as a refused piece does.
// - Connect-to mappings, process-wide, send a host and port to another address and port
//   (tests and the command-line tool use them to reach a server on 127.0.0.1).
// - A GET may also name a whole http:// or https:// address, with request headers of the
//   caller's. HTTPS peers are always verified against the system's certificate authorities, or
//   the process-wide CA file when one is set (tests set their own); a peer that fails the check
//   is no answer. Such GETs speak HTTP/1.1.
// - Calls given one HttpSession share its connections: a connection to a host that is still
//   open when the next call to that host starts carries that call too. Without a session every
//   call has a connection of its own, closed when it ends. A session serves one thread at a
//   time.
//
// Safe to call from any thread; each call blocks its thread until the transfer has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// No answer of the update server needs a head anywhere near this.
inline constexpr std::size_t kMaxHttpHeadSize = 256 * 1024;

// The head of the final answer (interim 1xx answers are passed over).
struct HttpHead {
  int status = 0;
  // The announced Content-Length; -1 when none was announced.
  std::int64_t length = -1;
  // Whether the body's end is announced by the transfer itself (a Content-Length or chunked
  // coding), rather than only by the connection closing, which a cut looks the same as.
  bool delimited = false;
  // A Location that names the same scheme, host and port as the request: its request target
  // ("/path?query"). Empty when there is no Location or it points anywhere else (and always
  // for a GET of a whole address).
  std::string sameServerTarget;
  // The ETag header's value as sent (quotes and a W/ included); empty without one.
  std::string etag;
};

struct HttpResponseHandler {
  // Called once, when the server's answer begins (its status line has arrived).
  std::function<void()> started;
  // Called once the final answer's head has arrived; returning false ends the transfer there,
  // before any of its body is handed over (never whole).
  std::function<bool(const HttpHead& head)> head;
  // Called for every piece of the body; returning false stops the transfer there.
  std::function<bool(std::string_view bytes)> body;
  // Above 0: a body longer than this many bytes ends the transfer (never whole).
  std::size_t maxBodySize = 0;
  // When set and it answers true, the transfer ends at once (never whole). Called on the
  // caller's thread.
  std::function<bool()> stopped;
};

struct HttpLimits {
  std::int64_t connectTimeoutSeconds = 30;
  // A transfer that moves fewer than lowSpeedBytesPerSecond over lowSpeedSeconds has stalled.
  std::int64_t lowSpeedBytesPerSecond = 100;
  std::int64_t lowSpeedSeconds = 60;
  // A transfer must end within deadlineSeconds plus one second for every
  // deadlineBytesPerSecond bytes it has received.
  std::int64_t deadlineSeconds = 60;
  std::int64_t deadlineBytesPerSecond = 1024;

  bool operator==(const HttpLimits&) const = default;
};

enum class HttpOutcome {
  kNoAnswer,  // no request could be made, or the server closed without answering
  kCut,       // the answer began but did not end cleanly: broken off, stalled, past its
              // deadline, too long, its head too long or refused by the caller, refused piece
  kWhole,     // the whole body arrived (as far as the server announced its length)
};

// The connections a series of calls shares (see above); closed when the session ends.
class HttpSession {
 public:
  HttpSession();
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // The client's own state; nullptr when the library could not be set up.
  struct Connections;
  Connections* Shared() const { return connections_.get(); }

 private:
  std::unique_ptr<Connections> connections_;
};

// Sends GET target to host:port and hands the answer to handler. kWhole or kCut when the
// server answered: the whole body, or what arrived of it before the transfer broke off, went to
// the handler. kNoAnswer when no answer came (no request could be made, the name does not
// resolve, the connection is refused or times out, the server closed without answering); then
// started was not called.
HttpOutcome HttpGetRequest(const std::wstring& host, const std::wstring& target,
                           const HttpResponseHandler& handler, int port = 80,
                           HttpSession* session = nullptr);

// Sends GET of a whole http:// or https:// address, with the header lines given ("Name:
// value", no line ends), and hands the answer to handler as HttpGetRequest does. An address
// of any other scheme, one the library cannot read, or a header or address holding a line end
// sends nothing: kNoAnswer. So does a TLS peer that fails the certificate check.
HttpOutcome HttpGetUrl(const std::string& url, const std::vector<std::string>& headers,
                       const HttpResponseHandler& handler, HttpSession* session = nullptr);

// The file of certificate authorities HTTPS peers are checked against from now on, instead of
// the system's; empty returns to the system's.
void SetHttpCaFile(std::string path);

// The limits every transfer from now on works with; HttpLimits{} are the program's own.
void SetHttpLimits(const HttpLimits& limits);
HttpLimits CurrentHttpLimits();

// Replaces the process's connect-to mappings, each "HOST:PORT:ADDRESS:PORT" as curl's option
// of that name reads it (an empty part matches any host or port, or keeps the original).
void SetHttpConnectTo(std::vector<std::string> mappings);

}  // namespace platform
