// The HTML viewer control: child windows of class "DISPLAYCLASS" that show one HTML document at
// a time. A document arrives as WM_SETTEXT (clears the view and starts a new text), any number of
// DTM_ADDTEXTW (appended), then DTM_ENDOFSOURCE, at which the collected text becomes the shown
// document and is handed to the display backend. DTM_ENABLESHRINK turns shrinking of content
// wider than the viewer on or off (lParam non-zero: on).
//
// The viewer never navigates by itself: when the user follows a link or submits a "get" form,
// the display calls FollowHtmlTarget, which sends the viewer's parent WM_NOTIFY with an
// NM_HTMLVIEW record of code NM_HOTSPOT and the target text as written in the document (a form:
// its action, "?" and name=value pairs joined by "&").
//
// A WM_COMMAND from a keyboard shortcut (high word 1) goes on to the viewer's parent: the
// shortcut is translated for the focus window, and the commands are the program's.
#pragma once

#include <string>

#include "platform/window.h"

constexpr UINT NM_HOTSPOT = WM_USER + 101;
constexpr UINT DTM_ADDTEXTW = WM_USER + 102;
constexpr UINT DTM_ENDOFSOURCE = WM_USER + 104;
constexpr UINT DTM_ENABLESHRINK = WM_USER + 107;

inline constexpr wchar_t kHtmlViewClassName[] = L"DISPLAYCLASS";

struct NM_HTMLVIEW {
  NMHDR hdr;
  const wchar_t* szTarget = nullptr;
  const wchar_t* szData = nullptr;
  DWORD dwCookie = 0;
  const wchar_t* szExInfo = nullptr;
};

// Registers the viewer's window class; later calls do nothing. True when the class exists.
BOOL InitHTMLControl(HINSTANCE instance);

namespace platform {

// What the user's following of a link or submitting of a form does: the viewer's parent gets
// WM_NOTIFY/NM_HOTSPOT with the target, on the viewer's thread. Returns the parent's result,
// 0 when the viewer is gone.
LRESULT FollowHtmlTarget(HWND viewer, const std::wstring& target);

// The zoom of every viewer, in percent of the documents' own size: 100 until set. It holds for
// the viewers that exist and the ones made later; values outside 25..500 are brought inside.
void SetHtmlViewZoom(int percent);
int HtmlViewZoom();

}  // namespace platform
