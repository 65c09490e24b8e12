// The fourteen pages of the program, each object living as long as the set, and their
// registration under their names in the page manager, in the order start-up registers them.
#pragma once

#include <string>

#include "pages/game_page.h"
#include "pages/games_page.h"
#include "pages/goal_getters_page.h"
#include "pages/league_page.h"
#include "pages/my_team_page.h"
#include "pages/overview_page.h"
#include "pages/settings_page.h"
#include "pages/stadium_page.h"
#include "pages/stadiums_page.h"
#include "pages/table_page.h"
#include "pages/team_graph_page.h"
#include "pages/team_page.h"
#include "pages/teams_page.h"
#include "update/update_page.h"

struct BannerShown {
  std::wstring text;
  int height = 0;
};

class CPageSet {
 public:
  COverviewPage overview;
  CUpdatePage update;
  CSettingsPage settings;
  CLeaguePage league;
  CTablePage table;
  CGamesPage games;
  CGamePage game;
  CTeamsPage teams;
  CTeamPage team;
  CStadiumsPage stadiums;
  CStadiumPage stadium;
  CGoalGettersPage goalGetters;
  CTeamGraphPage teamGraph;
  CMyTeamPage myTeam;

  // The banner of the current page: its title and the height of its picture; empty and 0 when
  // the current page has no banner.
  BannerShown CurrentBanner() const;
};

// Binds every page of the set under its name: "main", "update", "settings", "league", "table",
// "games", "game", "teams", "team", "stadiums", "stadium", "goalgetters", "teamgraph", "myteam".
void RegisterPages(CPageSet& pages);
