// The download buffer of an update run: a growable, contiguous sequence of bytes that always
// has a NUL byte after its last byte, so the document parser can read it as NUL-terminated
// text. A new buffer is empty with room for 8 bytes; it grows as bytes are appended and keeps
// its room when emptied, so one buffer serves a whole run. Bytes are kept as they arrive, NUL
// bytes included (a reader of the text then stops at the first one).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class CDownloadBuffer {
 public:
  CDownloadBuffer();

  // Removes every byte; the room stays.
  void Clear();
  // Adds the bytes at the end. False, with the buffer as it was, when there is no memory for
  // them.
  bool Append(std::string_view bytes);

  // The bytes, followed by a NUL byte; valid until the next change.
  const char* Data() const { return bytes_.data(); }
  std::size_t Size() const { return bytes_.size() - 1; }
  bool Empty() const { return Size() == 0; }
  // How many bytes fit before the buffer must grow.
  std::size_t Capacity() const { return bytes_.capacity() - 1; }
  std::string_view View() const { return std::string_view(Data(), Size()); }

 private:
  // The bytes and the closing NUL.
  std::vector<char> bytes_;
};
