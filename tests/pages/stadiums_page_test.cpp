/*
 * Checks the HTML that the stadiums page builds from a small database, and what happens when its
 * form is submitted. The helpers at the top put the expected document together in page order:
 * start, country form, list table, end. The fixture fills the tables and registers the page before
 * each test. A test then opens an address and compares the document, whole or in part, so changes
 * to the data or language have to come before the opening.
 */
#include "pages/stadiums_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"

namespace {

const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#FFFFFF\">";
const std::wstring kEnd = L"</body></html>";
// The form submits with get, so Go leads to the action plus the select's name and the chosen
// value: with Germany chosen, stadiums?country=2.
const std::wstring kFormStart =
    L"<form name=\"SelectLeagues\" method=\"get\" action=\"stadiums\"><table width=\"100%\" "
    L"cellspacing=\"0\" cellpadding=\"2\"><tr valign=\"middle\">";
const std::wstring kFormEnd = L"<td><input type=\"submit\" value=\"Go\"/></td></tr></table></form>";
const std::wstring kListStart =
    L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr bgcolor=\"#C8CED3\"> "
    L"<td><font color=\"#000000\">Name</font></td> <td><font "
    L"color=\"#000000\">City</font></td></tr>";

// The country choice with the options in name order; selected is the id shown as chosen
// (0: none).
std::wstring Countries(int selected) {
  // Ids and names must match the rows that SetUp inserts. The order is by name and not by id, so 3
  // stands before 1 and 2.
  const std::vector<std::pair<int, std::wstring>> countries = {
      {3, L"Andorra"}, {1, L"England"}, {2, L"Germany"}};
  std::wstring html = L"<td>Country</td><td><select name=\"country\" size=\"1\">";
  for (const auto& [id, name] : countries) {
    html += std::wstring(id == selected ? L"<option selected value=\"" : L"<option value=\"") +
            std::to_wstring(id) + L"\">" + name + L"</option>";
  }
  return html + L"</select></td>";
}

struct Stadium {
  int id;
  std::wstring name, city;
};

// An empty vector still gives the table with its heading row, which is not the same as no table at
// all.
std::wstring List(const std::vector<Stadium>& stadiums) {
  std::wstring html = kListStart;
  for (size_t i = 0; i < stadiums.size(); ++i) {
    // Rows are striped starting with white: index 0 is #FFFFFF, 1 is #F0F0F0, 2 is #FFFFFF again.
    // The first literal is made a wstring because two character pointers cannot be added.
    html += std::wstring(L"<tr bgcolor=\"") + (i % 2 == 0 ? L"#FFFFFF" : L"#F0F0F0") +
            L"\"> <td><a href=\"stadium?id=" + std::to_wstring(stadiums[i].id) + L"\">" +
            stadiums[i].name + L"</a></td> <td>" + stadiums[i].city + L"</td> </tr>";
  }
  return html + L"</table>";
}

class StadiumsPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The tables must exist before the rows go in. The ids do not follow the names, and country 3
    // has no stadium, which makes both the sorting and the filter visible in the list.
    Run({program_tables::kCountries, program_tables::kStadiums,
         L"INSERT INTO countries (id, name) VALUES (1, 'England'), (2, 'Germany'), "
         L"(3, 'Andorra');",
         L"INSERT INTO stadiums (id, name, country, city, capacity, build, website) VALUES "
         L"(1, 'North Park', 1, 'Northtown', 30000, 1905, ''), "
         L"(2, 'Waldstadion', 2, 'Waldheim', 40000, 1925, NULL), "
         L"(3, 'Abbey & <Field>', 1, NULL, 5000, 1890, NULL), "
         L"(4, 'South Ground', 1, 'Southby', 12000, 1921, NULL);"});
    Register(L"stadiums", stadiums_);
  }

  CStadiumsPage stadiums_;
};

TEST_F(StadiumsPageTest, ListsTheStadiumsOfTheChosenCountry) {
  const Stadium abbey{3, L"Abbey &amp; &lt;Field&gt;", L""};
  const Stadium north{1, L"North Park", L"Northtown"};
  const Stadium south{4, L"South Ground", L"Southby"};
  const Stadium wald{2, L"Waldstadion", L"Waldheim"};
  const auto page = [](int selected, const std::wstring& list) {
    return kStart + kFormStart + Countries(selected) + kFormEnd + list + kEnd;
  };
  // The marked option and the filter are separate: country 9 filters the list down to nothing but
  // has no option to mark, while x filters nothing. In the address ending in 2. the full stop
  // after the number is ignored.
  const std::vector<AddressCase> cases = {
      {"all countries", L"stadiums", page(0, List({abbey, north, south, wald}))},
      {"one country", L"stadiums?country=1", page(1, List({abbey, north, south}))},
      {"another country", L"stadiums?country=2.", page(2, List({wald}))},
      {"country without stadiums", L"stadiums?country=3", page(3, List({}))},
      {"country without a row", L"stadiums?country=9", page(0, List({}))},
      {"country not a number", L"stadiums?country=x", page(0, List({abbey, north, south, wald}))},
  };
  ExpectDocuments(cases);
}

TEST_F(StadiumsPageTest, MissingTablesLeaveOutTheirParts) {
  struct Case {
    const char* what;
    std::wstring drop;
    std::wstring expected;
  };
  // The drops add up: the second case runs with the countries already gone, so its form is still
  // only the button. The order of the cases therefore matters.
  const std::vector<Case> cases = {
      {"no countries: the form keeps only its button", L"DROP TABLE countries;",
       kStart + kFormStart + kFormEnd + List({{2, L"Waldstadion", L"Waldheim"}}) + kEnd},
      {"no stadiums either: no list table", L"DROP TABLE stadiums;",
       kStart + kFormStart + kFormEnd + kEnd},
  };
  for (const Case& c : cases) {
    Run({c.drop});
    ASSERT_TRUE(Open(L"stadiums?country=2")) << c.what;
    EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(c.expected)) << c.what;
  }
}

// North Park lies in England, so it tells the full list from the one for Germany: absent after the
// submit, there again after Back.
TEST_F(StadiumsPageTest, SubmittedCountryReopensThePageAsANewEntry) {
  ASSERT_TRUE(Open(L"stadiums"));
  const HWND first = Viewer();
  Hotspot(L"stadiums?country=2");
  ASSERT_EQ(PageManager().History().size(), 2u);
  EXPECT_EQ(PageManager().History().back().address, L"stadiums?country=2");
  EXPECT_FALSE(platform::headless::StateOf(first)) << "the old viewer is gone";
  EXPECT_NE(Document().find(L"<option selected value=\"2\">Germany</option>"), std::wstring::npos);
  EXPECT_EQ(Document().find(L"North Park"), std::wstring::npos);

  ASSERT_TRUE(Back());
  EXPECT_NE(Document().find(L"North Park"), std::wstring::npos);
  const RECT rect = platform::headless::StateOf(Viewer())->rect;
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.bottom, 588);
}

TEST_F(StadiumsPageTest, LabelsAreTranslatedButTheButtonIsNot) {
  // The table holds a translation for Go as well, so the unchanged button below is not just a
  // missing entry.
  Run(
      InGerman(L"(1, 'Country', 'Land'), "
               L"(2, 'Name', 'Stadion'), (3, 'City', 'Ort'), (4, 'Go', 'Los')"));
  ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
  ASSERT_TRUE(Open(L"stadiums?country=2"));
  const std::wstring doc = Document();
  EXPECT_NE(doc.find(L"<td>Land</td>"), std::wstring::npos);
  EXPECT_NE(doc.find(L"<font color=\"#000000\">Stadion</font></td> <td><font "
                     L"color=\"#000000\">Ort</font>"),
            std::wstring::npos);
  EXPECT_NE(doc.find(L"value=\"Go\""), std::wstring::npos);
}

}  // namespace
