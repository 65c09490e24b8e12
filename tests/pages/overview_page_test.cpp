#include "pages/overview_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/banner_image.h"
#include "platform/program_path.h"
#include "platform/text.h"
#include "testing/gif_file.h"
#include "tests/data/program_tables.h"
#include "tests/pages/document_case.h"
#include "tests/pages/page_test.h"
#include "tests/pages/seasons_fixture.h"

namespace {

const std::wstring kStart = L"<html><head></head> <body link=\"005000\" alink=\"#FF0000\">";

std::wstring OverviewDocument(const std::vector<Standing>& rows) {
  return kStart + StandingsTable(rows) + kEnd;
}

// League 1 after matchday 10, in position order, with these row colours.
std::vector<Standing> PremierTable(std::vector<const wchar_t*> colours) {
  return {{1, 1, L"Northtown", 10, 7, 2, 1, L"20:8", L"23", colours[0]},
          {2, 2, L"Southby", 10, 6, 2, 2, L"15:9", L"20", colours[1]},
          {3, 3, L"Rovers &amp; &lt;Co&gt;", 10, 5, 1, 4, L"12:12", L"16", colours[2]},
          {4, 4, L"Eastham", 10, 2, 1, 7, L"", L"", colours[3]}};
}

// League 2 after matchday 4, the matchday before its current one.
std::vector<Standing> ChampionshipTable() {
  return {{1, 5, L"Westfield", 4, 4, 0, 0, L"9:1", L"12", kPlain},
          {2, 4, L"Eastham", 4, 3, 0, 1, L"7:3", L"9", kShaded}};
}

// Two leagues whose current matchdays (today is 2007-05-01) are 10 and 5. League 2 has no
// standings for matchday 5 yet. Rows of other matchdays and seasons must not show.
class OverviewPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Run({program_tables::kLeagues, program_tables::kTeams, program_tables::kGames,
         program_tables::kTables,
         L"INSERT INTO leagues (id, name) VALUES (1, 'Premier'), (2, 'Championship');",
         L"INSERT INTO teams (id, name, country) VALUES (1, 'Northtown', 1), (2, 'Southby', 1), "
         L"(3, 'Rovers & <Co>', 1), (4, 'Eastham', 1), (5, 'Westfield', 1);",
         L"INSERT INTO games (id, league, season, day, teamh, teamg, date) VALUES "
         L"(1, 1, 2007, 10, 1, 2, '2007-04-28 15:30:00'), "
         L"(2, 2, 2007, 5, 5, 4, '2007-04-29 15:30:00');",
         L"INSERT INTO tables (id, league, season, day, team, position, dev, games, wins, "
         L"draws, looses, goals, diff, points) VALUES "
         L"(1, 1, 2007, 10, 3, 3, 0, 10, 5, 1, 4, '12:12', 0, 16), "
         L"(2, 1, 2007, 10, 1, 1, 0, 10, 7, 2, 1, '20:8', 12, 23), "
         L"(3, 1, 2007, 10, 4, 4, 0, 10, 2, 1, 7, NULL, -13, NULL), "
         L"(4, 1, 2007, 10, 2, 2, 1, 10, 6, 2, 2, '15:9', 6, 20), "
         L"(5, 1, 2007, 9, 1, 1, 0, 9, 6, 2, 1, '18:8', 10, 20), "
         L"(6, 1, 2006, 10, 5, 1, 0, 10, 9, 1, 0, '30:2', 28, 28), "
         L"(7, 2, 2007, 4, 4, 2, 0, 4, 3, 0, 1, '7:3', 4, 9), "
         L"(8, 2, 2007, 4, 5, 1, 0, 4, 4, 0, 0, '9:1', 8, 12);"});
    Register(L"main", overview_);
    Register(L"team", blank_);
  }

  void TearDown() override {
    platform::SetExecutablePathForTesting(std::nullopt);
    PageTest::TearDown();
  }

  int Paints() const { return platform::headless::StateOf(main_)->paints; }

  // Points the program folder at the test's folder and writes a one-colour picture of this
  // size into its images folder.
  void WritePicture(const std::string& name, int width, int height) {
    platform::SetExecutablePathForTesting(folder_.Wide("scorelane"));
    std::filesystem::create_directories(folder_ / "images");
    std::ofstream(folder_ / "images" / name, std::ios::binary)
        << sltest::GifBytes(sltest::GifPicture{width, height, {{0x20, 0x40, 0x60}}});
  }

  // True when the picture decoder turns the file into a bitmap.
  bool Decodes(const std::string& name) {
    BannerImage probe;
    return probe.Load(folder_.Wide("images/" + name));
  }

  COverviewPage overview_;
  CBlankPage blank_;
};

struct OverviewCase {
  std::string name;
  int favouriteLeague;
  int favouriteTeam;
  std::vector<std::wstring> statements;  // run before the page opens
  std::wstring bannerText;
  std::wstring document;
};

void PrintTo(const OverviewCase& c, std::ostream* out) {
  *out << c.name;
}

class OverviewDocumentTest : public OverviewPageTest,
                             public ::testing::WithParamInterface<OverviewCase> {};

TEST_P(OverviewDocumentTest, ShowsTheCurrentStandingsOfTheFavouriteLeague) {
  const OverviewCase& c = GetParam();
  for (const std::wstring& statement : c.statements)
    Run({statement});
  LoadLanguage(ProcessDatabase());
  SetFavouriteLeague(c.favouriteLeague);
  SetFavouriteTeam(c.favouriteTeam);
  ASSERT_TRUE(Open(L"main"));
  EXPECT_EQ(platform::ToUtf8(overview_.BannerText()), platform::ToUtf8(c.bannerText));
  EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(c.document));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverviewDocumentTest,
    ::testing::Values(
        OverviewCase{"CurrentMatchday",
                     1,
                     0,
                     {},
                     L"Premier",
                     OverviewDocument(PremierTable({kPlain, kShaded, kPlain, kShaded}))},
        OverviewCase{"FavouriteTeamRowKeepsTheStripesAfterIt",
                     1,
                     2,
                     {},
                     L"Premier",
                     OverviewDocument(PremierTable({kPlain, kFavourite, kPlain, kShaded}))},
        OverviewCase{"MatchdayBeforeWhenTheCurrentOneHasNoStandings",
                     2,
                     0,
                     {},
                     L"Championship",
                     OverviewDocument(ChampionshipTable())},
        OverviewCase{"NoFavouriteLeague", 0, 0, {}, L"", OverviewDocument({})},
        OverviewCase{"LeagueWithoutARow", 7, 0, {}, L"", OverviewDocument({})},
        OverviewCase{"FailedStatementLeavesTheFrame",
                     1,
                     0,
                     {L"DROP TABLE tables"},
                     L"Premier",
                     kStart + kEnd},
        OverviewCase{"AbbreviationsAreNotTranslated", 1, 0,
                     InGerman(L"(1, 'P', 'Sp'), "
                              L"(2, 'Pts', 'Pkt')"),
                     L"Premier",
                     OverviewDocument(PremierTable({kPlain, kShaded, kPlain, kShaded}))}),
    CaseName<OverviewCase>);

TEST_F(OverviewPageTest, ViewerSitsBelowTheBannerWithShrinkOn) {
  ASSERT_TRUE(Open(L"main"));
  const HWND viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  const auto state = platform::headless::StateOf(viewer);
  const int top = overview_.Banner().Height();
  EXPECT_EQ(state->rect.left, 0);
  EXPECT_EQ(state->rect.top, top);
  EXPECT_EQ(state->rect.right, 480);
  EXPECT_EQ(state->rect.bottom, 588);
  EXPECT_TRUE(state->shrink);
  EXPECT_EQ(platform::headless::FocusWindow(), viewer);
  EXPECT_EQ(overview_.Handle(main_, WM_PAINT, 0, 0), 1) << "a paint request repaints the banner";

  Hotspot(L"team?id=3.");
  EXPECT_EQ(PageManager().History().back().address, L"team?id=3.");
  EXPECT_FALSE(platform::headless::StateOf(viewer)) << "closing destroys the viewer";
}

TEST_F(OverviewPageTest, KeepsItsLeagueButLooksUpTheNameAtEveryOpening) {
  ASSERT_TRUE(Open(L"main"));
  ASSERT_EQ(overview_.BannerText(), L"Premier");
  // The favourite chosen later does not move the overview; a renamed league shows its new name.
  SetFavouriteLeague(2);
  Run({L"UPDATE leagues SET name='Premier League' WHERE id=1"});
  ASSERT_TRUE(Open(L"team?id=1."));
  ASSERT_TRUE(Back());
  EXPECT_EQ(overview_.BannerText(), L"Premier League");
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(OverviewDocument(PremierTable({kPlain, kShaded, kPlain, kShaded}))));
}

TEST_F(OverviewPageTest, TapAtOrBelowThePictureEdgeDoesNotStep) {
  ASSERT_TRUE(Open(L"main"));
  const std::wstring before = Document();
  const int height = overview_.Banner().Height();
  for (int y : {height, height + 1, 587}) {
    Tap(10, y);
    EXPECT_EQ(overview_.BannerText(), L"Premier") << "y " << y;
    EXPECT_EQ(Document(), before) << "y " << y;
  }
}

TEST_F(OverviewPageTest, LoadsTheHighResolutionPictureOnceAtWidth480) {
  WritePicture("head_hi.gif", 1, 40);
  WritePicture("head_lo.gif", 1, 30);
  ASSERT_TRUE(Decodes("head_hi.gif"));
  // As at the first opening of a run: the general holder has no picture (a failed load drops it).
  GeneralBanner().Load(folder_.Wide("no-such-picture.gif"));
  ASSERT_TRUE(Open(L"main"));
  EXPECT_EQ(overview_.Banner().Height(), 40);
  EXPECT_EQ(platform::headless::StateOf(Viewer())->rect.top, 40);

  // Decoded once per run: a changed file is not read again.
  WritePicture("head_hi.gif", 1, 50);
  ASSERT_TRUE(Open(L"team?id=1."));
  ASSERT_TRUE(Back());
  EXPECT_EQ(overview_.Banner().Height(), 40);
}

TEST_F(OverviewPageTest, LoadsTheLowResolutionPictureBelowWidth480) {
  WritePicture("head_hi.gif", 1, 40);
  WritePicture("head_lo.gif", 1, 30);
  ASSERT_TRUE(Decodes("head_lo.gif"));
  // As at the first opening of a run: the general holder has no picture (a failed load drops it).
  GeneralBanner().Load(folder_.Wide("no-such-picture.gif"));
  CreateMainWindow(479, 588);
  ASSERT_TRUE(Open(L"main"));
  EXPECT_EQ(overview_.Banner().Height(), 30);
}

TEST_F(OverviewPageTest, TapOnThePictureStepsThroughTheLeagues) {
  WritePicture("head_hi.gif", 1, 40);
  ASSERT_TRUE(Decodes("head_hi.gif"));
  if (!GeneralBanner().HasBitmap()) GeneralBanner().Load(folder_.Wide("images/head_hi.gif"));
  ASSERT_TRUE(Open(L"main"));
  const HWND viewer = Viewer();
  const int height = overview_.Banner().Height();
  ASSERT_GT(height, 0);

  struct Step {
    int y;
    std::wstring bannerText;
    std::wstring document;
  };
  const std::wstring premier = OverviewDocument(PremierTable({kPlain, kShaded, kPlain, kShaded}));
  const std::wstring championship = OverviewDocument(ChampionshipTable());
  const std::vector<Step> steps = {
      {height - 1, L"Championship", championship},
      {height - 1, L"Premier", premier},  // league 3 has no name: back to league 1
      {0, L"Championship", championship},
      {height, L"Championship", championship},  // at the edge: no step
      {-1, L"Premier", premier},                // dragged off the top: still above the edge
  };
  for (const Step& step : steps) {
    const int paints = Paints();
    const bool stepped = step.y < height;
    Tap(5, step.y);
    EXPECT_EQ(overview_.BannerText(), step.bannerText) << "y " << step.y;
    EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(step.document)) << "y " << step.y;
    EXPECT_EQ(Paints() > paints, stepped) << "the banner is repainted at once, y " << step.y;
  }
  EXPECT_EQ(Viewer(), viewer) << "a step pushes into the same viewer";

  // The league stepped to is shown again after the page was closed.
  Tap(5, 0);
  ASSERT_EQ(overview_.BannerText(), L"Championship");
  Hotspot(L"team?id=5.");
  ASSERT_TRUE(Back());
  EXPECT_EQ(overview_.BannerText(), L"Championship");
  EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(championship));
}

struct SeasonCase {
  std::string name;
  int favouriteLeague;
  std::wstring document;
};

void PrintTo(const SeasonCase& c, std::ostream* out) {
  *out << c.name;
}

class OverviewSeasonsTest : public SeasonsPageTest,
                            public ::testing::WithParamInterface<SeasonCase> {
 protected:
  void SetUp() override {
    SeasonsPageTest::SetUp();
    Register(L"main", overview_);
  }

  COverviewPage overview_;
};

TEST_P(OverviewSeasonsTest, ShowsTheCurrentTableOfTheCurrentSeason) {
  SetFavouriteLeague(GetParam().favouriteLeague);
  ASSERT_TRUE(Open(L"main"));
  EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(GetParam().document));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverviewSeasonsTest,
    ::testing::Values(
        SeasonCase{"SeasonUnderWay", 1,
                   OverviewDocument({{1, 1, L"Northtown", 1, 1, 0, 0, L"1:0", L"3", kPlain},
                                     {2, 3, L"Eastham", 2, 0, 1, 1, L"2:3", L"1", kShaded},
                                     {3, 2, L"Southby", 1, 0, 1, 0, L"2:2", L"1", kPlain}})},
        // Its only season is over: the table after its last matchday, not after its first.
        SeasonCase{"FinishedSeason", 2,
                   OverviewDocument({{1, 3, L"Eastham", 2, 1, 1, 0, L"4:1", L"4", kPlain},
                                     {2, 4, L"Westfield", 2, 0, 1, 1, L"1:4", L"1", kShaded}})}),
    CaseName<SeasonCase>);

// On 1 July 2027 league 1's 2027/28 counts as current (its first game, on 14 August, is less
// than 60 days ahead), but it has no standings yet: the overview shows how 2026/27 stands, after
// its last matchday with a table, until the new season's first table arrives.
TEST_F(OverviewSeasonsTest, ShowsTheSeasonBeforeUntilTheNewOneHasStandings) {
  sltest::PinToday(2027, 7, 1);
  SetFavouriteLeague(1);
  ASSERT_TRUE(Open(L"main"));
  EXPECT_EQ(platform::ToUtf8(Document()),
            platform::ToUtf8(OverviewDocument({
                {1, 1, L"Northtown", 1, 1, 0, 0, L"1:0", L"3", kPlain},
                {2, 3, L"Eastham", 2, 0, 1, 1, L"2:3", L"1", kShaded},
                {3, 2, L"Southby", 1, 0, 1, 0, L"2:2", L"1", kPlain},
            })));

  Run(kNewSeasonStandings);
  ASSERT_TRUE(Open(L"main"));
  EXPECT_EQ(platform::ToUtf8(Document()), platform::ToUtf8(OverviewDocument({
                                              {1, 2, L"Southby", 0, 0, 0, 0, L"0:0", L"0", kPlain},
                                              {2, 3, L"Eastham", 0, 0, 0, 0, L"0:0", L"0", kShaded},
                                          })));
}

}  // namespace
