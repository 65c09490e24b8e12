#include "tools/serve/update_server.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tools/serve/update_index.h"

namespace {

// kIndexPath as the pattern the routes are matched with.
constexpr char kIndexPattern[] = R"(/admin/scorelane/update\.php)";
constexpr char kDocumentType[] = "text/plain; charset=ISO-8859-1";

// The host of a Host header, without its port; empty when there is none.
std::string_view HostOfHeader(std::string_view header) {
  const std::size_t colon = header.rfind(':');
  return colon == std::string_view::npos ? header : header.substr(0, colon);
}

void NotFound(httplib::Response& response) {
  response.status = 404;
  response.set_content("not found\n", "text/plain; charset=US-ASCII");
}

}  // namespace

bool IsPublicHostName(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
  });
}

struct UpdateServer::Impl {
  DocumentCatalog& catalog;
  std::string publicHost;
  RequestLog log;
  httplib::Server server;
  std::atomic<bool> stopping{false};
  std::atomic<bool> ended{false};

  std::string HostFor(const httplib::Request& request) const {
    if (!publicHost.empty()) return publicHost;
    const std::string header = request.get_header_value("Host");
    const std::string_view named = HostOfHeader(header);
    if (IsPublicHostName(named)) return std::string(named);
    return IsPublicHostName(request.local_addr) ? request.local_addr : "localhost";
  }

  void AnswerIndex(const httplib::Request& request, httplib::Response& response) {
    const std::string lastChange = request.get_param_value("lastchange");
    const std::string leagues = request.get_param_value("leagues");
    const std::string host = HostFor(request);
    const CatalogSnapshot snapshot = catalog.Refresh();
    response.set_header("Cache-Control", "no-store");
    response.set_content(BuildUpdateIndex(snapshot, {lastChange, leagues, host}), kDocumentType);
  }

  void AnswerDocument(const httplib::Request& request, httplib::Response& response) {
    std::string bytes;
    const std::string_view path = request.path;
    if (path.size() < 2 || path.front() != '/' || !catalog.ReadDocument(path.substr(1), bytes)) {
      NotFound(response);
      return;
    }
    response.set_content(std::move(bytes), kDocumentType);
  }
};

UpdateServer::UpdateServer(DocumentCatalog& catalog, std::string publicHost, RequestLog log)
    : impl_(new Impl{catalog, std::move(publicHost), std::move(log), {}, {}, {}}) {
  Impl& impl = *impl_;
  impl.server.Get(kIndexPattern,
                  [&impl](const httplib::Request& request, httplib::Response& response) {
                    impl.AnswerIndex(request, response);
                  });
  impl.server.Get(".*", [&impl](const httplib::Request& request, httplib::Response& response) {
    impl.AnswerDocument(request, response);
  });
  impl.server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
    if (response.status == 404) NotFound(response);
  });
  impl.server.set_logger(
      [&impl](const httplib::Request& request, const httplib::Response& response) {
        if (impl.log) {
          impl.log(request.method + " " + request.target + " " + std::to_string(response.status));
        }
      });
}

UpdateServer::~UpdateServer() = default;

int UpdateServer::Bind(const std::string& address, int port) {
  if (port == 0) return impl_->server.bind_to_any_port(address);
  return impl_->server.bind_to_port(address, port) ? port : -1;
}

bool UpdateServer::Run() {
  const bool ran = impl_->stopping || impl_->server.listen_after_bind();
  impl_->ended = true;
  return ran;
}

void UpdateServer::Stop() {
  impl_->stopping = true;
  // The server only takes a stop once it is listening; until Run gets there, wait for it.
  while (!impl_->ended && !impl_->server.is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  impl_->server.stop();
}
