#include "pages/settings_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/favourites.h"
#include "app/main_window.h"
#include "app/page_address.h"
#include "app/page_manager.h"
#include "app/update_server_setting.h"
#include "data/database.h"
#include "league/settings.h"
#include "pages/choice_list.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"
#include "platform/html_view.h"
#include "platform/window.h"

namespace {

// Each form ends the document itself: its table is left open and no PageEnd follows.
constexpr wchar_t kGeneralFormEnd[] =
    L"<tr><td align=\"right\" colspan=\"2\"><input type=\"submit\" "
    L"value=\"Save\"/></td></tr></form></body></html>";
constexpr wchar_t kListFormEnd[] =
    L"<tr><td align=\"right\"><input type=\"submit\" "
    L"value=\"Save\"/></td></tr></form></body></html>";

// The settings lists start shaded, the other way round from the data pages' stripes.
const wchar_t* ListColour(int index) {
  return index % 2 == 0 ? Palette::RowShaded : Palette::RowPlain;
}

std::wstring MenuRow(const wchar_t* background, const wchar_t* target, const wchar_t* label) {
  return fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td align=\"center\" colspan=\"3\"><a href=\"%s\">%s</a></td> </tr>",
      background, target, HtmlText(Translate(label)));
}

// The heading of a one-column form, then its explanatory row.
std::wstring ListFormHeading(const wchar_t* title, const wchar_t* explanation) {
  std::wstring html = fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td align=\"center\"><h2><font color=\"%s\">%s</font></h2></td> </tr>",
      Palette::SettingsHeaderRow, Palette::SettingsHeaderText, HtmlText(Translate(title)));
  html += fmt::sprintf(L"<tr bgcolor=\"%s\"> <td align=\"center\">%s</td> </tr>",
                       Palette::SettingsRowPlain, HtmlText(Translate(explanation)));
  return html;
}

// A select element over the id and name of every row of the query, with the option of chosen
// preselected; nothing when the query does not run.
void AppendChoice(std::wstring& html, const wchar_t* name, const wchar_t* sql, int chosen) {
  CRowset rowset;
  if (rowset.Execute(sql)) AppendChoiceList(html, name, rowset, chosen);
}

// One row of the general form: the label in the first cell, the choice in the second.
void AppendChoiceRow(std::wstring& html, const wchar_t* background, const wchar_t* name,
                     const wchar_t* label, const wchar_t* sql, int chosen) {
  html += RowStartAligned(background, AlignLeft, AlignMiddle);
  html += CellStart();
  html += L"<label for=\"";
  html += name;
  html += L"\">";
  AppendHtmlText(html, Translate(label));
  html += L"</label>";
  html += CellEnd();
  html += CellStart();
  AppendChoice(html, name, sql, chosen);
  html += CellEnd();
  html += RowEnd();
}

bool IsChosen(int league) {
  CRowset rowset;
  return rowset.Execute(fmt::sprintf(
             L"SELECT selected FROM selectedleagues WHERE league=%d AND selected=1", league)) &&
         rowset.RowCount() != 0;
}

// Stores the selection of a submitted form: every stored league becomes unchosen, then each
// parameter's key, read as a leading integer, gets selected = 1 when its value is exactly "sel"
// and 0 otherwise, in a new row when the league has none yet. Rows are never deleted.
void SaveLeagueSelection(const PageParams& params) {
  CRowset rowset;
  // The probe names a column the table never has, so it fails whether or not the table exists;
  // the CREATE TABLE then fails harmlessly when it does.
  if (!rowset.Execute(L"SELECT league FROM selectedleagues WHERE id=0")) {
    rowset.Execute(L"CREATE TABLE selectedleagues (league INTEGER, selected BIT );");
  }
  rowset.Execute(L"UPDATE selectedleagues SET selected=0;");
  for (const auto& [key, value] : params) {
    const int league = LeadingInteger(key);
    const int flag = value == L"sel" ? 1 : 0;
    const bool stored = rowset.Execute(fmt::sprintf(
                            L"SELECT league FROM selectedleagues WHERE league=%d", league)) &&
                        rowset.RowCount() != 0;
    if (stored) {
      rowset.Execute(
          fmt::sprintf(L"UPDATE selectedleagues SET selected=%d WHERE league=%d", flag, league));
    } else {
      rowset.Execute(fmt::sprintf(L"INSERT INTO selectedleagues (league,selected) VALUES (%d,%d);",
                                  league, flag));
    }
  }
}

struct SelectableLeague {
  int id = 0;
  std::wstring name;
};

// The leagues of the database, by name.
std::vector<SelectableLeague> StoredLeagues() {
  std::vector<SelectableLeague> leagues;
  CRowset rowset;
  if (!rowset.Execute(L"SELECT id, name FROM leagues ORDER BY name ASC")) return leagues;
  leagues.reserve(rowset.RowCount());
  rowset.ForEachRow([&] {
    SelectableLeague league;
    rowset.IntOf(L"id", league.id);
    const wchar_t* name = rowset.TextOf(L"name");
    if (name != nullptr) league.name = name;
    leagues.push_back(std::move(league));
  });
  return leagues;
}

// The offered leagues the database has no row of, each put in its place by name after the
// stored ones of the same name.
void AddOffered(std::vector<SelectableLeague>& leagues, const std::vector<OfferedLeague>& offered) {
  std::set<int> stored;
  for (const SelectableLeague& league : leagues)
    stored.insert(league.id);
  for (const OfferedLeague& league : offered) {
    if (stored.contains(league.id)) continue;
    const auto place = std::ranges::upper_bound(leagues, league.name, {}, &SelectableLeague::name);
    leagues.insert(place, SelectableLeague{league.id, league.name});
  }
}

}  // namespace

LRESULT CSettingsPage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN:
      viewer_ = CreatePageViewer(mainWindow, 0);
      PostMessageW(viewer_, DTM_ENABLESHRINK, 0, 1);
      ShowSettingsMenu();
      return 0;
    case WM_NOTIFY:
      if (const auto target = HotspotTarget(lParam)) OnHotspot(*target);
      return 0;
    default:
      return ViewerPageMessage(mainWindow, viewer_, message, wParam, lParam);
  }
}

void CSettingsPage::OnHotspot(const std::wstring& target) {
  // The sub-pages are named by the whole target, exactly; they stay in this page's viewer.
  if (target == L"selectleagues") {
    ShowLeagueSelection();
    return;
  }
  if (target == L"language") {
    ShowLanguageSelection();
    return;
  }
  if (target == L"general") {
    ShowGeneralSettings();
    return;
  }
  if (target == L"updateserver") {
    ShowUpdateServer(UpdateServerSetting(), false);
    return;
  }

  std::wstring name;
  PageParams params;
  ParseAddress(target, name, params);
  if (name == L"saveselectleagues") {
    SaveLeagueSelection(params);
  } else if (name == L"saveselectlanguage") {
    SaveLanguage(ProcessDatabase(), ParamText(params, L"language"));
    LoadLanguage(ProcessDatabase());
    MakeMenuBarAnewSoon();
  } else if (name == L"savegeneral") {
    SetFavouriteLeague(ParamInt(params, L"favleague"));
    SetFavouriteTeam(ParamInt(params, L"favteam"));
    // Stored at once, not only when the program ends: a run that ends otherwise (a crash, a
    // kill) keeps what the user saved.
    SaveFavouritesIfLoaded();
  } else if (name == L"saveupdateserver") {
    SaveUpdateServer(target);
    return;
  } else {
    return;
  }
  // Closes this page, viewer included, and opens it anew on the menu.
  PageManager().Navigate(L"settings");
}

void CSettingsPage::ShowSettingsMenu() {
  std::wstring html = PageStart(Palette::SettingsBackground);
  html += L"<table width=\"100%\">";
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td align=\"center\" colspan=\"3\"><h2><font "
      L"color=\"%s\">%s</font></h2></td> </tr>",
      Palette::SettingsHeaderRow, Palette::SettingsHeaderText, HtmlText(Translate(L"Settings")));
  html += MenuRow(Palette::SettingsRowTint, L"general", L"General");
  html += MenuRow(Palette::SettingsRowPlain, L"language", L"Language");
  // Without this row the league selection, which decides what an update fetches, could not be
  // reached at all.
  html += MenuRow(Palette::SettingsRowTint, L"selectleagues", L"Select Leagues");
  html += MenuRow(Palette::SettingsRowPlain, L"updateserver", L"Update Server");
  html += L"</table>";
  html += PageEnd();
  PushHtml(viewer_, html);
}

void CSettingsPage::ShowGeneralSettings() {
  std::wstring html = PageStart(Palette::SettingsBackground);
  html += L"<form name=\"SelectLeagues\" method=\"get\" action=\"savegeneral\">";
  html += L"<table width=\"100%\">";
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td align=\"center\" colspan=\"2\"><h2><font "
      L"color=\"%s\">%s</font></h2></td> </tr>",
      Palette::SettingsHeaderRow, Palette::SettingsHeaderText, HtmlText(Translate(L"General")));
  AppendChoiceRow(html, Palette::RowPlain, L"favleague", L"Favorite League",
                  L"SELECT id, name FROM leagues ORDER BY name ASC", FavouriteLeague());
  AppendChoiceRow(html, Palette::RowShaded, L"favteam", L"Favorite Team",
                  L"SELECT id, name FROM teams ORDER BY name ASC", FavouriteTeam());
  html += kGeneralFormEnd;
  PushHtml(viewer_, html);
}

void CSettingsPage::ShowLanguageSelection() {
  std::wstring html = PageStart(Palette::SettingsBackground);
  html += L"<form name=\"SelectLeagues\" method=\"get\" action=\"saveselectlanguage\">";
  html += L"<table width=\"100%\">";
  html += ListFormHeading(L"Select Language", L"Select the Language");
  // No button is preselected, not even the active language's.
  CRowset rowset;
  if (rowset.Execute(L"SELECT keyword, name FROM languages ORDER BY name ASC")) {
    rowset.ForEachRow([&](int index) {
      html += L"<tr bgcolor=\"";
      html += ListColour(index);
      html += L"\"><td><input type=\"radio\" name=\"language\" value=\"";
      AppendColumnHtml(html, rowset, L"keyword");
      html += L"\" /> ";
      AppendColumnHtml(html, rowset, L"name");
      html += L"</td></tr>";
    });
  }
  html += kListFormEnd;
  PushHtml(viewer_, html);
}

void CSettingsPage::ShowLeagueSelection() {
  std::wstring html = PageStart(Palette::SettingsBackground);
  html += L"<form name=\"SelectLeagues\" method=\"get\" action=\"saveselectleagues\">";
  html += L"<table width=\"100%\">";
  html += ListFormHeading(L"Select Leagues", L"Select the leagues which should be updated");
  std::vector<SelectableLeague> leagues = StoredLeagues();
  AddOffered(leagues, offered_);
  // Each row's markup is some 100 characters.
  html.reserve(html.size() + 128 * (leagues.size() + 1));
  for (std::size_t index = 0; index < leagues.size(); ++index) {
    const SelectableLeague& league = leagues[index];
    // <tr bgcolor="C"><td><input [checked ]type="checkbox" name="ID" value="sel" />
    // NAME</td></tr>
    html += L"<tr bgcolor=\"";
    html += ListColour(static_cast<int>(index));
    // Each box is named by its league, so a submitted form lists the ticked leagues only.
    html += IsChosen(league.id) ? L"\"><td><input checked type=\"checkbox\" name=\""
                                : L"\"><td><input type=\"checkbox\" name=\"";
    AppendNumber(html, league.id);
    html += L"\" value=\"sel\" /> ";
    AppendHtmlText(html, league.name);
    html += L"</td></tr>";
  }
  html += kListFormEnd;
  PushHtml(viewer_, html);
}

void CSettingsPage::ShowUpdateServer(const std::wstring& value, bool refused) {
  std::wstring html = PageStart(Palette::SettingsBackground);
  html += L"<form name=\"UpdateServer\" method=\"get\" action=\"saveupdateserver\">";
  html += L"<table width=\"100%\">";
  html += ListFormHeading(L"Update Server",
                          L"The host name or address of the update server, with an optional "
                          L"port after a colon");
  if (refused) {
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td align=\"center\"><b>%s</b></td> </tr>", Palette::RowShaded,
        HtmlText(Translate(L"Not stored: this is no host name or address with a port from 1 to "
                           L"65535")));
  }
  // The field holds what was typed, so a refused value can be corrected rather than retyped.
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"><td align=\"center\"><input type=\"text\" name=\"updateserver\" "
      L"size=\"30\" value=\"%s\" /></td></tr>",
      Palette::SettingsRowPlain, HtmlText(value));
  html += kListFormEnd;
  PushHtml(viewer_, html);
}

void CSettingsPage::SaveUpdateServer(const std::wstring& target) {
  // The form has one field, so all that follows its name is its value, a '&' or '=' typed into
  // it included: split into parameters, a part of it could pass for the whole.
  constexpr std::wstring_view kField = L"saveupdateserver?updateserver=";
  // An empty field is a choice too (the open data); a target without the field is none.
  const std::wstring value =
      target.starts_with(kField) ? target.substr(kField.size()) : std::wstring();
  if (!target.starts_with(kField) || !StoreUpdateServerSetting(value)) {
    ShowUpdateServer(value, true);
    return;
  }
  PageManager().Navigate(L"settings");
}
