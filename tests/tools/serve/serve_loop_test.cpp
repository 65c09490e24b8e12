// Connections on the server's event loops, with a handler that answers each request with its
// own path: requests on one connection answered in order, also pipelined; the ways a connection
// ends (asked to, HTTP/1.0, the cap, a body, idle too long); heads that trickle; a crowd of slow
// and idle connections beside a normal request; and Stop with connections open.
#include "tools/serve/serve_loop.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using std::chrono::milliseconds;

// A client connection that reads one answer at a time, keeping what came after it.
class Client {
 public:
  explicit Client(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { ::close(fd_); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool Connected() const { return connected_; }

  bool Send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }

  struct Answer {
    std::string head;  // empty: none came
    std::string body;
  };

  // The next answer, its body as long as its Content-Length says.
  Answer Next() {
    Answer answer;
    std::size_t end;
    while ((end = received_.find("\r\n\r\n")) == std::string::npos) {
      if (!ReadMore()) return answer;
    }
    answer.head = received_.substr(0, end + 4);
    const std::size_t length = ContentLength(answer.head);
    while (received_.size() < end + 4 + length) {
      if (!ReadMore()) return Answer{};
    }
    answer.body = received_.substr(end + 4, length);
    received_.erase(0, end + 4 + length);
    return answer;
  }

  // True when the server closes the connection within the bound, with nothing more sent.
  bool ClosedWithin(milliseconds bound) {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(bound.count())) <= 0) return false;
    char byte;
    return ::recv(fd_, &byte, 1, MSG_DONTWAIT) == 0 && received_.empty();
  }

  // True while the server has neither answered nor closed.
  bool Waiting() const {
    pollfd ready{fd_, POLLIN, 0};
    return ::poll(&ready, 1, 0) == 0;
  }

 private:
  static std::size_t ContentLength(const std::string& head) {
    const std::size_t at = head.find("Content-Length: ");
    std::size_t length = 0;
    if (at != std::string::npos)
      std::from_chars(head.data() + at + 16, head.data() + head.size(), length);
    return length;
  }

  bool ReadMore() {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, 10000) <= 0) return false;
    char chunk[4096];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    received_.append(chunk, static_cast<std::size_t>(got));
    return true;
  }

  int fd_;
  bool connected_ = false;
  std::string received_;
};

// The loop on a thread of its own, answering "PATH" to a GET of PATH.
class RunningLoop {
 public:
  explicit RunningLoop(const ServeLimits& limits)
      : loop_(limits, [this](const HttpRequest& request, int, HttpResponse& answer) {
          ++handled_;
          answer.SetBody(request.path, "text/plain");
        }) {
    port_ = loop_.Bind("127.0.0.1", 0);
    ran_ = std::async(std::launch::async, [this] { return loop_.Run(); });
  }
  ~RunningLoop() { Stop(); }

  int Port() const { return port_; }
  int Handled() const { return handled_; }

  // True when Run ended within a few seconds of the stop.
  bool Stop() {
    if (!ran_.valid()) return true;
    loop_.Stop();
    if (ran_.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return false;
    return ran_.get();
  }

 private:
  ServeLoop loop_;
  std::atomic<int> handled_{0};
  int port_ = -1;
  std::future<bool> ran_;
};

std::string Get(const std::string& path, const std::string& fields = "",
                const std::string& version = "HTTP/1.1") {
  return "GET " + path + " " + version + "\r\nHost: x\r\n" +
         (fields.empty() ? "" : fields + "\r\n") + "\r\n";
}

bool Closes(const std::string& head) {
  return head.find("\r\nConnection: close\r\n") != std::string::npos;
}

TEST(ServeLoopTest, RequestsOnOneConnectionAreAnsweredInOrderAndItEndsWhenItShould) {
  ServeLimits limits;
  limits.requestsPerConnection = 3;
  RunningLoop loop(limits);
  ASSERT_GT(loop.Port(), 0);
  struct Case {
    const char* what;
    std::vector<std::string> writes;  // each sent whole, answers read after the last
    std::vector<std::string> bodies;  // the answers, in order
    bool ends;                        // the last answer says so, and the connection ends
    std::string kept = "";            // the Connection field of every answer kept open
  };
  const std::vector<Case> cases = {
      {"one after another", {Get("/a"), Get("/b")}, {"/a", "/b"}, false},
      {"pipelined in one write", {Get("/a") + Get("/b")}, {"/a", "/b"}, false},
      {"asked to close", {Get("/a") + Get("/b", "Connection: close")}, {"/a", "/b"}, true},
      {"asked to close, in another case", {Get("/a", "connection: Close")}, {"/a"}, true},
      {"nothing after a close is answered",
       {Get("/a", "Connection: close") + Get("/b")},
       {"/a"},
       true},
      {"HTTP/1.0", {Get("/a", "", "HTTP/1.0")}, {"/a"}, true},
      {"HTTP/1.0 kept alive",
       {Get("/a", "Connection: keep-alive", "HTTP/1.0"),
        Get("/b", "Connection: Keep-Alive", "HTTP/1.0")},
       {"/a", "/b"},
       false,
       "keep-alive"},
      {"the cap's last answer",
       {Get("/a") + Get("/b") + Get("/c") + Get("/d")},
       {"/a", "/b", "/c"},
       true},
      {"a body, never read",
       {Get("/a", "Content-Length: 4") + "bodyGET /b HTTP/1.1\r\n\r\n"},
       {"/a"},
       true},
      {"a malformed request", {"GET /a HTTP/9\r\n\r\n" + Get("/b")}, {""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Client client(loop.Port());
    ASSERT_TRUE(client.Connected());
    for (const std::string& write : c.writes)
      ASSERT_TRUE(client.Send(write));
    for (std::size_t i = 0; i < c.bodies.size(); ++i) {
      const Client::Answer answer = client.Next();
      ASSERT_FALSE(answer.head.empty()) << "answer " << i;
      EXPECT_EQ(answer.body, c.bodies[i]);
      const bool last = i + 1 == c.bodies.size();
      EXPECT_EQ(Closes(answer.head), last && c.ends) << answer.head;
      if (!(last && c.ends)) {
        EXPECT_EQ(answer.head.find("\r\nConnection: keep-alive\r\n") != std::string::npos,
                  c.kept == "keep-alive")
            << answer.head;
      }
    }
    if (c.ends) {
      EXPECT_TRUE(client.ClosedWithin(milliseconds(3000)));
    } else {
      // Still open: one more is answered.
      ASSERT_TRUE(client.Send(Get("/more", "Connection: close")));
      EXPECT_EQ(client.Next().body, "/more");
    }
  }
}

TEST(ServeLoopTest, AnIdleConnectionIsClosedAfterItsTimeOutAndATricklingHeadIsAnswered408) {
  ServeLimits limits;
  limits.idle = milliseconds(200);
  limits.head.time = milliseconds(500);
  RunningLoop loop(limits);
  {
    Client idle(loop.Port());
    ASSERT_TRUE(idle.Send(Get("/a")));
    EXPECT_EQ(idle.Next().body, "/a");
    EXPECT_TRUE(idle.ClosedWithin(milliseconds(5000)));
  }
  // The first head is timed from the connection, a later one from its first byte; trickling on
  // does not keep either.
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "a later request" : "the first request");
    Client slow(loop.Port());
    if (later) {
      ASSERT_TRUE(slow.Send(Get("/a")));
      ASSERT_EQ(slow.Next().body, "/a");
    }
    const std::string request = Get("/slow");
    Client::Answer answer;
    for (std::size_t at = 0; at < request.size() - 2 && slow.Waiting(); ++at) {
      slow.Send(request.substr(at, 1));
      std::this_thread::sleep_for(milliseconds(60));
    }
    answer = slow.Next();
    EXPECT_TRUE(answer.head.starts_with("HTTP/1.1 408 ")) << answer.head;
    EXPECT_TRUE(Closes(answer.head));
    EXPECT_EQ(answer.body, "request too slow\n");
  }
  EXPECT_EQ(loop.Handled(), 2);
}

// As many connections as the descriptors allow both ends of them in one process, up to a few
// thousand.
std::size_t CrowdSize() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  const std::size_t room = limit.rlim_cur == RLIM_INFINITY ? 8192 : limit.rlim_cur;
  return std::min<std::size_t>(4000, room > 200 ? (room - 100) / 2 : 50);
}

TEST(ServeLoopTest, ACrowdOfSlowAndIdleConnectionsKeepsNobodyWaiting) {
  RunningLoop loop(ServeLimits{});
  const std::size_t crowd = CrowdSize();
  std::vector<std::unique_ptr<Client>> clients;
  for (std::size_t i = 0; i < crowd; ++i) {
    clients.push_back(std::make_unique<Client>(loop.Port()));
    ASSERT_TRUE(clients.back()->Connected()) << i;
    // Half of them idle, half half-way through a head.
    if (i % 2 == 1) clients.back()->Send("GET /slow HTTP/1.1\r\nHo");
  }
  Client normal(loop.Port());
  ASSERT_TRUE(normal.Send(Get("/normal", "Connection: close")));
  EXPECT_EQ(normal.Next().body, "/normal");
  std::size_t waiting = 0;
  for (const auto& client : clients)
    waiting += client->Waiting() ? 1 : 0;
  EXPECT_EQ(waiting, crowd) << "answered only once the crowd was cut off";
  EXPECT_EQ(loop.Handled(), 1);
}

TEST(ServeLoopTest, StopEndsRunWithConnectionsOpen) {
  RunningLoop loop(ServeLimits{});
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 50; ++i) {
    clients.push_back(std::make_unique<Client>(loop.Port()));
    if (i % 3 == 1) clients.back()->Send("GET /half");
    if (i % 3 == 2) clients.back()->Send(Get("/kept"));
  }
  EXPECT_EQ(clients[2]->Next().body, "/kept");
  EXPECT_TRUE(loop.Stop());
  EXPECT_TRUE(clients.front()->ClosedWithin(milliseconds(3000)));
}

TEST(ServeLoopTest, AStopBeforeRunEndsItAtOnceAndAnUnboundLoopDoesNotRun) {
  ServeLoop stopped(ServeLimits{}, [](const HttpRequest&, int, HttpResponse&) {});
  ASSERT_GT(stopped.Bind("127.0.0.1", 0), 0);
  stopped.Stop();
  EXPECT_TRUE(stopped.Run());
  ServeLoop unbound(ServeLimits{}, [](const HttpRequest&, int, HttpResponse&) {});
  EXPECT_EQ(unbound.Bind("no such address", 0), -1);
  EXPECT_FALSE(unbound.Run());
}

}  // namespace
