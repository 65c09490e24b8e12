// HTTP/1.x connections answered on event loops: a few threads, each with an epoll of its own,
// take connections from one listening socket and keep each they take to its end, with
// non-blocking sockets, so that thousands of slow or idle connections cost a little memory each
// and no thread.
//
// Each connection is read a request head at a time (request_head.h, with its limits; a refused
// head is answered 408, 414 or 431 and ends the connection), the head parsed (http_request.h)
// and handed to the handler, whose answer (http_response.h) is written before the next request
// is read: pipelined requests are answered in order. HTTP/1.1 keeps the connection unless the
// request says "Connection: close"; HTTP/1.0 ends it unless it says "Connection: keep-alive",
// and the answer says so. A malformed request, one with a body (none is ever needed) and the
// last one the cap allows end it too, their answers saying "Connection: close". A connection
// that ends after its answer is closed at once when the client has sent nothing more; otherwise
// what it sends is read and dropped for a moment first (ServeLimits::drain), so that its unread
// bytes do not turn the close into a reset that can destroy the answer on its way.
//
// Time-outs: the first head must be whole within the head limit's time from the accept, each
// later one from its first byte; a connection with no request under way is closed after
// ServeLimits::idle; every write must make progress within ServeLimits::progress. When the
// process runs out of descriptors the loops stop accepting for a moment rather than spin.
// Stop ends Run promptly from any thread, closing every connection.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "tools/serve/http_request.h"
#include "tools/serve/http_response.h"
#include "tools/serve/request_head.h"

struct ServeLimits {
  RequestHeadLimits head;
  std::chrono::milliseconds idle{5000};
  std::chrono::milliseconds progress{5000};
  std::chrono::milliseconds drain{1000};
  std::size_t drainBytes = 1024 * 1024;
  std::size_t requestsPerConnection = 1000;
  unsigned threads = 0;  // 0: one per core
};

class ServeLoop {
 public:
  // Answers a request; socket is its connection's, for what the request itself does not say.
  // Called on the loops' threads, any number at once.
  using Handler = std::function<void(const HttpRequest& request, int socket, HttpResponse& answer)>;

  ServeLoop(const ServeLimits& limits, Handler handler);
  ~ServeLoop();
  ServeLoop(const ServeLoop&) = delete;
  ServeLoop& operator=(const ServeLoop&) = delete;

  // Listens on the address and port (0: one the system chooses). The port, or -1.
  int Bind(const std::string& address, int port);

  // Answers connections until Stop; false when it could not (not bound, no epoll).
  bool Run();

  // Ends Run, also when it has not begun yet. From any thread.
  void Stop();

 private:
  struct Shared;
  class Loop;
  std::unique_ptr<Shared> shared_;
};
