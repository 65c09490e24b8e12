#include "resources/program_resources.h"

#include "platform/common_controls.h"
#include "platform/dialog.h"
#include "platform/keyboard.h"
#include "platform/menu_bar.h"

namespace {

// A control of a dialog template with no number of its own: nothing refers to it.
constexpr int kUnnumberedControl = -1;

platform::DialogTemplate AboutDialog() {
  platform::DialogTemplate dialog;
  dialog.caption = L"About Scorelane";
  dialog.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  dialog.exStyle = WS_EX_CAPTIONOKBTN;
  dialog.cx = 140;
  dialog.cy = 57;
  dialog.fontPoints = 8;
  dialog.fontName = L"System";
  dialog.items = {
      {kStaticClassName, L"#101", WS_CHILD | WS_VISIBLE | SS_ICON, kUnnumberedControl, 11, 17, 20,
       20},
      {kStaticClassName, L"Scorelane Version 1.0", WS_CHILD | WS_VISIBLE | SS_LEFT,
       kUnnumberedControl, 40, 10, 70, 8},
  };
  return dialog;
}

// Says why the user's database could not be set up; the program puts the text in.
platform::DialogTemplate DatabaseMessageDialog() {
  platform::DialogTemplate dialog;
  dialog.caption = L"Scorelane";
  dialog.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  dialog.exStyle = WS_EX_CAPTIONOKBTN;
  dialog.cx = 160;
  dialog.cy = 160;
  dialog.fontPoints = 8;
  dialog.fontName = L"System";
  dialog.items = {
      {kStaticClassName, L"#101", WS_CHILD | WS_VISIBLE | SS_ICON, kUnnumberedControl, 11, 17, 20,
       20},
      {kStaticClassName, L"", WS_CHILD | WS_VISIBLE | SS_LEFT, IDC_DATABASE_MESSAGE, 40, 10, 112,
       140},
  };
  return dialog;
}

// One invisible button: every visible one is inserted by the program.
platform::MenuBarTemplate MenuBar() {
  platform::MenuBarTemplate bar;
  bar.menuItems = {L"1"};
  platform::MenuBarButtonTemplate placeholder;
  placeholder.command = IDM_PLACEHOLDER;
  placeholder.textString = IDS_MENUBAR_PLACEHOLDER;
  placeholder.state = TBSTATE_ENABLED | TBSTATE_HIDDEN;
  placeholder.style = TBSTYLE_AUTOSIZE;
  placeholder.subMenu = 0;
  bar.buttons = {placeholder};
  return bar;
}

// The keys of the desktop beside the handheld's own shortcuts.
std::vector<ACCEL> Shortcuts() {
  std::vector<ACCEL> keys = {{FVIRTKEY | FCONTROL, 'A', IDM_SELECT_ALL},
                             {FVIRTKEY | FCONTROL, 'Q', IDM_QUIT},
                             {FVIRTKEY, VK_BACK, IDM_BACK_KEY},
                             {FVIRTKEY | FALT, VK_LEFT, IDM_BACK_KEY},
                             {FVIRTKEY, VK_F5, IDM_SHOW_AGAIN_KEY},
                             // Zoom: Ctrl with the plus key (Shift too where plus is on the equals
                             // key), keypad plus, minus, keypad minus, 0 and keypad 0.
                             {FVIRTKEY | FCONTROL, VK_OEM_PLUS, IDM_ZOOM_IN},
                             {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, IDM_ZOOM_IN},
                             {FVIRTKEY | FCONTROL, VK_ADD, IDM_ZOOM_IN},
                             {FVIRTKEY | FCONTROL, VK_OEM_MINUS, IDM_ZOOM_OUT},
                             {FVIRTKEY | FCONTROL, VK_SUBTRACT, IDM_ZOOM_OUT},
                             {FVIRTKEY | FCONTROL, '0', IDM_ZOOM_RESET},
                             {FVIRTKEY | FCONTROL, VK_NUMPAD0, IDM_ZOOM_RESET}};
  for (WORD letter = 0; letter < 26; ++letter) {
    keys.push_back(ACCEL{FVIRTKEY | FALT, static_cast<WORD>('A' + letter),
                         static_cast<WORD>(IDM_MNEMONIC_KEY_FIRST + letter)});
  }
  return keys;
}

}  // namespace

platform::ResourceTable ScorelaneResources() {
  platform::ResourceTable table;
  table.strings = {
      {IDS_APP_TITLE, L"Scorelane"},
      {IDS_WINDOW_CLASS, L"SCORELANE"},
      {IDS_MENUBAR_PLACEHOLDER, L"1"},
  };
  table.iconFiles = {{IDI_SCORELANE, L"images/scorelane.png"}};
  table.accelerators = {{IDR_ACCELERATORS, Shortcuts()}};
  table.menuBars = {{IDR_MENUBAR, MenuBar()}};
  table.dialogs = {{IDD_ABOUTBOX, AboutDialog()}, {IDD_DATABASE_MESSAGE, DatabaseMessageDialog()}};
  table.highResolutionAware = true;
  return table;
}
