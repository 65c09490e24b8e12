// How a desktop session ends a program other than by its own Exit: the session manager or a
// user's kill asks it to end (SIGTERM), its terminal hangs up (SIGHUP), or the screen goes away
// (the X server ends, the connection breaks). The program answers each as it answers its own
// Exit, so that what it saves at its end is saved.
//
// OnEndRequest makes SIGTERM and SIGHUP call end (with the signal) on the GTK thread, from its
// main loop, in place of ending the process at once; end is then to end the program in order
// (its window destroyed, its loop ended). OnScreenLost calls lost on the thread that finds the
// screen gone; with no screen left to show or ask anything on, the process ends with exit code 0
// right after lost returns, as the toolkit would otherwise end it with 1 and nothing saved. Both
// need the screen open (ScreenAvailable true) and are set once, before the message loop.
#pragma once

namespace platform::gtk {

void OnEndRequest(void (*end)(int signal));
void OnScreenLost(void (*lost)());

}  // namespace platform::gtk
