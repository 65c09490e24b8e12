#include "program/page_set.h"

#include "app/banner_image.h"
#include "app/main_window.h"
#include "app/page_manager.h"

namespace {

template <typename Page>
void Bind(const wchar_t* name, Page& page) {
  PageManager().RegisterPage(name, [&page](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return page.Handle(hwnd, message, wParam, lParam);
  });
}

}  // namespace

void RegisterPages(CPageSet& pages) {
  // The leagues an update brought belong in the menu bar's popup at once.
  pages.update.OnRunEnded(MakeMenuBarAnewSoon);
  Bind(L"main", pages.overview);
  Bind(L"update", pages.update);
  Bind(L"settings", pages.settings);
  Bind(L"league", pages.league);
  Bind(L"table", pages.table);
  Bind(L"games", pages.games);
  Bind(L"game", pages.game);
  Bind(L"teams", pages.teams);
  Bind(L"team", pages.team);
  Bind(L"stadiums", pages.stadiums);
  Bind(L"stadium", pages.stadium);
  Bind(L"goalgetters", pages.goalGetters);
  Bind(L"teamgraph", pages.teamGraph);
  Bind(L"myteam", pages.myTeam);
}

BannerShown CPageSet::CurrentBanner() const {
  const std::wstring current = PageManager().CurrentPage();
  if (current == L"main") return {overview.BannerText(), overview.Banner().Height()};
  if (current == L"league") return {league.BannerText(), league.Banner().Height()};
  if (current == L"table") return {table.BannerText(), table.Banner().Height()};
  if (current == L"games") return {games.BannerText(), games.Banner().Height()};
  if (current == L"teamgraph") return {teamGraph.BannerText(), GeneralBanner().Height()};
  if (current == L"myteam") return {myTeam.BannerText(), myTeam.Banner().Height()};
  return {};
}
