#include "pages/games_page.h"

#include <set>

#include "app/favourites.h"
#include "data/database.h"
#include "league/column_values.h"
#include "league/lookups.h"
#include "league/result_freshness.h"
#include "pages/html.h"
#include "pages/matchday_games.h"
#include "pages/season_notes.h"
#include "pages/table_page.h"

namespace {

void AppendGameRow(std::wstring& html, const CRowset& rowset, int index,
                   const std::set<int>& missing) {
  const int id = ColumnInt(rowset, L"id");
  const int teamH = ColumnInt(rowset, L"teamh");
  const int teamG = ColumnInt(rowset, L"teamg");
  const wchar_t* result = rowset.TextOf(L"result");
  const bool favourite = teamH == FavouriteTeam() || teamG == FavouriteTeam();
  const wchar_t* colour = favourite ? Palette::FavouriteRow : StripeColour(index);
  // A game past its date without a result is a result still missing; "?" is a game to come.
  const std::wstring resultText = missing.contains(id)                    ? NoResultYetHtml()
                                  : result != nullptr && *result != L'\0' ? HtmlText(result)
                                                                          : std::wstring(L"?");
  AppendRowStart(html, colour);
  AppendDottedCell(html, ColumnInt(rowset, L"month"), ColumnInt(rowset, L"day"));
  AppendLinkCell(html, HtmlText(TeamName(ProcessDatabase(), teamH)),
                 L"team?id=" + NumberText(teamH) + L".");
  AppendLinkCell(html, resultText, L"game?id=" + NumberText(id) + L".");
  // Both team links open the same page: the team page reads the number as a leading integer.
  AppendLinkCell(html, HtmlText(TeamName(ProcessDatabase(), teamG)),
                 L"team?id=" + NumberText(teamG));
  html += RowEnd();
}

}  // namespace

int CGamesPage::DefaultDay(int /*league*/, int /*season*/) const {
  return 1;
}

std::wstring CGamesPage::Document() const {
  std::wstring html = PageStart(Palette::PageBackground);
  CRowset rowset;
  if (SelectMatchdayGames(rowset, League(), Season(), Day())) {
    html += TableStart(0, 2, L"100%");
    const std::set<int> missing =
        MissingResultsOfMatchday(ProcessDatabase(), League(), Season(), Day());
    rowset.ForEachRow([&](int index) { AppendGameRow(html, rowset, index, missing); });
    html += TableEnd();
  }
  html += MatchdayLine(L"games", League(), Season(), Day());
  html += PageEnd();
  return html;
}
