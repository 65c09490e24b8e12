// One running program per user, display, settings folder and name, across processes. The first
// process to ask holds the name until it ends; a later process that asks learns that one is
// running, and the running one brings its window of that class and title to the foreground
// (SetForegroundWindow with the lowest bit set) on its own side.
#pragma once

namespace platform {

// True when another process of this user holds (className, title): that process has been asked
// to come forward, and the caller should end. Otherwise this process now holds the name (for the
// rest of its run) and the result is false. A window of this class and title in this very
// process also counts as running: it is brought forward and the result is true.
bool ForwardToRunningInstance(const wchar_t* className, const wchar_t* title);

}  // namespace platform
