/*
 * Serves HTTP connections from several threads, each running its own epoll loop over its own
 * connections. The loops share the listening socket, the handler, the limits, a stop flag and an
 * eventfd that wakes them. A connection collects a head, is answered through the handler, has its
 * answer written, and then goes back to collecting or is drained and closed; deadline lists bound
 * each of these waits. Bind comes first, then Run, which blocks until Stop is called from
 * elsewhere.
 */
#include "tools/serve/serve_loop.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tools/serve/deadline_list.h"

namespace {

// Connections that arrive at once wait in this queue (the system may cap it at
// net.core.somaxconn).
constexpr int kBacklog = std::max(4096, SOMAXCONN);
// Out of descriptors, a loop stops accepting for this long, or until one of its connections
// ends.
constexpr std::chrono::milliseconds kAcceptPause{100};
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr int kEventsAtOnce = 256;
// The most pieces of a body given to one sendmsg; Write sends longer lists in several calls.
constexpr std::size_t kMaxPieces = 64;

// A file descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// These errors mean descriptors or memory have run out, so trying again at once would fail the
// same way. Others, such as EAGAIN when another loop took the connection, concern one attempt
// only.
bool RefusedForGood(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Whether the request's Connection field names the option, ignoring case.
bool ConnectionSays(const HttpRequest& request, std::string_view option) {
  std::string_view field = request.Header("Connection");
  while (!field.empty()) {
    // Without a comma the item is the rest of the field. For "close, te" the comma is at 5, so the
    // first item is "close" and the next " te", whose blank is stripped below.
    const std::size_t comma = std::min(field.find(','), field.size());
    std::string_view item = field.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
      item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
      item.remove_suffix(1);
    if (EqualsIgnoringCase(item, option)) return true;
    // The last item has no comma to step over, so the step is cut to what is left.
    field.remove_prefix(std::min(comma + 1, field.size()));
  }
  return false;
}

// Bodies are not read as part of a request. Answer closes the connection after such a request,
// since the body's bytes would otherwise be judged as the next head.
bool HasBody(const HttpRequest& request) {
  return (request.HasHeader("Content-Length") && request.Header("Content-Length") != "0") ||
         request.HasHeader("Transfer-Encoding");
}

// Collecting a head, sending the answer, or reading and discarding before the close. After kWrite
// comes kHead again or the end; kDrain leads only to the close.
enum class Phase { kHead, kWrite, kDrain };

// Owned by its loop's list and known to epoll by its address, so it must not move while
// registered. Destroying it closes the socket.
struct Connection : DeadlineLink {
  Connection(int socket, const RequestHeadLimits& limits) : fd(socket), scan(limits) {}
  ~Connection() { ::close(fd); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int fd;
  std::size_t slot = 0;  // in the loop's list of connections
  Phase phase = Phase::kHead;
  std::string in;  // received and not yet answered
  RequestHeadScan scan;
  std::size_t answered = 0;
  // The answer being written: its head (with a small body), then the pieces.
  std::string outHead;
  std::vector<std::string_view> outPieces;
  std::shared_ptr<const void> outHolder;
  // Counts bytes over outHead and outPieces taken as one run; Write finds its place again from
  // this number alone.
  std::size_t outSent = 0;
  bool closeAfter = false;
  bool linger = false;  // read what still comes before closing
  std::size_t drained = 0;
};

}  // namespace

// What all loops use together. While they run, only stopping is changed; the limits are read
// without a lock.
struct ServeLoop::Shared {
  Shared(const ServeLimits& l, Handler h) : limits(l), handler(std::move(h)) {}

  ServeLimits limits;
  Handler handler;
  Descriptor listener;
  // No loop reads this eventfd, so once written it stays readable and wakes every loop, not just
  // the first.
  Descriptor wake{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
  std::atomic<bool> stopping{false};
};

// Used by one thread once it runs, so its connections and deadline lists need no lock.
class ServeLoop::Loop {
 public:
  explicit Loop(Shared& shared)
      : shared_(shared),
        limits_(shared.limits),
        heads_(limits_.head.time),
        idle_(limits_.idle),
        writes_(limits_.progress),
        drains_(limits_.drain) {}
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  bool Open() {
    epoll_.Reset(::epoll_create1(EPOLL_CLOEXEC));
    if (epoll_.Get() < 0) return false;
    epoll_event wake{};
    wake.events = EPOLLIN;
    // The tag's address tells this event from the listener's and from a connection's, whose
    // pointer is in the same field.
    wake.data.ptr = &wakeTag_;
    if (::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, shared_.wake.Get(), &wake) != 0) return false;
    return ArmAccept();
  }

  void Run() {
    std::array<epoll_event, kEventsAtOnce> events;
    while (!shared_.stopping) {
      const int ready = ::epoll_wait(epoll_.Get(), events.data(), kEventsAtOnce, WaitMs());
      // After EINTR ready is -1, so no event is handled, but the deadlines below are still looked
      // at.
      if (ready < 0 && errno != EINTR) break;
      now_ = LoopClock::now();
      for (int i = 0; i < ready; ++i) {
        void* tag = events[static_cast<std::size_t>(i)].data.ptr;
        if (tag == &wakeTag_) return;
        if (tag == &acceptTag_) {
          Accept();
        } else {
          Step(*static_cast<Connection*>(tag));
        }
      }
      // Runs after the whole batch: closing other connections in the middle of it could leave
      // events holding pointers to destroyed ones.
      Expire();
      if (!accepting_ && now_ >= acceptAgain_) ArmAccept();
    }
  }

 private:
  enum class Io { kDone, kBlocked, kEnded };

  bool ArmAccept() {
    epoll_event listen{};
    // EPOLLEXCLUSIVE keeps one arrival from waking every loop. It can be given only when a
    // descriptor is added, so a pause removes the listener and adds it again.
    listen.events = EPOLLIN | EPOLLEXCLUSIVE;
    listen.data.ptr = &acceptTag_;
    accepting_ = ::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, shared_.listener.Get(), &listen) == 0;
    return accepting_;
  }

  void PauseAccept() {
    ::epoll_ctl(epoll_.Get(), EPOLL_CTL_DEL, shared_.listener.Get(), nullptr);
    accepting_ = false;
    acceptAgain_ = now_ + kAcceptPause;
  }

  // Until the first deadline of any kind, or the accept's pause.
  int WaitMs() const {
    std::optional<LoopClock::time_point> first;
    for (const DeadlineList* list : {&heads_, &idle_, &writes_, &drains_}) {
      const std::optional<LoopClock::time_point> next = list->Next();
      if (next && (!first || *next < *first)) first = next;
    }
    if (!accepting_ && (!first || acceptAgain_ < *first)) first = acceptAgain_;
    // With nothing due, epoll waits without a time limit.
    if (!first) return -1;
    // Rounded up, because 0.4 ms rounded down to 0 would make the loop spin until the deadline.
    // One already past gives 0, and one over a minute away is cut to 60000 and worked out again on
    // the next turn.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*first - LoopClock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 60000));
  }

  // One connection at a time, so that every loop waiting gets its share of a crowd.
  void Accept() {
    const int fd =
        ::accept4(shared_.listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (RefusedForGood(errno)) PauseAccept();
      return;
    }
    auto connection = std::make_unique<Connection>(fd, limits_.head);
    epoll_event event{};
    // Both directions are registered once and reported only when they change (EPOLLET). Step must
    // therefore go on until the socket would block, or the connection would wait for an event that
    // does not come.
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.ptr = connection.get();
    // Leaving here destroys the connection, which closes its socket.
    if (::epoll_ctl(epoll_.Get(), EPOLL_CTL_ADD, fd, &event) != 0) return;
    Connection& added = *connection;
    added.slot = connections_.size();
    connections_.push_back(std::move(connection));
    heads_.Put(added, now_);
    Step(added);
  }

  void Close(Connection& connection) {
    DeadlineList::Remove(connection);
    const std::size_t slot = connection.slot;
    // The last connection takes the freed place, so nothing else moves: closing slot 1 of 5 puts
    // the one from slot 4 there and corrects its slot. The reference is dead after pop_back, so
    // callers return at once.
    if (slot + 1 != connections_.size()) {
      std::swap(connections_[slot], connections_.back());
      connections_[slot]->slot = slot;
    }
    connections_.pop_back();
    // A descriptor is free again: accepting may go on.
    if (!accepting_) acceptAgain_ = now_;
  }

  // Runs the connection until it must wait for its client, or has ended.
  void Step(Connection& c) {
    for (;;) {
      if (c.phase == Phase::kDrain) return Drain(c);
      if (c.phase == Phase::kWrite) {
        const Io wrote = Write(c);
        if (wrote == Io::kBlocked) return;
        if (wrote == Io::kEnded) return Close(c);
        if (c.closeAfter) return Finish(c);
        NextRequest(c);
        continue;
      }
      // Judged before reading, since a client may have sent several requests together and the next
      // one may already be here in full.
      if (!c.in.empty()) {
        if (const std::optional<RequestHead> judged = c.scan.Judge(c.in)) {
          Answer(c, *judged);
          continue;
        }
      }
      const bool first = c.in.empty();
      const Io read = Read(c);
      if (read == Io::kBlocked) return;
      if (read == Io::kEnded) return Close(c);
      // For a later request the head's time starts with its first bytes. Further bytes do not
      // renew it, so sending slowly gains no time; the first request's time runs from the accept.
      if (first && c.answered > 0) heads_.Put(c, now_);
    }
  }

  Io Read(Connection& c) {
    for (;;) {
      const ssize_t got = ::recv(c.fd, chunk_.data(), chunk_.size(), 0);
      if (got > 0) {
        c.in.append(chunk_.data(), static_cast<std::size_t>(got));
        // Returns after one chunk so that Step judges it before more is read; a head over its
        // limit is thus overrun by less than one chunk.
        return Io::kDone;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Io::kBlocked;
      return Io::kEnded;
    }
  }

  // Serves both heads over a limit and heads out of time. The client may still be sending, hence
  // the linger.
  void Refuse(Connection& c, RequestHead head) {
    c.outHead = RefusalFor(head);
    c.outPieces.clear();
    c.outHolder.reset();
    c.closeAfter = true;
    c.linger = true;
    StartWrite(c);
  }

  void Answer(Connection& c, RequestHead judged) {
    if (judged != RequestHead::kComplete) return Refuse(c, judged);
    const std::size_t size = c.scan.HeadSize();
    // Parsed while the bytes are still in the buffer; only the head is erased afterwards, and what
    // follows it stays for the next request.
    const HttpRequest request = ParseHttpRequest(std::string_view(c.in).substr(0, size));
    c.in.erase(0, size);
    HttpResponse answer;
    // Runs on the loop's thread, so the loop's other connections wait until the handler returns.
    shared_.handler(request, c.fd, answer);
    ++c.answered;
    const bool oldVersion = request.version == "HTTP/1.0";
    // HTTP/1.0 has to ask to be kept, HTTP/1.1 is kept unless it says close. answered already
    // counts this request: with a limit of 100, the hundredth answer is the one that closes.
    const bool keep =
        !request.malformed && !HasBody(request) && c.answered < limits_.requestsPerConnection &&
        !shared_.stopping &&
        (oldVersion ? ConnectionSays(request, "keep-alive") : !ConnectionSays(request, "close"));
    const ConnectionField field = !keep        ? ConnectionField::kClose
                                  : oldVersion ? ConnectionField::kKeepAlive
                                               : ConnectionField::kNone;
    c.outHead.clear();
    if (request.Header("Expect") == "100-continue") c.outHead = "HTTP/1.1 100 Continue\r\n\r\n";
    const bool head = request.method == "HEAD";
    c.outHead += HeadText(answer, head, field);
    c.outPieces.clear();
    c.outHolder.reset();
    // For HEAD the body is dropped only here, after HeadText has taken its length for
    // Content-Length.
    if (!head) {
      c.outHead += answer.body;
      c.outPieces = std::move(answer.pieces);
      c.outHolder = std::move(answer.holder);
    }
    c.closeAfter = !keep;
    c.linger = request.malformed || HasBody(request);
    StartWrite(c);
  }

  void StartWrite(Connection& c) {
    c.phase = Phase::kWrite;
    c.outSent = 0;
    writes_.Put(c, now_);
  }

  // Writes what is left of the answer, as much as the socket takes.
  Io Write(Connection& c) {
    for (;;) {
      // One place more than the pieces, for outHead.
      std::array<iovec, kMaxPieces + 1> pieces;
      std::size_t count = 0;
      std::size_t skip = c.outSent;
      const auto add = [&](std::string_view bytes) {
        // With a head of 200 bytes, pieces of 1000 and 500 and 700 bytes sent, the head is passed
        // over and leaves skip at 500; the first piece then gives its last 500 bytes and the
        // second goes whole.
        if (skip >= bytes.size()) {
          skip -= bytes.size();
          return;
        }
        if (count == pieces.size()) return;
        pieces[count++] = {const_cast<char*>(bytes.data() + skip), bytes.size() - skip};
        skip = 0;
      };
      add(c.outHead);
      for (const std::string_view piece : c.outPieces)
        add(piece);
      // Nothing was left to add, so the whole answer has been handed to the socket.
      if (count == 0) return Io::kDone;
      msghdr message{};
      message.msg_iov = pieces.data();
      message.msg_iovlen = count;
      // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would
      // by default end the whole server.
      const ssize_t sent = ::sendmsg(c.fd, &message, MSG_NOSIGNAL);
      if (sent > 0) {
        c.outSent += static_cast<std::size_t>(sent);
        // Each success starts the time anew: the limit is on standing still, not on the length of
        // the whole answer.
        writes_.Put(c, now_);
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Io::kBlocked;
      return Io::kEnded;
    }
  }

  void NextRequest(Connection& c) {
    c.phase = Phase::kHead;
    c.outHead.clear();
    c.outPieces.clear();
    // Lets go of the document's state, so an idle connection does not keep an old one in memory.
    c.outHolder.reset();
    // The answered head is gone from the buffer, so the scan's offsets must start at zero again.
    c.scan.Reset();
    if (c.in.empty()) {
      // An idle connection gives back its buffer, which matters when many are open.
      c.in.shrink_to_fit();
      idle_.Put(c, now_);
    } else {
      heads_.Put(c, now_);
    }
  }

  // The connection ends after its answer (see kDrain in the header).
  void Finish(Connection& c) {
    c.outHead.clear();
    c.outPieces.clear();
    c.outHolder.reset();
    // One read tells whether the client has sent more. If nothing is waiting, or the client has
    // closed, the socket can be closed at once; closing with unread bytes could reset the
    // connection and lose the answer's end.
    if (!c.linger && c.in.empty()) {
      const ssize_t got = ::recv(c.fd, chunk_.data(), chunk_.size(), 0);
      if (got <= 0) return Close(c);
      c.drained = static_cast<std::size_t>(got);
    }
    // Only the sending side is shut: the client sees the answer's end while its remaining bytes
    // are still taken in.
    c.in.clear();
    ::shutdown(c.fd, SHUT_WR);
    c.phase = Phase::kDrain;
    drains_.Put(c, now_);
    Drain(c);
  }

  void Drain(Connection& c) {
    // Ends when the client closes, on an error, or once drainBytes have been discarded; if the
    // socket would block, the next event or the deadline in drains_ takes over.
    while (c.drained < limits_.drainBytes) {
      const ssize_t got = ::recv(c.fd, chunk_.data(), chunk_.size(), 0);
      if (got > 0) {
        c.drained += static_cast<std::size_t>(got);
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      break;
    }
    Close(c);
  }

  void Expire() {
    while (DeadlineLink* due = heads_.Due(now_)) {
      Connection& c = *static_cast<Connection*>(due);
      // A head out of time still gets a 408 answer, while the other three lists below just close.
      // Step may destroy the connection, so c is not used after it.
      Refuse(c, RequestHead::kTimedOut);
      Step(c);
    }
    for (DeadlineList* list : {&idle_, &writes_, &drains_}) {
      while (DeadlineLink* due = list->Due(now_))
        Close(*static_cast<Connection*>(due));
    }
  }

  Shared& shared_;
  // Declared before the deadline lists, which take their times from it when constructed.
  const ServeLimits& limits_;
  Descriptor epoll_;
  char wakeTag_ = 0;
  char acceptTag_ = 0;
  bool accepting_ = false;
  LoopClock::time_point acceptAgain_{};
  // Read once per batch of events, so everything handled in a batch counts its deadline from the
  // same moment.
  LoopClock::time_point now_ = LoopClock::now();
  DeadlineList heads_;
  DeadlineList idle_;
  DeadlineList writes_;
  DeadlineList drains_;
  std::vector<std::unique_ptr<Connection>> connections_;
  // One buffer serves all the loop's connections, since its bytes are copied or discarded before
  // the next read.
  std::array<char, kReadChunk> chunk_{};
};

ServeLoop::ServeLoop(const ServeLimits& limits, Handler handler)
    : shared_(std::make_unique<Shared>(limits, std::move(handler))) {}

ServeLoop::~ServeLoop() = default;

// Tries each address the name resolves to and keeps the first that can listen. Returns the port
// really bound, which for port 0 is the one the system chose, or -1 when none works.
int ServeLoop::Bind(const std::string& address, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> results(found, &::freeaddrinfo);
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    Descriptor socket(
        ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol));
    // Each continue from here on closes the socket through its Descriptor before the next address
    // is tried.
    if (socket.Get() < 0) continue;
    const int yes = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Accepted connections take this over: an answer is written in one go, and its last
    // piece must not wait for the client's acknowledgement of the one before.
    ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (::bind(socket.Get(), at->ai_addr, at->ai_addrlen) != 0) continue;
    if (::listen(socket.Get(), kBacklog) != 0) continue;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&bound), &length) != 0) continue;
    const int boundPort = bound.ss_family == AF_INET6
                              ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                              : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    shared_->listener.Reset(socket.Release());
    return boundPort;
  }
  return -1;
}

bool ServeLoop::Run() {
  // A Stop that came before Run counts as a normal end.
  if (shared_->stopping) return true;
  if (shared_->listener.Get() < 0 || shared_->wake.Get() < 0) return false;
  const unsigned count = shared_->limits.threads > 0
                             ? shared_->limits.threads
                             : std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::unique_ptr<Loop>> loops;
  for (unsigned i = 0; i < count; ++i) {
    loops.push_back(std::make_unique<Loop>(*shared_));
    // All loops are opened before any thread starts, so a failure can return without threads to
    // join.
    if (!loops.back()->Open()) return false;
  }
  std::vector<std::thread> threads;
  // The first loop runs on the calling thread, so only the others get threads; with a count of 1
  // none is started.
  for (std::size_t i = 1; i < loops.size(); ++i)
    threads.emplace_back([&loop = *loops[i]] { loop.Run(); });
  loops.front()->Run();
  for (std::thread& thread : threads)
    thread.join();
  return true;
}

void ServeLoop::Stop() {
  // Set before the write, so that a loop already awake sees it at its next turn while one asleep
  // in epoll_wait is woken by the eventfd.
  shared_->stopping = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(shared_->wake.Get(), &one, sizeof one);
}
