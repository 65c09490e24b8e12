#include "program/page_set.h"

#include <utility>
#include <vector>

#include "app/main_window.h"
#include "update/open_data_catalogue.h"

CPageSet::CPageSet() {
  // The leagues an update brought belong in the menu bar's popup at once.
  update.OnRunEnded(MakeMenuBarAnewSoon);
  // The selection offers every league the open data have, also before an update has brought it.
  std::vector<OfferedLeague> offered;
  for (const OpenDataLeague& known : OpenDataLeagues())
    offered.push_back(OfferedLeague{known.id, known.name});
  settings.SetOfferedLeagues(std::move(offered));
}

BannerShown CPageSet::CurrentBanner() const {
  const std::wstring current = PageManager().CurrentPage();
  for (const Row& row : Rows()) {
    if (row.name == current) return row.banner ? row.banner() : BannerShown{};
  }
  return {};
}

void RegisterPages(const CPageSet& pages) {
  for (const PageTable::Row& row : pages.Rows())
    PageManager().RegisterPage(row.name, row.handler);
}
