#include "pages/games_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "app/favourites.h"
#include "data/database.h"
#include "data/lookups.h"
#include "pages/html.h"
#include "pages/rowset_values.h"
#include "pages/table_page.h"
#include "platform/window.h"

namespace {

std::wstring GameRow(const CRowset& rowset, int index) {
  const int id = ColumnInt(rowset, L"id");
  const int teamH = ColumnInt(rowset, L"teamh");
  const int teamG = ColumnInt(rowset, L"teamg");
  const wchar_t* result = rowset.TextOf(L"result");
  const bool favourite = teamH == FavouriteTeam() || teamG == FavouriteTeam();
  const wchar_t* colour = favourite ? Palette::FavouriteRow : StripeColour(index);
  const std::wstring resultText =
      result != nullptr && *result != L'\0' ? HtmlText(result) : std::wstring(L"?");
  std::wstring row = RowStart(colour);
  row += DataCell(NumberText(ColumnInt(rowset, L"month")) + L"." +
                  NumberText(ColumnInt(rowset, L"day")) + L".");
  row += DataCell(Link(HtmlText(TeamName(teamH)), L"team?id=" + NumberText(teamH) + L"."));
  row += DataCell(Link(resultText, L"game?id=" + NumberText(id) + L"."));
  // Both team links open the same page: the team page reads the number as a leading integer.
  row += DataCell(Link(HtmlText(TeamName(teamG)), L"team?id=" + NumberText(teamG)));
  row += RowEnd();
  return row;
}

}  // namespace

int CGamesPage::DefaultDay(int /*league*/, int /*season*/) const {
  return 1;
}

std::wstring CGamesPage::Document() const {
  std::wstring html = PageStart(Palette::PageBackground);
  CRowset rowset;
  if (rowset.Execute(fmt::sprintf(
          L"SELECT id, DATEPART(month,date) AS month, DATEPART(day,date) AS day, teamh, teamg, "
          L"result, resultp FROM games WHERE league=%d AND season=%d AND day=%d ORDER BY date "
          L"ASC",
          League(), Season(), Day()))) {
    html += TableStart(0, 2, L"100%");
    rowset.ForEachRow([&](int index) { html += GameRow(rowset, index); });
    html += TableEnd();
  }
  html += MatchdayLine(L"games", League(), Season(), Day());
  html += PageEnd();
  return html;
}
