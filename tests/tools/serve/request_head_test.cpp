// A request's head judged within its limits as it arrives: where each limit lies, that the
// judgement does not depend on how the bytes are cut, what is left after the head, and the
// refusals.

#include "tools/serve/request_head.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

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

// Judges the bytes as they would arrive in pieces of the given size: the first judgement given.
std::optional<RequestHead> JudgeInPieces(RequestHeadScan& scan, const std::string& bytes,
                                         std::size_t piece) {
  for (std::size_t end = piece;; end += piece) {
    if (const std::optional<RequestHead> judged =
            scan.Judge(std::string_view(bytes).substr(0, std::min(end, bytes.size()))))
      return judged;
    if (end >= bytes.size()) return std::nullopt;
  }
}

TEST(RequestHeadTest, TheLimitsHoldToTheByteHoweverTheBytesAreCut) {
  const RequestHeadLimits limits{100, 200, std::chrono::seconds(5)};
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<RequestHead> head;  // nullopt: more must come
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
      {"a head not yet whole", RequestLine(50) + "Host: x\r\n\r", std::nullopt},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      RequestHeadScan scan(limits);
      EXPECT_EQ(JudgeInPieces(scan, c.bytes, piece), c.head);
      if (c.head == RequestHead::kComplete) {
        EXPECT_EQ(scan.HeadSize(), c.bytes.size());
      }
    }
  }
}

TEST(RequestHeadTest, WhatFollowsAHeadIsNoPartOfItAndTheNextHeadIsJudgedAnew) {
  const RequestHeadLimits limits;
  const std::string first = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string second = "GET /b HTTP/1.1\r\n\r\n";
  RequestHeadScan scan(limits);
  EXPECT_EQ(scan.Judge(first + second), RequestHead::kComplete);
  EXPECT_EQ(scan.HeadSize(), first.size());
  scan.Reset();
  EXPECT_EQ(scan.Judge(second.substr(0, 5)), std::nullopt);
  EXPECT_EQ(scan.Judge(second), RequestHead::kComplete);
  EXPECT_EQ(scan.HeadSize(), second.size());

  EXPECT_EQ(RefusalFor(RequestHead::kComplete), "");
  EXPECT_TRUE(RefusalFor(RequestHead::kTimedOut).starts_with("HTTP/1.1 408 "));
  EXPECT_TRUE(RefusalFor(RequestHead::kRequestLineTooLong).starts_with("HTTP/1.1 414 "));
  EXPECT_TRUE(RefusalFor(RequestHead::kHeaderFieldsTooLarge).starts_with("HTTP/1.1 431 "));
  EXPECT_NE(RefusalFor(RequestHead::kTimedOut).find("\r\nConnection: close\r\n"),
            std::string::npos);
}

}  // namespace
