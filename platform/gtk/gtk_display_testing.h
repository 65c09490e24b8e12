// For tests of the desktop display only: the GTK widgets that show a core window. Call these on
// the GTK thread. A window the display does not show (or no longer knows) gives nullptr or an
// empty list.
#pragma once

#include <vector>

#include "platform/win_types.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::gtk::testing {

// The GtkWindow of a top-level window or dialog.
GtkWidget* TopLevelWidgetOf(HWND hwnd);
// The drawing area that shows the window's client area.
GtkWidget* ClientAreaOf(HWND hwnd);
// The widget of a child window: label, image, progress bar or viewer.
GtkWidget* ControlWidgetOf(HWND child);
// A menu bar's buttons, left to right.
std::vector<GtkWidget*> MenuBarButtonsOf(HWND bar);
// The popup menu that a button of the bar opened last.
GtkWidget* OpenedMenuOf(HWND bar);
// The OK button in a dialog's caption.
GtkWidget* CaptionOkButtonOf(HWND dialog);

}  // namespace platform::gtk::testing
