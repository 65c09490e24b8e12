// Debian's nginx, started by a test or a benchmark in a folder of its own: its configuration, pid
// file, logs and temporary files all under that folder, in the foreground, on 127.0.0.1 and a
// free port, and stopped when the object goes.
//
// The caller gives what goes into the http {} block (a server listening on "127.0.0.1:" and the
// port Port() gives, which is free when the object is made). With workers 0 nginx runs as one
// process as whoever starts it, needing no privilege; otherwise it starts that many workers, as
// the starting user even for root, so that they read the caller's folders; each worker holds up
// to connections at once. Found() is false when nginx is not installed; tests skip then.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "testing/served_process.h"

namespace sltest {

class NginxProcess {
 public:
  NginxProcess(const std::filesystem::path& folder, int workers = 0, int connections = 4096);
  ~NginxProcess();
  NginxProcess(const NginxProcess&) = delete;
  NginxProcess& operator=(const NginxProcess&) = delete;

  static bool Found();
  static const char* Program() { return "/usr/sbin/nginx"; }

  int Port() const { return port_; }

  // Writes the configuration with http as the http {} block's content and starts nginx. False
  // with the error log's text in error when it does not take connections within a few seconds.
  bool Start(const std::string& http, std::string& error);

 private:
  std::filesystem::path folder_;
  int workers_;
  int connections_;
  int port_ = 0;
  std::unique_ptr<ServedProcess> process_;
};

// A port of 127.0.0.1 that nobody listens on now; 0 when none could be found.
int FreePort();

// True once something takes connections on 127.0.0.1:port, within the bound.
bool AwaitListening(int port, std::chrono::milliseconds bound);

}  // namespace sltest
