#include "sampledata/openfootball_lists.h"

#include <string>

#include "platform/text.h"

namespace {

struct ListLine {
  int number = 0;
  bool indented = false;
  std::wstring text;     // trimmed, without the comment
  std::wstring comment;  // trimmed, without the '#'s
};

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

std::wstring Trimmed(std::wstring_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin]))
    ++begin;
  while (end > begin && IsBlank(text[end - 1]))
    --end;
  return std::wstring(text.substr(begin, end - begin));
}

std::vector<ListLine> Lines(std::string_view bytes) {
  const std::wstring text = platform::FromUtf8(bytes);
  std::vector<ListLine> lines;
  std::size_t start = 0;
  for (int number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    std::wstring_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    start = end + 1;
    std::size_t cut = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == L'#' && (i == 0 || IsBlank(line[i - 1]))) {
        cut = i;
        break;
      }
    }
    ListLine entry;
    entry.number = number;
    entry.indented = !line.empty() && IsBlank(line.front());
    entry.text = Trimmed(line.substr(0, cut));
    if (cut < line.size()) {
      std::wstring_view comment = line.substr(cut);
      while (!comment.empty() && comment.front() == L'#')
        comment.remove_prefix(1);
      entry.comment = Trimmed(comment);
    }
    if (!entry.text.empty()) lines.push_back(std::move(entry));
  }
  return lines;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(Trimmed(std::wstring_view(text).substr(start, end - start)));
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return parts;
}

// "= Germany • Deutschland" gives Germany; "== Region ==" and rules of '=' give nothing.
bool CountryHeading(const std::wstring& text, std::wstring& country) {
  if (text.front() != L'=') return false;
  if (text.size() > 1 && text[1] == L'=') return true;
  std::wstring name = Trimmed(std::wstring_view(text).substr(1));
  const std::size_t bullet = name.find(L'\u2022');
  if (bullet != std::wstring::npos) name = Trimmed(std::wstring_view(name).substr(0, bullet));
  if (!name.empty()) country = name;
  return true;
}

// Drops the sponsor marks: "$Signal Iduna$ Park" is "Signal Iduna Park".
std::wstring WithoutMarks(const std::wstring& name) {
  std::wstring kept;
  for (const wchar_t c : name) {
    if (c != L'$') kept += c;
  }
  return Trimmed(kept);
}

// "Liverpool (Walton) › Lancashire" is Liverpool.
std::wstring CityOf(const std::wstring& text) {
  std::wstring city = text.substr(0, text.find(L'\u203A'));
  const std::size_t note = city.find(L'(');
  if (note != std::wstring::npos) city = city.substr(0, note);
  return Trimmed(city);
}

bool IsYear(const std::wstring& text) {
  if (text.size() != 4) return false;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

// Digits with '_' as thousands marks ("74_176"); -1 when it is not such a number.
int NumberOf(const std::wstring& text) {
  int value = 0;
  bool digits = false;
  for (const wchar_t c : text) {
    if (c == L'_') continue;
    if (c < L'0' || c > L'9' || value > 10'000'000) return -1;
    value = value * 10 + (c - L'0');
    digits = true;
  }
  return digits ? value : -1;
}

bool Fail(ReadError& error, int line, std::string message) {
  error = {line, std::move(message)};
  return false;
}

// The alternative names of a '|' line; a line with a comment gives no full name.
void AddOtherNames(const ListLine& line, std::vector<std::wstring>& names, std::wstring* fullName,
                   const std::wstring& name) {
  for (std::wstring other : Split(line.text.substr(1), L'|')) {
    const std::size_t tag = other.find(L'[');
    const bool foreign = tag != std::wstring::npos;
    if (foreign) other = Trimmed(std::wstring_view(other).substr(0, tag));
    other = WithoutMarks(other);
    if (other.empty()) continue;
    if (fullName != nullptr && !foreign && line.comment.empty() && other.size() > name.size() &&
        other.size() > fullName->size())
      *fullName = other;
    names.push_back(std::move(other));
  }
}

}  // namespace

bool ReadClubs(std::string_view text, std::vector<Club>& clubs, ReadError& error) {
  clubs.clear();
  std::wstring country;
  for (const ListLine& line : Lines(text)) {
    if (!line.indented && CountryHeading(line.text, country)) continue;
    if (line.indented) {
      if (line.text.front() != L'|') continue;  // an address
      if (clubs.empty()) return Fail(error, line.number, "alternative names before any club");
      Club& club = clubs.back();
      AddOtherNames(line, club.otherNames, &club.fullName, club.name);
      continue;
    }
    std::wstring entry = line.text;
    if (entry.starts_with(L"ii)")) entry = Trimmed(std::wstring_view(entry).substr(3));
    const std::vector<std::wstring> fields = Split(entry, L',');
    Club club;
    club.name = fields.front();
    club.country = country;
    if (club.name.empty()) return Fail(error, line.number, "a club line without a name");
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const std::wstring& field = fields[i];
      if (field.empty()) continue;
      if (IsYear(field) && club.founded == 0) {
        club.founded = NumberOf(field);
      } else if (field.front() == L'@') {
        club.stadium = WithoutMarks(field.substr(1));
      } else if (club.city.empty()) {
        club.city = CityOf(field);
      }
    }
    clubs.push_back(std::move(club));
  }
  return true;
}

bool ReadStadiums(std::string_view text, std::vector<Stadium>& stadiums, ReadError& error) {
  stadiums.clear();
  std::wstring country;
  for (const ListLine& line : Lines(text)) {
    if (!line.indented && CountryHeading(line.text, country)) continue;
    if (line.indented) {
      if (line.text.front() != L'|') continue;  // an address
      if (stadiums.empty()) return Fail(error, line.number, "alternative names before any stadium");
      AddOtherNames(line, stadiums.back().otherNames, nullptr, {});
      continue;
    }
    const std::vector<std::wstring> fields = Split(line.text, L',');
    Stadium stadium;
    stadium.name = WithoutMarks(fields.front());
    stadium.country = country;
    stadium.homeClub = CityOf(line.comment);
    if (stadium.name.empty()) return Fail(error, line.number, "a stadium line without a name");
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const std::wstring& field = fields[i];
      const int number = NumberOf(field);
      if (number < 0) {
        if (stadium.city.empty()) stadium.city = CityOf(field);
      } else if (field.find(L'_') == std::wstring::npos && IsYear(field) && number >= 1800 &&
                 number <= 2100) {
        stadium.build = number;
      } else {
        stadium.capacity = number;
      }
    }
    stadiums.push_back(std::move(stadium));
  }
  return true;
}

bool ReadHomepages(std::string_view text, std::vector<ClubHomepage>& homepages, ReadError& error) {
  homepages.clear();
  for (const ListLine& line : Lines(text)) {
    const std::vector<std::wstring> fields = Split(line.text, L',');
    if (fields.size() != 2 || fields[0].empty())
      return Fail(error, line.number, "a line of the form \"Club, web address\" was expected");
    if (fields[0] == L"Name" && fields[1] == L"Web") continue;
    if (fields[1].empty() || fields[1] == L"?") continue;
    homepages.push_back({fields[0], fields[1]});
  }
  return true;
}

bool ReadHomeGrounds(std::string_view text, std::vector<HomeGround>& grounds, ReadError& error) {
  grounds.clear();
  std::wstring country;
  for (const ListLine& line : Lines(text)) {
    if (!line.indented && CountryHeading(line.text, country)) continue;
    const std::vector<std::wstring> fields = Split(line.text, L'|');
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty())
      return Fail(error, line.number,
                  "a line of the form \"Team | Stadium | City | Capacity\" was expected");
    const int capacity = fields[3].empty() ? 0 : NumberOf(fields[3]);
    if (capacity < 0) return Fail(error, line.number, "a capacity is a number or nothing");
    grounds.push_back({fields[0], {fields[1], {}, capacity, 0, fields[2], country, fields[0]}});
  }
  return true;
}
