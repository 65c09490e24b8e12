// Request heads read into their parts as the server has always read them: which heads are
// malformed (and what of them is kept for the log), how targets, parameters and field values
// are decoded, and which of a repeated name counts.
#include "tools/serve/http_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A wrong method, version or word count is found after the line is split, so its method and target
// are still expected. A bare line feed or a NUL in the request line leaves both empty.
TEST(HttpRequestTest, MalformedHeadsKeepWhatWasReadForTheLog) {
  struct Case {
    std::string head;
    bool malformed;
    std::string method;
    std::string target;
  };
  const std::string end = "Host: x\r\n\r\n";
  const std::vector<Case> cases = {
      {"GET /a?b=1 HTTP/1.1\r\n" + end, false, "GET", "/a?b=1"},
      {"GET  /a   HTTP/1.0\r\n" + end, false, "GET", "/a"},
      {"POST /a HTTP/1.1\r\n" + end, false, "POST", "/a"},
      {"FOO /a HTTP/1.1\r\n" + end, true, "FOO", "/a"},
      {"get /a HTTP/1.1\r\n" + end, true, "get", "/a"},
      {"GET /a HTTP/2.0\r\n" + end, true, "GET", "/a"},
      {"GET /a HTTP/1.1 x\r\n" + end, true, "GET", "/a"},
      {"GET /a\r\n\r\n", true, "GET", "/a"},
      {"GARBAGE\r\n\r\n", true, "GARBAGE", ""},
      {"GET /a?b?c HTTP/1.1\r\n" + end, true, "GET", "/a?b?c"},
      {"GET /a HTTP/1.1\n" + end, true, "", ""},
      {std::string("GET /a\0b HTTP/1.1\r\n", 19) + end, true, "", ""},
      {"GET /a HTTP/1.1\r\nHost: x\n\n", true, "GET", "/a"},
      {"GET /a HTTP/1.1\r\nX-Long: " + std::string(kMaxHeaderLine, 'a') + "\r\n\r\n", true, "GET",
       "/a"},
      {"GET /a HTTP/1.1\r\nX-Long: " + std::string(kMaxHeaderLine - 10, 'a') + "\r\n\r\n", false,
       "GET", "/a"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters so that a failing long row does not flood the output.
    SCOPED_TRACE(c.head.substr(0, 40));
    const HttpRequest request = ParseHttpRequest(c.head);
    EXPECT_EQ(request.malformed, c.malformed);
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.target, c.target);
  }
}

TEST(HttpRequestTest, PathsParametersAndFieldsAreDecodedAndTheFirstOfANameCounts) {
  const HttpRequest request = ParseHttpRequest(
      "GET /%74eam%u0073.txt%2?a=1+2&b=%3B4;&a=3&=lone&c=x=y&d HTTP/1.1\r\n"
      "Host: files%2Etest\r\nno colon here\r\nbare line\nIf-None-Match:  \"x\" \t\r\n"
      "Empty:\r\nhost: second\r\nX-Wide: %u00e9%uD800!\r\n\r\n");
  // Holds although two field lines have no colon: such lines are passed over and do not spoil the
  // head.
  ASSERT_FALSE(request.malformed);
  // %74 and %u0073 become t and s, while the unfinished %2 stays as written.
  EXPECT_EQ(request.path, "/teams.txt%2");
  EXPECT_EQ(request.Param("a"), "1 2");
  // Only & parts parameters here, so both the decoded and the plain semicolon belong to the value.
  EXPECT_EQ(request.Param("b"), ";4;");
  EXPECT_EQ(request.Param("lone"), "");
  EXPECT_TRUE(request.HasParam("lone"));
  // With two equals signs, the value is what follows the last one.
  EXPECT_EQ(request.Param("c"), "y");
  EXPECT_TRUE(request.HasParam("d"));
  EXPECT_FALSE(request.HasParam("e"));
  EXPECT_EQ(request.Header("HOST"), "files.test");
  EXPECT_EQ(request.Header("if-none-match"), "\"x\"");
  // A field with an empty value counts as absent, unlike the parameter lone above.
  EXPECT_FALSE(request.HasHeader("Empty"));
  EXPECT_FALSE(request.HasHeader("bare line"));
  // %u00e9 becomes two UTF-8 bytes; %uD800, half of a surrogate pair, is dropped.
  EXPECT_EQ(request.Header("X-Wide"), "\xC3\xA9!");
  EXPECT_EQ(DecodeUrl("%zz%4", false), "%zz%4");
  EXPECT_EQ(DecodeUrl("a+b", false), "a+b");
}

}  // namespace
