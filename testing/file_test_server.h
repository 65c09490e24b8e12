// A file server for tests on 127.0.0.1 at a port of the system's choosing, plain HTTP or HTTPS
// with a certificate of the test's own (TestCertificates), that keeps connections open for as
// many requests as a client sends over them (HTTP/1.1 keep-alive), as a public file host does:
//
// - files by path, each with the ETag the test gives it (or none); a request whose
//   If-None-Match names the file's ETag gets 304 without a body, a path nothing is served at
//   404;
// - a file cut short: its Content-Length names the whole body, part of it is sent, then the
//   connection closes;
// - held requests: a file marked held is answered only once the test releases it (or the
//   server ends), to keep a client waiting at a known point;
// - a record of every request (its target and the If-None-Match it sent) and of the
//   connections they came over, told apart by the client's port.
//
// The destructor releases what is held and stops the server.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class TestCertificates;

namespace httplib {
class Server;
}

struct ServedFile {
  std::string body;
  std::string etag;  // sent as it is ("\"v1\""); empty: no ETag header
  // Below the body's size: only this many bytes are sent before the connection closes.
  std::size_t cutOffAfter = static_cast<std::size_t>(-1);
  bool held = false;
};

struct ReceivedRequest {
  std::string target;
  std::string ifNoneMatch;
  int clientPort = 0;
};

class FileTestServer {
 public:
  // Plain HTTP without certificates, HTTPS with the server certificate of these.
  explicit FileTestServer(const TestCertificates* certificates = nullptr);
  ~FileTestServer();
  FileTestServer(const FileTestServer&) = delete;
  FileTestServer& operator=(const FileTestServer&) = delete;

  bool Listening() const { return port_ > 0; }
  int Port() const { return port_; }
  // "https://127.0.0.1:PORT/" (or http://).
  std::string Base() const;

  void Serve(const std::string& path, ServedFile file);
  void Remove(const std::string& path);
  void Release();

  std::vector<ReceivedRequest> Requests() const;
  // The connections the requests so far came over.
  std::size_t Connections() const;
  // Whether a request has arrived for path (held or not).
  bool Received(const std::string& path) const;

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  std::map<std::string, ServedFile> files_;
  std::vector<ReceivedRequest> requests_;
  std::thread thread_;
};
