#include "program/orderly_end.h"

#include <csignal>

#include "app/favourites.h"
#include "app/menu_bar.h"
#include "app/page_manager.h"
#include "platform/window.h"

void EndAsExit(int signal) {
  const HWND mainWindow = PageManager().MainWindow();
  if (mainWindow != nullptr && IsWindow(mainWindow)) {
    PostMessageW(mainWindow, WM_COMMAND, static_cast<WPARAM>(IDM_EXIT), 0);
    return;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void SaveAtEnd() {
  // Before start-up has read them, the stored ones stay as they are.
  SaveFavouritesIfLoaded();
}
