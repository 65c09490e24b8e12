#include "tools/serve/folder_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

FolderWatch::FolderWatch(const std::string& folder)
    : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (!watch_.IsOpen()) return;
  constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                    IN_DELETE | IN_ATTRIB | IN_MODIFY | IN_DELETE_SELF |
                                    IN_MOVE_SELF | IN_ONLYDIR;
  if (::inotify_add_watch(watch_.Get(), folder.c_str(), kEvents) < 0) watch_ = {};
}

bool FolderWatch::Changed() {
  if (!watch_.IsOpen()) return true;
  bool changed = first_;
  first_ = false;
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t got = ::read(watch_.Get(), events, sizeof events);
    if (got > 0) {
      changed = true;  // which file does not matter: a look takes the stamps of all
      // A watch the system dropped (the folder removed or moved) tells nothing more.
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        if (event->mask & IN_IGNORED) {
          watch_ = {};
          return true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN: nothing more. Anything else: the watch cannot be trusted from now on.
    if (got < 0 && errno != EAGAIN) {
      watch_ = {};
      return true;
    }
    return changed;
  }
}
