#include "app/page_manager.h"

#include <utility>

bool CPageManager::RegisterPage(std::wstring name, PageHandler handler) {
  pages_.insert_or_assign(std::move(name), std::move(handler));
  return true;
}

bool CPageManager::IsPageRegistered(std::wstring_view name) const {
  return pages_.find(name) != pages_.end();
}

bool CPageManager::ParseAddress(std::wstring_view address, std::wstring& name, PageParams& params) {
  return ::ParseAddress(address, name, params);
}

bool CPageManager::Navigate(PageAddress address) {
  std::wstring name;
  PageParams params;
  ParseAddress(address, name, params);
  if (!IsPageRegistered(name)) return false;

  DispatchToPage(WM_PAGECLOSE, 0, 0);
  history_.push_back(HistoryEntry{std::move(name), std::move(address)});
  DispatchToPage(WM_PAGEOPEN, reinterpret_cast<WPARAM>(&params), 0);
  return true;
}

bool CPageManager::GoBack() {
  if (history_.size() < 2) return false;

  DispatchToPage(WM_PAGECLOSE, 0, 0);
  // The closing page ran code of its own and may have changed the history; whatever it left,
  // the last remaining entry stays.
  if (history_.size() >= 2) history_.pop_back();

  std::wstring name;
  PageParams params;
  ParseAddress(history_.back().address, name, params);
  DispatchToPage(WM_PAGEOPEN, reinterpret_cast<WPARAM>(&params), 0);
  return true;
}

bool CPageManager::ShowAgain() {
  if (history_.empty()) return false;
  const std::size_t depth = history_.size();
  DispatchToPage(WM_PAGECLOSE, 0, 0);
  // A page that navigated while it closed has opened the next page itself.
  if (history_.size() != depth) return true;
  std::wstring name;
  PageParams params;
  ParseAddress(history_.back().address, name, params);
  DispatchToPage(WM_PAGEOPEN, reinterpret_cast<WPARAM>(&params), 0);
  return true;
}

bool CPageManager::DispatchToPage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (history_.empty()) return true;
  const auto it = pages_.find(history_.back().name);
  if (it == pages_.end() || !it->second) return false;
  // A copy, so the handler may rebind its own name (or register other pages) while it runs.
  const PageHandler handler = it->second;
  handler(mainWindow_, message, wParam, lParam);
  return true;
}

std::wstring CPageManager::CurrentPage() const {
  return history_.empty() ? std::wstring() : history_.back().name;
}

CPageManager& PageManager() {
  static CPageManager manager;
  return manager;
}

void CPageManager::Reset() {
  mainWindow_ = nullptr;
  instance_ = nullptr;
  pages_.clear();
  history_.clear();
}
