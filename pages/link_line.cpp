#include "pages/link_line.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include "pages/html.h"

std::wstring LinkLine(const std::wstring& label, const std::vector<LinkLineEntry>& entries) {
  std::wstring line = L"<p>";
  line += fmt::sprintf(L" <font size=\"%d\">", FontSizeNormal);
  line += L"<strong>" + label + L":</strong>";
  for (const LinkLineEntry& entry : entries) {
    if (entry.shown) {
      line += L" &nbsp;<strong>" + entry.text + L"</strong>";
    } else {
      line += L" &nbsp;<a href=\"" + entry.target + L"\">" + entry.text + L"</a>";
    }
  }
  line += L"</font>";
  line += L"</p>";
  return line;
}
