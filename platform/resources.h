// The executable's resources: strings, accelerator tables, menu-bar templates, dialog templates,
// icons and the high-resolution marker. The program hands its table to the platform once at
// start-up (SetProgramResources); the resource calls then answer from it, looked up by number.
// Resources are found by the table alone: the instance handle is accepted and not examined.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/window.h"

struct AcceleratorObject;
using HACCEL = AcceleratorObject*;

// One shortcut: the key (a virtual-key code with FVIRTKEY), the modifiers and the command.
struct ACCEL {
  BYTE fVirt = 0;
  WORD key = 0;
  WORD cmd = 0;
};

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

// A resource named by its number, as resource calls take it.
inline const wchar_t* MAKEINTRESOURCEW(WORD id) {
  return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(id));
}

namespace platform {

// One button of a menu-bar template.
struct MenuBarButtonTemplate {
  int command = 0;
  UINT textString = 0;  // the string resource with its label
  BYTE state = 0;       // TBSTATE_ values (platform/menu_bar.h)
  BYTE style = 0;       // TBSTYLE_ values
  int subMenu = -1;     // index into menuItems of its popup item, -1 for none
};

// A menu-bar template: its menu's items and its buttons.
struct MenuBarTemplate {
  std::vector<std::wstring> menuItems;
  std::vector<MenuBarButtonTemplate> buttons;
};

// One control of a dialog template, in dialog units.
struct DialogItemTemplate {
  std::wstring className;  // "static" and the like
  std::wstring text;       // for an SS_ICON static: "#" and the icon's number
  DWORD style = 0;
  int id = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
};

// A dialog template, in dialog units.
struct DialogTemplate {
  std::wstring caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0;
  short y = 0;
  short cx = 0;
  short cy = 0;
  int fontPoints = 0;
  std::wstring fontName;
  std::vector<DialogItemTemplate> items;
};

struct ResourceTable {
  std::map<UINT, std::wstring> strings;
  std::map<UINT, std::vector<ACCEL>> accelerators;
  std::map<UINT, MenuBarTemplate> menuBars;
  std::map<UINT, DialogTemplate> dialogs;
  // Icons as picture files, relative to the program folder ("images/scorelane.png").
  std::map<UINT, std::wstring> iconFiles;
  // The "CEUX"/"HI_RES_AWARE" marker: the shell reports real pixels rather than scaling.
  bool highResolutionAware = false;
};

// Replaces the program's table. Called once at start-up, before any resource call; tests may
// call it again. What was taken from an earlier table (references, template pointers) stays
// valid.
void SetProgramResources(ResourceTable table);
const ResourceTable& ProgramResources();

// The template of the number, nullptr when there is none.
const MenuBarTemplate* FindMenuBarTemplate(UINT id);
const DialogTemplate* FindDialogTemplate(UINT id);
// The icon's picture file as a full path in the program folder, empty when there is none.
std::wstring IconFilePath(UINT id);
// The number of an icon that LoadIconW gave; 0 for any other handle.
UINT IconNumber(HICON icon);

}  // namespace platform

// Copies string id into buffer (at most bufferMax - 1 characters and a NUL) and returns the
// number of characters copied; 0 when there is no such string or no room.
int LoadStringW(HINSTANCE instance, UINT id, wchar_t* buffer, int bufferMax);
// The icon named by MAKEINTRESOURCEW(number); nullptr when the table has no such icon.
HICON LoadIconW(HINSTANCE instance, const wchar_t* name);
// The table named by MAKEINTRESOURCEW(number); nullptr when there is none. The handle stays
// valid for the run.
HACCEL LoadAcceleratorsW(HINSTANCE instance, const wchar_t* tableName);
// For a WM_KEYDOWN (or WM_SYSKEYDOWN) whose key and modifiers match an entry: sends hwnd
// WM_COMMAND with the entry's command in the low word and 1 in the high word, and returns
// non-zero. Otherwise returns 0 and sends nothing. The modifiers are the message's own when it
// carries them (platform/keyboard.h), else those GetKeyState reports.
int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg);
