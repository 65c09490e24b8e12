// How the pages name a season and the line of links to a league's seasons ("Seasons:") at the
// foot of the league page and the goal scorers page.
#pragma once

#include <string>
#include <vector>

#include "league/league_seasons.h"

// A season as people write it: the two years it spans, "2025/26" for the season 2026.
std::wstring SeasonLabel(int season);

// "Seasons:" and every season of the league's list (LeagueSeasons) in order, the shown one in
// bold, each other one linking to "PAGE?league=L&season=S". Nothing when the list holds fewer
// than two seasons.
std::wstring SeasonLine(const wchar_t* page, int league, int shown,
                        const std::vector<ListedSeason>& seasons);
