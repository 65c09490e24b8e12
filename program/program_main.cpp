// The desktop program's process entry.
#include <cstdio>

#include "platform/gtk/gtk_display.h"
#include "program/startup.h"

int main() {
  // Without a screen the window would show nowhere and the program could not be ended; say so
  // instead of running unseen.
  if (!platform::gtk::ScreenAvailable()) {
    std::fputs("scorelane: cannot open the display (is DISPLAY set?)\n", stderr);
    return 1;
  }
  return ScorelaneMain();
}
