/*
 * Checks the profile that the team page builds for the team in its address, and the links that
 * lead away from it. TeamDocument turns a Profile into the whole expected document, with Row
 * giving the plain two-column lines. The fixture registers the team page together with a real
 * stadium page and a blank page for the graph, so both links can be followed. Tests open an
 * address and then read the document, the viewer or the history.
 */
#include "pages/team_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/stadium_page.h"
#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"

namespace {

// A page that only records that it was opened; stands in for pages this test does not cover.

const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";
const std::wstring kEnd = L"</body></html>";

// The texts go into the expected HTML unchanged, so special characters such as an ampersand have
// to be given already escaped.
struct Profile {
  std::wstring name, country, fname, nname, colors;
  int stadiumId;
  std::wstring stadium, phone, fax, homepage, mail;
};

std::wstring Row(const wchar_t* colour, const std::wstring& label, const std::wstring& value) {
  return L"<tr bgcolor=\"" + std::wstring(colour) + L"\"> <td>" + label + L"</td> <td>" + value +
         L"</td> </tr>";
}

// Must agree with team 1 in SetUp and with the rows it points to: country 1 is England, stadium 1
// is North Park.
const Profile kNorthtown{
    L"Northtown",  L"England", L"Northtown FC", L"The North",        L"red",      1,
    L"North Park", L"01 23",   L"01 24",        L"http://n.example", L"n@example"};

// The document of the team page for team (the identifier of its address) with these values.
std::wstring TeamDocument(int team, const Profile& p, const std::wstring& countryLabel = L"Country",
                          const std::wstring& graphLabel = L"Graph") {
  // The colours alternate below the heading: Country plain, Full Name shaded, and so on to Mail
  // plain and the graph link shaded. A row added in between shifts the colours of the rows after
  // it.
  const wchar_t* plain = L"#FFFFFF";
  const wchar_t* shaded = L"#F0F0F0";
  // The stadium link ends in a blank after its number, while the graph link does not. The labels
  // for Country and Graph can be replaced, the others are fixed. The founding date and the member
  // count from the teams table do not appear in the document.
  return kStart + L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">" +
         L"<tr bgcolor=\"#C8CED3\"> <td colspan=\"2\"> <font color=\"#000000\"><h2>" + p.name +
         L"</h2></font> </td> </tr>" + Row(plain, countryLabel, p.country) +
         Row(shaded, L"Full Name", p.fname) + Row(plain, L"Nick Name", p.nname) +
         Row(shaded, L"Colors", p.colors) +
         Row(plain, L"Stadium",
             L"<a href=\"stadium?id=" + std::to_wstring(p.stadiumId) + L" \">" + p.stadium +
                 L"</a>") +
         Row(shaded, L"Phone", p.phone) + Row(plain, L"Fax", p.fax) +
         Row(shaded, L"Homepage", p.homepage) + Row(plain, L"Mail", p.mail) +
         L"<tr bgcolor=\"#F0F0F0\"> <td></td> <td align=\"right\"><a href=\"teamgraph?id=" +
         std::to_wstring(team) + L"\">" + graphLabel + L"</a></td> </tr>" + L"</table>" + kEnd;
}

class TeamPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Teams 3 and 4 each point to one row that does not exist, country 9 and stadium 9, so each
    // makes a different lookup fail.
    Run({program_tables::kCountries, program_tables::kStadiums, program_tables::kTeams,
         L"INSERT INTO countries (id, name) VALUES (1, 'England'), (2, 'Germany');",
         L"INSERT INTO stadiums (id, name, country, city, capacity, build, website) VALUES "
         L"(1, 'North Park', 1, 'Northtown', 30000, 1905, ''), "
         L"(2, 'South & <Ground>', 1, 'Southby', 12000, 1921, NULL);",
         L"INSERT INTO teams (id, name, country, fname, nname, founded, colors, members, "
         L"stadium, phone, fax, homepage, mail) VALUES "
         L"(1, 'Northtown', 1, 'Northtown FC', 'The North', '1905-05-01', 'red', 1200, 1, "
         L"'01 23', '01 24', 'http://n.example', 'n@example'), "
         L"(2, 'Rovers & <Co>', 2, NULL, NULL, NULL, NULL, NULL, 2, NULL, NULL, NULL, NULL), "
         L"(3, 'Nowhere', 9, 'x', 'x', NULL, 'x', 0, 1, '', '', '', ''), "
         L"(4, 'Homeless', 1, 'x', 'x', NULL, 'x', 0, 9, '', '', '', '');"});
    Register(L"team", team_);
    Register(L"stadium", stadium_);
    Register(L"teamgraph", graph_);
  }

  CTeamPage team_;
  CStadiumPage stadium_;
  CBlankPage graph_;
};

TEST_F(TeamPageTest, ShowsTheProfileOfTheAddressedTeam) {
  const Profile rovers{L"Rovers &amp; &lt;Co&gt;",    L"Germany", L"", L"", L"", 2,
                       L"South &amp; &lt;Ground&gt;", L"",        L"", L"", L""};
  // A profile needs its team, country and stadium rows. If one of them is missing, or the address
  // gives no usable number, the document is just its start and end, without an empty table.
  const std::vector<AddressCase> cases = {
      {"plain identifier", L"team?id=1", TeamDocument(1, kNorthtown)},
      {"identifier with a full stop", L"team?id=1.", TeamDocument(1, kNorthtown)},
      {"NULL values and unescaped names", L"team?id=2", TeamDocument(2, rovers)},
      {"no such team", L"team?id=99", kStart + kEnd},
      {"country row missing", L"team?id=3", kStart + kEnd},
      {"stadium row missing", L"team?id=4", kStart + kEnd},
      {"identifier not a number", L"team?id=x", kStart + kEnd},
      {"no identifier", L"team", kStart + kEnd},
  };
  ExpectDocuments(cases);
}

TEST_F(TeamPageTest, LabelsAreTranslated) {
  Run(
      InGerman(L"(1, 'Country', 'Land'), "
               L"(2, 'Graph', 'Verlauf'), (3, 'Mail', '')"));
  // The rows go in before the language is loaded, and the page is opened last, so that its
  // document is built with the new labels.
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  ASSERT_TRUE(Open(L"team?id=1"));
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(TeamDocument(1, kNorthtown, L"Land", L"Verlauf")));
}

TEST_F(TeamPageTest, CoversTheClientAreaAndLeavesNoViewerBehind) {
  ASSERT_TRUE(Open(L"team?id=1"));
  const HWND viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  const RECT rect = platform::headless::StateOf(viewer)->rect;
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 480);
  EXPECT_EQ(rect.bottom, 588);

  Hotspot(L"teamgraph?id=1");
  EXPECT_EQ(PageManager().History().back().address, L"teamgraph?id=1");
  EXPECT_FALSE(platform::headless::StateOf(viewer)) << "closing destroys the viewer";
}

TEST_F(TeamPageTest, StadiumLinkWithItsBlankOpensThatStadium) {
  ASSERT_TRUE(Open(L"team?id=1"));
  // This is the link exactly as the document holds it. The history keeps the blank, and the number
  // before it still selects stadium 1.
  Hotspot(L"stadium?id=1 ");
  EXPECT_EQ(PageManager().History().back().address, L"stadium?id=1 ");
  EXPECT_NE(Document().find(L"<h2>North Park</h2>"), std::wstring::npos)
      << platform::ToUtf8(Document());
}

TEST_F(TeamPageTest, LinkToAnUnknownPageKeepsThePage) {
  ASSERT_TRUE(Open(L"team?id=1"));
  const HWND viewer = Viewer();
  const std::wstring before = Document();
  Hotspot(L"nosuchpage?id=1");
  // The same handle and the same text show that the page stayed open, and a history of one entry
  // shows that the failed address was not recorded.
  EXPECT_EQ(Viewer(), viewer);
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(PageManager().History().size(), 1u);
}

}  // namespace
