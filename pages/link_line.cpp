/*
 * Appends the whole line to one string in a single pass. Label, text and target go in exactly as
 * given, so markup characters in them must already be escaped by the caller.
 */
#include "pages/link_line.h"

#include "pages/html.h"

std::wstring LinkLine(const std::wstring& label, const std::vector<LinkLineEntry>& entries) {
  std::wstring line = L"<p> <font size=\"";
  AppendNumber(line, FontSizeNormal);
  line += L"\"><strong>";
  line += label;
  line += L":</strong>";
  for (const LinkLineEntry& entry : entries) {
    if (entry.shown) {
      line += L" &nbsp;<strong>";
      line += entry.text;
      line += L"</strong>";
    } else {
      line += L" &nbsp;<a href=\"";
      line += entry.target;
      line += L"\">";
      line += entry.text;
      line += L"</a>";
    }
  }
  line += L"</font>";
  line += L"</p>";
  return line;
}
