/*
 * Keeps popup menus and menu bar rows in one process-wide, mutex-guarded table, and gives the bar
 * a window class that feeds that table. SHCreateMenuBar creates the bar window, whose WM_CREATE
 * adds its record, then sends one insert message per template button. Inserting a button or
 * opening a popup changes the record under the lock, releases it and then notifies the display,
 * which gets a copy of the row or the command. Choices travel the other way, as WM_COMMAND posted
 * to the bar's owner. WM_DESTROY removes the record together with the popups its buttons carry.
 */
#include "platform/menu_bar.h"

#include <algorithm>
#include <cwctype>
#include <map>

#include "platform/mutex.h"
#include "platform/resources.h"

namespace {

struct Bar {
  HWND owner = nullptr;
  std::vector<platform::MenuBarButton> buttons;
  // Command of the popup opened last, 0 until one has been opened; nothing here resets it when a
  // popup closes.
  int openedPopup = 0;
};

// Popups and bars are reached from the window thread and from the display's thread (a choice
// the user makes), so both tables are kept under one lock.
struct MenuState {
  platform::Mutex mutex;
  std::map<HMENU, std::vector<platform::MenuItem>> menus SL_GUARDED_BY(mutex);
  std::map<HWND, Bar> bars SL_GUARDED_BY(mutex);
  // Handles are made-up numbers that only grow, so a destroyed menu's handle is not handed out
  // again and a stale one finds no entry.
  std::uintptr_t nextMenu SL_GUARDED_BY(mutex) = 0x4D000010;
};

// Allocated once and never freed, so threads still running while the process exits can keep using
// the tables and their lock.
MenuState& TheMenuState() {
  static MenuState* state = new MenuState;
  return *state;
}

// The row as it is now, or nothing for a window that is not a bar.
std::vector<platform::MenuBarButton> RowOf(HWND bar) {
  MenuState& s = TheMenuState();
  platform::MutexLock lock(s.mutex);
  const auto it = s.bars.find(bar);
  return it == s.bars.end() ? std::vector<platform::MenuBarButton>() : it->second.buttons;
}

// Call this without holding the lock: RowOf takes it for the copy and has released it before the
// display is called.
void TellDisplay(HWND bar) {
  platform::GetDisplay().MenuBarChanged(bar, RowOf(bar));
}

// The label text is copied, so the caller's buffer need only last for the call. dwData counts as a
// popup handle only under the drop-down style.
platform::MenuBarButton ButtonFrom(const TBBUTTON& record) {
  platform::MenuBarButton button;
  button.command = record.idCommand;
  const auto* label = reinterpret_cast<const wchar_t*>(record.iString);
  if (label != nullptr) button.label = label;
  if ((record.fsStyle & TBSTYLE_DROPDOWN) != 0)
    button.popup = reinterpret_cast<HMENU>(record.dwData);
  button.enabled = (record.fsState & TBSTATE_ENABLED) != 0;
  button.hidden = (record.fsState & TBSTATE_HIDDEN) != 0;
  return button;
}

LRESULT InsertButton(HWND bar, WPARAM index, const TBBUTTON* record) {
  if (record == nullptr) return FALSE;
  {
    MenuState& s = TheMenuState();
    platform::MutexLock lock(s.mutex);
    const auto it = s.bars.find(bar);
    if (it == s.bars.end()) return FALSE;
    std::vector<platform::MenuBarButton>& buttons = it->second.buttons;
    // An index past the end appends, as the program's indexes do.
    const std::size_t at = std::min<std::size_t>(index, buttons.size());
    buttons.insert(buttons.begin() + static_cast<std::ptrdiff_t>(at), ButtonFrom(*record));
  }
  TellDisplay(bar);
  return TRUE;
}

// The bar owns the popups attached to its buttons: nothing else would destroy them.
void ForgetBar(HWND bar) {
  MenuState& s = TheMenuState();
  platform::MutexLock lock(s.mutex);
  const auto it = s.bars.find(bar);
  if (it == s.bars.end()) return;
  for (const platform::MenuBarButton& button : it->second.buttons) {
    // Erased directly because DestroyMenu would take the lock already held here.
    if (button.popup != nullptr) s.menus.erase(button.popup);
  }
  s.bars.erase(it);
}

LRESULT MenuBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      MenuState& s = TheMenuState();
      platform::MutexLock lock(s.mutex);
      // Indexing creates the record; until this message has run, inserts for the window return
      // FALSE.
      s.bars[hwnd].owner = create != nullptr ? create->hwndParent : nullptr;
      return 0;
    }
    case WM_DESTROY:
      ForgetBar(hwnd);
      return 0;
    case TB_INSERTBUTTON:
      return InsertButton(hwnd, wParam, reinterpret_cast<const TBBUTTON*>(lParam));
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(RowOf(hwnd).size());
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

bool RegisterMenuBarClass() {
  // Registration runs once, even with several threads arriving together, and a failure is
  // remembered as well: later calls return false without another try.
  static const bool registered = [] {
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = MenuBarProc;
    windowClass.lpszClassName = kMenuBarClassName;
    return RegisterClassW(&windowClass) != 0;
  }();
  return registered;
}

// The template's buttons, each with its label from the string table.
void InsertTemplateButtons(HWND bar, HINSTANCE instance,
                           const platform::MenuBarTemplate& barTemplate) {
  for (const platform::MenuBarButtonTemplate& button : barTemplate.buttons) {
    // Zeroed first, so a string that can't be loaded leaves an empty label.
    wchar_t label[256] = {};
    LoadStringW(instance, button.textString, label, 256);
    TBBUTTON record;
    record.iBitmap = I_IMAGENONE;
    record.idCommand = button.command;
    record.fsState = button.state;
    record.fsStyle = button.style;
    record.iString = reinterpret_cast<INT_PTR>(label);
    // As an unsigned index, -1 is the largest value, so InsertButton clamps it to the row's size:
    // with three buttons present the new one goes in at 3. Sending waits for the handler, which
    // keeps the local label buffer valid while it is copied.
    SendMessageW(bar, TB_INSERTBUTTON, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&record));
  }
}

}  // namespace

HMENU CreatePopupMenu() {
  MenuState& s = TheMenuState();
  platform::MutexLock lock(s.mutex);
  const auto menu = reinterpret_cast<HMENU>(s.nextMenu);
  s.nextMenu += 0x10;
  // Stores an empty item list, without which AppendMenuW would reject the new handle.
  s.menus[menu];
  return menu;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const wchar_t* text) {
  MenuState& s = TheMenuState();
  platform::MutexLock lock(s.mutex);
  const auto it = s.menus.find(menu);
  if (it == s.menus.end()) return FALSE;
  platform::MenuItem item;
  // A separator drops the id and text passed with it.
  if ((flags & MF_SEPARATOR) != 0) {
    item.separator = true;
  } else {
    item.id = static_cast<UINT>(id);
    if (text != nullptr) item.text = text;
  }
  it->second.push_back(std::move(item));
  return TRUE;
}

// Bars are left alone: a button may still hold the handle, for which MenuItems then returns an
// empty list.
BOOL DestroyMenu(HMENU menu) {
  MenuState& s = TheMenuState();
  platform::MutexLock lock(s.mutex);
  return s.menus.erase(menu) != 0 ? TRUE : FALSE;
}

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  if (info == nullptr) return FALSE;
  // Cleared before any check, so every later failure leaves the caller a null bar.
  info->hwndMB = nullptr;
  if (IsWindow(info->hwndParent) == FALSE) return FALSE;
  const platform::MenuBarTemplate* barTemplate = platform::FindMenuBarTemplate(info->nToolBarId);
  if (barTemplate == nullptr || !RegisterMenuBarClass()) return FALSE;

  platform::Display& display = platform::GetDisplay();
  // The bar fills the screen's width along its bottom edge: with a bottom of 320 and a height of
  // 26 its top is at 294.
  const RECT screen = display.ScreenRect();
  const int height = display.MenuBarHeight();
  // A top-level window owned by the parent: it goes when the parent goes.
  const HWND bar = CreateWindowExW(0, kMenuBarClassName, L"", WS_VISIBLE, screen.left,
                                   screen.bottom - height, screen.right - screen.left, height,
                                   info->hwndParent, nullptr, info->hInstRes, nullptr);
  if (bar == nullptr) return FALSE;
  InsertTemplateButtons(bar, info->hInstRes, *barTemplate);
  // A template without buttons still shows its (empty) row.
  if (barTemplate->buttons.empty()) TellDisplay(bar);
  info->hwndMB = bar;
  return TRUE;
}

namespace platform {

std::vector<MenuItem> MenuItems(HMENU menu) {
  MenuState& s = TheMenuState();
  platform::MutexLock lock(s.mutex);
  const auto it = s.menus.find(menu);
  return it == s.menus.end() ? std::vector<MenuItem>() : it->second;
}

std::vector<platform::MenuBarButton> MenuBarButtons(HWND bar) {
  return RowOf(bar);
}

// "&File" gives "File" and "R&&D" gives "R&D"; an ampersand at the very end has nothing to mark
// and stays.
std::wstring LabelText(const std::wstring& label) {
  std::wstring text;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == L'&' && i + 1 < label.size()) ++i;
    text += label[i];
  }
  return text;
}

wchar_t LabelMnemonic(const std::wstring& label) {
  for (std::size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != L'&') continue;
    if (label[i + 1] != L'&') return static_cast<wchar_t>(std::towupper(label[i + 1]));
    // Steps over the second half of a doubled ampersand, so "A&&B&c" yields C rather than B.
    ++i;
  }
  return 0;
}

// Marks the first ASCII letter not yet in taken and adds it there in upper case, so passing the
// same string for a whole menu keeps its mnemonics distinct. With taken "S", "Save & go" becomes
// "S&ave && go" and taken "SA". If no letter is free, the label stays unmarked.
std::wstring MarkMnemonic(const std::wstring& text, std::wstring& taken) {
  std::wstring label;
  bool marked = false;
  for (const wchar_t c : text) {
    const bool letter = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
    const auto upper = static_cast<wchar_t>(std::towupper(c));
    if (!marked && letter && taken.find(upper) == std::wstring::npos) {
      label += L'&';
      taken += upper;
      marked = true;
    }
    label += c;
    if (c == L'&') label += L'&';
  }
  return label;
}

BOOL OpenMenuBarPopup(HWND bar, int command) {
  {
    MenuState& s = TheMenuState();
    platform::MutexLock lock(s.mutex);
    const auto it = s.bars.find(bar);
    if (it == s.bars.end()) return FALSE;
    const auto& buttons = it->second.buttons;
    const auto button = std::find_if(buttons.begin(), buttons.end(), [command](const auto& b) {
      return b.command == command && b.popup != nullptr && !b.hidden;
    });
    if (button == buttons.end()) return FALSE;
    // Recorded before the display is told, so LastOpenedPopup already answers with this command
    // during that call.
    it->second.openedPopup = command;
  }
  GetDisplay().MenuBarPopupOpened(bar, command);
  return TRUE;
}

int LastOpenedPopup(HWND bar) {
  MenuState& s = TheMenuState();
  platform::MutexLock lock(s.mutex);
  const auto it = s.bars.find(bar);
  return it == s.bars.end() ? 0 : it->second.openedPopup;
}

BOOL ChooseMenuCommand(HWND bar, int command) {
  HWND owner = nullptr;
  {
    MenuState& s = TheMenuState();
    platform::MutexLock lock(s.mutex);
    const auto it = s.bars.find(bar);
    if (it == s.bars.end()) return FALSE;
    owner = it->second.owner;
  }
  // A null window would post to the calling thread itself.
  if (owner == nullptr) return FALSE;
  // Posted, not sent: the display's thread must not wait for the window thread, which may be
  // waiting for the display.
  const WPARAM wParam = static_cast<WPARAM>(static_cast<WORD>(command));
  // The command is cut to its low 16 bits, leaving the high word 0, as for a menu choice. TRUE
  // means the message was queued, not that the owner has handled it.
  return PostMessageW(owner, WM_COMMAND, wParam, 0);
}

}  // namespace platform
