#include "app/menu_bar.h"

#include <string>

#include "data/database.h"
#include "league/settings.h"
#include "platform/menu_bar.h"
#include "resources/program_resources.h"

namespace {

constexpr BYTE kPopupButtonStyle = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE | TBSTYLE_NO_DROPDOWN_ARROW;
constexpr BYTE kCommandButtonStyle = TBSTYLE_AUTOSIZE | TBSTYLE_NO_DROPDOWN_ARROW;

// The indexes lie past the end of the bar, which holds only the hidden placeholder, so each
// button is appended: they follow it in this order.
constexpr WPARAM kFileIndex = 2;
constexpr WPARAM kLeaguesIndex = 3;
constexpr WPARAM kStatisticsIndex = 4;
constexpr WPARAM kMyTeamIndex = 5;
constexpr WPARAM kBackIndex = 6;

void AppendItem(HMENU menu, const wchar_t* word, int command) {
  const std::wstring label = Translate(word);
  AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(command), label.c_str());
}

void AppendSeparator(HMENU menu) {
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

// The bar copies the label, so one buffer serves every button.
void InsertButton(HWND bar, WPARAM index, std::wstring& label, const std::wstring& text,
                  int command, BYTE style, HMENU popup) {
  label = text;
  TBBUTTON button;
  button.iBitmap = I_IMAGENONE;
  button.idCommand = command;
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = style;
  button.dwData = reinterpret_cast<DWORD_PTR>(popup);
  button.iString = reinterpret_cast<INT_PTR>(label.c_str());
  SendMessageW(bar, TB_INSERTBUTTON, index, reinterpret_cast<LPARAM>(&button));
}

HMENU FilePopup() {
  const HMENU menu = CreatePopupMenu();
  AppendItem(menu, L"About", IDM_ABOUT);
  AppendItem(menu, L"Update", IDM_UPDATE);
  AppendItem(menu, L"Settings", IDM_SETTINGS);
  AppendSeparator(menu);
  AppendItem(menu, L"Exit", IDM_EXIT);
  return menu;
}

// League names are shown as stored; every league gets an item, whether or not its command is
// one the main window handles.
HMENU LeaguesPopup(CRowset& leagues) {
  const HMENU menu = CreatePopupMenu();
  if (leagues.Execute(L"SELECT id, name FROM leagues ORDER BY name ASC")) {
    leagues.ForEachRow([&] {
      int id = 0;
      leagues.IntOf(L"id", id);
      const wchar_t* name = leagues.TextOf(L"name");
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(IDM_LEAGUE_BASE + id),
                  name != nullptr ? name : L"");
    });
  }
  AppendSeparator(menu);
  AppendItem(menu, L"Overview", IDM_OVERVIEW);
  return menu;
}

// The label of a translated button with its mnemonic marked; see the header.
std::wstring MarkedLabel(const wchar_t* word, const wchar_t* markedWord, std::wstring& taken) {
  const std::wstring plain = Translate(word);
  const std::wstring marked = Translate(markedWord);
  const wchar_t letter = platform::LabelMnemonic(marked);
  if (letter != 0 && platform::LabelText(marked) == plain &&
      taken.find(letter) == std::wstring::npos) {
    taken += letter;
    return marked;
  }
  return platform::MarkMnemonic(plain, taken);
}

HMENU StatisticsPopup() {
  const HMENU menu = CreatePopupMenu();
  AppendItem(menu, L"Stadiums", IDM_STADIUMS);
  AppendItem(menu, L"Teams", IDM_TEAMS);
  AppendSeparator(menu);
  AppendItem(menu, L"Goalgetters", IDM_GOALGETTERS);
  return menu;
}

}  // namespace

HWND CreateMenuBar(HWND mainWindow, HINSTANCE instance, int& heightValue) {
  heightValue = 0;
  SHMENUBARINFO info;
  info.cbSize = 32;
  info.hwndParent = mainWindow;
  info.dwFlags = 0;
  info.nToolBarId = IDR_MENUBAR;
  info.hInstRes = instance;
  info.nBmpId = 0;
  info.cBmpImages = 0;
  if (SHCreateMenuBar(&info) == FALSE || info.hwndMB == nullptr) return nullptr;
  const HWND bar = info.hwndMB;

  RECT client;
  GetClientRect(bar, &client);
  heightValue = 2 * (client.bottom - client.top);

  std::wstring label;
  std::wstring taken;
  InsertButton(bar, kFileIndex, label, MarkedLabel(L"File", L"&File", taken), IDM_FILE_BUTTON,
               kPopupButtonStyle, FilePopup());
  CRowset leagues;
  InsertButton(bar, kLeaguesIndex, label, MarkedLabel(L"Leagues", L"&Leagues", taken),
               IDM_LEAGUES_BUTTON, kPopupButtonStyle, LeaguesPopup(leagues));
  InsertButton(bar, kStatisticsIndex, label, MarkedLabel(L"Statistics", L"&Statistics", taken),
               IDM_STATISTICS_BUTTON, kPopupButtonStyle, StatisticsPopup());
  InsertButton(bar, kMyTeamIndex, label, MarkedLabel(L"My Team", L"&My Team", taken), IDM_MYTEAM,
               kCommandButtonStyle, nullptr);
  InsertButton(bar, kBackIndex, label, L"<", IDM_BACK, kCommandButtonStyle, nullptr);
  leagues.Close();
  return bar;
}

int MnemonicCommand(HWND bar, wchar_t letter) {
  for (const platform::MenuBarButton& button : platform::MenuBarButtons(bar)) {
    if (!button.hidden && button.enabled && platform::LabelMnemonic(button.label) == letter)
      return button.command;
  }
  return 0;
}
