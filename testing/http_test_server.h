// A scripted HTTP server for tests: a real server on 127.0.0.1 at a port of the system's
// choosing, written on raw sockets so that a test decides every byte it sends. It answers one
// request per connection, in the order they come, each on its own thread's accept loop:
//
// - a canned response per request target (exact target first, then the path without its
//   query), with any status; a target nothing is scripted for gets 404 and a short body;
// - a body written in several writes, with a pause after each (a server trickling its answer),
//   or cut off mid-transfer (the Content-Length names the whole body, part of it is sent, then
//   the connection closes, orderly or by a reset);
// - a held response, answered only once the test releases it, to keep a client waiting at a
//   known point, or one that sends its status line and then waits;
// - a body framed by its Content-Length (the default, or a length of the test's own), in chunks,
//   or only by the connection closing; extra header lines, and a head padded to any size;
// - a record of the request lines received, in order.
//
// The destructor releases what is held, stops the loop and joins its thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct HttpTestResponse {
  int status = 200;
  std::string body;
  // Above 0: the body goes out in writes of at most this many bytes.
  std::size_t pieceSize = 0;
  // After each write but the last, the server waits this long.
  std::chrono::milliseconds pause{0};
  // Below the body's size: only this many bytes are sent before the connection closes.
  std::size_t cutOffAfter = static_cast<std::size_t>(-1);
  // The cut closes the connection with a reset rather than in order.
  bool resetAtCut = false;
  // Answered only after Release().
  bool held = false;
  // The status line goes out at once, the rest only after Release().
  bool heldAfterStatusLine = false;
  // How the body's end is told: by a Content-Length, by chunked coding (one chunk per write,
  // the last chunk after the last write unless the body was cut), or only by closing.
  enum class Framing { kLength, kChunked, kClose };
  Framing framing = Framing::kLength;
  // The Content-Length sent in place of the body's size.
  std::optional<std::size_t> announcedLength;
  // Header lines sent after the status line, each without its line end ("Location: /x").
  std::vector<std::string> headers;
  // Above 0: header lines of about this many bytes in all are added to the head.
  std::size_t headPadding = 0;
};

class HttpTestServer {
 public:
  HttpTestServer();
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  bool Listening() const { return listener_ >= 0; }
  int Port() const { return port_; }
  // A connect-to mapping that sends host's port 80 here: "host:80:127.0.0.1:PORT".
  std::string ConnectTo(const std::string& host) const;

  void Serve(const std::string& target, HttpTestResponse response);
  void Serve(const std::string& target, int status, std::string body);

  // Lets every held response go out, now and from now on.
  void Release();

  // Called on the server's thread after each request has been recorded, before it is answered.
  void OnRequest(std::function<void()> listener);

  // The request lines received so far ("GET /path?query HTTP/1.1"), and their targets.
  std::vector<std::string> RequestLines() const;
  std::vector<std::string> Targets() const;
  bool Received(const std::string& target) const;

 private:
  void AcceptLoop();
  void Answer(int connection);
  static bool SendHead(int connection, const HttpTestResponse& response);
  static bool SendChunkHead(int connection, std::size_t size);
  HttpTestResponse ResponseFor(const std::string& target) const;
  void WaitUntilReleased();

  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::map<std::string, HttpTestResponse> responses_;
  std::vector<std::string> requestLines_;
  std::function<void()> onRequest_;
  std::thread thread_;
};

// A port on 127.0.0.1 that refuses every connection: bound for the object's life, never
// listening.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int Port() const { return port_; }
  std::string ConnectTo(const std::string& host) const;

 private:
  int socket_ = -1;
  int port_ = 0;
};
