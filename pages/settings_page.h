// The page "settings": one viewer over the whole client area that shows, in turn, the settings
// menu and four forms (general: favourite league and team; language; the leagues an update
// fetches; the update server). The targets "general", "language", "selectleagues" and
// "updateserver" replace the document in the same viewer without navigating. Submitting a form
// stores its values and opens the page anew with Navigate("settings"), which shows the menu
// (already in a newly saved language):
//   "savegeneral?favleague=L&favteam=T"  sets both favourites (a missing value gives 0);
//   "saveselectlanguage?language=K"      stores K (empty when missing), then reloads the language;
//   "saveselectleagues?L1=sel&L2=sel..." marks exactly the listed leagues as chosen in the
//                                        selectedleagues table, creating it when missing;
//   "saveupdateserver?updateserver=S"    stores S as the update server (UpdateServerSetting)
//                                        when it is a server address ("host" or "host:port") or
//                                        empty (the open data); otherwise nothing is stored and
//                                        the form is shown again, holding S, with a message
//                                        that says so.
// Any other target is ignored. Form values reach the database only as integers or through the
// settings unit, which quotes them.
//
// The league selection lists the leagues of the database and, among them by name, the offered
// leagues (those an update can bring) that the database has no row of yet, each box named by
// its league's id as the stored ones are.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win_types.h"

struct OfferedLeague {
  int id = 0;
  std::wstring name;
};

class CSettingsPage {
 public:
  LRESULT Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);

  // The leagues an update can bring beside those of the database; none unless set.
  void SetOfferedLeagues(std::vector<OfferedLeague> leagues) { offered_ = std::move(leagues); }

 private:
  void OnHotspot(const std::wstring& target);
  void ShowSettingsMenu();
  void ShowGeneralSettings();
  void ShowLanguageSelection();
  void ShowLeagueSelection();
  // The form holding value; refused adds the message that a value was not stored.
  void ShowUpdateServer(const std::wstring& value, bool refused);
  void SaveUpdateServer(const std::wstring& target);

  HWND viewer_ = nullptr;
  std::vector<OfferedLeague> offered_;
};
