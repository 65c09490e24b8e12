// A virtual X server for tests of the desktop display: started on a free display number, with
// DISPLAY set to it for the process, and stopped (with its child process reaped) when the object
// goes. Tests that need one create it before GTK is initialised.
#pragma once

#include <sys/types.h>

#include <string>

namespace sltest {

class XvfbServer {
 public:
  // Starts "Xvfb -displayfd" with one screen of the given size (24-bit colour).
  explicit XvfbServer(int width = 1024, int height = 768);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return pid_ > 0 && !display_.empty(); }
  // ":N", also placed in the environment as DISPLAY.
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace sltest
