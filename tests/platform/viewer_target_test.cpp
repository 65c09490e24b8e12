#include "platform/gtk/viewer_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TargetCase {
  const char* name;
  const char* uri;  // as WebKit reports the followed address
  bool formSubmission;
  std::wstring expected;
};

const std::vector<TargetCase> kCases = {
    {"link with two fields", "scorelane://pages/league?league=1&season=2007", false,
     L"league?league=1&season=2007"},
    {"link with one field", "scorelane://pages/game?id=5", false, L"game?id=5"},
    {"bare page name", "scorelane://pages/main", false, L"main"},
    {"base only", "scorelane://pages/", false, L""},
    {"get form", "scorelane://pages/saveresult?teamhgoals=2&teamggoals=0", true,
     L"saveresult?teamhgoals=2&teamggoals=0"},
    {"link with blank and non-ASCII", "scorelane://pages/team?name=M%C3%B6nchengladbach%20S%C3%BCd",
     false, L"team?name=M\u00f6nchengladbach S\u00fcd"},
    {"form with blank and non-ASCII", "scorelane://pages/team?name=M%C3%B6nchengladbach+S%C3%BCd",
     true, L"team?name=M\u00f6nchengladbach S\u00fcd"},
    {"form keeps an encoded plus apart from a blank", "scorelane://pages/find?q=1%2B1+2", true,
     L"find?q=1+1 2"},
    {"link keeps its plus", "scorelane://pages/find?q=a+b", false, L"find?q=a+b"},
    {"form plus before the query stays", "scorelane://pages/a+b?x=1+2", true, L"a+b?x=1 2"},
    {"absolute address kept whole", "http://example.org/x", false, L"http://example.org/x"},
    {"other scheme's path is not stripped", "scorelane://other/x", false, L"scorelane://other/x"},
    {"percent at the end kept", "scorelane://pages/x?p=100%", false, L"x?p=100%"},
    {"percent with one digit kept", "scorelane://pages/x?p=%4", false, L"x?p=%4"},
    {"percent without hex digits kept", "scorelane://pages/x?p=%zz", false, L"x?p=%zz"},
    {"malformed UTF-8 becomes a replacement", "scorelane://pages/x?p=%FF", false, L"x?p=\ufffd"},
    {"encoded percent decoded once", "scorelane://pages/x?p=%2541", false, L"x?p=%41"},
};

TEST(ViewerTargetTest, RecoversTheTargetAsWritten) {
  for (const TargetCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::gtk::ViewerTarget(c.uri, c.formSubmission), c.expected);
  }
}

}  // namespace
