// Whole-document cases shared by the page tests: what a case sets up, the address it opens and
// the document it expects, named for the test's output; and the pieces of expected documents
// that several pages write alike (cells, stripes, the standings table, the matchday line).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/data/program_tables.h"

struct DocumentCase {
  std::string name;
  std::wstring address;
  int favouriteTeam;
  std::vector<std::wstring> statements;  // run before the page opens
  std::wstring document;
};

inline void PrintTo(const DocumentCase& c, std::ostream* out) {
  *out << c.name;
}

// The case's own name as the test's name, for any case type with a name.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// The statements that make German the interface language, with the translations given as the
// rows of an INSERT: "(1, 'Days', 'Spieltage'), (2, 'P', 'Sp')".
inline std::vector<std::wstring> InGerman(const std::wstring& translations) {
  return {program_tables::kSettings,
          L"INSERT INTO settings (name,value) VALUES ('language','german');",
          program_tables::kTranslations,
          L"INSERT INTO translations (id, english, german) VALUES " + translations};
}

inline constexpr const wchar_t* kPlain = L"#FFFFFF";
inline constexpr const wchar_t* kShaded = L"#F0F0F0";
inline constexpr const wchar_t* kFavourite = L"#A7EEB8";
inline const std::wstring kEnd = L"</body></html>";

// An ordinary data cell as the pages write it (left, normal size, black, span 1).
inline std::wstring Cell(const std::wstring& content) {
  return L"<td align=\"left\" colspan=\"1\"><font size=\"1\" color=\"#000000\">" + content +
         L"</font></td>";
}

// One row of a standings table as the overview and the table page show it.
struct Standing {
  int position;
  int team;
  std::wstring name;
  int games, wins, draws, looses;
  std::wstring goals, points;
  const wchar_t* colour;
};

// The standings table: its heading row, then the rows in the order given.
inline std::wstring StandingsTable(const std::vector<Standing>& rows) {
  std::wstring html = L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
  html += L"<tr bgcolor=\"#C8CED3\">";
  for (const wchar_t* heading : {L"", L"", L"P", L"W", L"D", L"L", L"G", L"Pts"})
    html += Cell(heading);
  html += L"</tr>";
  for (const Standing& s : rows) {
    html += L"<tr bgcolor=\"" + std::wstring(s.colour) + L"\">";
    html += Cell(std::to_wstring(s.position) + L".");
    html += Cell(L"<a href=\"team?id=" + std::to_wstring(s.team) + L".\">" + s.name + L"</a>");
    for (int number : {s.games, s.wins, s.draws, s.looses})
      html += Cell(std::to_wstring(number));
    html += Cell(s.goals) + Cell(s.points) + L"</tr>";
  }
  return html + L"</table>";
}

// The matchday line of a league page: the label, then every listed day, the shown one in bold,
// the others linking to page for that day.
inline std::wstring DayLine(const std::wstring& page, int league, int season, int day,
                            const std::vector<int>& days, const std::wstring& label = L"Days") {
  std::wstring html = L"<p> <font size=\"1\"><strong>" + label + L":</strong>";
  for (int listed : days) {
    const std::wstring number = std::to_wstring(listed);
    html += listed == day ? L" &nbsp;<strong>" + number + L"</strong>"
                          : L" &nbsp;<a href=\"" + page + L"?league=" + std::to_wstring(league) +
                                L"&season=" + std::to_wstring(season) + L"&day=" + number + L"\">" +
                                number + L"</a>";
  }
  return html + L"</font></p>";
}
