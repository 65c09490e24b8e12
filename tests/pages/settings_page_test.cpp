/*
 * Drives the settings page as a user would and checks both the markup it shows and the values it
 * stores. A test opens the page under "settings", sends link and form targets through Hotspot,
 * then compares the viewer's whole document with markup built by the helpers at the top. Sub pages
 * replace the document in the same viewer, while an accepted save opens the menu anew and adds a
 * history entry. What was stored is read back from the database tables and the registry store, not
 * from the page. The tests of the update server form reuse the same fixture with one more form to
 * build.
 */
#include "pages/settings_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/update_server_setting.h"
#include "app/vo_registry.h"
#include "platform/text.h"
#include "testing/scoped_environment.h"
#include "testing/temp_folder.h"
#include "tests/data/program_tables.h"
#include "tests/pages/page_test.h"

namespace {

// A page with no viewer, standing in for the pages this test does not cover.

const std::wstring kStart =
    L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#188C8D\">";

// The menu's words in the order of its heading and rows. The defaults are the English ones, so
// Menu() without arguments is the untranslated menu, and a test of another language fills all five
// in this order.
struct MenuLabels {
  std::wstring settings = L"Settings", general = L"General", language = L"Language",
               leagues = L"Select Leagues", server = L"Update Server";
};

// One menu row as a link. The target becomes the href and is the same string the tests pass to
// Hotspot; the label goes in as it stands, so it has to be markup already.
std::wstring MenuRow(const wchar_t* colour, const wchar_t* target, const std::wstring& label) {
  return std::wstring(L"<tr bgcolor=\"") + colour +
         L"\"> <td align=\"center\" colspan=\"3\"><a href=\"" + target + L"\">" + label +
         L"</a></td> </tr>";
}

// The whole menu document. The row colours are written out here and start with #EDF2FF, unlike the
// list forms, whose rows take theirs from ListColour.
std::wstring Menu(const MenuLabels& labels = {}) {
  return kStart + L"<table width=\"100%\">" +
         L"<tr bgcolor=\"#031545\"> <td align=\"center\" colspan=\"3\"><h2><font "
         L"color=\"#FFFFFF\">" +
         labels.settings + L"</font></h2></td> </tr>" +
         MenuRow(L"#EDF2FF", L"general", labels.general) +
         MenuRow(L"#FFFFFF", L"language", labels.language) +
         MenuRow(L"#EDF2FF", L"selectleagues", labels.leagues) +
         MenuRow(L"#FFFFFF", L"updateserver", labels.server) + L"</table></body></html>";
}

using Options = std::vector<std::pair<int, std::wstring>>;
// The fixture's leagues as the page should list them: ordered by name, so the ids run 3, 2, 1, and
// already escaped. The stored name 'Bundesliga & <Co>' is therefore written with &amp;, &lt; and
// &gt; here.
const Options kLeagues = {
    {3, L"Bundesliga &amp; &lt;Co&gt;"}, {2, L"Championship"}, {1, L"Premier"}};
// Ordered by name as well: Eastham (2) comes before Northtown (1).
const Options kTeams = {{2, L"Eastham"}, {1, L"Northtown"}};

// A drop-down list with the option whose id equals chosen preselected. An id that no option has
// selects nothing; the tests pass 0 for that, as the options' ids start at 1. Texts are inserted
// unescaped, so options must hold markup.
std::wstring Select(const wchar_t* name, const Options& options, int chosen) {
  std::wstring html = std::wstring(L"<select name=\"") + name + L"\" size=\"1\">";
  for (const auto& [id, text] : options) {
    html += std::wstring(id == chosen ? L"<option selected value=\"" : L"<option value=\"") +
            std::to_wstring(id) + L"\">" + text + L"</option>";
  }
  return html + L"</select>";
}

// The general form with the two given cell contents.
std::wstring General(const std::wstring& leagueChoice, const std::wstring& teamChoice) {
  // An empty choice leaves its cell empty while the label stays, which is what the page shows when
  // the table behind a list is gone.
  return kStart + L"<form name=\"SelectLeagues\" method=\"get\" action=\"savegeneral\">" +
         L"<table width=\"100%\">" +
         L"<tr bgcolor=\"#031545\"> <td align=\"center\" colspan=\"2\"><h2><font "
         L"color=\"#FFFFFF\">General</font></h2></td> </tr>" +
         L"<tr bgcolor=\"#FFFFFF\" align=\"left\" valign=\"middle\"><td><label "
         L"for=\"favleague\">Favorite League</label></td><td>" +
         leagueChoice + L"</td></tr>" +
         L"<tr bgcolor=\"#F0F0F0\" align=\"left\" valign=\"middle\"><td><label "
         L"for=\"favteam\">Favorite Team</label></td><td>" +
         teamChoice + L"</td></tr>" +
         L"<tr><td align=\"right\" colspan=\"2\"><input type=\"submit\" "
         L"value=\"Save\"/></td></tr></form></body></html>";
}

// Background of a list row counted from 0: rows 0 and 2 are #F0F0F0, row 1 is #FFFFFF.
const wchar_t* ListColour(size_t index) {
  return index % 2 == 0 ? L"#F0F0F0" : L"#FFFFFF";
}

// The frame shared by the list forms: heading, explanation, the given rows and the Save button.
// The form's name is fixed to SelectLeagues even for the language list, so a form with another
// name has to replace it afterwards.
std::wstring ListForm(const wchar_t* action, const wchar_t* title, const wchar_t* explanation,
                      const std::wstring& rows) {
  return kStart + L"<form name=\"SelectLeagues\" method=\"get\" action=\"" + action + L"\">" +
         L"<table width=\"100%\">" +
         L"<tr bgcolor=\"#031545\"> <td align=\"center\"><h2><font color=\"#FFFFFF\">" + title +
         L"</font></h2></td> </tr>" + L"<tr bgcolor=\"#FFFFFF\"> <td align=\"center\">" +
         explanation + L"</td> </tr>" + rows +
         L"<tr><td align=\"right\"><input type=\"submit\" "
         L"value=\"Save\"/></td></tr></form></body></html>";
}

// Pairs of keyword and displayed name, both already escaped, in the order the page should list
// them. No radio button is marked as checked, whatever language is active.
std::wstring Languages(const std::vector<std::pair<std::wstring, std::wstring>>& languages) {
  std::wstring rows;
  for (size_t i = 0; i < languages.size(); ++i) {
    rows += std::wstring(L"<tr bgcolor=\"") + ListColour(i) +
            L"\"><td><input type=\"radio\" name=\"language\" value=\"" + languages[i].first +
            L"\" /> " + languages[i].second + L"</td></tr>";
  }
  return ListForm(L"saveselectlanguage", L"Select Language", L"Select the Language", rows);
}

// The league selection over kLeagues (or none), ticking the leagues in checked.
std::wstring LeagueSelection(const std::vector<int>& checked, const Options& leagues = kLeagues) {
  std::wstring rows;
  for (size_t i = 0; i < leagues.size(); ++i) {
    // Membership is all that counts: an id given twice ticks its row once, and an id that is not
    // among leagues ticks nothing.
    const bool tick = std::find(checked.begin(), checked.end(), leagues[i].first) != checked.end();
    rows += std::wstring(L"<tr bgcolor=\"") + ListColour(i) + L"\"><td><input " +
            (tick ? L"checked " : L"") + L"type=\"checkbox\" name=\"" +
            std::to_wstring(leagues[i].first) + L"\" value=\"sel\" /> " + leagues[i].second +
            L"</td></tr>";
  }
  return ListForm(L"saveselectleagues", L"Select Leagues",
                  L"Select the leagues which should be updated", rows);
}

using Selection = std::vector<std::pair<int, int>>;

// Gives each test a fresh database with three leagues, two teams and three languages, the settings
// page registered as "settings", and a configuration folder of its own. The static helpers read
// the stored state directly, so a test can tell what was saved from what is merely shown.
class SettingsPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The selectedleagues table is left out on purpose of the tests that need its absence: a test
    // that wants earlier rows creates it itself, and the others see the state before a first save.
    // Translations are given for English and German only, so the menu stays English when French is
    // chosen.
    Run({program_tables::kSettings, program_tables::kLeagues, program_tables::kTeams,
         program_tables::kLanguages, program_tables::kTranslations,
         L"INSERT INTO leagues (id, name) VALUES (1, 'Premier'), (2, 'Championship'), "
         L"(3, 'Bundesliga & <Co>');",
         L"INSERT INTO teams (id, name) VALUES (1, 'Northtown'), (2, 'Eastham');",
         L"INSERT INTO languages (id, keyword, name) VALUES (1, 'english', 'English'), "
         L"(2, 'german', 'Deutsch'), (3, 'french', 'Français');",
         L"INSERT INTO translations (id, english, german) VALUES (1, 'Settings', "
         L"'Einstellungen'), (2, 'General', 'Allgemein'), (3, 'Language', 'Sprache'), "
         L"(4, 'Select Leagues', 'Ligen wählen'), (5, 'Update Server', 'Update-Server');"});
    Register(L"settings", settings_);
  }

  // The favourites as the registry store holds them, "league team"; "(none)" for a value not
  // there.
  static std::string StoredFavourites() {
    CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), false);
    const auto value = [&key](const wchar_t* name) {
      // The number is only the default handed to ReadDword: getting it back is taken to mean that
      // the value is absent. This keeps a stored 0, the default favourite, apart from nothing
      // stored.
      const DWORD stored = key.ReadDword(name, 57072);
      return stored == 57072 ? std::string("(none)") : std::to_string(stored);
    };
    return value(L"favleague") + " " + value(L"favteam");
  }

  // The favourites' store is this test's own.
  TempFolder configFolder_;
  // Must stay declared after configFolder_: members are initialised in the order of declaration,
  // and this one reads the folder's path.
  ScopedEnvironment privateConfig_{"XDG_CONFIG_HOME", configFolder_.Path().string()};

  // The stored league selection, by league.
  static Selection Stored() {
    Selection rows;
    CRowset rowset;
    // A query that fails, as it does before the table exists, gives an empty selection. Stored()
    // alone therefore does not tell a missing table from an empty one; Rows() does, with -1.
    if (!rowset.Execute(L"SELECT league, selected FROM selectedleagues ORDER BY league")) {
      return rows;
    }
    rowset.ForEachRow([&] {
      // Starting at -1 makes a column that could not be read show up in the comparison instead of
      // passing for league 0 or an unticked 0.
      int league = -1;
      int selected = -1;
      rowset.IntOf(L"league", league);
      rowset.IntOf(L"selected", selected);
      rows.emplace_back(league, selected);
    });
    return rows;
  }

  // The stored language rows' values.
  static std::vector<std::wstring> StoredLanguage() {
    // Collects every row named 'language', not just the first, so that a save which added a second
    // row instead of replacing the first would be noticed.
    std::vector<std::wstring> values;
    CRowset rowset;
    if (!rowset.Execute(L"SELECT value FROM settings WHERE name='language'")) return values;
    rowset.ForEachRow([&] {
      const wchar_t* value = rowset.TextOf(L"value");
      // A std::wstring must not be built from a null pointer, so a null text becomes an empty
      // string.
      values.emplace_back(value != nullptr ? value : L"");
    });
    return values;
  }

  // Documents are compared as UTF-8 so that a failed expectation prints them as narrow text.
  static std::string Utf8(const std::wstring& text) { return platform::ToUtf8(text); }

  // The registered page is this very object: a test may still change it after SetUp, as the one
  // with the offered leagues does, and the page opened afterwards shows the change.
  CSettingsPage settings_;
};

TEST_F(SettingsPageTest, OpensOnTheMenuOverTheWholeClientArea) {
  ASSERT_TRUE(Open(L"settings"));
  EXPECT_EQ(Utf8(Document()), Utf8(Menu()));
  // The state is there only as long as the viewer window exists; other tests use its absence to
  // show that a viewer was destroyed.
  const auto state = platform::headless::StateOf(Viewer());
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->shrink);
  EXPECT_EQ(state->rect.left, 0);
  EXPECT_EQ(state->rect.top, 0);
  EXPECT_EQ(state->rect.right, 480);
  EXPECT_EQ(state->rect.bottom, 588);
  EXPECT_EQ(platform::headless::FocusWindow(), Viewer());
}

TEST_F(SettingsPageTest, SubPagesReplaceTheDocumentInTheSameViewer) {
  // League 2 has a row, but with selected 0, so only league 1 is expected to be ticked.
  Run({program_tables::kSelectedLeagues,
       L"INSERT INTO selectedleagues (league,selected) VALUES (1,1), (2,0);"});
  SetFavouriteLeague(2);
  SetFavouriteTeam(1);
  struct Case {
    std::wstring target;
    std::wstring expected;
  };
  // The languages too are ordered by their displayed names: Deutsch, English, Français, although
  // English has the lowest id.
  const std::vector<Case> cases = {
      {L"general", General(Select(L"favleague", kLeagues, 2), Select(L"favteam", kTeams, 1))},
      {L"language",
       Languages({{L"german", L"Deutsch"}, {L"english", L"English"}, {L"french", L"Français"}})},
      {L"selectleagues", LeagueSelection({1})},
  };
  ASSERT_TRUE(Open(L"settings"));
  // Taken once before the loop: the handle has to stay the same through all three sub pages, and
  // the history has to stay at the one entry made by Open.
  const HWND viewer = Viewer();
  for (const Case& c : cases) {
    Hotspot(c.target);
    EXPECT_EQ(Viewer(), viewer) << Utf8(c.target);
    EXPECT_EQ(Utf8(Document()), Utf8(c.expected)) << Utf8(c.target);
    EXPECT_EQ(PageManager().History().size(), 1u) << Utf8(c.target);
  }
}

// The leagues an update can bring join the stored ones by name, each once: one the database
// has a row of is listed by its stored name. A ticked one is chosen as a stored one is.
TEST_F(SettingsPageTest, TheSelectionOffersTheLeaguesAnUpdateCanBring) {
  // League 9 is selected but has no row in leagues, so it can be listed and ticked only because it
  // is offered below.
  Run({program_tables::kSelectedLeagues,
       L"INSERT INTO selectedleagues (league,selected) VALUES (9,1);"});
  settings_.SetOfferedLeagues(
      {{9, L"Eredivisie"}, {1, L"Premier (offered)"}, {5, L"Z\u00fcrich & <Liga>"}});
  ASSERT_TRUE(Open(L"settings"));
  Hotspot(L"selectleagues");
  // Three stored and three offered leagues make five rows, as league 1 is in both and keeps its
  // stored name "Premier". Offered names are sorted in among the stored ones and escaped like
  // them.
  const Options listed = {{3, L"Bundesliga &amp; &lt;Co&gt;"},
                          {2, L"Championship"},
                          {9, L"Eredivisie"},
                          {1, L"Premier"},
                          {5, L"Z\u00fcrich &amp; &lt;Liga&gt;"}};
  EXPECT_EQ(Utf8(Document()), Utf8(LeagueSelection({9}, listed)));

  // League 9 already has a row and league 5 has none: the save keeps the one and adds the other,
  // without a second row for 9.
  Hotspot(L"saveselectleagues?5=sel&9=sel");
  EXPECT_EQ(Stored(), (Selection{{5, 1}, {9, 1}}));
}

TEST_F(SettingsPageTest, SubPagesShowWhatTheDatabaseHolds) {
  struct Case {
    const char* what;
    std::vector<std::wstring> statements;
    int favouriteLeague;
    int favouriteTeam;
    std::wstring target;
    std::wstring expected;
  };
  // Favourite league 9 has no row, so the list appears with nothing preselected. The selection
  // without a leagues table needs no statement of its own, since the case before it dropped the
  // table; league 3 is still stored as selected then, but there is nothing left to list it under.
  const std::vector<Case> cases = {
      {"favourites without rows preselect nothing",
       {},
       9,
       0,
       L"general",
       General(Select(L"favleague", kLeagues, 0), Select(L"favteam", kTeams, 0))},
      {"no selection stored yet", {}, 1, 0, L"selectleagues", LeagueSelection({})},
      {"a league chosen twice is ticked once",
       {program_tables::kSelectedLeagues,
        L"INSERT INTO selectedleagues (league,selected) VALUES (3,1), (3,1), (2,0);"},
       1,
       0,
       L"selectleagues",
       LeagueSelection({3})},
      {"no leagues table: no league choice",
       {L"DROP TABLE leagues;"},
       1,
       2,
       L"general",
       General(L"", Select(L"favteam", kTeams, 2))},
      {"no leagues table: an empty selection", {}, 1, 0, L"selectleagues", LeagueSelection({}, {})},
      {"no teams table either", {L"DROP TABLE teams;"}, 1, 2, L"general", General(L"", L"")},
      {"no languages table", {L"DROP TABLE languages;"}, 1, 0, L"language", Languages({})},
  };
  // The cases build on each other: tables dropped by a case stay dropped.
  for (const Case& c : cases) {
    for (const std::wstring& sql : c.statements)
      Run({sql});
    SetFavouriteLeague(c.favouriteLeague);
    SetFavouriteTeam(c.favouriteTeam);
    ASSERT_TRUE(Open(L"settings")) << c.what;
    Hotspot(c.target);
    EXPECT_EQ(Utf8(Document()), Utf8(c.expected)) << c.what;
  }
}

TEST_F(SettingsPageTest, GeneralFormStoresTheFavourites) {
  struct Case {
    std::wstring target;
    int league;
    int team;
  };
  // Each value is read as its leading integer: "3." gives 3, "1 OR 1=1" gives 1, "-1" stays -1,
  // and "abc" or a missing parameter gives 0.
  const std::vector<Case> cases = {
      {L"savegeneral?favleague=2&favteam=1", 2, 1},
      {L"savegeneral?favteam=2", 0, 2},  // no league to choose: the form sends none
      {L"savegeneral?favleague=3.&favteam=abc", 3, 0},
      {L"savegeneral?favleague=1 OR 1=1&favteam=-1", 1, -1},
      {L"savegeneral", 0, 0},
  };
  ASSERT_TRUE(Open(L"settings"));
  for (const Case& c : cases) {
    // 7 occurs in no expected result, so a favourite the save failed to touch cannot be mistaken
    // for one set to 0.
    SetFavouriteLeague(7);
    SetFavouriteTeam(7);
    const size_t entries = PageManager().History().size();
    // Kept to show that the save closes this viewer: the menu afterwards is a new page with a new
    // history entry, not a changed document as with the sub pages.
    const HWND before = Viewer();
    Hotspot(c.target);
    EXPECT_EQ(FavouriteLeague(), c.league) << Utf8(c.target);
    EXPECT_EQ(FavouriteTeam(), c.team) << Utf8(c.target);
    EXPECT_EQ(PageManager().History().size(), entries + 1) << Utf8(c.target);
    EXPECT_EQ(PageManager().History().back().address, L"settings");
    EXPECT_FALSE(platform::headless::StateOf(before)) << "the page was opened anew";
    EXPECT_EQ(Utf8(Document()), Utf8(Menu())) << Utf8(c.target);
  }
}

// Saved favourites read from the store are in the store at once, so that a run ending without
// its orderly end (a crash, a kill) keeps them. (Those the tool's options set stay in memory:
// tests/tools/drive_command_test.cpp.)
TEST_F(SettingsPageTest, SavedFavouritesAreStoredAtOnce) {
  ASSERT_TRUE(Open(L"settings"));
  EXPECT_EQ(StoredFavourites(), "(none) (none)");
  // Opening the page has stored nothing so far. Loading finds no values and writes the defaults,
  // which changes "(none) (none)" into "0 0".
  ASSERT_TRUE(LoadFavourites());
  EXPECT_EQ(StoredFavourites(), "0 0") << "a first start stores its defaults";
  Hotspot(L"savegeneral?favleague=2&favteam=1");
  EXPECT_EQ(StoredFavourites(), "2 1");
  Hotspot(L"general");
  Hotspot(L"savegeneral?favleague=3&favteam=2");
  EXPECT_EQ(StoredFavourites(), "3 2");
}

TEST_F(SettingsPageTest, LanguageFormStoresTheKeywordAndTheMenuFollowsIt) {
  const MenuLabels german{L"Einstellungen", L"Allgemein", L"Sprache", L"Ligen wählen",
                          L"Update-Server"};
  struct Case {
    std::wstring target;
    std::wstring stored;
    std::wstring active;
    std::wstring menu;
  };
  // The keyword becomes the active language even when no translation belongs to it; the menu then
  // falls back to the English words. German is saved twice, with another choice between, to show
  // that the menu can leave a language and return to it.
  const std::vector<Case> cases = {
      {L"saveselectlanguage?language=german", L"german", L"german", Menu(german)},
      // No choice: the empty keyword, which names no column, so every word is English.
      {L"saveselectlanguage", L"", L"", Menu()},
      {L"saveselectlanguage?language=german", L"german", L"german", Menu(german)},
      // A keyword that is not a plain identifier is stored as it stands and used for nothing.
      {L"saveselectlanguage?language=x');DROP TABLE settings;--", L"x');DROP TABLE settings;--",
       L"x');DROP TABLE settings;--", Menu()},
      {L"saveselectlanguage?language=french", L"french", L"french", Menu()},
  };
  ASSERT_TRUE(Open(L"settings"));
  for (const Case& c : cases) {
    Hotspot(c.target);
    // Exactly one row is expected after each save, so a save replaces the earlier keyword. For the
    // keyword containing DROP TABLE this also shows that the settings table is still there and the
    // text was stored literally.
    EXPECT_EQ(StoredLanguage(), std::vector<std::wstring>{c.stored}) << Utf8(c.target);
    EXPECT_EQ(ActiveLanguage(), c.active) << Utf8(c.target);
    EXPECT_EQ(Utf8(Document()), Utf8(c.menu)) << Utf8(c.target);
    EXPECT_EQ(PageManager().History().back().address, L"settings");
  }
  EXPECT_EQ(Rows(L"SELECT * FROM leagues"), 3);
}

TEST_F(SettingsPageTest, LanguageIsNotStoredWithoutASettingsTable) {
  Run({L"DROP TABLE settings;"});
  ASSERT_TRUE(Open(L"settings"));
  Hotspot(L"saveselectlanguage?language=german");
  // Rows gives -1 for a query on a table that does not exist, as opposed to 0 for an empty one.
  EXPECT_EQ(Rows(L"SELECT * FROM settings"), -1) << "nothing creates the table here";
  EXPECT_EQ(ActiveLanguage(), L"english");
  // The menu is opened anew even though nothing could be stored, so the history grows from one
  // entry to two as after any other save.
  EXPECT_EQ(PageManager().History().size(), 2u);
  EXPECT_EQ(Utf8(Document()), Utf8(Menu()));
}

TEST_F(SettingsPageTest, LeagueFormStoresExactlyTheTickedLeagues) {
  struct Case {
    const char* what;
    std::vector<std::wstring> stored;  // rows before the save; empty: no table yet
    std::wstring target;
    Selection expected;
  };
  // Unticked leagues are not sent by the form, so the save has to clear the stored rows first and
  // then set the ticked ones. With (1,1) stored and "2=sel" sent, league 1 goes to 0 and league 2
  // is added with 1, giving {1,0}, {2,1}. Expected rows are in league order, whatever the order in
  // the target.
  const std::vector<Case> cases = {
      {"the first save creates the table", {}, L"saveselectleagues?3=sel&1=sel", {{1, 1}, {3, 1}}},
      {"nothing ticked clears every row and adds none",
       {L"(1,1)", L"(2,1)"},
       L"saveselectleagues",
       {{1, 0}, {2, 0}}},
      {"a cleared league keeps its row", {L"(1,1)"}, L"saveselectleagues?2=sel", {{1, 0}, {2, 1}}},
      {"a ticked league is chosen again", {L"(2,0)"}, L"saveselectleagues?2=sel", {{2, 1}}},
      {"a value other than sel stores 0", {}, L"saveselectleagues?4=on", {{4, 0}}},
      {"a key is read as its leading integer",
       {},
       L"saveselectleagues?2;DROP TABLE leagues=sel&12abc=sel",
       {{2, 1}, {12, 1}}},
      {"a key without a number is league 0", {}, L"saveselectleagues?x=sel", {{0, 1}}},
  };
  for (const Case& c : cases) {
    // Every case starts without the table, so unlike the sub page cases above these do not depend
    // on each other. A case with no stored rows leaves it missing, and the save has to create it.
    Run({L"DROP TABLE IF EXISTS selectedleagues;"});
    if (!c.stored.empty()) {
      Run({program_tables::kSelectedLeagues});
      for (const std::wstring& row : c.stored) {
        Run({L"INSERT INTO selectedleagues (league,selected) VALUES " + row + L";"});
      }
    }
    ASSERT_TRUE(Open(L"settings")) << c.what;
    Hotspot(c.target);
    EXPECT_EQ(Stored(), c.expected) << c.what;
    EXPECT_EQ(PageManager().History().back().address, L"settings") << c.what;
    EXPECT_EQ(Utf8(Document()), Utf8(Menu())) << c.what;
  }
  // One key carried the text DROP TABLE leagues; the three league rows are still there.
  EXPECT_EQ(Rows(L"SELECT * FROM leagues"), 3);
}

TEST_F(SettingsPageTest, SavedSelectionIsTickedNextTime) {
  ASSERT_TRUE(Open(L"settings"));
  Hotspot(L"selectleagues");
  // A save returns to the menu, so the selection has to be opened again to see it. The second save
  // leaves out league 2, which keeps its row with 0 and must no longer be ticked.
  Hotspot(L"saveselectleagues?2=sel&3=sel");
  Hotspot(L"selectleagues");
  EXPECT_EQ(Utf8(Document()), Utf8(LeagueSelection({2, 3})));
  Hotspot(L"saveselectleagues?3=sel");
  Hotspot(L"selectleagues");
  EXPECT_EQ(Utf8(Document()), Utf8(LeagueSelection({3})));
}

TEST_F(SettingsPageTest, OtherTargetsAreIgnored) {
  CBlankPage team;
  // With a page registered as "team", the target "team?id=1" names something that could be opened,
  // so staying put is the settings page's own doing.
  Register(L"team", team);
  ASSERT_TRUE(Open(L"settings"));
  Hotspot(L"general");
  const HWND viewer = Viewer();
  const std::wstring shown = Document();
  // Targets have to match exactly: another case, a trailing space, an added letter or a query
  // behind "general" is enough to be ignored. "settings" itself is no target here either.
  for (const std::wstring target : {L"team?id=1", L"settings", L"General", L"general?x=1",
                                    L"language ", L"savegeneralx", L"?favleague=2", L""}) {
    Hotspot(target);
    EXPECT_EQ(Viewer(), viewer) << Utf8(target);
    EXPECT_EQ(Document(), shown) << Utf8(target);
    EXPECT_EQ(PageManager().History().size(), 1u) << Utf8(target);
  }
  EXPECT_EQ(FavouriteLeague(), 1);
  // -1 means the selectedleagues table was never created, so none of these targets reached the
  // save.
  EXPECT_EQ(Rows(L"SELECT * FROM selectedleagues"), -1);
}

TEST_F(SettingsPageTest, BackFromASubPageLeavesTheSettings) {
  CBlankPage main;
  Register(L"main", main);
  ASSERT_TRUE(Open(L"main"));
  ASSERT_TRUE(Open(L"settings"));
  Hotspot(L"language");
  const HWND viewer = Viewer();
  // The language list added no history entry, so going back skips the settings menu and lands on
  // "main". That page is blank, hence no viewer afterwards.
  ASSERT_TRUE(Back());
  EXPECT_EQ(PageManager().CurrentPage(), L"main");
  EXPECT_FALSE(platform::headless::StateOf(viewer)) << "closing destroys the viewer";
  EXPECT_EQ(Viewer(), nullptr);
}

TEST_F(SettingsPageTest, BackAfterASaveShowsTheEarlierMenu) {
  ASSERT_TRUE(Open(L"settings"));
  Hotspot(L"general");
  Hotspot(L"savegeneral?favleague=3&favteam=2");
  // The two entries are the settings page as first opened and the one opened by the save. Going
  // back drops the later one and shows the menu, not the general form that was open before the
  // save; the saved favourites 3 and 2 stay in force.
  ASSERT_EQ(PageManager().History().size(), 2u);
  ASSERT_TRUE(Back());
  EXPECT_EQ(PageManager().History().size(), 1u);
  EXPECT_EQ(Utf8(Document()), Utf8(Menu()));
  Hotspot(L"general");
  EXPECT_EQ(Utf8(Document()),
            Utf8(General(Select(L"favleague", kLeagues, 3), Select(L"favteam", kTeams, 2))));
}

// A language's keyword and name come from the update server: both are text, the keyword in its
// attribute too, so a quote in it ends no attribute and adds no other.
TEST_F(SettingsPageTest, ALanguagesKeywordAndNameAreText) {
  // The name starts with '<', which sorts before the letters, so this language is expected first
  // in the list.
  Run(
      {L"INSERT INTO languages (id, keyword, name) VALUES "
       L"(4, 'x\" checked name=\"y', '<b>Evil</b>');"});
  ASSERT_TRUE(Open(L"settings"));
  Hotspot(L"language");
  EXPECT_EQ(Utf8(Document()),
            Utf8(Languages({{L"x&quot; checked name=&quot;y", L"&lt;b&gt;Evil&lt;/b&gt;"},
                            {L"german", L"Deutsch"},
                            {L"english", L"English"},
                            {L"french", L"Français"}})));
}

// The update server form, over a registry store in a fresh configuration folder.
class UpdateServerFormTest : public SettingsPageTest {
 protected:
  void SetUp() override {
    SettingsPageTest::SetUp();
    SetApplicationName(kApplicationName);
  }

  // The form as the page writes it: the field holding value, with the refusal's message when
  // refused.
  static std::wstring Form(const std::wstring& value, bool refused) {
    // Builds on ListForm: the refusal's message, if any, is a row above the input field. The value
    // must already be escaped, as it is placed inside an attribute.
    std::wstring rows;
    if (refused) {
      rows +=
          L"<tr bgcolor=\"#F0F0F0\"> <td align=\"center\"><b>Not stored: this is no host "
          L"name or address with a port from 1 to 65535</b></td> </tr>";
    }
    rows +=
        L"<tr bgcolor=\"#FFFFFF\"><td align=\"center\"><input type=\"text\" "
        L"name=\"updateserver\" size=\"30\" value=\"" +
        value + L"\" /></td></tr>";
    std::wstring form = ListForm(L"saveupdateserver", L"Update Server",
                                 L"The host name or address of the update server, with an "
                                 L"optional port after a colon",
                                 rows);
    const std::wstring name = L"name=\"SelectLeagues\"";
    // ListForm names its form SelectLeagues, while the page calls this one UpdateServer. If
    // ListForm ever stopped writing that name, find would return npos and replace would throw, so
    // the test would fail rather than compare the wrong markup.
    form.replace(form.find(name), name.size(), L"name=\"UpdateServer\"");
    return form;
  }

  // The registry value as stored, or "(none)".
  static std::wstring StoredValue() {
    // The key is opened again on each call, so the result is what the store holds at that moment.
    // "(none)" is the default for an absent value.
    CVORegistry key(HKEY_CURRENT_USER, FavouritesKeyPath(), false);
    return key.ReadString(kUpdateServerValueName, L"(none)");
  }

  TempFolder folder_;
  // Members of a derived class are built after those of its base, so this folder replaces the one
  // SettingsPageTest has set in the same variable. It too must follow the folder whose path it
  // reads.
  ScopedEnvironment configHome_{"XDG_CONFIG_HOME", folder_.Path().string()};
};

TEST_F(UpdateServerFormTest, ShowsTheStoredServerAndStoresAValidOne) {
  ASSERT_TRUE(Open(L"settings"));
  Hotspot(L"updateserver");
  EXPECT_EQ(Utf8(Document()), Utf8(Form(L"", false))) << "none: the open data";
  EXPECT_EQ(PageManager().History().size(), 1u);

  // The accepted shapes: a host name with a port, a bracketed IPv6 address with a port, and an
  // IPv4 address without one.
  for (const std::wstring value : {L"updates.example:8080", L"[::1]:81", L"192.0.2.7"}) {
    Hotspot(L"saveupdateserver?updateserver=" + value);
    EXPECT_EQ(StoredValue(), value);
    EXPECT_EQ(PageManager().History().back().address, L"settings") << Utf8(value);
    EXPECT_EQ(Utf8(Document()), Utf8(Menu())) << Utf8(value);
    Hotspot(L"updateserver");
    EXPECT_EQ(Utf8(Document()), Utf8(Form(value, false))) << "shown next time";
  }
}

TEST_F(UpdateServerFormTest, ABadValueIsNotStoredAndThePageSaysSo) {
  // A valid server is stored beforehand, so that a refused value overwriting or removing it would
  // show.
  ASSERT_TRUE(StoreUpdateServerSetting(L"updates.example"));
  struct Case {
    std::wstring target;
    std::wstring shown;  // the field's value, as markup
  };
  // Port 0 lies just below the allowed range of 1 to 65535, and a scheme is no part of a host
  // name. A target without the parameter is refused as well, whereas an empty parameter is
  // accepted. The refused text is shown again in the field, escaped.
  const std::vector<Case> cases = {
      {L"saveupdateserver?updateserver=updates.example:0", L"updates.example:0"},
      {L"saveupdateserver?updateserver=http://updates.example", L"http://updates.example"},
      {L"saveupdateserver", L""},
      // A '&' typed into the field arrives as part of the target: the whole is the value.
      {L"saveupdateserver?updateserver=good.example&x=1", L"good.example&amp;x=1"},
      {L"saveupdateserver?updateserver=\"><b>x</b>", L"&quot;&gt;&lt;b&gt;x&lt;/b&gt;"},
  };
  ASSERT_TRUE(Open(L"settings"));
  const HWND viewer = Viewer();
  for (const Case& c : cases) {
    Hotspot(c.target);
    EXPECT_EQ(StoredValue(), L"updates.example") << Utf8(c.target);
    // A refusal behaves like a sub page: same viewer and no new history entry, unlike an accepted
    // value, which leads back to the menu.
    EXPECT_EQ(Viewer(), viewer) << Utf8(c.target);
    EXPECT_EQ(PageManager().History().size(), 1u) << Utf8(c.target);
    EXPECT_EQ(Utf8(Document()), Utf8(Form(c.shown, true))) << Utf8(c.target);
  }
}

// An empty field chooses the open data again.
TEST_F(UpdateServerFormTest, AnEmptyValueIsStoredForTheOpenData) {
  // Something has to be stored first, or the "(none)" expected below would hold even if the save
  // did nothing.
  ASSERT_TRUE(StoreUpdateServerSetting(L"updates.example"));
  ASSERT_TRUE(Open(L"settings"));
  Hotspot(L"saveupdateserver?updateserver=");
  EXPECT_EQ(StoredValue(), L"(none)") << "no value: the open data";
  EXPECT_EQ(PageManager().History().back().address, L"settings");
  EXPECT_EQ(Utf8(Document()), Utf8(Menu()));
}

TEST_F(UpdateServerFormTest, TheFormsWordsAreTranslated) {
  // The english column has to match the page's wording to the letter, as it is what the
  // translation is looked up by. The ids start at 10 because the fixture already uses 1 to 5.
  Run(
      {L"INSERT INTO translations (id, english, german) VALUES (10, 'Update Server', "
       L"'Update-Server'), (11, 'Not stored: this is no host name or address with a port from 1 "
       L"to 65535', 'Nicht gespeichert');",
       L"INSERT INTO settings (name, value) VALUES ('language', 'german');"});
  // The language was written straight into the table and not saved through the form, so it has to
  // be loaded before the page is opened.
  LoadLanguage(ProcessDatabase());
  ASSERT_TRUE(Open(L"settings"));
  // The space makes the value invalid, which is what brings up the message whose translation is
  // checked.
  Hotspot(L"saveupdateserver?updateserver=bad value");
  const std::wstring shown = Document();
  EXPECT_NE(shown.find(L"<h2><font color=\"#FFFFFF\">Update-Server</font></h2>"),
            std::wstring::npos)
      << Utf8(shown);
  EXPECT_NE(shown.find(L"<b>Nicht gespeichert</b>"), std::wstring::npos) << Utf8(shown);
}

}  // namespace
