// The club, stadium, web-address and home grounds lists the sample database was made with,
// compiled into the program (the build writes their table from sample/), so that the update
// from the open data gives every club the canonical name and id it has in the sample.
#pragma once

#include <cstddef>

struct EmbeddedListFile {
  // "clubs", "stadiums", "props" or "grounds".
  const char* kind;
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};

extern const EmbeddedListFile kEmbeddedListFiles[];
extern const std::size_t kEmbeddedListFileCount;
