#include "program/page_set.h"

#include "app/main_window.h"

CPageSet::CPageSet() {
  // The leagues an update brought belong in the menu bar's popup at once.
  update.OnRunEnded(MakeMenuBarAnewSoon);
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
