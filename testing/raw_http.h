// One HTTP request to a server on 127.0.0.1, written byte for byte as the test gives it.
//
// An ordinary client tidies a target before sending it ("/a/../b" becomes "/b"); a test of what
// a server refuses needs the target to arrive as written. The response is read until the
// connection closes or, with a Content-Length, until the body is complete. A socket that stays
// silent ends the wait after a generous bound, a guard against a hanging server.
#pragma once

#include <string>

namespace sltest {

struct RawResponse {
  int status = 0;  // 0: no response (no connection, or no status line)
  std::string head;
  std::string body;
};

// Sends request, whole, as it is.
RawResponse RawRequest(int port, const std::string& request);

// "GET TARGET HTTP/1.1" with the Host header and "Connection: close".
RawResponse RawGet(int port, const std::string& target, const std::string& host = "127.0.0.1");

}  // namespace sltest
