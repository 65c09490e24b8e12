// The team graph page: the grid and the line it draws for the data of a small database (the
// geometry as the lines were drawn, and the pixels), redrawing on paint requests from the kept
// data, what stays when statements fail, and the banner it draws and loads once.
#include "pages/team_graph_page.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gdi.h"
#include "platform/headless/headless_display.h"
#include "platform/program_path.h"
#include "platform/window_surface.h"
#include "testing/gif_file.h"
#include "testing/pixels.h"
#include "tests/data/program_tables.h"
#include "tests/pages/page_test.h"
#include "tests/pages/seasons_fixture.h"

namespace platform {

bool operator==(const DrawnLine& a, const DrawnLine& b) {
  if (a.penStyle != b.penStyle || a.penWidth != b.penWidth || a.colour != b.colour) return false;
  if (a.points.size() != b.points.size()) return false;
  for (size_t i = 0; i < a.points.size(); ++i) {
    if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
  }
  return true;
}

void PrintTo(const DrawnLine& line, std::ostream* os) {
  *os << (line.penStyle == PS_DASH ? "dash" : "solid") << " width " << line.penWidth << " colour "
      << line.colour << ":";
  for (const POINT& p : line.points)
    *os << " (" << p.x << "," << p.y << ")";
}

}  // namespace platform

namespace {

using platform::DrawnLine;
using platform::DrawnLines;
using sltest::PixelSet;
using sltest::PixelsWhere;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The grid as the page should draw it: origin, cell size, rows and columns.
struct Grid {
  int x0, y0, dx, dy, rows, columns;
};

// The dashed lines of a grid, in drawing order: the rows' lines top to bottom, then the
// columns' lines left to right.
std::vector<DrawnLine> GridLines(const Grid& g) {
  std::vector<DrawnLine> lines;
  const int right = g.x0 + g.columns * g.dx;
  const int bottom = g.y0 + g.rows * g.dy;
  for (int k = 0; k <= g.rows; ++k) {
    const int y = g.y0 + k * g.dy;
    lines.push_back(DrawnLine{PS_DASH, 1, kBlack, {{g.x0, y}, {right, y}}});
  }
  for (int k = 0; k <= g.columns; ++k) {
    const int x = g.x0 + k * g.dx;
    lines.push_back(DrawnLine{PS_DASH, 1, kBlack, {{x, g.y0}, {x, bottom}}});
  }
  return lines;
}

std::vector<DrawnLine> GraphLines(const Grid& grid, const std::vector<POINT>& line) {
  std::vector<DrawnLine> lines = GridLines(grid);
  if (line.size() >= 2) lines.push_back(DrawnLine{PS_SOLID, 1, kBlack, line});
  return lines;
}

std::wstring TablesRow(int id, int league, int day, int team, int position) {
  return L"INSERT INTO tables (id, league, season, day, team, position) VALUES (" +
         std::to_wstring(id) + L", " + std::to_wstring(league) + L", 2007, " +
         std::to_wstring(day) + L", " + std::to_wstring(team) + L", " + std::to_wstring(position) +
         L")";
}

class TeamGraphPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    platform::SetExecutablePathForTesting(folder_.Wide("scorelane"));
    Run({program_tables::kTeams, program_tables::kTables,
         L"INSERT INTO teams (id, name) VALUES (1, 'Northtown'), (2, 'Southby'), (3, 'Eastham')"});
    Register(L"teamgraph", page_);
  }

  void TearDown() override {
    platform::SetExecutablePathForTesting(std::nullopt);
    PageTest::TearDown();
  }

  // The general pictures: head_lo.gif and head_hi.gif, solid blue, of these sizes.
  void WritePictures(int loWidth, int loHeight, int hiWidth, int hiHeight) {
    for (const auto& [name, width, height] : {std::tuple{"head_lo.gif", loWidth, loHeight},
                                              std::tuple{"head_hi.gif", hiWidth, hiHeight}}) {
      sltest::GifPicture picture;
      picture.width = width;
      picture.height = height;
      picture.palette = {{0, 0, 255}};
      ASSERT_TRUE(sltest::WriteBytes(folder_ / "images" / name, sltest::GifBytes(picture)));
    }
  }

  // League 1 of 2007 with 18 teams on matchday 1, and team 1 on all 34 matchdays: first on
  // the first, last (18th) on the 34th, and on matchday d otherwise at (d mod 18) + 1.
  void BuildTheExampleSeason() {
    int id = 1;
    for (int team = 2; team <= 18; ++team)
      Run({TablesRow(id++, 1, 1, team, team)});
    for (int day = 1; day <= 34; ++day) {
      const int position = day == 1 ? 1 : day == 34 ? 18 : day % 18 + 1;
      Run({TablesRow(id++, 1, day, 1, position)});
    }
  }

  static int ExamplePosition(int day) { return day == 1 ? 1 : day == 34 ? 18 : day % 18 + 1; }

  // The worked example: a 240 x 268 client area, a banner 40 pixels high, 18 teams, 34 days.
  static constexpr Grid kExampleGrid{6, 40, 6, 12, 18, 34};

  static std::vector<POINT> ExampleLine() {
    std::vector<POINT> points;
    for (int day = 1; day <= 34; ++day) {
      points.push_back(POINT{9 + (day - 1) * 6, 46 + (ExamplePosition(day) - 1) * 12});
    }
    return points;
  }

  BannerImage banner_;
  CTeamGraphPage page_{banner_};
};

TEST_F(TeamGraphPageTest, TheExampleSeasonDrawsItsGridAndLineOnTheMainWindow) {
  WritePictures(240, 40, 480, 80);
  BuildTheExampleSeason();
  CreateMainWindow(240, 268);
  ASSERT_TRUE(Open(L"teamgraph?id=1"));

  EXPECT_EQ(page_.BannerText(), L"Northtown");
  EXPECT_TRUE(platform::headless::ChildrenOf(main_).empty()) << "no viewer";
  const std::vector<POINT> line = ExampleLine();
  EXPECT_EQ(line.front().x, 9);
  EXPECT_EQ(line.front().y, 46);
  EXPECT_EQ(line.back().x, 207);
  EXPECT_EQ(line.back().y, 250);
  EXPECT_EQ(DrawnLines(main_), GraphLines(kExampleGrid, line));

  const platform::WindowImage image = platform::WindowPixels(main_);
  ASSERT_EQ(image.width, 240);
  ASSERT_EQ(image.height, 268);
  // Below the banner only the grid and the line are drawn, inside the grid's span.
  const PixelSet black = PixelsWhere(image, RECT{0, 40, 240, 268}, sltest::Is(kBlack));
  EXPECT_EQ((std::vector{black.left, black.top, black.right, black.bottom}),
            (std::vector{6, 40, 210, 256}));
  EXPECT_EQ(PixelsWhere(image, RECT{0, 40, 240, 268}, sltest::IsNot(kBlack)).count,
            PixelsWhere(image, RECT{0, 40, 240, 268}, sltest::Is(kWhite)).count);
  for (size_t k = 0; k + 1 < line.size(); ++k)
    EXPECT_EQ(image.At(line[k].x, line[k].y), kBlack) << "point " << k;
  // Dashes of the grid: the top row's line is set for 18 pixels, then clear for 6.
  EXPECT_EQ(image.At(6 + 17, 40), kBlack);
  EXPECT_EQ(image.At(6 + 20, 40), kWhite);
  // The banner: the picture, with the team's name in white at its top, centred.
  EXPECT_EQ(image.At(239, 39), kBlue);
  const PixelSet title = PixelsWhere(image, RECT{0, 0, 240, 40}, sltest::Bright);
  ASSERT_FALSE(title.Empty());
  EXPECT_LT(title.top, 6);
  EXPECT_NEAR(title.CentreX(), 120, 2);
}

TEST_F(TeamGraphPageTest, PaintRequestsRedrawFromTheKeptDataAndFailedCountsKeepTheirValues) {
  WritePictures(240, 40, 480, 80);
  BuildTheExampleSeason();
  CreateMainWindow(240, 268);
  ASSERT_TRUE(Open(L"teamgraph?id=1"));
  const std::vector<DrawnLine> drawn = DrawnLines(main_);

  Run({L"DROP TABLE tables"});
  // Paint black over everything first, so that the repaint is seen in the pixels too.
  const HDC dc = GetDC(main_);
  PatBlt(dc, 0, 0, 240, 268, BLACKNESS);
  ReleaseDC(main_, dc);
  InvalidateRect(main_, nullptr, TRUE);
  Pump();
  EXPECT_EQ(DrawnLines(main_), drawn) << "the paint did not query the database again";
  EXPECT_EQ(platform::WindowPixel(main_, 239, 267), kWhite);

  // Every statement fails now: the league reads 0, the counts keep the last opening's values,
  // and the positions are emptied.
  ASSERT_TRUE(Open(L"teamgraph?id=1"));
  EXPECT_EQ(DrawnLines(main_), GraphLines(kExampleGrid, {}));
}

struct GraphCase {
  const char* name;
  int team;
  std::vector<std::wstring> rows;  // beside teams 2, 3, 4 on matchday 1 of league 1
  Grid grid;
  std::vector<POINT> line;
};

class TeamGraphCaseTest : public TeamGraphPageTest,
                          public ::testing::WithParamInterface<GraphCase> {};

TEST_P(TeamGraphCaseTest, DrawsOneColumnPerMatchdayHeldAndOneRowPerTeam) {
  const GraphCase& c = GetParam();
  WritePictures(240, 40, 480, 80);
  Run({TablesRow(101, 1, 1, 2, 1), TablesRow(102, 1, 1, 3, 2), TablesRow(103, 1, 1, 4, 3)});
  for (const std::wstring& row : c.rows)
    Run({row});
  CreateMainWindow(240, 268);
  ASSERT_TRUE(Open(L"teamgraph?id=" + std::to_wstring(c.team)));
  EXPECT_EQ(DrawnLines(main_), GraphLines(c.grid, c.line));
}

// With the 240 x 268 window and the 40-pixel banner: x0 6, y0 40, dx 228 / D', dy 218 / N'.
INSTANTIATE_TEST_SUITE_P(
    Data, TeamGraphCaseTest,
    ::testing::Values(
        GraphCase{"MatchdaysWithGapsTakeNeighbouringColumns",
                  1,
                  {TablesRow(1, 1, 1, 1, 2), TablesRow(2, 1, 2, 1, 1), TablesRow(3, 1, 5, 1, 3)},
                  Grid{6, 40, 76, 54, 4, 3},
                  {{44, 121}, {120, 67}, {196, 175}}},
        GraphCase{"PositionsOfAnotherLeagueContinueRightOfTheGrid",
                  1,
                  {TablesRow(1, 1, 1, 1, 4), TablesRow(2, 1, 2, 1, 2), TablesRow(3, 2, 3, 1, 1)},
                  Grid{6, 40, 114, 54, 4, 2},
                  {{63, 229}, {177, 121}, {291, 67}}},
        GraphCase{"APositionBeyondTheTeamsLiesBelowTheGrid",
                  1,
                  {TablesRow(1, 1, 1, 1, 4), TablesRow(2, 1, 2, 1, 6)},
                  Grid{6, 40, 114, 54, 4, 2},
                  {{63, 229}, {177, 337}}},
        GraphCase{"ALaterRowForTheSameMatchdayWins",
                  1,
                  {TablesRow(1, 1, 1, 1, 3), TablesRow(2, 1, 1, 1, 2), TablesRow(3, 1, 2, 1, 1)},
                  Grid{6, 40, 76, 43, 5, 3},
                  {{44, 104}, {120, 61}}},
        GraphCase{"OneMatchdayDrawsNoLine",
                  1,
                  {TablesRow(1, 1, 1, 1, 4)},
                  Grid{6, 40, 228, 54, 4, 1},
                  {}},
        GraphCase{
            "ATeamWithoutStandingsGetsAOneByOneGrid", 9, {}, Grid{6, 40, 228, 218, 1, 1}, {}}),
    [](const ::testing::TestParamInfo<GraphCase>& param) { return param.param.name; });

TEST_F(TeamGraphPageTest, TheBannerPictureIsChosenByTheWidthAtItsFirstLoadOnly) {
  WritePictures(240, 40, 480, 80);
  Run({TablesRow(1, 1, 1, 1, 1)});
  // 480 x 588: the high-resolution picture, 80 pixels high.
  ASSERT_TRUE(Open(L"teamgraph?id=1"));
  EXPECT_EQ(banner_.Height(), 80);
  EXPECT_EQ(DrawnLines(main_), GraphLines(Grid{12, 80, 456, 498, 1, 1}, {}));

  CreateMainWindow(240, 268);
  ASSERT_TRUE(Open(L"teamgraph?id=1"));
  EXPECT_EQ(banner_.Height(), 80) << "loaded once";
  EXPECT_EQ(DrawnLines(main_), GraphLines(Grid{6, 80, 228, 178, 1, 1}, {}));
}

TEST_F(TeamGraphPageTest, WithoutAPictureTheGridStartsAtTheTopAndLoadingIsTriedAgain) {
  Run({TablesRow(1, 1, 1, 1, 1)});
  CreateMainWindow(240, 268);
  ASSERT_TRUE(Open(L"teamgraph?id=1"));
  EXPECT_FALSE(banner_.HasBitmap());
  EXPECT_EQ(DrawnLines(main_), GraphLines(Grid{6, 0, 228, 258, 1, 1}, {}));

  WritePictures(240, 40, 480, 80);
  ASSERT_TRUE(Open(L"teamgraph?id=1"));
  EXPECT_EQ(banner_.Height(), 40);
  EXPECT_EQ(DrawnLines(main_), GraphLines(Grid{6, 40, 228, 218, 1, 1}, {}));
}

class TeamGraphSeasonsTest : public SeasonsPageTest {
 protected:
  void SetUp() override {
    SeasonsPageTest::SetUp();
    // A program folder without pictures: the grid starts at the top.
    platform::SetExecutablePathForTesting(folder_.Wide("scorelane"));
    Register(L"teamgraph", page_);
  }
  void TearDown() override {
    platform::SetExecutablePathForTesting(std::nullopt);
    SeasonsPageTest::TearDown();
  }

  BannerImage banner_;
  CTeamGraphPage page_{banner_};
};

// The graph is of the current season of the team's league, in a 240 x 268 window without a
// banner: x0 6, y0 0, dx 228 / D', dy 258 / N'.
TEST_F(TeamGraphSeasonsTest, DrawsTheCurrentSeasonOfTheTeamsLeague) {
  struct Case {
    const char* what;
    int team;
    Grid grid;
    std::vector<POINT> line;
  };
  const std::vector<Case> cases = {
      {"came up into league 1: third, then second of three in 2026/27",
       3,
       Grid{6, 0, 114, 86, 3, 2},
       {{63, 215}, {177, 129}}},
      {"league 2: second of two on both matchdays of its finished 2025/26",
       4,
       Grid{6, 0, 114, 129, 2, 2},
       {{63, 193}, {177, 193}}},
  };
  CreateMainWindow(240, 268);
  for (const Case& c : cases) {
    ASSERT_TRUE(Open(L"teamgraph?id=" + std::to_wstring(c.team))) << c.what;
    EXPECT_EQ(DrawnLines(main_), GraphLines(c.grid, c.line)) << c.what;
  }
}

// A team that is not in its league's current season is drawn in the last season it played,
// the banner naming that season: Lowtown third, then second of three in 2025/26.
TEST_F(TeamGraphSeasonsTest, DrawsTheLastSeasonOfATeamOutOfItsLeaguesCurrentOne) {
  Run(kRelegatedTeam);
  CreateMainWindow(240, 268);
  ASSERT_TRUE(Open(L"teamgraph?id=5"));
  EXPECT_EQ(platform::ToUtf8(page_.BannerText()), "Lowtown 2025/26");
  EXPECT_EQ(DrawnLines(main_), GraphLines(Grid{6, 0, 114, 86, 3, 2}, {{63, 215}, {177, 129}}));

  ASSERT_TRUE(Open(L"teamgraph?id=3"));
  EXPECT_EQ(platform::ToUtf8(page_.BannerText()), "Eastham");
}

}  // namespace
