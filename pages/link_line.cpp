/*
 * Joins a label and its entries into one paragraph of markup, in the order given.
 */
#include "pages/link_line.h"

#include <string_view>

#include "pages/html.h"

using namespace std::string_view_literals;

// Label, texts and targets are inserted unchanged, so they must already be fit for markup; a
// double quote in a target would end its href early.
std::wstring LinkLine(const std::wstring& label, const std::vector<LinkLineEntry>& entries) {
  // Reserving only saves reallocations: a 4-character label with 34 entries reserves 64 + 4 + 2176
  // = 2244 characters, and a longer line still grows.
  std::wstring line;
  // Each entry's markup is some 40 characters beside its texts.
  line.reserve(64 + label.size() + 64 * entries.size());
  line += L"<p> <font size=\""sv;
  AppendNumber(line, FontSizeNormal);
  line += L"\"><strong>"sv;
  line += label;
  line += L":</strong>"sv;
  for (const LinkLineEntry& entry : entries) {
    if (entry.shown) {
      line += L" &nbsp;<strong>"sv;
      line += entry.text;
      line += L"</strong>"sv;
    } else {
      line += L" &nbsp;<a href=\""sv;
      line += entry.target;
      line += L"\">"sv;
      line += entry.text;
      line += L"</a>"sv;
    }
  }
  line += L"</font>"sv;
  line += L"</p>"sv;
  return line;
}
