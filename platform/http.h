// A small HTTP client: one GET of one resource per call, on libcurl (the only unit that reaches
// it). The caller names a bare host, a request target and a port; the response body is handed
// to a callback in chunks, in the order it arrives. The status code is not examined: an error
// page is a body like any other.
//
// - The host is a host name only. A text that is not one (a scheme, a port, a path, blanks) is
//   never turned into another address: the request is not sent.
// - The target goes into the request line as UTF-8 bytes, unchanged (no encoding, blanks and
//   all); an empty one asks for "/". A target holding CR, LF or NUL cannot be sent and is not.
// - A connection that cannot be made within 30 seconds fails the call; a transfer that moves no
//   byte for 60 seconds ends there, as a transfer that breaks off does. Redirects are not
//   followed; nothing is cached or kept from one call to the next. The environment's proxy
//   settings apply.
// - Connect-to mappings, process-wide, send a host and port to another address and port
//   (tests and the command-line tool use them to reach a server on 127.0.0.1).
//
// Safe to call from any thread; each call blocks its thread until the transfer has ended.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct HttpResponseHandler {
  // Called once, when the server's answer begins (its status line has arrived).
  std::function<void()> started;
  // Called for every piece of the body; returning false stops the transfer there.
  std::function<bool(std::string_view bytes)> body;
};

// Sends GET target to host:port and hands the answer to handler. True when the server
// answered: the whole body, or what arrived of it before the transfer broke off, went to the
// handler. False when no answer came (no request could be made, the name does not resolve, the
// connection is refused or times out, the server closed without answering); then started was
// not called.
bool HttpGetRequest(const std::wstring& host, const std::wstring& target,
                    const HttpResponseHandler& handler, int port = 80);

// Replaces the process's connect-to mappings, each "HOST:PORT:ADDRESS:PORT" as curl's option
// of that name reads it (an empty part matches any host or port, or keeps the original).
void SetHttpConnectTo(std::vector<std::string> mappings);

}  // namespace platform
