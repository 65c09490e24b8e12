/*
 * Runs an httplib server on a thread of its own and answers GET requests from a map of files the
 * test fills. Each request is recorded before its file is looked up, so a request that ends in a
 * 404 or is still held counts as received. The map, the record and the release flag share one
 * mutex, which the test's calls and the handler both take.
 */
#include "testing/file_test_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "testing/test_certificates.h"

namespace {

constexpr std::size_t kManyRequests = 1000;

}  // namespace

FileTestServer::FileTestServer(const TestCertificates* certificates) {
  if (certificates != nullptr) {
    server_ = std::make_unique<httplib::SSLServer>(certificates->ServerCertificateFile().c_str(),
                                                   certificates->ServerKeyFile().c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // An HTTPS server whose certificate or key could not be loaded is not valid; port_ then stays 0,
  // so Listening() is false, and no thread is started.
  if (!server_->is_valid()) return;
  server_->set_keep_alive_max_count(kManyRequests);
  // A body written after its head must not wait for the client's delayed acknowledgement.
  server_->set_tcp_nodelay(true);
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    std::unique_lock<std::mutex> lock(mutex_);
    requests_.push_back(
        {request.target, request.get_header_value("If-None-Match"), request.remote_port});
    const auto found = files_.find(request.path);
    if (found == files_.end()) {
      response.status = 404;
      response.set_content("not here", "text/plain");
      return;
    }
    // A copy, because the wait below gives up the mutex and Serve() or Remove() may change or
    // erase the map's entry meanwhile.
    const ServedFile file = found->second;
    if (file.held) released_.wait(lock, [this] { return release_; });
    if (!file.etag.empty()) response.set_header("ETag", file.etag);
    if (!file.etag.empty() && request.get_header_value("If-None-Match") == file.etag) {
      response.status = 304;
      return;
    }
    response.status = 200;
    // The default cutOffAfter is the largest size_t, so an ordinary file goes out whole here.
    if (file.cutOffAfter >= file.body.size()) {
      response.set_content(file.body, "text/plain");
      return;
    }
    // The whole length is announced, part of it sent, and the provider's refusal closes the
    // connection.
    response.set_content_provider(file.body.size(), "text/plain",
                                  [file](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                    // With a body of 10 bytes and cutOffAfter 4, the first call at
                                    // offset 0 writes 4 bytes and the next, at offset 4, refuses.
                                    // The lambda holds its own copy of the file because it runs
                                    // after the handler has returned.
                                    if (offset >= file.cutOffAfter) return false;
                                    sink.write(file.body.data() + offset,
                                               file.cutOffAfter - offset);
                                    return true;
                                  });
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) {
    port_ = 0;
    return;
  }
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The socket listens already; a stop is heard only once the loop runs.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server_->is_running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FileTestServer::~FileTestServer() {
  // Held handlers must be let go first, or the join below would wait for them without end.
  Release();
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string FileTestServer::Base() const {
  const bool secure = dynamic_cast<const httplib::SSLServer*>(server_.get()) != nullptr;
  return std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

void FileTestServer::Serve(const std::string& path, ServedFile file) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_[path] = std::move(file);
}

void FileTestServer::Remove(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  files_.erase(path);
}

void FileTestServer::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag is never set back, so a held file requested later is answered without waiting.
    release_ = true;
  }
  released_.notify_all();
}

std::vector<ReceivedRequest> FileTestServer::Requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::size_t FileTestServer::Connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::set<int> ports;
  for (const ReceivedRequest& request : requests_)
    ports.insert(request.clientPort);
  return ports.size();
}

bool FileTestServer::Received(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::ranges::any_of(requests_, [&path](const ReceivedRequest& request) {
    // Only the path is compared: "/a?x=1" counts for "/a". Without a '?' find gives npos and
    // substr keeps the whole target.
    return request.target.substr(0, request.target.find('?')) == path;
  });
}
