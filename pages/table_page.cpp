#include "pages/table_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <vector>

#include "app/favourites.h"
#include "data/database.h"
#include "league/settings.h"
#include "league/standings.h"
#include "league/standings_rules.h"
#include "pages/html.h"
#include "pages/link_line.h"
#include "pages/rowset_values.h"
#include "pages/season_notes.h"

namespace {

std::wstring HeadingCell(const wchar_t* content) {
  return TextCell(content, AlignLeft, FontSizeNormal, Palette::HeaderText, 1);
}

// A cell holding a number of the row.
void AppendNumberCell(std::wstring& html, int value) {
  AppendDataCellStart(html);
  AppendNumber(html, value);
  AppendDataCellEnd(html);
}

void AppendTextColumnCell(std::wstring& html, const CRowset& rowset, const wchar_t* column) {
  AppendDataCellStart(html);
  if (const wchar_t* text = rowset.TextOf(column)) AppendHtmlText(html, text);
  AppendDataCellEnd(html);
}

void AppendStandingsRow(std::wstring& html, const CRowset& rowset, int index,
                        const StandingsRules& deducting, int day) {
  const int teamId = ColumnInt(rowset, L"teamid");
  // The favourite's row keeps its place in the count, so the stripes after it stay as they are.
  const wchar_t* colour = teamId == FavouriteTeam() ? Palette::FavouriteRow : StripeColour(index);
  AppendRowStart(html, colour);
  AppendDataCellStart(html);
  AppendNumber(html, ColumnInt(rowset, L"position"));
  html += L'.';
  AppendDataCellEnd(html);
  AppendDataCellStart(html);
  AppendLink(html, ColumnHtml(rowset, L"team"), L"team?id=" + NumberText(teamId) + L".");
  AppendDataCellEnd(html);
  AppendNumberCell(html, ColumnInt(rowset, L"games"));
  AppendNumberCell(html, ColumnInt(rowset, L"wins"));
  AppendNumberCell(html, ColumnInt(rowset, L"draws"));
  AppendNumberCell(html, ColumnInt(rowset, L"looses"));
  AppendTextColumnCell(html, rowset, L"goals");
  AppendDataCellStart(html);
  if (const wchar_t* points = rowset.TextOf(L"points")) AppendHtmlText(html, points);
  AppendDeductionMark(html, DeductedPoints(deducting, teamId, day));
  AppendDataCellEnd(html);
  html += RowEnd();
}

}  // namespace

std::wstring StandingsTable(int league, int season, int day) {
  std::wstring html;
  AppendStandingsTable(html, league, season, day);
  return html;
}

void AppendStandingsTable(std::wstring& html, int league, int season, int day) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT name AS team, team AS teamid, position, dev, games, wins, draws, looses, "
          L"goals, diff, points FROM tables, teams WHERE teams.id = tables.team AND league=%d "
          L"AND season=%d AND day=%d ORDER BY position ASC",
          league, season, day))) {
    return;
  }
  html += L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
  html += RowStart(Palette::HeaderRow);
  for (const wchar_t* heading : {L"", L"", L"P", L"W", L"D", L"L", L"G", L"Pts"})
    html += HeadingCell(heading);
  html += RowEnd();
  // Each row's markup is some 800 characters.
  html.reserve(html.size() + 1024 * (rowset.RowCount() + 1));
  StandingsRules deducting;
  deducting.deductions = ReadDeductions(ProcessDatabase(), league, season);
  rowset.ForEachRow([&](int index) { AppendStandingsRow(html, rowset, index, deducting, day); });
  html += L"</table>";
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
  AppendStandingsTable(html, League(), Season(), Day());
  html += MatchdayLine(L"table", League(), Season(), Day());
  html += PageEnd();
  return html;
}
