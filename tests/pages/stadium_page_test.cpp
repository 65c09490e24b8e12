/*
 * Checks the page for a single stadium by opening it at different addresses and comparing the
 * document with markup built from a Facts value. The fixture's rows cover complete data, NULL
 * columns, a country that does not exist and a large capacity. When nothing can be shown, the
 * expected document is just kStart followed by kEnd. The last test covers the viewer's size and
 * following a link to another page.
 */
#include "pages/stadium_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/page_test.h"

namespace {

const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";
const std::wstring kEnd = L"</body></html>";

// All text, numbers included, and already escaped, because StadiumDocument inserts it unchanged.
// The initializers below depend on this field order.
struct Facts {
  std::wstring name, country, city, capacity, build, website;
};

std::wstring Row(const wchar_t* colour, const wchar_t* label, const std::wstring& value) {
  return L"<tr bgcolor=\"" + std::wstring(colour) + L"\"> <td>" + label + L"</td> <td>" + value +
         L"</td> </tr>";
}

// Each fact keeps its row even when its value is empty, so missing data never shifts the
// alternating colours.
std::wstring StadiumDocument(const Facts& f) {
  return kStart + L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">" +
         L"<tr bgcolor=\"#C8CED3\"> <td colspan=\"2\"> <font color=\"#000000\"><h2>" + f.name +
         L"</h2></font></td> </tr>" + Row(L"#FFFFFF", L"Country", f.country) +
         Row(L"#F0F0F0", L"City", f.city) + Row(L"#FFFFFF", L"Capacity", f.capacity) +
         Row(L"#F0F0F0", L"Built in", f.build) + Row(L"#FFFFFF", L"Homepage", f.website) +
         L"</table>" + kEnd;
}

class StadiumPageTest : public PageTest {
 protected:
  // Stadium 3 points to country 7, which has no row. Stadium 2 combines NULL columns with a name
  // that needs escaping.
  void SetUp() override {
    PageTest::SetUp();
    Run({program_tables::kCountries, program_tables::kStadiums,
         L"INSERT INTO countries (id, name) VALUES (1, 'England'), (2, 'Germany');",
         L"INSERT INTO stadiums (id, name, country, city, capacity, build, website) VALUES "
         L"(1, 'North Park', 1, 'Northtown', 30000, 1905, 'http://park.example'), "
         L"(2, 'Wald & <Stadion>', 2, NULL, NULL, NULL, NULL), "
         L"(3, 'Lost Ground', 7, 'Nowhere', 100, 1950, ''), "
         L"(4, 'Mega Bowl', 1, 'Bigtown', 1234567, 2006, '');"});
    Register(L"stadium", stadium_);
  }

  CStadiumPage stadium_;
};

TEST_F(StadiumPageTest, ShowsTheAddressedStadium) {
  const std::wstring park = StadiumDocument(
      {L"North Park", L"England", L"Northtown", L"30000", L"1905", L"http://park.example"});
  // The identifier may be followed by a blank or a full stop and still means 1. NULL numbers
  // appear as 0, NULL text as nothing. A stadium whose country is missing gives the same empty
  // document as an unknown id.
  const std::vector<AddressCase> cases = {
      {"plain identifier", L"stadium?id=1", park},
      {"blank after the identifier", L"stadium?id=1 ", park},
      {"full stop after the identifier", L"stadium?id=1.", park},
      {"NULL values and an unescaped name", L"stadium?id=2",
       StadiumDocument({L"Wald &amp; &lt;Stadion&gt;", L"Germany", L"", L"0", L"0", L""})},
      {"digits without separators", L"stadium?id=4",
       StadiumDocument({L"Mega Bowl", L"England", L"Bigtown", L"1234567", L"2006", L""})},
      {"country row missing", L"stadium?id=3", kStart + kEnd},
      {"no such stadium", L"stadium?id=99", kStart + kEnd},
      {"no identifier", L"stadium", kStart + kEnd},
  };
  ExpectDocuments(cases);
}

TEST_F(StadiumPageTest, WithoutTablesTheDocumentIsEmpty) {
  // The stadiums table stays, so losing the countries alone is enough to empty the document.
  Run({L"DROP TABLE countries;"});
  ASSERT_TRUE(Open(L"stadium?id=1"));
  EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(kStart + kEnd));
}

TEST_F(StadiumPageTest, CoversTheClientAreaAndNavigatesToFollowedLinks) {
  // A second page of the same kind under another name gives the link somewhere to lead, and its
  // document shows that the id in the followed address was used.
  CStadiumPage other;
  Register(L"other", other);
  ASSERT_TRUE(Open(L"stadium?id=1"));
  const HWND viewer = Viewer();
  // The state is dereferenced on the next line without a check, so the test must stop here if no
  // viewer exists.
  ASSERT_NE(viewer, nullptr);
  const RECT rect = platform::headless::StateOf(viewer)->rect;
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right - rect.left, 480);
  EXPECT_EQ(rect.bottom - rect.top, 588);

  Hotspot(L"other?id=4");
  EXPECT_EQ(PageManager().History().back().address, L"other?id=4");
  EXPECT_FALSE(platform::headless::StateOf(viewer)) << "closing destroys the viewer";
  EXPECT_NE(Document().find(L"<h2>Mega Bowl</h2>"), std::wstring::npos);
}

}  // namespace
