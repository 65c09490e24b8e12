/*
 * Reads the manifest in one pass: each line is cut off at its newline, split into words that only
 * view the caller's text, and checked by ReadEntry, which copies what it keeps. The first bad line
 * ends the parse, and the caller's manifest is assigned only after the last line has passed.
 * IsDocumentName is also the test the state file's parser puts names to.
 */
#include "tools/serve/document_manifest.h"

#include <algorithm>
#include <set>

#include "tools/serve/whole_number.h"

namespace {

constexpr int kMaxLeague = 999999999;

// The word between double quotes, for a message.
std::string Quoted(std::string_view word) {
  std::string quoted(1, '"');
  quoted.append(word).push_back('"');
  return quoted;
}

// '\r' counts as a blank, so a manifest with CRLF line ends reads the same as one with LF.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at]))
      ++at;
    std::size_t end = at;
    while (end < line.size() && !IsBlank(line[end]))
      ++end;
    // Trailing blanks leave end equal to at and add nothing, so no word is ever empty and
    // words[0].front() needs no check.
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

bool ReadLeague(std::string_view word, int& league) {
  return ReadWholeNumber(word, league) && league >= 1 && league <= kMaxLeague;
}

// Reads one entry's words; false with why when they do not make one.
bool ReadEntry(const std::vector<std::string_view>& words, ManifestEntry& entry, std::string& why) {
  // The caller has skipped blank lines, so there is a first word.
  if (!IsDocumentName(words[0])) {
    why = Quoted(words[0]) +
          " is not a document name (letters, digits, '.', '_' and '-', not starting with '.')";
    return false;
  }
  entry.name = std::string(words[0]);
  // The set sorts and drops repeats: "a.txt 7 3 7" gives the leagues 3 and 7.
  std::set<int> leagues;
  for (std::size_t i = 1; i < words.size(); ++i) {
    int league = 0;
    if (!ReadLeague(words[i], league)) {
      why = Quoted(words[i]) + " is not a league number";
      return false;
    }
    leagues.insert(league);
  }
  entry.leagues.assign(leagues.begin(), leagues.end());
  return true;
}

}  // namespace

bool IsDocumentName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

bool ParseDocumentManifest(std::string_view text, DocumentManifest& manifest, std::string& error) {
  DocumentManifest read;
  std::set<std::string, std::less<>> names;
  int lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline has end == npos; npos + 1 would wrap to 0 and read the same
    // line forever, so the text is emptied instead.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0].front() == '#') continue;
    ManifestEntry entry;
    std::string why;
    if (!ReadEntry(words, entry, why)) {
      error = "line " + std::to_string(lineNumber) + ": " + why;
      return false;
    }
    if (!names.insert(entry.name).second) {
      error = "line " + std::to_string(lineNumber) + ": " + entry.name + " is listed twice";
      return false;
    }
    read.entries.push_back(std::move(entry));
  }
  manifest = std::move(read);
  return true;
}
