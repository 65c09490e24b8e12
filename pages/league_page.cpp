#include "pages/league_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "app/favourites.h"
#include "data/database.h"
#include "league/league_seasons.h"
#include "league/lookups.h"
#include "league/settings.h"
#include "league/shown_season.h"
#include "league/standings.h"
#include "league/standings_rules.h"
#include "pages/html.h"
#include "pages/matchday_games.h"
#include "pages/rowset_values.h"
#include "pages/season_line.h"
#include "pages/season_notes.h"
#include "pages/table_page.h"

namespace {

std::wstring HeadingRow(const wchar_t* label) {
  return RowStart(Palette::HeaderRow) +
         TextCell(HtmlText(Translate(label)), AlignCenter, FontSizeHeading, Palette::HeaderText,
                  4) +
         RowEnd();
}

// A right-aligned link under a section; its font colour is the background's, so only the link
// colour shows.
std::wstring LinkRow(const wchar_t* label, const std::wstring& target) {
  return RowStart(Palette::PageBackground) +
         TextCell(Link(HtmlText(Translate(label)), target), AlignRight, FontSizeHeading,
                  Palette::PageBackground, 4) +
         RowEnd();
}

void AppendGameRow(std::wstring& html, const CRowset& rowset, int index) {
  const int id = ColumnInt(rowset, L"id");
  const int teamH = ColumnInt(rowset, L"teamh");
  const int teamG = ColumnInt(rowset, L"teamg");
  const bool favourite = teamH == FavouriteTeam() || teamG == FavouriteTeam();
  AppendRowStart(html, favourite ? Palette::FavouriteRow : StripeColour(index));
  AppendDottedCell(html, ColumnInt(rowset, L"month"), ColumnInt(rowset, L"day"));
  AppendLinkCell(html, HtmlText(TeamName(ProcessDatabase(), teamH)),
                 L"team?id=" + NumberText(teamH) + L".");
  AppendLinkCell(html, HtmlText(TeamName(ProcessDatabase(), teamG)),
                 L"team?id=" + NumberText(teamG) + L".");
  AppendLinkCell(html, ColumnHtml(rowset, L"result"), L"game?id=" + NumberText(id) + L".");
  html += RowEnd();
}

void AppendTopFiveRow(std::wstring& html, const CRowset& rowset, int index,
                      const StandingsRules& deducting, int day) {
  const int teamId = ColumnInt(rowset, L"teamid");
  AppendRowStart(html, teamId == FavouriteTeam() ? Palette::FavouriteRow : StripeColour(index));
  AppendDataCellStart(html);
  AppendNumber(html, ColumnInt(rowset, L"position"));
  html += L'.';
  AppendDataCellEnd(html);
  AppendLinkCell(html, ColumnHtml(rowset, L"team"), L"team?id=" + NumberText(teamId) + L".");
  AppendDataCellStart(html);
  if (const wchar_t* points = rowset.TextOf(L"points")) AppendHtmlText(html, points);
  AppendDeductionMark(html, DeductedPoints(deducting, teamId, day));
  AppendDataCellEnd(html);
  html += RowEnd();
}

std::wstring GamesRows(int league, int season, int day) {
  CRowset rowset;
  if (!SelectMatchdayGames(rowset, league, season, day)) return {};
  std::wstring rows;
  rowset.ForEachRow([&](int index) { AppendGameRow(rows, rowset, index); });
  return rows;
}

std::wstring TopFiveRows(int league, int season, int day) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT name AS team, team AS teamid, position, dev, games, points FROM tables, "
          L"teams WHERE teams.id = tables.team AND league=%d AND season=%d AND day=%d AND "
          L"position<6 ORDER BY position ASC",
          league, season, day))) {
    return {};
  }
  std::wstring rows;
  StandingsRules deducting;
  deducting.deductions = ReadDeductions(ProcessDatabase(), league, season);
  rowset.ForEachRow([&](int index) { AppendTopFiveRow(rows, rowset, index, deducting, day); });
  return rows;
}

}  // namespace

int CLeaguePage::DefaultSeasonOf(int league) const {
  return StandingsSeason(ProcessDatabase(), league);
}

int CLeaguePage::DefaultDay(int league, int season) const {
  return CurrentMatchday(ProcessDatabase(), league, season);
}

std::wstring CLeaguePage::Document() const {
  std::wstring html = PageStart(Palette::PageBackground);
  html += L"<p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">";
  html += HeadingRow(L"Games");
  html += GamesRows(League(), Season(), Day());
  html += LinkRow(L"Games",
                  fmt::sprintf(L"games?league=%d&season=%d&day=%d", League(), Season(), Day()));
  html += L"</table></p>";
  html += L"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">";
  html += HeadingRow(L"Table");
  html += TopFiveRows(League(), Season(), Day());
  html += LinkRow(L"Show Table",
                  fmt::sprintf(L"table?league=%d&season=%d&day=%d", League(), Season(), Day()));
  html += L"</table>";
  AppendFreshnessNote(html, League(), Season());
  html += MatchdayLine(L"league", League(), Season(), Day());
  html += SeasonLine(L"league", League(), Season(), LeagueSeasons(ProcessDatabase(), League()));
  html += PageEnd();
  return html;
}
