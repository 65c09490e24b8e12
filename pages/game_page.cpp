#include "pages/game_page.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <string>

#include "app/page_address.h"
#include "app/page_manager.h"
#include "data/database.h"
#include "league/result_freshness.h"
#include "league/settings.h"
#include "league/table_recompute.h"
#include "pages/html.h"
#include "pages/page_window.h"
#include "pages/rowset_values.h"
#include "pages/season_notes.h"

namespace {

// The form's selects offer the goals 0 to this many.
constexpr int kMostGoals = 15;

// The name column of the statement's first row as markup; empty when it fails or yields no row.
std::wstring NameOf(const std::wstring& sql) {
  CRowset rowset;
  if (!rowset.Execute(sql) || rowset.FirstRow() != S_OK) return {};
  return ColumnHtml(rowset, L"name");
}

std::wstring NameById(const wchar_t* table, int id) {
  return NameOf(fmt::sprintf(L"SELECT name FROM %s WHERE id=%d", table, id));
}

// One select of the result form, the value equal to selected marked:
// <select name="NAME" size="1"><option value="0">0</option>...</select>, up to kMostGoals.
void AppendGoalSelect(std::wstring& html, const wchar_t* name, int selected) {
  html += L"<select name=\"";
  html += name;
  html += L"\" size=\"1\">";
  for (int goals = 0; goals <= kMostGoals; ++goals) {
    html += goals == selected ? L"<option selected value=\"" : L"<option value=\"";
    AppendNumber(html, goals);
    html += L"\">";
    AppendNumber(html, goals);
    html += L"</option>";
  }
  html += L"</select>";
}

std::wstring ResultFormCell(int home, int guest) {
  std::wstring html = L"<td width=\"30%\" align=\"center\" valign=\"middle\">";
  html += fmt::sprintf(L"<font size=\"%d\">", FontSizeNormal);
  // Both selects' options are some 1,000 characters.
  html.reserve(2048);
  AppendGoalSelect(html, L"teamhgoals", home);
  html += L":";
  AppendGoalSelect(html, L"teamggoals", guest);
  html += L"</font>";
  return html + CellEnd();
}

// One row of the information table, the translated label and the value's markup:
// <tr bgcolor="C"> <td><font size="1">LABEL</font></td> <td><font size="1">VALUE</font></td> </tr>
void AppendInformationRow(std::wstring& html, const wchar_t* background, const wchar_t* label,
                          std::wstring_view value) {
  html += L"<tr bgcolor=\"";
  html += background;
  html += L"\"> ";
  AppendFontCellStart(html, FontSizeNormal);
  AppendHtmlText(html, Translate(label));
  AppendFontCellEnd(html);
  html += L" ";
  AppendFontCellStart(html, FontSizeNormal);
  html += value;
  AppendFontCellEnd(html);
  html += L" </tr>";
}

// One goal, its minute, its scorer and what it made of the score: <tr bgcolor="C">
// <td><font size="1">MINUTE.</font></td> <td><font size="1">PLAYER</font></td>
// <td><font size="1">GOAL</font></td> </tr>
void AppendGoalRow(std::wstring& html, const CRowset& rowset, int index) {
  html += L"<tr bgcolor=\"";
  html += StripeColour(index);
  html += L"\"> ";
  AppendFontCellStart(html, FontSizeNormal);
  AppendNumber(html, ColumnInt(rowset, L"minute"));
  html += L'.';
  AppendFontCellEnd(html);
  for (const wchar_t* column : {L"playername", L"goal"}) {
    html += L" ";
    AppendFontCellStart(html, FontSizeNormal);
    if (const wchar_t* text = rowset.TextOf(column)) AppendHtmlText(html, text);
    AppendFontCellEnd(html);
  }
  html += L" </tr>";
}

// Everything the page shows of the game row, with the names looked up (as markup).
struct GameFacts {
  int league = 0;
  int season = 0;
  int day = 0;
  int teamh = 0;
  int teamg = 0;
  int stadium = 0;
  int spectators = 0;
  int referee = 0;
  std::wstring result;
  std::wstring resultp;
  DBTIMESTAMP date;
  std::wstring leagueName;
  std::wstring homeName;
  std::wstring guestName;
  std::wstring stadiumName;
  std::wstring refereeName;
  bool missingResult = false;  // past its date without a result, in data that say so
};

bool ReadGame(int game, GameFacts& facts) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(L"SELECT league, season, day, teamh, teamg, result, resultp, "
                                   L"date, stadium, spectators, referee FROM games WHERE id=%d",
                                   game))) {
    return false;
  }
  const HRESULT status = rowset.FirstRow();
  if (status < 0 || status == DB_S_ENDOFROWSET) return false;
  facts.league = ColumnInt(rowset, L"league");
  facts.season = ColumnInt(rowset, L"season");
  facts.day = ColumnInt(rowset, L"day");
  facts.teamh = ColumnInt(rowset, L"teamh");
  facts.teamg = ColumnInt(rowset, L"teamg");
  facts.stadium = ColumnInt(rowset, L"stadium");
  facts.referee = ColumnInt(rowset, L"referee");
  facts.spectators = ColumnInt(rowset, L"spectators");
  facts.result = ColumnText(rowset, L"result");
  facts.resultp = ColumnText(rowset, L"resultp");
  rowset.TimestampOf(L"date", facts.date);
  facts.leagueName = NameById(L"leagues", facts.league);
  facts.homeName = NameById(L"teams", facts.teamh);
  facts.guestName = NameById(L"teams", facts.teamg);
  facts.stadiumName = NameById(L"stadiums", facts.stadium);
  facts.refereeName = NameById(L"referees", facts.referee);
  facts.missingResult = MissingResult(ProcessDatabase(), game);
  return true;
}

// Why a save was not made, as the user reads it, in the user's language.
std::wstring RefusalText(WriteFailure why) {
  switch (why) {
    case WriteFailure::kBusy:
      return Translate(
          L"Not saved: the database is in use by another program. Try again in a moment.");
    case WriteFailure::kReadOnly:
      return Translate(L"Not saved: the database cannot be written to");
    case WriteFailure::kNoSpace:
      return Translate(L"Not saved: there is no space left for the database");
    case WriteFailure::kNone:
    case WriteFailure::kOther:
      break;
  }
  return Translate(L"Not saved: the database refused the change");
}

// Whether a failure means the database could not take the change at all, rather than that one
// statement's values were refused.
bool CannotWrite(WriteFailure why) {
  return why == WriteFailure::kBusy || why == WriteFailure::kReadOnly ||
         why == WriteFailure::kNoSpace;
}

// The line above the form that says why the chosen result was not saved.
std::wstring RefusalRow(WriteFailure why) {
  return fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td align=\"center\" colspan=\"3\"><font size=\"%d\"><b>%s</b>"
      L"</font></td> </tr>",
      Palette::RowShaded, FontSizeNormal, HtmlText(RefusalText(why)));
}

// The title, the two teams with the result (or the result form) between them, and the Save
// row when the form is shown. After a refused save the form holds the goals chosen for it,
// below the line that says why.
std::wstring MatchPart(const GameFacts& g, const WriteFailure* refused, int home, int guest) {
  const bool editable = g.resultp.empty();
  std::wstring html = L"<p>";
  html += L"<form name=\"SelectLeagues\" method=\"get\" action=\"saveresult\">";
  html += TableStart(0, 2, L"100%");
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td align=\"center\" colspan=\"3\"><font color=\"%s\" size=\"%d\">%s "
      L"%d/%d %s %d</font></td> </tr>",
      Palette::HeaderRow, Palette::HeaderText, FontSizeHeading, g.leagueName, g.season - 1,
      g.season, HtmlText(Translate(L"Day")), g.day);
  if (refused != nullptr) html += RefusalRow(*refused);
  html += RowStart(Palette::RowPlain);
  html += TextCell(Link(g.homeName, fmt::sprintf(L"team?id=%d.", g.teamh)), AlignLeft,
                   FontSizeNormal, Palette::CellText, 1);
  html += editable
              ? ResultFormCell(home, guest)
              : TextCell(fmt::sprintf(L"<b>%s (%s)</b>", HtmlText(g.result), HtmlText(g.resultp)),
                         AlignLeft, FontSizeNormal, Palette::CellText, 1);
  html += TextCell(Link(g.guestName, fmt::sprintf(L"team?id=%d.", g.teamg)), AlignRight,
                   FontSizeNormal, Palette::CellText, 1);
  html += RowEnd();
  // A game whose date has passed without a result is a result still missing, not one to come.
  if (g.missingResult) {
    html += fmt::sprintf(
        L"<tr bgcolor=\"%s\"> <td align=\"center\" colspan=\"3\"><font size=\"%d\">%s</font>"
        L"</td> </tr>",
        Palette::RowShaded, FontSizeNormal, NoResultYetHtml());
  }
  if (editable) {
    html +=
        L"<tr><td align=\"right\" colspan=\"3\"><input type=\"submit\" value=\"Save\"/></td>"
        L"</tr>";
  }
  return html + L"</table></form></p>";
}

// Date always; stadium, spectators and referee only when known, each on its own fixed colour.
std::wstring InformationPart(const GameFacts& g) {
  std::wstring html = L"<p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">";
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td align=\"center\" colspan=\"2\"><font color=\"%s\" size=\"%d\">%s"
      L"</font></td> </tr>",
      Palette::HeaderRow, Palette::HeaderText, FontSizeHeading,
      HtmlText(Translate(L"Information")));
  AppendInformationRow(html, Palette::RowPlain, L"Date",
                       fmt::sprintf(L"%d.%d.%d %d:%d", int{g.date.year}, int{g.date.month},
                                    int{g.date.day}, int{g.date.hour}, int{g.date.minute}));
  if (!g.stadiumName.empty()) {
    AppendInformationRow(
        html, Palette::RowShaded, L"Stadium",
        fmt::sprintf(L"<a href=\"stadium?id=%d\">%s</a>", g.stadium, g.stadiumName));
  }
  if (g.spectators != 0) {
    AppendInformationRow(html, Palette::RowPlain, L"Spectators", NumberText(g.spectators));
  }
  if (!g.refereeName.empty()) {
    AppendInformationRow(html, Palette::RowShaded, L"Referee", g.refereeName);
  }
  return html + L"</table></p>";
}

// The goals by minute; nothing at all when there are none.
std::wstring GoalsPart(int game) {
  CRowset rowset;
  if (!rowset.Execute(fmt::sprintf(
          L"SELECT players.name AS playername, minute, goal FROM goals, players WHERE game=%d AND "
          L"players.id=goals.player ORDER BY minute ASC",
          game)) ||
      rowset.RowCount() == 0) {
    return {};
  }
  std::wstring html = L"<p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">";
  html += fmt::sprintf(
      L"<tr bgcolor=\"%s\"> <td align=\"center\" colspan=\"3\"><font size=\"%d\" color=\"%s\">%s"
      L"</font></td> </tr>",
      Palette::HeaderRow, FontSizeHeading, Palette::HeaderText, HtmlText(Translate(L"Goals")));
  // Each goal's row is some 150 characters.
  html.reserve(html.size() + 256 * (rowset.RowCount() + 1));
  rowset.ForEachRow([&](int index) { AppendGoalRow(html, rowset, index); });
  return html + L"</table>";
}

}  // namespace

bool ParseResult(const std::wstring& text, int& home, int& guest) {
  if (text.empty()) return false;
  home = LeadingInteger(text);
  const std::size_t colon = text.find(L':');
  if (colon != std::wstring::npos && colon + 1 < text.size()) {
    guest = LeadingInteger(std::wstring_view(text).substr(colon + 1));
  }
  return true;
}

LRESULT CGamePage::Handle(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAGEOPEN:
      gameId_ = ParamInt(OpenedParams(wParam), L"id");
      viewer_ = CreatePageViewer(mainWindow, 0);
      ShowGame();
      return 0;
    case WM_NOTIFY:
      if (const auto target = HotspotTarget(lParam)) OnHotspot(*target);
      return 0;
    default:
      return ViewerPageMessage(mainWindow, viewer_, message, wParam, lParam);
  }
}

void CGamePage::OnHotspot(const std::wstring& target) {
  std::wstring name;
  PageParams params;
  ParseAddress(target, name, params);
  if (name != L"saveresult") {
    PageManager().Navigate(target);
    return;
  }
  // Only integers reach the statement, whatever text the two fields carry. A pair too long for
  // the result column makes the statement fail, and the stored result stays.
  const int home = ParamInt(params, L"teamhgoals");
  const int guest = ParamInt(params, L"teamggoals");
  if (const WriteFailure why = SaveResult(home, guest); why != WriteFailure::kNone) {
    const Refusal refusal{home, guest, why};
    ShowGame(&refusal);
    return;
  }
  PageManager().GoBack();
}

// The result and the standings that follow from it are written in one transaction, begun
// before the first statement, so no page ever shows the one without the other. When the
// standings cannot be recomputed from what is stored, the result is kept and the standings
// stay as they were; when the database cannot be written, nothing is kept.
WriteFailure CGamePage::SaveResult(int home, int guest) const {
  CDatabase& database = ProcessDatabase();
  CTransaction transaction(database, CTransaction::Nesting::kRefused, kSaveWait);
  if (!transaction.Active()) return transaction.Failure();
  CRowset rowset;
  if (!rowset.Execute(
          fmt::sprintf(L"UPDATE games SET result='%d:%d' WHERE id=%d", home, guest, gameId_))) {
    const WriteFailure why = database.LastWriteFailure();
    return CannotWrite(why) ? why : WriteFailure::kNone;
  }
  if (transaction.Mark() && !RecomputeTablesOfGame(database, gameId_)) {
    const WriteFailure why = database.LastWriteFailure();
    // The engine gives a transaction up by itself after some failures: nothing of it is left.
    if (CannotWrite(why)) return why;
    if (!transaction.Intact()) return WriteFailure::kOther;
    transaction.RollBackToMark();
  }
  if (transaction.Commit()) return WriteFailure::kNone;
  return transaction.Failure() == WriteFailure::kNone ? WriteFailure::kOther
                                                      : transaction.Failure();
}

void CGamePage::ShowGame(const Refusal* refusal) {
  std::wstring html = PageStart(Palette::PageBackground);
  GameFacts facts;
  if (ReadGame(gameId_, facts)) {
    int home = 0;
    int guest = 0;
    ParseResult(facts.result, home, guest);
    if (refusal != nullptr) {
      home = refusal->home;
      guest = refusal->guest;
    }
    html += MatchPart(facts, refusal != nullptr ? &refusal->why : nullptr, home, guest);
    html += InformationPart(facts);
  }
  html += GoalsPart(gameId_);
  html += PageEnd();
  PushHtml(viewer_, html);
}
