#include "platform/dialog.h"

#include <map>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mutex.h"

namespace {

// One running modal dialog. It lives on the stack of DialogBoxIndirectParamW, which outlasts
// the dialog's window.
struct DialogRecord {
  DLGPROC procedure = nullptr;
  bool ended = false;
  bool destroyed = false;
  INT_PTR result = 0;
};

struct Dialogs {
  platform::Mutex mutex;
  std::map<HWND, DialogRecord*> byWindow SL_GUARDED_BY(mutex);
};

Dialogs& TheDialogs() {
  static Dialogs* dialogs = new Dialogs;
  return *dialogs;
}

DialogRecord* RecordOf(HWND dialog) {
  Dialogs& d = TheDialogs();
  platform::MutexLock lock(d.mutex);
  const auto it = d.byWindow.find(dialog);
  return it == d.byWindow.end() ? nullptr : it->second;
}

void Bind(HWND dialog, DialogRecord* record) {
  Dialogs& d = TheDialogs();
  platform::MutexLock lock(d.mutex);
  d.byWindow[dialog] = record;
}

void Unbind(HWND dialog) {
  Dialogs& d = TheDialogs();
  platform::MutexLock lock(d.mutex);
  d.byWindow.erase(dialog);
}

LRESULT DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (create != nullptr && create->lpCreateParams != nullptr) {
      Bind(hwnd, static_cast<DialogRecord*>(create->lpCreateParams));
    }
    return 0;
  }
  DialogRecord* record = RecordOf(hwnd);
  if (record == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
  const INT_PTR handled = record->procedure(hwnd, message, wParam, lParam);
  if (message == WM_DESTROY) {
    // Destroyed from outside too (with its owner): the dialog's loop must end then.
    record->destroyed = true;
    Unbind(hwnd);
    return 0;
  }
  if (handled != FALSE) return handled;
  // A dialog is closed by its procedure (EndDialog), never by a close request it leaves alone.
  if (message == WM_CLOSE) return 0;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterDialogClass() {
  static const bool registered = [] {
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = DialogClassProc;
    windowClass.lpszClassName = kDialogClassName;
    return RegisterClassW(&windowClass) != 0;
  }();
  return registered;
}

// Dialog units scale with the screen: a character cell of the dialog font is 6 x 13 pixels on
// the 240-pixel screen, and each dialog unit is a quarter of its width and an eighth of its
// height.
struct DialogUnits {
  int factor = 1;
  LONG X(int units) const { return units * 6 * factor / 4; }
  LONG Y(int units) const { return units * 13 * factor / 8; }
  RECT Map(int x, int y, int cx, int cy) const { return RECT{X(x), Y(y), X(x + cx), Y(y + cy)}; }
};

DialogUnits UnitsOfScreen() {
  const RECT screen = platform::GetDisplay().ScreenRect();
  const int width = screen.right - screen.left;
  return DialogUnits{width >= 240 ? width / 240 : 1};
}

void CreateControls(HWND dialog, HINSTANCE instance, const platform::DialogTemplate& dialogTemplate,
                    const DialogUnits& units) {
  for (const platform::DialogItemTemplate& item : dialogTemplate.items) {
    const RECT r = units.Map(item.x, item.y, item.cx, item.cy);
    const std::intptr_t id = item.id;
    CreateWindowExW(0, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, r.left,
                    r.top, r.right - r.left, r.bottom - r.top, dialog, reinterpret_cast<HMENU>(id),
                    instance, nullptr);
  }
}

// The dialog's own keys, for a key that went to it or one of its controls: Return is its OK,
// Escape its cancel, each a WM_COMMAND to the dialog's procedure. True when the key was one.
bool DialogKey(HWND dialog, const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  if (msg.hwnd != dialog && GetParent(msg.hwnd) != dialog) return false;
  if (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE) return false;
  const WPARAM command = msg.wParam == VK_RETURN ? IDOK : IDCANCEL;
  SendMessageW(dialog, WM_COMMAND, command, 0);
  return true;
}

// The dialog's own loop: every window of the thread keeps getting its messages (the owner keeps
// painting), but no accelerator is translated while the dialog is up; Return and Escape are the
// dialog's (DialogKey). True when the quit message ended it; its code is then in quitCode.
bool RunDialogLoop(HWND dialog, const DialogRecord& record, int& quitCode) {
  while (!record.ended && !record.destroyed) {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      quitCode = static_cast<int>(msg.wParam);
      return true;
    }
    if (got < 0) return false;
    if (DialogKey(dialog, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return false;
}

}  // namespace

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const platform::DialogTemplate* dialog,
                                HWND owner, DLGPROC procedure, LPARAM initParam) {
  if (dialog == nullptr || procedure == nullptr || !RegisterDialogClass()) return -1;
  const DialogUnits units = UnitsOfScreen();
  RECT origin{};
  if (owner != nullptr) GetWindowRect(owner, &origin);
  const RECT r = units.Map(dialog->x, dialog->y, dialog->cx, dialog->cy);

  DialogRecord record;
  record.procedure = procedure;
  // Created hidden, so that its controls and the procedure's set-up (a full-screen move) are in
  // place before it is first seen; the template's extended style reaches the display here.
  const HWND hwnd =
      CreateWindowExW(dialog->exStyle, kDialogClassName, dialog->caption.c_str(),
                      dialog->style & ~WS_VISIBLE, origin.left + r.left, origin.top + r.top,
                      r.right - r.left, r.bottom - r.top, owner, nullptr, instance, &record);
  if (hwnd == nullptr) return -1;
  CreateControls(hwnd, instance, *dialog, units);
  SendMessageW(hwnd, WM_INITDIALOG, 0, initParam);
  if (!record.ended && !record.destroyed) ShowWindow(hwnd, SW_SHOW);

  int quitCode = 0;
  const bool quit = RunDialogLoop(hwnd, record, quitCode);
  if (!record.destroyed) DestroyWindow(hwnd);
  Unbind(hwnd);
  // The quit message belongs to the loop that runs the program; it must still see it.
  if (quit) PostQuitMessage(quitCode);
  return record.ended ? record.result : 0;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogRecord* record = RecordOf(dialog);
  if (record == nullptr) return FALSE;
  record->ended = true;
  record->result = result;
  return TRUE;
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
  if (info == nullptr || RecordOf(info->hDlg) == nullptr) return FALSE;
  if ((info->dwMask & SHIDIM_FLAGS) == 0) return TRUE;
  if ((info->dwFlags & SHIDIF_SIZEDLGFULLSCREEN) != 0) {
    platform::Display& display = platform::GetDisplay();
    const RECT screen = display.ScreenRect();
    const int bar = display.MenuBarHeight();
    MoveWindow(info->hDlg, screen.left, screen.top + bar, screen.right - screen.left,
               screen.bottom - screen.top - 2 * bar, TRUE);
  }
  // SHIDIF_DONEBUTTON: the display puts the OK button in a dialog's caption from the extended
  // style it was created with (WS_EX_CAPTIONOKBTN); the program's dialogs carry it in their
  // templates, so there is nothing to add here. SHIDIF_SIPDOWN: there is no input panel.
  return TRUE;
}
