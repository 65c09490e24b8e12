/*
 * Shows the update page in the main window: a title, a progress bar, a status line and, when no
 * update server is set, a line with the time of the last update. Opening creates the controls,
 * hands them to the update worker and then starts its thread; closing detaches them before
 * destroying them. The stored handles also carry the page's state, as a null title means that
 * there is nothing to lay out.
 */
#include "update/update_page.h"

#include "app/page_manager.h"
#include "data/database.h"
#include "league/settings.h"
#include "platform/common_controls.h"
#include "platform/gdi.h"
#include "platform/gdi_scope.h"
#include "platform/window.h"
#include "update/open_data_state.h"
#include "update/update_outcome.h"
#include "update/update_worker.h"

namespace {

constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_CENTER;
constexpr DWORD kProgressStyle = WS_CHILD | WS_VISIBLE;
constexpr int kMargin = 10;

// Whitens the whole client area, (0, 0) to (right, bottom), through a device context of the
// main window that is released at once; the release is what the display counts as a paint.
void PaintClientWhite(HWND mainWindow, const RECT& client) {
  const platform::WindowDrawing drawing(mainWindow, false);
  if (drawing.dc() == nullptr) return;
  PatBlt(drawing.dc(), 0, 0, client.right, client.bottom, WHITENESS);
}

// Where the three controls go on a client area of right R and bottom B.
struct ControlPlaces {
  RECT title;
  RECT status;
  RECT progress;
  RECT freshness;
};

// Heights are shares of the client's bottom edge, in whole numbers. On a client area of 800 by 600
// every control runs from x 10 to 790, with the title at y 10 to 70, the progress bar at 120 to
// 150, the status at 180 to 300 and the freshness line at 300 to 360.
ControlPlaces PlacesIn(const RECT& client) {
  const int x = client.left + kMargin;
  const int right = x + client.right - 2 * kMargin;
  const int b = client.bottom;
  ControlPlaces places;
  places.title = RECT{x, client.top + kMargin, right, client.top + kMargin + b / 10};
  places.status = RECT{x, 3 * b / 10, right, 3 * b / 10 + 2 * b / 10};
  places.progress = RECT{x, 2 * b / 10, right, 2 * b / 10 + b / 20};
  places.freshness = RECT{x, 5 * b / 10, right, 5 * b / 10 + b / 10};
  return places;
}

HWND CreateControl(HWND mainWindow, const wchar_t* className, const wchar_t* text, DWORD style,
                   const RECT& place) {
  // The window calls take a width and a height where RECT holds edges, hence the subtractions here
  // and in Place.
  return CreateWindowExW(0, className, text, style, place.left, place.top, place.right - place.left,
                         place.bottom - place.top, mainWindow, nullptr, PageManager().Instance(),
                         nullptr);
}

void Place(HWND control, const RECT& place) {
  MoveWindow(control, place.left, place.top, place.right - place.left, place.bottom - place.top,
             TRUE);
}

}  // namespace

LRESULT CUpdatePage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN:
      Open(mainWindow);
      return 0;
    case WM_PAGECLOSE:
      Close();
      return 0;
    case WM_SIZE:
      Fit(mainWindow);
      return 0;
    default:
      return DefWindowProcW(mainWindow, message, wParam, lParam);
  }
}

void CUpdatePage::Open(HWND mainWindow) {
  RECT client;
  GetClientRect(mainWindow, &client);
  // Painted before the controls exist, so the white does not cover them.
  PaintClientWhite(mainWindow, client);

  const std::wstring caption = Translate(kUpdateStatusStart);
  const ControlPlaces places = PlacesIn(client);
  title_ = CreateControl(mainWindow, kStaticClassName, caption.c_str(), kLabelStyle, places.title);
  status_ =
      CreateControl(mainWindow, kStaticClassName, caption.c_str(), kLabelStyle, places.status);
  progress_ =
      CreateControl(mainWindow, kProgressClassName, nullptr, kProgressStyle, places.progress);

  // A host_ that is set replaces the configured server even when its text is empty, which then
  // counts as no server.
  const std::wstring server = host_ ? *host_ : UpdateServerHost();
  if (server.empty()) {
    // The line is empty when no update has been stored; the control is still created, just without
    // text.
    const std::wstring line = OpenDataFreshnessLine(ProcessDatabase());
    freshness_ =
        CreateControl(mainWindow, kStaticClassName, line.c_str(), kLabelStyle, places.freshness);
  }
  // Attached before the thread starts, so its first report already has controls to go to. The
  // status and progress handles must therefore exist by now.
  AttachUpdateControls(status_, progress_, freshness_);
  StartUpdateThread(server, runEnded_);
}

// The controls keep their share of a client area whose size has changed.
void CUpdatePage::Fit(HWND mainWindow) {
  // A size change can arrive while the page is not open, and then there are no controls to move.
  if (title_ == nullptr) return;
  RECT client;
  GetClientRect(mainWindow, &client);
  const ControlPlaces places = PlacesIn(client);
  Place(title_, places.title);
  Place(status_, places.status);
  Place(progress_, places.progress);
  if (freshness_ != nullptr) Place(freshness_, places.freshness);
}

void CUpdatePage::Close() {
  // Comes first, so that the worker no longer holds these controls when their windows are
  // destroyed.
  DetachUpdateControls(status_);
  DestroyWindow(title_);
  DestroyWindow(status_);
  DestroyWindow(progress_);
  if (freshness_ != nullptr) DestroyWindow(freshness_);
  // Cleared handles make Fit do nothing until the next Open. That Open creates no freshness line
  // when a server is set, so an old handle left here would be attached and moved as if it were
  // still a window.
  title_ = nullptr;
  status_ = nullptr;
  progress_ = nullptr;
  freshness_ = nullptr;
}
