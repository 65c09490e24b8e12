// The desktop program's process entry.
#include <csignal>
#include <cstdio>

#include "platform/gtk/gtk_display.h"
#include "platform/gtk/session_end.h"
#include "program/orderly_end.h"
#include "program/startup.h"

int main() {
  // Under a file size limit a write past it fails (EFBIG) rather than killing the program
  // unseen: a first start then says that its copy could not be made, a save says why.
  std::signal(SIGXFSZ, SIG_IGN);
  // Without a screen the window would show nowhere and the program could not be ended; say so
  // instead of running unseen.
  if (!platform::gtk::ScreenAvailable()) {
    std::fputs("scorelane: cannot open the display (is DISPLAY set?)\n", stderr);
    return 1;
  }
  // The end of a desktop session ends the program as Exit does, favourites saved.
  platform::gtk::OnEndRequest(EndAsExit);
  platform::gtk::OnScreenLost(SaveAtEnd);
  return ScorelaneMain();
}
