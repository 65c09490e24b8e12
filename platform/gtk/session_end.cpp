#include "platform/gtk/session_end.h"

#include <X11/Xlib.h>
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>

namespace {

void (*gEnd)(int signal) = nullptr;
void (*gLost)() = nullptr;

gboolean OnSignal(gpointer signal) {
  if (gEnd != nullptr) gEnd(GPOINTER_TO_INT(signal));
  // Stays installed: a second request while the first is still being answered changes nothing.
  return G_SOURCE_CONTINUE;
}

// Xlib calls this once a connection is broken and ends the process when it returns; nothing of
// the toolkit may be used any more.
int OnConnectionLost(Display* /*display*/) {
  static bool ending = false;
  if (!ending) {
    ending = true;
    if (gLost != nullptr) gLost();
  }
  _exit(0);
}

}  // namespace

namespace platform::gtk {

void OnEndRequest(void (*end)(int signal)) {
  gEnd = end;
  g_unix_signal_add(SIGTERM, OnSignal, GINT_TO_POINTER(SIGTERM));
  g_unix_signal_add(SIGHUP, OnSignal, GINT_TO_POINTER(SIGHUP));
}

void OnScreenLost(void (*lost)()) {
  gLost = lost;
  // Set after the toolkit opened its display, over its own handler, which ends with 1.
  XSetIOErrorHandler(OnConnectionLost);
}

}  // namespace platform::gtk
