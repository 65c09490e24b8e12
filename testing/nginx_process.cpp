#include "testing/nginx_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace sltest {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int FreePort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return 0;
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(socket);
  return port;
}

bool AwaitListening(int port, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < deadline) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0) return false;
    const sockaddr_in address = Loopback(port);
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    if (connected) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

NginxProcess::NginxProcess(const std::filesystem::path& folder, int workers, int connections)
    : folder_(folder), workers_(workers), connections_(connections), port_(FreePort()) {}

NginxProcess::~NginxProcess() = default;

bool NginxProcess::Found() {
  return ::access(Program(), X_OK) == 0;
}

bool NginxProcess::Start(const std::string& http, std::string& error) {
  std::filesystem::create_directories(folder_ / "temp");
  const std::string at = folder_.string();
  std::ofstream conf(folder_ / "nginx.conf", std::ios::trunc);
  conf << "daemon off;\n";
  if (workers_ == 0) {
    conf << "master_process off;\n";
  } else {
    conf << "worker_processes " << workers_ << ";\n";
    if (::geteuid() == 0) conf << "user root;\n";
  }
  conf << "pid " << at << "/nginx.pid;\n"
       << "error_log " << at << "/error.log warn;\n"
       << "events { worker_connections " << connections_ << "; }\n"
       << "http {\n"
       << "  access_log off;\n"
       << "  client_body_temp_path " << at << "/temp/body;\n"
       << "  proxy_temp_path " << at << "/temp/proxy;\n"
       << "  fastcgi_temp_path " << at << "/temp/fastcgi;\n"
       << "  uwsgi_temp_path " << at << "/temp/uwsgi;\n"
       << "  scgi_temp_path " << at << "/temp/scgi;\n"
       << http << "\n}\n";
  conf.close();
  process_ = std::make_unique<ServedProcess>(std::vector<std::string>{
      Program(), "-p", at, "-e", at + "/error.log", "-c", at + "/nginx.conf"});
  if (process_->Started() && AwaitListening(port_, std::chrono::seconds(5))) return true;
  error = "nginx did not start: " + process_->Errors() + ReadAll(folder_ / "error.log");
  return false;
}

}  // namespace sltest
