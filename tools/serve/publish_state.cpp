/*
 * Turns a PublishState into the lines of the state file and back. The parser works line by line
 * and starts out expecting the earlier form; the "format 2" line switches it, so that line has to
 * come before the entries, as FormatPublishState writes it. A parse fills a local state and hands
 * it over only when every line was good.
 */
#include "tools/serve/publish_state.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "tools/serve/document_manifest.h"
#include "tools/serve/whole_number.h"

namespace {

constexpr char kHeading[] =
    "# The documents scorelane-tool publish has published from this folder, and their marks.\n"
    "# Written by the publisher only; every server on the folder reads it.\n";

std::string Hex(std::uint64_t value) {
  // Sixteen hexadecimal digits hold any 64-bit value, so to_chars cannot run out of room. There
  // are no leading zeros: 255 gives "ff".
  char text[17];
  const auto end = std::to_chars(text, text + 16, value, 16).ptr;
  return std::string(text, end);
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;)
    words.push_back(word);
  return words;
}

bool ReadEntry(const std::vector<std::string>& words, StateEntry& entry) {
  // Six fields follow the kind, the last being the name at index 6; whatever comes after it is a
  // league, so seven words mean a document for every client.
  if (words.size() < 7 || (words[0] != "doc" && words[0] != "kept")) return false;
  entry.published = words[0] == "doc";
  if (!ReadWholeNumber(words[1], entry.mark) || !ReadWholeNumber(words[2], entry.hash, 16) ||
      !ReadWholeNumber(words[3], entry.stamp.size) ||
      !ReadWholeNumber(words[4], entry.stamp.modifiedNs) ||
      !ReadWholeNumber(words[5], entry.stamp.inode) || !IsDocumentName(words[6])) {
    return false;
  }
  entry.name = words[6];
  for (std::size_t i = 7; i < words.size(); ++i) {
    int league = 0;
    if (!ReadWholeNumber(words[i], league) || league < 1) return false;
    entry.leagues.push_back(league);
  }
  return true;
}

// "MARK HASH NAME", as the server once kept its marks itself.
bool ReadEarlierEntry(const std::vector<std::string>& words, StateEntry& entry) {
  // What this form lacks stays at its default: the stamp all zero, published false.
  entry = {};
  if (words.size() != 3 || !ReadWholeNumber(words[0], entry.mark) ||
      !ReadWholeNumber(words[1], entry.hash, 16) || !IsDocumentName(words[2])) {
    return false;
  }
  entry.name = words[2];
  return true;
}

}  // namespace

std::uint64_t HashOfBytes(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : bytes) {
    // Without the cast, a byte above 0x7F would be sign-extended where char is signed and change
    // the upper bits too, giving another hash on such platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string FormatPublishState(const PublishState& state) {
  std::string text = kHeading;
  text += "format 2\nnewest " + std::to_string(state.newest) + "\n";
  // Fields are parted by single blanks without quoting, which works because a document name cannot
  // contain a blank.
  for (const StateEntry& entry : state.entries) {
    text += entry.published ? "doc " : "kept ";
    text += std::to_string(entry.mark) + " " + Hex(entry.hash) + " " +
            std::to_string(entry.stamp.size) + " " + std::to_string(entry.stamp.modifiedNs) + " " +
            std::to_string(entry.stamp.inode) + " " + entry.name;
    for (const int league : entry.leagues)
      text += " " + std::to_string(league);
    text += "\n";
  }
  return text;
}

bool ParsePublishState(std::string_view text, PublishState& state) {
  PublishState read;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> words = Words(line);
    if (words.empty() || words[0].starts_with('#')) continue;
    if (words[0] == "format") {
      if (words.size() != 2 || words[1] != "2") return false;
      read.current = true;
      continue;
    }
    if (words[0] == "newest") {
      if (words.size() != 2 || !ReadWholeNumber(words[1], read.newest)) return false;
      continue;
    }
    StateEntry entry;
    if (!(read.current ? ReadEntry(words, entry) : ReadEarlierEntry(words, entry))) return false;
    read.entries.push_back(std::move(entry));
  }
  // newest may not lie below a mark in use: "newest 5" with an entry marked 9 gives 9, and a file
  // without a newest line gets its largest mark.
  for (const StateEntry& entry : read.entries)
    read.newest = std::max(read.newest, entry.mark);
  state = std::move(read);
  return true;
}
