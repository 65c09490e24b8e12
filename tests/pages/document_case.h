// Whole-document cases shared by the page tests: what a case sets up, the address it opens and
// the document it expects, named for the test's output; and the cell every data page writes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// An ordinary data cell as the pages write it (left, normal size, black, span 1).
inline std::wstring Cell(const std::wstring& content) {
  return L"<td align=\"left\" colspan=\"1\"><font size=\"1\" color=\"#000000\">" + content +
         L"</font></td>";
}
