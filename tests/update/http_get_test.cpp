// HttpGet and the download buffer against a real HTTP server on 127.0.0.1: every row of the
// failure table, bodies arriving in several reads, the buffer across calls, and hosts and paths
// passed through as given.
#include "update/http_get.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/text.h"
#include "testing/http_test_server.h"
#include "testing/scoped_environment.h"
#include "tests/update/trickling_server.h"
#include "update/download_buffer.h"

namespace {

// Takes the view with its length, so a NUL inside a body does not shorten the text compared.
std::string BufferText(const CDownloadBuffer& buffer) {
  return std::string(buffer.View());
}

// Data must point at a terminated empty text before anything has been appended, so that a buffer
// never filled can be handed to a reader of C strings.
TEST(DownloadBufferTest, StartsEmptyWithRoomForEightBytes) {
  const CDownloadBuffer buffer;
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(buffer.Capacity(), 8u);
  ASSERT_NE(buffer.Data(), nullptr);
  EXPECT_EQ(buffer.Data()[0], '\0');
}

TEST(DownloadBufferTest, GrowsContiguouslyAndStaysNulTerminated) {
  CDownloadBuffer buffer;
  std::string expected;
  // The pieces are 7 to 9 bytes long and come to 2590 bytes, far past the initial room of 8, so
  // the buffer has to grow repeatedly. Size and terminator are checked after each append, which
  // shows the very piece at which a growth loses either.
  for (int i = 0; i < 300; ++i) {
    const std::string piece = "piece" + std::to_string(i) + ";";
    ASSERT_TRUE(buffer.Append(piece));
    expected += piece;
    ASSERT_EQ(buffer.Size(), expected.size());
    ASSERT_EQ(buffer.Data()[buffer.Size()], '\0');
  }
  EXPECT_EQ(BufferText(buffer), expected);
  EXPECT_STREQ(buffer.Data(), expected.c_str());
}

TEST(DownloadBufferTest, ClearEmptiesButKeepsTheRoom) {
  CDownloadBuffer buffer;
  // A hundred bytes force the room beyond the initial 8; otherwise keeping it could not be told
  // from going back to the start.
  ASSERT_TRUE(buffer.Append(std::string(100, 'x')));
  const std::size_t room = buffer.Capacity();
  buffer.Clear();
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(buffer.Data()[0], '\0');
  EXPECT_EQ(buffer.Capacity(), room);
}

TEST(DownloadBufferTest, KeepsNulBytesOfTheBody) {
  CDownloadBuffer buffer;
  // The length has to be given: a view made from the literal alone would end at the NUL and hold
  // two bytes.
  ASSERT_TRUE(buffer.Append(std::string_view("ab\0cd", 5)));
  EXPECT_EQ(buffer.Size(), 5u);
  EXPECT_EQ(buffer.View(), std::string_view("ab\0cd", 5));
  EXPECT_STREQ(buffer.Data(), "ab");  // a reader of the text stops at the first NUL
}

// The server answers as "updates.test"; "refused.test" refuses every connection.
class HttpGetTest : public ::testing::Test {
 protected:
  // The mapping is set by a free function and not on an object of the test, so it would outlast
  // the test if TearDown did not clear it. Both names lead to local ports, so no name lookup is
  // needed.
  void SetUp() override {
    ASSERT_TRUE(server_.Listening());
    platform::SetHttpConnectTo(
        {server_.ConnectTo("updates.test"), refusing_.ConnectTo("refused.test")});
  }
  void TearDown() override { platform::SetHttpConnectTo({}); }

  // A proxy configured in the environment must not stand between the test and its server.
  ScopedEnvironment noProxy_{"no_proxy", "*"};
  HttpTestServer server_;
  RefusingPort refusing_;
};

// With no response nothing is served for the case. The result is what HttpGet returns, which does
// not tell a body that was cut off from a whole one.
struct FailureTableCase {
  const char* name;
  std::wstring host;
  std::optional<HttpTestResponse> response;  // served at /doc
  bool result;
  std::string buffer;  // afterwards; the buffer holds "earlier" before the call
};

HttpTestResponse Response(int status, std::string body) {
  HttpTestResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

// Takes the whole body and the number of bytes after which the server stops sending it.
HttpTestResponse CutOff(std::string body, std::size_t sent) {
  HttpTestResponse response = Response(200, std::move(body));
  response.cutOffAfter = sent;
  return response;
}

// HttpGet returns true as soon as an answer came, whatever its status and even when the body broke
// off: 120 of 300 bytes count as success. It returns false when the host is refused or is not a
// bare name, and then the buffer is left as it was.
TEST_F(HttpGetTest, FailureTable) {
  const std::string body = "$teams;id,integer,0;$1;$";
  const std::vector<FailureTableCase> cases = {
      {"ok", L"updates.test", Response(200, body), true, body},
      {"not found body", L"updates.test", Response(404, "<html>missing</html>"), true,
       "<html>missing</html>"},
      {"server error body", L"updates.test", Response(500, "oops"), true, "oops"},
      {"empty body", L"updates.test", Response(200, ""), true, ""},
      {"cut off mid-transfer", L"updates.test", CutOff(std::string(300, 'b'), 120), true,
       std::string(120, 'b')},
      {"connection refused", L"refused.test", std::nullopt, false, "earlier"},
      {"host with a port", L"updates.test:80", Response(200, body), false, "earlier"},
      {"host with a scheme", L"http://updates.test", Response(200, body), false, "earlier"},
      {"empty host", L"", Response(200, body), false, "earlier"},
  };
  for (const FailureTableCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.response) server_.Serve("/doc", *c.response);
    CDownloadBuffer buffer;
    // Text from before the call separates an empty body, which must clear the buffer, from a
    // request that failed, which must not touch it.
    ASSERT_TRUE(buffer.Append("earlier"));
    EXPECT_EQ(HttpGet(c.host, L"/doc", buffer), c.result);
    EXPECT_EQ(BufferText(buffer), c.buffer);
    EXPECT_EQ(buffer.Data()[buffer.Size()], '\0');
  }
  // Only the hosts that are bare host names of a reachable server were asked.
  EXPECT_EQ(server_.Targets(), std::vector<std::string>(5, "/doc"));
}

// Has the result HttpGet cannot give: whether the body arrived whole, was cut, or was never asked
// for.
struct WholeOrCutCase {
  const char* name;
  HttpTestResponse response;
  std::size_t maxSize;
  HttpGetResult result;
  std::string buffer;
};

// Stops at the same point as CutOff but resets the connection there instead of closing it, and
// bytes already sent may then be lost to the reader.
HttpTestResponse ResetAfter(std::string body, std::size_t sent) {
  HttpTestResponse response = CutOff(std::move(body), sent);
  response.resetAtCut = true;
  return response;
}

// Whole speaks of the transfer and not of the status, so a 404 page is whole too. The body has 55
// bytes, and cutting it after 44 ends it at "1,Rovers", just before the semicolon. A bound of 55
// lets it through; at 54 it is cut and the buffer is left empty.
TEST_F(HttpGetTest, TellsWhetherTheBodyArrivedWhole) {
  const std::string body = "$teams;id,integer,0;name,string,40;$1,Rovers;2,United;$";
  const std::vector<WholeOrCutCase> cases = {
      {"whole", Response(200, body), kMaxDocumentSize, HttpGetResult::kWhole, body},
      {"error page", Response(404, "missing"), kMaxDocumentSize, HttpGetResult::kWhole, "missing"},
      {"empty", Response(200, ""), kMaxDocumentSize, HttpGetResult::kWhole, ""},
      {"closed before the announced length", CutOff(body, 44), kMaxDocumentSize,
       HttpGetResult::kCut, body.substr(0, 44)},
      {"reset mid-row", ResetAfter(body, 44), kMaxDocumentSize, HttpGetResult::kCut,
       body.substr(0, 44)},
      {"exactly the bound", Response(200, body), body.size(), HttpGetResult::kWhole, body},
      {"one byte over the bound", Response(200, body), body.size() - 1, HttpGetResult::kCut, ""},
  };
  for (const WholeOrCutCase& c : cases) {
    SCOPED_TRACE(c.name);
    server_.Serve("/doc", c.response);
    CDownloadBuffer buffer;
    ASSERT_TRUE(buffer.Append("earlier"));
    EXPECT_EQ(HttpGetDocument(L"updates.test", L"/doc", buffer, c.maxSize), c.result);
    // What a reset leaves depends on what had been read before it; never more than was sent.
    if (!c.response.resetAtCut) {
      EXPECT_EQ(BufferText(buffer), c.buffer);
    }
    // Holds for the reset as well, whose exact remainder is not fixed: the buffer never has more
    // than the body's length or the point of the cut, whichever is smaller.
    EXPECT_LE(buffer.Size(), std::min(c.response.body.size(), c.response.cutOffAfter));
  }
  CDownloadBuffer buffer;
  // A refused connection gives the third result, so a caller can tell a request that got nowhere
  // from a body that broke off.
  EXPECT_EQ(HttpGetDocument(L"refused.test", L"/doc", buffer), HttpGetResult::kNotSent);
}

TEST_F(HttpGetTest, BodyOverTheBoundIsCutWhateverItsAnnouncedLength) {
  // Announced within the bound but sent beyond it: the server's length is a lie either way.
  HttpTestResponse response = Response(200, std::string(5000, 'x'));
  // In pieces of 1000 bytes the bound of 2500 falls inside the third one, not at the edge of a
  // write.
  response.pieceSize = 1000;
  server_.Serve("/doc", response);
  CDownloadBuffer buffer;
  EXPECT_EQ(HttpGetDocument(L"updates.test", L"/doc", buffer, 2500), HttpGetResult::kCut);
  // Just the upper limit is checked, since how much of the body is kept when it is cut is left
  // open here.
  EXPECT_LE(buffer.Size(), 2500u);
}

TEST_F(HttpGetTest, TricklingServerIsCutAtTheLowSpeedLimit) {
  // 40 s for the whole body at the trickle's pace.
  server_.Serve("/slow", TricklingResponse(std::string(160, 't')));
  // Has to live until the request is over, which is why it is a named object: a temporary would be
  // gone before the request starts.
  const ShortLowSpeedWindow window;

  CDownloadBuffer buffer;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpGetDocument(L"updates.test", L"/slow", buffer), HttpGetResult::kCut);
  // The trickle sends 160 bytes in 40 s, that is 4 a second, so 100 bytes would take 25 s. Fewer
  // than that shows that the transfer was given up well before its end.
  EXPECT_LT(buffer.Size(), 100u);
  // Well above the window, below the trickle's own end.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// A trickle just above the stall limit, by length or in endless chunks, ends at the deadline
// that grows with what the transfer carried: a second and a kilobyte a second here.
TEST_F(HttpGetTest, ATrickleAboveTheStallLimitEndsAtItsDeadline) {
  platform::HttpLimits limits;
  limits.deadlineSeconds = 1;
  limits.deadlineBytesPerSecond = 1024;
  platform::SetHttpLimits(limits);
  for (const auto framing :
       {HttpTestResponse::Framing::kLength, HttpTestResponse::Framing::kChunked}) {
    // 400 bytes a second, for a hundred seconds.
    HttpTestResponse trickle = Response(200, std::string(40000, 't'));
    trickle.pieceSize = 40;
    trickle.pause = std::chrono::milliseconds(100);
    trickle.framing = framing;
    server_.Serve("/slow", trickle);
    CDownloadBuffer buffer;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGetDocument(L"updates.test", L"/slow", buffer), HttpGetResult::kCut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_LT(buffer.Size(), 40000u);
  }
  platform::SetHttpLimits({});
}

TEST_F(HttpGetTest, BodyOfSeveralWritesArrivesWholeInReadsOfAtMost2047Bytes) {
  std::string body(5000, '\0');
  // The letters repeat every 26 bytes, and neither 700 nor 2047 is a multiple of 26, so a piece or
  // read that is lost or doubled changes the text and not just its length.
  for (std::size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<char>('a' + i % 26);
  HttpTestResponse response = Response(200, body);
  response.pieceSize = 700;
  server_.Serve("/big", response);

  CDownloadBuffer buffer;
  std::vector<std::size_t> reads;
  // The callback is given the size of each read, which makes the reads visible without changing
  // what lands in the buffer.
  ASSERT_TRUE(HttpGet(L"updates.test", L"/big", buffer,
                      [&reads](std::size_t size) { reads.push_back(size); }));
  EXPECT_EQ(BufferText(buffer), body);
  EXPECT_EQ(buffer.Data()[5000], '\0');
  // Two reads of 2047 bytes make 4094, so 5000 bytes need at least three. More are fine, as a read
  // may return less than its limit.
  EXPECT_GE(reads.size(), 3u);
  for (const std::size_t read : reads)
    EXPECT_LE(read, kReadChunkSize);
  // The sum shows that the callback reports each byte of the body once. The typed zero makes the
  // addition run in size_t instead of int.
  EXPECT_EQ(std::accumulate(reads.begin(), reads.end(), std::size_t{0}), body.size());
}

TEST_F(HttpGetTest, SecondCallReplacesTheBodyAndAFailedOneKeepsIt) {
  // The first body is the longer one on purpose: if the second were written over it without
  // clearing, its tail would show.
  server_.Serve("/first", 200, "first body, the longer one");
  server_.Serve("/second", 200, "second");
  CDownloadBuffer buffer;
  ASSERT_TRUE(HttpGet(L"updates.test", L"/first", buffer));
  ASSERT_TRUE(HttpGet(L"updates.test", L"/second", buffer));
  EXPECT_EQ(BufferText(buffer), "second");
  EXPECT_FALSE(HttpGet(L"refused.test", L"/first", buffer));
  EXPECT_EQ(BufferText(buffer), "second");
}

TEST_F(HttpGetTest, PathGoesIntoTheRequestLineUnchanged) {
  struct PathCase {
    std::wstring path;
    std::string requestLine;
  };
  // Blanks and semicolons stay as they are, and %20 is not escaped a second time. Characters
  // beyond ASCII go out as UTF-8, so U+00FC becomes the bytes C3 BC. An empty path is asked for as
  // a single slash.
  const std::vector<PathCase> cases = {
      {L"/admin/scorelane/update.php?lastchange=&leagues=",
       "GET /admin/scorelane/update.php?lastchange=&leagues= HTTP/1.1"},
      {L"/q?a=b c&d=1;7;", "GET /q?a=b c&d=1;7; HTTP/1.1"},
      {L"/f\u00fcr?x=%20\u00e9", "GET /f\xC3\xBCr?x=%20\xC3\xA9 HTTP/1.1"},
      {L"", "GET / HTTP/1.1"},
  };
  std::vector<std::string> expected;
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.requestLine);
    CDownloadBuffer buffer;
    // No body is set up for these paths. Any answer counts as success, and the test is about the
    // request line the server saw.
    EXPECT_TRUE(HttpGet(L"updates.test", c.path, buffer));
    expected.push_back(c.requestLine);
  }
  EXPECT_EQ(server_.RequestLines(), expected);
}

TEST_F(HttpGetTest, PathThatCannotBeSentIsNotSent) {
  // A line break would end the request line early and turn the rest of the path into a header. The
  // NUL needs the length 4 beside it, or the string would end before it and be an ordinary path.
  for (const std::wstring& path :
       {std::wstring(L"/a\r\nX-Injected: 1"), std::wstring(L"/a\nb"), std::wstring(L"/a\0b", 4)}) {
    CDownloadBuffer buffer;
    ASSERT_TRUE(buffer.Append("earlier"));
    EXPECT_FALSE(HttpGet(L"updates.test", path, buffer));
    EXPECT_EQ(BufferText(buffer), "earlier");
  }
  // Returning false is not enough: nothing may have reached the server, not even the part before
  // the break.
  EXPECT_TRUE(server_.RequestLines().empty());
}

// A port of the caller's, and an IPv6 address in brackets (mapped to the server here), reach
// the server; a port out of range or a bracket that holds no address sends nothing.
TEST_F(HttpGetTest, APortAndABracketedAddressAreAskedThere) {
  platform::SetHttpConnectTo({"[::1]:80:127.0.0.1:" + std::to_string(server_.Port())});
  server_.Serve("/doc", 200, "here");
  struct Case {
    std::wstring host;
    int port;
    bool sent;
  };
  // 0 and 65536 lie just outside the valid ports 1 to 65535. The last three hosts have an unclosed
  // bracket, a name where an address belongs, and a port in the host although the port has its own
  // argument.
  const Case cases[] = {
      {L"127.0.0.1", server_.Port(), true},
      {L"[::1]", 80, true},
      {L"127.0.0.1", 0, false},
      {L"127.0.0.1", 65536, false},
      {L"[::1", 80, false},
      {L"[updates.test]", 80, false},
      {L"[::1]:80", 80, false},
  };
  for (const Case& c : cases) {
    CDownloadBuffer buffer;
    EXPECT_EQ(HttpGet(c.host, c.port, L"/doc", buffer), c.sent)
        << platform::ToUtf8(c.host) << " port " << c.port;
    EXPECT_EQ(BufferText(buffer), c.sent ? "here" : "") << platform::ToUtf8(c.host);
  }
  // Two of the seven cases are sent, and the count shows that the other five did not reach the
  // server before they failed.
  EXPECT_EQ(server_.Targets().size(), 2u);
}

}  // namespace
