#include "pages/table_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <vector>

#include "app/favourites.h"
#include "data/database.h"
#include "data/lookups.h"
#include "data/settings.h"
#include "pages/html.h"
#include "pages/link_line.h"
#include "pages/rowset_values.h"
#include "platform/window.h"

namespace {

std::wstring HeadingCell(const wchar_t* content) {
  return TextCell(content, AlignLeft, FontSizeNormal, Palette::HeaderText, 1);
}

std::wstring StandingsRow(const CRowset& rowset, int index) {
  const int teamId = ColumnInt(rowset, L"teamid");
  // The favourite's row keeps its place in the count, so the stripes after it stay as they are.
  const wchar_t* colour = teamId == FavouriteTeam() ? Palette::FavouriteRow : StripeColour(index);
  std::wstring row = RowStart(colour);
  row += DataCell(NumberText(ColumnInt(rowset, L"position")) + L".");
  row += DataCell(Link(ColumnHtml(rowset, L"team"), L"team?id=" + NumberText(teamId) + L"."));
  row += DataCell(NumberText(ColumnInt(rowset, L"games")));
  row += DataCell(NumberText(ColumnInt(rowset, L"wins")));
  row += DataCell(NumberText(ColumnInt(rowset, L"draws")));
  row += DataCell(NumberText(ColumnInt(rowset, L"looses")));
  row += DataCell(ColumnHtml(rowset, L"goals"));
  row += DataCell(ColumnHtml(rowset, L"points"));
  row += RowEnd();
  return row;
}

}  // namespace

std::wstring StandingsTable(int league, int season, int day) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT name AS team, team AS teamid, position, dev, games, wins, draws, looses, "
          L"goals, diff, points FROM tables, teams WHERE teams.id = tables.team AND league=%d "
          L"AND season=%d AND day=%d ORDER BY position ASC",
          league, season, day))) {
    return {};
  }
  std::wstring html = L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
  html += RowStart(Palette::HeaderRow);
  for (const wchar_t* heading : {L"", L"", L"P", L"W", L"D", L"L", L"G", L"Pts"})
    html += HeadingCell(heading);
  html += RowEnd();
  rowset.ForEachRow([&](int index) { html += StandingsRow(rowset, index); });
  html += L"</table>";
  return html;
}

std::wstring MatchdayLine(const wchar_t* page, int league, int season, int day) {
  std::vector<LinkLineEntry> entries;
  CRowset rowset;
  if (rowset.Execute(fmt::sprintf(
          L"SELECT day FROM days WHERE league=%d AND year=%d ORDER BY day ASC", league, season))) {
    // Every entry's target is the same address up to its day.
    std::wstring target = page;
    target += L"?league=" + NumberText(league) + L"&season=" + NumberText(season) + L"&day=";
    entries.reserve(rowset.RowCount());
    rowset.ForEachRow([&] {
      const int listed = ColumnInt(rowset, L"day");
      std::wstring label = NumberText(listed);
      entries.push_back({label, target + label, listed == day});
    });
  }
  // The line is written also when the matchdays cannot be read: its label stands alone.
  return LinkLine(HtmlText(Translate(L"Days")), entries);
}

int CTablePage::DefaultDay(int /*league*/, int /*season*/) const {
  return 1;
}

std::wstring CTablePage::Document() const {
  std::wstring html = PageStart(Palette::PageBackground);
  html += StandingsTable(League(), Season(), Day());
  html += MatchdayLine(L"table", League(), Season(), Day());
  html += PageEnd();
  return html;
}
