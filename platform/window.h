// Windows and messages: the handheld platform's window calls, with its names and values, over
// portable threads. A window has a class (its procedure), a parent, a rectangle, a text and a
// visibility, and belongs to the thread that created it; each such thread has one message queue.
//
// - PostMessageW queues a message for the window's thread; GetMessageW/PeekMessageW hand out,
//   in this order, messages sent from other threads (run at once, never returned), posted
//   messages, the quit message, and WM_PAINT for a visible window of the thread that is invalid.
//   WM_PAINT is not taken off by reading it: the window gets it again until it is validated
//   (BeginPaint, ValidateRect, or DefWindowProcW's WM_PAINT).
// - SendMessageW calls the procedure at once on the window's own thread; from another thread it
//   queues the call for the window's thread and waits, running the messages sent to its own
//   thread meanwhile, so two threads may send to each other. When the window is destroyed or its
//   thread ends first, the sender gets 0.
// - A handle names a window until DestroyWindow returns (or the window's thread ends); handles
//   are never reused, and every call given a stale or null handle fails quietly.
// - DestroyWindow sends WM_DESTROY to the window, then destroys its children and the top-level
//   windows it owns in creation order, each the same way; it works only on the window's thread.
//   A thread that ends takes its remaining windows with it, without running their procedures.
// - Window changes are told to the linked display backend (platform/display.h).
//
// There is no non-client area: the client rectangle is the window rectangle moved to (0, 0).
// Window class names and FindWindowW's title compare without regard to case, as on the platform.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct WNDCLASSW {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;  // extra bytes are not kept
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  const wchar_t* lpszMenuName = nullptr;
  const wchar_t* lpszClassName = nullptr;
};

// Handed to WM_CREATE as its lParam; the pointers are the ones given to CreateWindowExW.
struct CREATESTRUCTW {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  const wchar_t* lpszName = nullptr;
  const wchar_t* lpszClass = nullptr;
  DWORD dwExStyle = 0;
};

struct MSG {
  HWND hwnd = nullptr;  // nullptr for a message posted to the thread
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;  // milliseconds since the process started
  POINT pt;
};

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // an invalidation asked for the background to be erased
  RECT rcPaint;         // the bounds of what was invalid, in client coordinates
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
};

// The header of every WM_NOTIFY record; lParam points at it.
struct NMHDR {
  HWND hwndFrom = nullptr;
  std::uintptr_t idFrom = 0;
  UINT code = 0;
};

// The program's instance handle for a null name, else nullptr (there are no other modules).
HINSTANCE GetModuleHandleW(const wchar_t* moduleName);

// Classes. A class name may be registered once; the instance is not part of the name.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// Fails while a window of the class exists.
BOOL UnregisterClassW(const wchar_t* className, HINSTANCE instance);

// Creation and destruction. For a WS_CHILD window, menu is the control identifier and the
// rectangle is in the parent's client coordinates. WM_CREATE returning -1 destroys the new
// window and gives nullptr. CW_USEDEFAULT in x (or width) takes the display's default position
// (or size) for a top-level window, 0 for a child.
HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* windowName,
                     DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
HWND GetParent(HWND hwnd);
int GetDlgCtrlID(HWND hwnd);

// Geometry and visibility.
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
// Sends WM_MOVE and WM_SIZE for what changed; repaint invalidates the whole window.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND hwnd, int command);
// True when the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);

// Text, through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH; DefWindowProcW keeps it.
BOOL SetWindowTextW(HWND hwnd, const wchar_t* text);
int GetWindowTextW(HWND hwnd, wchar_t* buffer, int maxCount);
int GetWindowTextLengthW(HWND hwnd);

// Focus and foreground. SetFocus sends WM_KILLFOCUS and WM_SETFOCUS and returns the window that
// had the focus. SetForegroundWindow ignores the lowest bit of the handle (which asks for owned
// windows to come forward too) and brings the window's top-level window forward.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// The first top-level window, in creation order, with this class and title; nullptr matches any.
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName);

// Painting. A null rectangle means the whole client area. Invalid areas add up to their bounds.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// Sends WM_PAINT at once when the window is visible and invalid.
BOOL UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// A device context of the window (of the screen for nullptr); each is released once.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
HWND WindowFromDC(HDC hdc);

// Messages. PostMessageW with a null window posts to the calling thread itself.
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// A filter of nullptr and 0, 0 takes every message of the thread. Returns 0 for WM_QUIT (whose
// wParam is the exit code), -1 for a null message record, else a positive value.
BOOL GetMessageW(MSG* msg, HWND filterWindow, UINT filterMin, UINT filterMax);
BOOL PeekMessageW(MSG* msg, HWND filterWindow, UINT filterMin, UINT filterMax, UINT remove);
// Characters reach windows as WM_CHAR from the display itself, so there is nothing to translate.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
// WM_CLOSE destroys the window; WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH keep the text;
// WM_PAINT validates the window; every other message gives 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace platform {

// Blocks until the calling thread's queue holds something GetMessageW would act on (a sent or
// posted message, the quit message, a paint request) without acting on it. For code that must
// know that a message has arrived before it lets procedures run, such as tests.
void WaitForQueuedMessage();

}  // namespace platform
