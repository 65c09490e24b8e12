// The desktop display: each top-level window of the window core as a window on the desktop (GTK
// 3), its client area showing the window's backing surface, child windows of the standard
// classes as GTK widgets at their places in it ("DISPLAYCLASS" as the WebKit viewer, "static" as
// a label or an icon, "msctls_progress32" as a progress bar), a menu bar as a row of buttons
// below its owner's client area, and a dialog as a modal window over its owner. Clicks of the
// primary button on a client area, keys pressed in a window and the desktop's close button
// become the messages the window core's procedures expect, posted to the window concerned.
//
// GTK is initialised on the first call of platform::GetDisplay; that thread is the GTK thread
// and the only one that calls GTK. Changes that other threads make are carried over to it.
//
// Without a screen to open (no DISPLAY, or one that does not answer) nothing fails and nothing
// crashes: the display then works like one with nothing on screen (windows exist in the core
// and show nowhere, every thread waits on a condition variable), and ScreenAvailable says so,
// so that the program's start-up can end with an error where it needs its window shown.
#pragma once

namespace platform::gtk {

// Whether GTK could open the screen. Initialises the display when it is not yet.
bool ScreenAvailable();

}  // namespace platform::gtk
