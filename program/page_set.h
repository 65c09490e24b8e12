// The pages of the program as one table: each row is a page object, whether it shows a banner,
// and its name. The rows are the members of CPageSet, in the order start-up registers them;
// a new page is one more row there. Each object lives as long as the set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/page_manager.h"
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

enum class PageBanner { kNone, kShown };

// The rows in the order they were made; the rows add themselves.
class PageTable {
 public:
  struct Row {
    std::wstring name;
    PageHandler handler;
    std::function<BannerShown()> banner;  // empty for a page without a banner
  };

  PageTable() = default;
  PageTable(const PageTable&) = delete;
  PageTable& operator=(const PageTable&) = delete;

  void Add(Row row) { rows_.push_back(std::move(row)); }
  const std::vector<Row>& Rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

// One row: the page object itself, entered in its table under its name when it is made. A page
// with a banner has a title (BannerText) above the picture it keeps (Banner).
template <typename Page, PageBanner banner = PageBanner::kNone>
class PageRow : public Page {
 public:
  PageRow(PageTable& table, const wchar_t* name) {
    PageTable::Row row{name,
                       [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                         return this->Handle(hwnd, message, wParam, lParam);
                       },
                       {}};
    if constexpr (banner == PageBanner::kShown) {
      row.banner = [this] { return BannerShown{this->BannerText(), this->Banner().Height()}; };
    }
    table.Add(std::move(row));
  }
  PageRow(const PageRow&) = delete;
  PageRow& operator=(const PageRow&) = delete;
};

class CPageSet : public PageTable {
 public:
  // Each run the update page starts makes the menu bar anew at its end.
  CPageSet();

  PageRow<COverviewPage, PageBanner::kShown> overview{*this, L"main"};
  PageRow<CUpdatePage> update{*this, L"update"};
  PageRow<CSettingsPage> settings{*this, L"settings"};
  PageRow<CLeaguePage, PageBanner::kShown> league{*this, L"league"};
  PageRow<CTablePage, PageBanner::kShown> table{*this, L"table"};
  PageRow<CGamesPage, PageBanner::kShown> games{*this, L"games"};
  PageRow<CGamePage> game{*this, L"game"};
  PageRow<CTeamsPage> teams{*this, L"teams"};
  PageRow<CTeamPage> team{*this, L"team"};
  PageRow<CStadiumsPage> stadiums{*this, L"stadiums"};
  PageRow<CStadiumPage> stadium{*this, L"stadium"};
  PageRow<CGoalGettersPage> goalGetters{*this, L"goalgetters"};
  PageRow<CTeamGraphPage, PageBanner::kShown> teamGraph{*this, L"teamgraph"};
  PageRow<CMyTeamPage, PageBanner::kShown> myTeam{*this, L"myteam"};

  // The banner of the current page: its title and the height of its picture; empty and 0 when
  // the current page has no banner.
  BannerShown CurrentBanner() const;
};

// Binds every row of the set under its name in the page manager, in the table's order.
void RegisterPages(const CPageSet& pages);
