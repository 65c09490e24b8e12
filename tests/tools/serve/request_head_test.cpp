// A request's head read within its limits: where each limit lies, what the head keeps, and the
// ends that come without a complete head.

#include "tools/serve/request_head.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Both ends of a connection: the test writes as the client, the reader reads the other end.
class Connection {
 public:
  Connection() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends_); }
  ~Connection() {
    for (const int end : ends_)
      if (end >= 0) ::close(end);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  int Server() const { return ends_[0]; }
  bool Send(const std::string& bytes) const {
    return ::send(ends_[1], bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  void CloseClient() {
    ::close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

// A request line of exactly length bytes with its "\r\n".
std::string RequestLine(std::size_t length) {
  const std::string start = "GET /";
  const std::string end = " HTTP/1.1\r\n";
  return start + std::string(length - start.size() - end.size(), 'a') + end;
}

// Header fields of exactly length bytes, the blank line included.
std::string Fields(std::size_t length) {
  const std::string start = "X-Filler: ";
  return start + std::string(length - start.size() - 4, 'f') + "\r\n\r\n";
}

TEST(RequestHeadTest, TheLimitsHoldToTheByte) {
  const RequestHeadLimits limits{100, 200, std::chrono::seconds(5)};
  struct Case {
    const char* what;
    std::string bytes;
    RequestHead head;
  };
  const std::vector<Case> cases = {
      {"both at their limits", RequestLine(100) + Fields(200), RequestHead::kComplete},
      {"no fields", RequestLine(100) + "\r\n", RequestHead::kComplete},
      {"bare line ends", "GET / HTTP/1.0\nHost: x\n\n", RequestHead::kComplete},
      {"a line a byte too long", RequestLine(101) + Fields(20), RequestHead::kRequestLineTooLong},
      {"a line without an end", std::string(150, 'a'), RequestHead::kRequestLineTooLong},
      {"fields a byte too large", RequestLine(50) + Fields(201),
       RequestHead::kHeaderFieldsTooLarge},
      {"fields without an end", RequestLine(50) + std::string(300, 'f'),
       RequestHead::kHeaderFieldsTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Connection connection;
    ASSERT_TRUE(connection.Send(c.bytes));
    std::string head;
    EXPECT_EQ(ReadRequestHead(connection.Server(), limits, head), c.head);
    if (c.head == RequestHead::kComplete) {
      EXPECT_EQ(head, c.bytes);
    }
  }
}

TEST(RequestHeadTest, AHeadIsTakenAsItArrivesWithWhatFollowsIt) {
  Connection connection;
  const std::string whole = "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\n";
  // Cut inside the end, so that the blank line is seen only once its last byte is in.
  ASSERT_TRUE(connection.Send(whole.substr(0, whole.size() - 1)));
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    connection.Send(whole.substr(whole.size() - 1) + "body");
  });
  std::string head;
  EXPECT_EQ(ReadRequestHead(connection.Server(), {}, head), RequestHead::kComplete);
  rest.join();
  EXPECT_TRUE(head == whole || head == whole + "body") << head;
}

TEST(RequestHeadTest, AHeadThatDoesNotComeEndsTheRead) {
  const RequestHeadLimits quick{8192, 65536, std::chrono::milliseconds(200)};
  {
    Connection connection;
    ASSERT_TRUE(connection.Send("GET / HT"));
    std::string head;
    EXPECT_EQ(ReadRequestHead(connection.Server(), quick, head), RequestHead::kTimedOut);
  }
  {
    Connection connection;
    ASSERT_TRUE(connection.Send("GET / HTTP/1.1\r\n"));
    connection.CloseClient();
    std::string head;
    EXPECT_EQ(ReadRequestHead(connection.Server(), quick, head), RequestHead::kClosed);
  }
  for (const RequestHead head : {RequestHead::kComplete, RequestHead::kClosed})
    EXPECT_EQ(RefusalFor(head), "");
  EXPECT_TRUE(RefusalFor(RequestHead::kTimedOut).starts_with("HTTP/1.1 408 "));
  EXPECT_TRUE(RefusalFor(RequestHead::kRequestLineTooLong).starts_with("HTTP/1.1 414 "));
  EXPECT_TRUE(RefusalFor(RequestHead::kHeaderFieldsTooLarge).starts_with("HTTP/1.1 431 "));
}

}  // namespace
