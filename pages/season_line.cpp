/*
 * Formats season names and turns a league's list of seasons into entries for LinkLine.
 */
#include "pages/season_line.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "league/settings.h"
#include "pages/html.h"
#include "pages/link_line.h"

// The second year keeps its leading zero: 2005 gives "2004/05" and 2000 gives "1999/00".
std::wstring SeasonLabel(int season) {
  return fmt::sprintf(L"%d/%02d", season - 1, season % 100);
}

std::wstring SeasonLine(const wchar_t* page, int league, int shown,
                        const std::vector<ListedSeason>& seasons) {
  if (seasons.size() < 2) return {};
  std::vector<LinkLineEntry> entries;
  entries.reserve(seasons.size());
  for (const ListedSeason& listed : seasons) {
    // If shown is not in the list, no entry is bold and every season becomes a link.
    entries.push_back({SeasonLabel(listed.season),
                       fmt::sprintf(L"%s?league=%d&season=%d", page, league, listed.season),
                       listed.season == shown});
  }
  return LinkLine(HtmlText(Translate(L"Seasons")), entries);
}
