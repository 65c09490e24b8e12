// Texts from the database come from the update server, an outside party: whatever markup a name
// holds, every page shows it as text, and the page's links, forms and tables stay those the page
// writes itself.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "league/column_values.h"
#include "pages/game_page.h"
#include "pages/games_page.h"
#include "pages/html.h"
#include "pages/league_page.h"
#include "pages/overview_page.h"
#include "pages/table_page.h"
#include "pages/team_page.h"
#include "platform/text.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"

namespace {

// Stands in for the pages a link in a name would reach: counts its openings.
struct CCountingPage {
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAGEOPEN) ++opens;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  int opens = 0;
};

// What an update server could send as a text, and the text of the document that shows it.
struct HostileText {
  const char* what;
  std::wstring text;
  std::wstring shown;
};

// As team names, each within the 50 characters of the name column.
const std::vector<HostileText> kHostileNames = {
    {"a link that saves a result", L"<a href=\"saveresult?teamhgoals=9&teamggoals=9\">",
     L"&lt;a href=&quot;saveresult?teamhgoals=9&amp;teamggoals=9&quot;&gt;"},
    {"a link that starts an update", L"<a href=\"update\">Rovers</a>",
     L"&lt;a href=&quot;update&quot;&gt;Rovers&lt;/a&gt;"},
    {"markup that ends the table and hides what follows",
     L"R</td></tr></table><table style=\"display:none\">",
     L"R&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;table style=&quot;display:none&quot;&gt;"},
    {"a quote and a form", L"R\" <form action=\"saveresult\"><input type=submit>",
     L"R&quot; &lt;form action=&quot;saveresult&quot;&gt;&lt;input type=submit&gt;"},
    {"entities", L"Rovers &amp; &lt;Co&gt; &nbsp;",
     L"Rovers &amp;amp; &amp;lt;Co&amp;gt; &amp;nbsp;"},
};

// A name no page writes by itself, so that every place it shows can be found.
const std::wstring kPlainName = L"Plainname";

struct PageCase {
  const char* what;
  std::wstring address;
};

const std::vector<PageCase> kPages = {
    {"game page", L"game?id=1"},
    {"table page", L"table?league=1&season=2007&day=1"},
    {"overview", L"main"},
    {"games page", L"games?league=1&season=2007&day=1"},
    {"league page", L"league?league=1&season=2007&day=1"},
    {"team page", L"team?id=1"},
};

std::wstring ReplacedAll(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (std::size_t at = text.find(from); at != std::wstring::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Every link target the document holds, as written.
std::vector<std::wstring> Hrefs(const std::wstring& document) {
  static const std::wregex href(L"href=\"([^\"]*)\"");
  std::vector<std::wstring> targets;
  for (std::wsregex_iterator it(document.begin(), document.end(), href), end; it != end; ++it) {
    targets.push_back((*it)[1].str());
  }
  return targets;
}

class HostileTextTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Run({program_tables::kLeagues, program_tables::kCountries, program_tables::kPlayers,
         program_tables::kReferees, program_tables::kTeams, program_tables::kStadiums,
         program_tables::kGames, program_tables::kGoals, program_tables::kTables,
         program_tables::kDays, L"INSERT INTO leagues (id, name) VALUES (1, 'Premier');",
         L"INSERT INTO countries (id, name) VALUES (1, 'England');",
         L"INSERT INTO stadiums (id, name, country, city, capacity, build, website) VALUES "
         L"(1, 'North Park', 1, 'Northtown', 30000, 1905, '');",
         L"INSERT INTO teams (id, name, country, stadium) VALUES (1, 'Plainname', 1, 1), "
         L"(2, 'Southby', 1, 1);",
         // Game 1 has its result fixed, so that the game page shows no form of its own.
         L"INSERT INTO games (id, league, season, day, teamh, teamg, result, resultp, date, "
         L"stadium, spectators, referee) VALUES "
         L"(1, 1, 2007, 1, 1, 2, '2:0', '1:0', '2007-03-17 15:00:00', 1, 25000, 0);",
         L"INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, "
         L"draws, looses, goals, diff, points) VALUES "
         L"(1, 1, 2007, 1, 1, 1, 0, 1, 1, 0, 0, '2:0', 2, 3), "
         L"(2, 1, 2007, 1, 2, 2, 0, 1, 0, 0, 1, '0:2', -2, 0);",
         L"INSERT INTO days (id, league, year, day) VALUES (1, 1, 2007, 1);"});
    Register(L"game", game_);
    Register(L"table", table_);
    Register(L"main", overview_);
    Register(L"games", games_);
    Register(L"league", league_);
    Register(L"team", team_);
    Register(L"stadium", blank_);
    Register(L"teamgraph", blank_);
    Register(L"update", elsewhere_);
    Register(L"saveresult", elsewhere_);
  }

  void NameTeamOne(const std::wstring& name) {
    Run({L"UPDATE teams SET name='" + name + L"' WHERE id=1"});
  }

  std::wstring StoredResult() {
    CRowset rowset;
    if (!rowset.Execute(L"SELECT result FROM games WHERE id=1") || rowset.FirstRow() != S_OK)
      return L"<none>";
    return ColumnText(rowset, L"result");
  }

  CGamePage game_;
  CTablePage table_;
  COverviewPage overview_;
  CGamesPage games_;
  CLeaguePage league_;
  CTeamPage team_;
  CBlankPage blank_;
  CCountingPage elsewhere_;
};

}  // namespace

// The document with a hostile name is the one with a plain name, the plain name replaced by the
// hostile one as text: not one element, attribute, link or form more or less.
TEST_F(HostileTextTest, EveryPageShowsTheNameAsTextAndNothingMore) {
  for (const PageCase& page : kPages) {
    SCOPED_TRACE(page.what);
    NameTeamOne(kPlainName);
    ASSERT_TRUE(Open(page.address));
    const std::wstring plain = Document();
    ASSERT_NE(plain.find(kPlainName), std::wstring::npos) << "the page shows no team name";
    for (const HostileText& hostile : kHostileNames) {
      SCOPED_TRACE(hostile.what);
      NameTeamOne(hostile.text);
      ASSERT_TRUE(Open(page.address));
      EXPECT_EQ(platform::ToUtf8(Document()),
                platform::ToUtf8(ReplacedAll(plain, kPlainName, hostile.shown)));
    }
  }
}

// Whatever the user follows on a page showing a hostile name, no result changes and nothing
// that a link in the name names opens.
TEST_F(HostileTextTest, FollowingAnyLinkOfThePageActsOnNothingTheNameNames) {
  for (const HostileText& hostile : kHostileNames) {
    SCOPED_TRACE(hostile.what);
    NameTeamOne(hostile.text);
    for (const PageCase& page : kPages) {
      SCOPED_TRACE(page.what);
      ASSERT_TRUE(Open(page.address));
      for (const std::wstring& target : Hrefs(Document())) {
        SCOPED_TRACE(platform::ToUtf8(target));
        EXPECT_EQ(target.rfind(L"saveresult", 0), std::wstring::npos);
        EXPECT_EQ(target.rfind(L"update", 0), std::wstring::npos);
        ASSERT_TRUE(Open(page.address));
        Hotspot(target);
      }
    }
  }
  EXPECT_EQ(StoredResult(), L"2:0");
  EXPECT_EQ(elsewhere_.opens, 0) << "only the pages' own links open pages, none of these";
}

// The team page shows the homepage and the mail address as text, never as a link, whatever
// they hold: its only links are the stadium and the graph.
TEST_F(HostileTextTest, TheTeamPagesHomepageAndMailFromTheDataAreText) {
  struct Case {
    const char* what;
    std::wstring address;
  };
  const std::vector<Case> cases = {
      {"a web address", L"http://127.0.0.1:8080/club"},
      {"a target that saves a result", L"saveresult?teamhgoals=9&teamggoals=9"},
      {"a link to the update", L"<a href=\"update\">home</a>"},
      {"a quote that would end an attribute", L"x\" href=\"update"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run({L"UPDATE teams SET homepage='" + c.address + L"', mail='" + c.address + L"' WHERE id=1"});
    ASSERT_TRUE(Open(L"team?id=1"));
    const std::wstring document = Document();
    const std::wstring shown = HtmlText(c.address);
    EXPECT_NE(document.find(L"<td>Homepage</td> <td>" + shown + L"</td>"), std::wstring::npos);
    EXPECT_NE(document.find(L"<td>Mail</td> <td>" + shown + L"</td>"), std::wstring::npos);
    EXPECT_EQ(Hrefs(document), (std::vector<std::wstring>{L"stadium?id=1 ", L"teamgraph?id=1"}));
  }
}

// The translations arrive from the update server too: a label in the active language is shown
// as text on every page, and following the page's links opens nothing a translation names.
TEST_F(HostileTextTest, TranslatedLabelsAreTextToo) {
  const std::vector<HostileText> cases = {
      {"a link that starts an update", L"<a href=\"update\">Go</a>",
       L"&lt;a href=&quot;update&quot;&gt;Go&lt;/a&gt;"},
      {"markup that ends the table", L"</td></tr></table><form action=\"saveresult\">",
       L"&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;form action=&quot;saveresult&quot;&gt;"},
  };
  for (const HostileText& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring rows;
    int id = 0;
    for (const wchar_t* word : {L"Day", L"Days", L"Games", L"Table", L"Stadium", L"Graph"}) {
      if (id != 0) rows += L", ";
      ++id;
      rows += L"(" + std::to_wstring(id) + L", '" + word + L"', '" + c.text + L"')";
    }
    Run({L"DROP TABLE IF EXISTS translations", L"DROP TABLE IF EXISTS settings"});
    Run(InGerman(rows));
    ASSERT_TRUE(LoadLanguage(ProcessDatabase()));
    for (const PageCase& page : kPages) {
      SCOPED_TRACE(page.what);
      ASSERT_TRUE(Open(page.address));
      const std::wstring document = Document();
      // The overview's table has no label but its column abbreviations, which stay English.
      if (page.address != L"main") {
        EXPECT_NE(document.find(c.shown), std::wstring::npos);
      }
      EXPECT_EQ(document.find(c.text), std::wstring::npos);
      for (const std::wstring& target : Hrefs(document)) {
        ASSERT_TRUE(Open(page.address));
        Hotspot(target);
      }
    }
  }
  EXPECT_EQ(StoredResult(), L"2:0");
  EXPECT_EQ(elsewhere_.opens, 0);
}
