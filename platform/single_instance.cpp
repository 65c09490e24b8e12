#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include "platform/file.h"
#include "platform/mutex.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"

// The name is an abstract-namespace Unix socket: the kernel frees it when the process holding
// it ends, however it ends, so a crashed program never blocks the next start. The user's id is
// part of the name, and each side checks the other's credentials, so one user's program neither
// answers nor obeys another's. The display and the configuration folder are part of it too: a
// copy on another display, or with settings of its own, is a separate program to its user.

namespace {

// How long either side waits for the other before giving up on it.
constexpr int kWaitSeconds = 2;
constexpr int kBindAttempts = 3;

// The names this process holds. A process forked from the holder inherits the record (and the
// socket) but is not the holder, so each name carries its holder's process id.
struct HeldNames {
  platform::Mutex mutex;
  std::map<std::string, pid_t> names SL_GUARDED_BY(mutex);
};

HeldNames& TheHeldNames() {
  static HeldNames* held = new HeldNames;
  return *held;
}

bool Holding(const std::string& name) {
  HeldNames& held = TheHeldNames();
  platform::MutexLock lock(held.mutex);
  const auto it = held.names.find(name);
  return it != held.names.end() && it->second == ::getpid();
}

void MarkHeld(const std::string& name) {
  HeldNames& held = TheHeldNames();
  platform::MutexLock lock(held.mutex);
  held.names[name] = ::getpid();
}

// Class names and titles match without regard to case, so the name does too.
std::string Lowered(const wchar_t* text) {
  std::wstring lowered = text != nullptr ? text : L"";
  for (wchar_t& c : lowered)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return platform::ToUtf8(lowered);
}

// FNV-1a, for names too long for a socket address.
std::string Digest(const std::string& text) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The display a window of this process would open on. An X display's screen number is dropped:
// ":1" and ":1.0" are one desktop.
std::string DisplayScope() {
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  if (!wayland.empty()) return "wayland " + wayland;
  std::string x = Environment("DISPLAY");
  const std::size_t colon = x.rfind(':');
  if (colon != std::string::npos) {
    const std::size_t dot = x.find('.', colon);
    if (dot != std::string::npos) x.erase(dot);
  }
  return "x " + x;
}

// The folder of this process's settings, spelled as the file system resolves it when it is
// there, so a link or a doubled slash does not make a second program of the same settings.
std::string ConfigurationScope() {
  std::string folder = platform::RegistryFilePath();
  const std::size_t slash = folder.rfind('/');
  if (slash != std::string::npos) folder.erase(slash);
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return folder;
  std::string scope = resolved;
  std::free(resolved);
  return scope;
}

std::string SocketName(const wchar_t* className, const wchar_t* title) {
  std::string name = "scorelane-instance/" + std::to_string(::getuid()) + "/" +
                     Digest(DisplayScope() + '\n' + ConfigurationScope()) + "/" +
                     Lowered(className) + "/" + Lowered(title);
  // The address holds sizeof(sun_path) bytes, the first of them the abstract namespace's NUL.
  constexpr std::size_t kRoom = sizeof(sockaddr_un::sun_path) - 1;
  if (name.size() > kRoom) name = name.substr(0, kRoom - 17) + "#" + Digest(name);
  return name;
}

struct Address {
  sockaddr_un address{};
  socklen_t length = 0;
};

Address AddressOf(const std::string& name) {
  Address a;
  a.address.sun_family = AF_UNIX;
  a.address.sun_path[0] = '\0';
  std::memcpy(a.address.sun_path + 1, name.data(), name.size());
  a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return a;
}

bool SameUser(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

void SetReceiveTimeout(int fd) {
  timeval limit{};
  limit.tv_sec = kWaitSeconds;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

// The holder's side of one connection: a request is one byte from a process of the same user.
void Answer(int connection, const std::wstring& className, const std::wstring& title) {
  if (!SameUser(connection)) return;
  SetReceiveTimeout(connection);
  char request = 0;
  if (::read(connection, &request, 1) != 1) return;
  const HWND window = FindWindowW(className.c_str(), title.c_str());
  if (window == nullptr) return;
  // The lowest bit brings the window's owned windows (a dialog, the menu bar) forward too.
  SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(window) | 1));
}

// Runs for the rest of the process: answers every later start.
void Serve(int listener, std::wstring className, std::wstring title) {
  for (;;) {
    // The asker waits for the close at the end of this pass, so it ends only after the window
    // has come forward.
    const platform::FileDescriptor connection(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.IsOpen()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    Answer(connection.Get(), className, title);
  }
}

enum class Ask { kAnswered, kNobody, kStranger };

// The asker's side: one byte, then wait until the holder closes the connection.
Ask AskHolder(const Address& address) {
  platform::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0) return Ask::kNobody;
  if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) !=
      0) {
    return Ask::kNobody;
  }
  if (!SameUser(fd.Get())) return Ask::kStranger;
  SetReceiveTimeout(fd.Get());
  const char request = 1;
  if (::write(fd.Get(), &request, 1) != 1) return Ask::kNobody;
  char ignored = 0;
  while (::read(fd.Get(), &ignored, 1) > 0) {
  }
  return Ask::kAnswered;
}

// 0 when this process now holds the name, else the error that kept it from holding it.
int TryHold(const Address& address, const std::wstring& className, const std::wstring& title) {
  platform::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.Get() < 0) return errno;
  if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
      ::listen(fd.Get(), 8) != 0) {
    return errno;
  }
  try {
    std::thread(Serve, fd.Get(), className, title).detach();
  } catch (const std::system_error& error) {
    return error.code().value();
  }
  fd.Release();
  return 0;
}

}  // namespace

namespace platform {

bool ForwardToRunningInstance(const wchar_t* className, const wchar_t* title) {
  const HWND here = FindWindowW(className, title);
  if (here != nullptr) {
    SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(here) | 1));
    return true;
  }
  const std::string name = SocketName(className, title);
  if (Holding(name)) return false;
  const Address address = AddressOf(name);
  const std::wstring classText = className != nullptr ? className : L"";
  const std::wstring titleText = title != nullptr ? title : L"";
  for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
    const int error = TryHold(address, classText, titleText);
    if (error == 0) {
      MarkHeld(name);
      return false;
    }
    // Without the name to be had at all, the program runs as the only one it knows of.
    if (error != EADDRINUSE) return false;
    switch (AskHolder(address)) {
      case Ask::kAnswered:
        return true;
      case Ask::kStranger:
        // Another user's process holds our name: it is not ours to obey.
        return false;
      case Ask::kNobody:
        // The holder ended between our bind and our connect: try to hold it again.
        break;
    }
  }
  return false;
}

}  // namespace platform
