// One HTTP request to a server on 127.0.0.1, written byte for byte as the test gives it.
//
// An ordinary client tidies a target before sending it ("/a/../b" becomes "/b"); a test of what
// a server refuses needs the target to arrive as written. The response is read until the
// connection closes or, with a Content-Length, until the body is complete. A socket that stays
// silent ends the wait after a generous bound, a guard against a hanging server.
//
// RawConnection keeps a connection open for a test that writes at its own pace, such as a client
// that trickles its request; StreamRequest sends a request too large to hold in memory, made of
// a start and a filler repeated, and watches for the answer as it goes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sltest {

struct RawResponse {
  int status = 0;  // 0: no response (no connection, or no status line)
  std::string head;
  std::string body;
};

class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return connected_; }
  // False when not all of bytes could be sent (the server closed, say).
  bool Send(std::string_view bytes);
  // True while the server has neither answered nor closed the connection.
  bool Waiting() const;
  // Sends filler over and over, count bytes in all, stopping early once the server answers or
  // closes: the bytes sent.
  std::size_t SendUntilAnswered(std::string_view filler, std::size_t count);
  // Reads the response, as RawRequest does.
  RawResponse Receive();
  // Reads at most count bytes of what has arrived, without waiting for more: a client that
  // reads slowly. The bytes read (0 when none had arrived or the connection ended).
  std::size_t ReadSome(std::size_t count);

 private:
  int fd_ = -1;
  bool connected_ = false;
};

struct StreamedRequest {
  RawResponse response;
  std::size_t sent = 0;  // the bytes the server had taken when its answer came
};

// Sends start, then filler over and over until total bytes are sent or the server answers or
// closes, whichever comes first; then reads the response.
StreamedRequest StreamRequest(int port, const std::string& start, const std::string& filler,
                              std::size_t total);

// Sends request, whole, as it is.
RawResponse RawRequest(int port, const std::string& request);

// "GET TARGET HTTP/1.1" with the Host header and "Connection: close".
RawResponse RawGet(int port, const std::string& target, const std::string& host = "127.0.0.1");

}  // namespace sltest
