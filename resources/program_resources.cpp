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

}  // namespace

platform::ResourceTable ScorelaneResources() {
  platform::ResourceTable table;
  table.strings = {
      {IDS_APP_TITLE, L"Scorelane"},
      {IDS_WINDOW_CLASS, L"SCORELANE"},
      {IDS_MENUBAR_PLACEHOLDER, L"1"},
  };
  table.iconFiles = {{IDI_SCORELANE, L"images/scorelane.png"}};
  table.accelerators = {{IDR_ACCELERATORS,
                         {{FVIRTKEY | FCONTROL, 'A', IDM_SELECT_ALL},
                          {FVIRTKEY | FCONTROL, 'Q', IDM_QUIT},
                          // Zoom: Ctrl with the plus key (Shift too where plus is on the equals
                          // key), keypad plus, minus, keypad minus, 0 and keypad 0.
                          {FVIRTKEY | FCONTROL, VK_OEM_PLUS, IDM_ZOOM_IN},
                          {FVIRTKEY | FCONTROL | FSHIFT, VK_OEM_PLUS, IDM_ZOOM_IN},
                          {FVIRTKEY | FCONTROL, VK_ADD, IDM_ZOOM_IN},
                          {FVIRTKEY | FCONTROL, VK_OEM_MINUS, IDM_ZOOM_OUT},
                          {FVIRTKEY | FCONTROL, VK_SUBTRACT, IDM_ZOOM_OUT},
                          {FVIRTKEY | FCONTROL, '0', IDM_ZOOM_RESET},
                          {FVIRTKEY | FCONTROL, VK_NUMPAD0, IDM_ZOOM_RESET}}}};
  table.menuBars = {{IDR_MENUBAR, MenuBar()}};
  table.dialogs = {{IDD_ABOUTBOX, AboutDialog()}};
  table.highResolutionAware = true;
  return table;
}
