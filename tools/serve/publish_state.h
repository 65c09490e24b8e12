// The published state of a served folder, kept in its kStateFileName: which documents are
// published, in the manifest's order, with their leagues and marks, and what the publisher knew
// of each file when it hashed it.
//
// The publisher (DocumentCatalog) is its one writer and replaces the file whole at each change;
// every server on the folder only reads it, so any number of servers answer from one state. The
// file's first line after the heading is "format 2"; then "newest N", then one line per
// document: "doc" (published) or "kept" (listed but unreadable now, its mark kept), the mark,
// the hash in hexadecimal, the file's size, modification time in nanoseconds and inode, the name
// and its leagues. A file of the earlier form (lines "MARK HASH NAME", never published by this
// form) reads as kept marks with no file stamp and no published document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kStateFileName[] = ".scorelane-marks";

// What a file's metadata says about its bytes: equal stamps are taken for equal bytes once the
// file has settled (see DocumentCatalog). All zero: not known.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileStamp&) const = default;
};

struct StateEntry {
  std::string name;
  std::vector<int> leagues;  // empty: every client
  std::int64_t mark = 0;
  std::uint64_t hash = 0;
  FileStamp stamp;
  bool published = false;
};

struct PublishState {
  bool current = false;  // written in this form, so its published documents are meant
  std::int64_t newest = 0;
  std::vector<StateEntry> entries;  // the published in the manifest's order, then the kept
};

std::string FormatPublishState(const PublishState& state);

// False when a line is neither of this form nor of the earlier one; state is then left as it
// was.
bool ParsePublishState(std::string_view text, PublishState& state);

// The 64-bit FNV-1a hash the marks are given by.
std::uint64_t HashOfBytes(std::string_view bytes);
