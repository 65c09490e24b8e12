// The page "table": the complete standings of one league after one matchday, then a line of
// links to the tables of every matchday of the season, below the league's banner. It reads
// "league" (0 stays 0), "season" (0: the league's current season) and "day" (0: matchday 1, not the
// current one) as leading integers. The banner picture and title are replaced only when the page
// opens for another league than the time before; both survive closing. Every followed link is
// navigated to unchanged.
//
// This unit also writes the two sections that the other league pages share with it: the
// standings table (the overview shows the same one) and the matchday line.
#pragma once

#include <string>

#include "pages/league_day_page.h"

// The standings of the league after the matchday: a table with a heading row and one row per
// team in position order, the favourite team's row highlighted. Empty when the statement does
// not run (a table that ran always has its heading row). AppendStandingsTable writes the same at
// the end of html.
std::wstring StandingsTable(int league, int season, int day);
void AppendStandingsTable(std::wstring& html, int league, int season, int day);

// "Days:" and every matchday of the league's season: the shown day in bold, the others as links
// to page with the league, season and that day.
std::wstring MatchdayLine(const wchar_t* page, int league, int season, int day);

class CTablePage : public CLeagueDayPage {
 public:
  CTablePage() : CLeagueDayPage(false) {}

 private:
  int DefaultDay(int league, int season) const override;
  std::wstring Document() const override;
};
