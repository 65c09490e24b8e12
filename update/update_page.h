// The page "update". It shows no document: opening it whitens the main window's client area,
// puts a title label, a progress bar and a status label on it (children of the main window,
// control id 0) and starts an update run on a worker thread, which reports to those controls;
// closing it destroys the three controls. The run is not stopped by closing the page. Opening
// the page while a run is still in progress starts no second run: the new controls show the
// running one, which reports to them from then on. A hook of the caller's (OnRunEnded) runs on
// the worker's thread once each run it started has shown its final text.
//
// On a client area of right R and bottom B: title at (10, 10), R - 20 by B / 10; progress bar
// at (10, 2 * B / 10), R - 20 by B / 20; status label at (10, 3 * B / 10), R - 20 by
// 2 * B / 10 (integer divisions); WM_SIZE places them anew for the new client area. Messages
// other than the page's own go to DefWindowProcW. An opening that takes the open data (no update
// server set) adds a fourth control, a label at (10, 5 * B / 10), R - 20 by B / 10, that says
// when the data were last brought up to date (OpenDataFreshnessLine), anew at each run's end.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/win_types.h"

class CUpdatePage {
 public:
  // Each opening asks the update server of the registry setting (UpdateServerHost), or takes
  // the open data when none is set.
  CUpdatePage() = default;
  // Each opening asks this host instead (the open data when empty).
  explicit CUpdatePage(std::wstring host) : host_(std::move(host)) {}
  // From the next opening on, asks this host.
  void SetHost(std::wstring host) { host_ = std::move(host); }
  // From the next opening on, each run the page starts calls hook at its end.
  void OnRunEnded(std::function<void()> hook) { runEnded_ = std::move(hook); }

  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

  // The controls of the current opening; nullptr while the page is closed.
  HWND TitleLabel() const { return title_; }
  HWND StatusLabel() const { return status_; }
  HWND ProgressBar() const { return progress_; }
  // nullptr also while the page asks an update server.
  HWND FreshnessLabel() const { return freshness_; }

 private:
  void Open(HWND mainWindow);
  void Close();
  void Fit(HWND mainWindow);

  std::optional<std::wstring> host_;
  std::function<void()> runEnded_;
  HWND title_ = nullptr;
  HWND status_ = nullptr;
  HWND progress_ = nullptr;
  HWND freshness_ = nullptr;
};
