// The lines of links at the foot of the league pages ("Days:", "Seasons:"): the label in bold
// followed by a colon, then each entry after a blank and a non-breaking space, the shown entry
// in bold and every other one as a link to its target, all in the normal font size. The caller
// passes the label already translated.
#pragma once

#include <string>
#include <vector>

struct LinkLineEntry {
  std::wstring text;
  std::wstring target;  // not written for the shown entry
  bool shown = false;
};

std::wstring LinkLine(const std::wstring& label, const std::vector<LinkLineEntry>& entries);
