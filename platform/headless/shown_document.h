// What the current page shows, read from the in-memory display: the viewer among the main
// window's children and the document it was last given whole. For tests, the tool's drive
// command and benchmarks, which check pages by their documents.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace platform::headless {

// The first live viewer child of the main window, or nullptr when it has none (a page that
// draws on the main window itself, or no page yet).
HWND CurrentViewer(HWND mainWindow);

// The document the current viewer shows; empty when there is no viewer or it has shown no
// whole document yet.
std::wstring ShownDocument(HWND mainWindow);

}  // namespace platform::headless
