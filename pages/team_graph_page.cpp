#include "pages/team_graph_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <vector>

#include "app/page_address.h"
#include "app/page_manager.h"
#include "data/database.h"
#include "league/lookups.h"
#include "league/shown_season.h"
#include "pages/season_line.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"
#include "platform/window.h"

namespace {

// Where the grid lies: its origin, the size of one cell, and how many rows and columns it has.
struct Grid {
  int x0 = 0;
  int y0 = 0;
  int dx = 0;
  int dy = 0;
  int rows = 1;
  int columns = 1;
};

Grid GridFor(const RECT& client, int bannerHeight, int teams, int days) {
  const int width = client.right;
  const int height = client.bottom;
  Grid grid;
  grid.rows = teams != 0 ? teams : 1;
  grid.columns = days != 0 ? days : 1;
  grid.x0 = width / 40;
  grid.y0 = bannerHeight;
  grid.dx = (width - width / 20) / grid.columns;
  grid.dy = (height - bannerHeight - 10) / grid.rows;
  return grid;
}

void DrawGrid(HDC dc, const Grid& grid) {
  const platform::OwnedObject<HPEN> pen(CreatePen(PS_DASH, 1, RGB(0, 0, 0)));
  const platform::Selection selected(dc, pen.get());
  const int right = grid.x0 + grid.columns * grid.dx;
  const int bottom = grid.y0 + grid.rows * grid.dy;
  for (int k = 0; k <= grid.rows; ++k) {
    MoveToEx(dc, grid.x0, grid.y0 + k * grid.dy, nullptr);
    LineTo(dc, right, grid.y0 + k * grid.dy);
  }
  for (int k = 0; k <= grid.columns; ++k) {
    MoveToEx(dc, grid.x0 + k * grid.dx, grid.y0, nullptr);
    LineTo(dc, grid.x0 + k * grid.dx, bottom);
  }
}

// The column is the point's place among the matchdays held, not the matchday's number.
void DrawPositions(HDC dc, const Grid& grid, const std::map<int, int>& positions) {
  std::vector<POINT> points;
  int k = 0;
  for (const auto& [day, position] : positions) {
    points.push_back(POINT{grid.x0 + k * grid.dx + grid.dx / 2,
                           grid.y0 + (position - 1) * grid.dy + grid.dy / 2});
    ++k;
  }
  const platform::OwnedObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  const platform::Selection selected(dc, pen.get());
  // One point makes no line; the platform draws nothing for it.
  Polyline(dc, points.data(), static_cast<int>(points.size()));
}

// The first row's integer column into value; value is left as it was when there is none.
void ReadFirstInt(const std::wstring& sql, const wchar_t* column, int& value) {
  CRowset rowset;
  if (!rowset.Execute(sql) || rowset.FirstRow() != S_OK) return;
  rowset.IntOf(column, value);
}

}  // namespace

LRESULT CTeamGraphPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN:
      Open(mainWindow, wParam);
      return 0;
    case WM_PAGECLOSE:
      return 0;
    case WM_PAINT:
      Draw(mainWindow, true);
      return 1;
    default:
      return DefWindowProcW(mainWindow, message, wParam, lParam);
  }
}

void CTeamGraphPage::Open(HWND mainWindow, WPARAM wParam) {
  team_ = ParamInt(OpenedParams(wParam), L"id");
  if (!banner_.HasBitmap()) {
    banner_.Load(
        ImagePath(UsesHighResolutionPictures(mainWindow) ? L"head_hi.gif" : L"head_lo.gif"));
  }
  LoadData();
  Draw(mainWindow, false);
}

void CTeamGraphPage::LoadData() {
  const TeamSeason shown = SeasonOfTeam(ProcessDatabase(), team_);
  const int season = shown.season;
  teamName_ = TeamName(ProcessDatabase(), team_);
  if (shown.marked) teamName_ += L" " + SeasonLabel(season);
  int league = 0;
  ReadFirstInt(
      fmt::sprintf(L"SELECT league FROM tables WHERE season=%d AND team=%d", season, team_),
      L"league", league);
  ReadFirstInt(fmt::sprintf(L"SELECT COUNT(id) AS numberofteams FROM tables WHERE league=%d AND "
                            L"season=%d AND day=1",
                            league, season),
               L"numberofteams", teams_);
  ReadFirstInt(fmt::sprintf(L"SELECT COUNT(id) AS numberofdays FROM tables WHERE league=%d AND "
                            L"season=%d AND team=%d",
                            league, season, team_),
               L"numberofdays", days_);

  positions_.clear();
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(L"SELECT day, position FROM tables WHERE season=%d AND team=%d",
                                   season, team_))) {
    return;
  }
  rowset.ForEachRow([&] {
    int day = 0;
    int position = 0;
    rowset.IntOf(L"day", day);
    rowset.IntOf(L"position", position);
    positions_[day] = position;  // a later row for the same matchday wins
  });
}

void CTeamGraphPage::Draw(HWND mainWindow, bool fromPaintRequest) const {
  const platform::WindowDrawing drawing(mainWindow, fromPaintRequest);
  RECT client;
  GetClientRect(mainWindow, &client);
  DrawBanner(drawing.dc(), client, banner_, teamName_);
  const Grid grid = GridFor(client, banner_.Height(), teams_, days_);
  DrawGrid(drawing.dc(), grid);
  DrawPositions(drawing.dc(), grid, positions_);
}
