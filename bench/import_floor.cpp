/*
 * ImportFloor reads the inputs one at a time, counts their fields and keeps only the largest
 * buffer, which then serves as filler for the output files. A failed step sets the field count to
 * -1, which stops the loops that follow and becomes the result.
 */
#include "bench/import_floor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads the whole file into a buffer of its own (freed by the caller); nullptr when it cannot.
namespace {

char* ReadAll(const char* path, size_t* size) {
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return nullptr;
  struct stat status;
  char* bytes = nullptr;
  // The extra byte keeps an empty file from asking malloc for zero bytes, which may return nullptr
  // and look like a failure.
  if (fstat(file, &status) == 0)
    bytes = static_cast<char*>(std::malloc(static_cast<size_t>(status.st_size) + 1));
  size_t have = 0;
  while (bytes != nullptr && have < static_cast<size_t>(status.st_size)) {
    const ssize_t got = read(file, bytes + have, static_cast<size_t>(status.st_size) - have);
    if (got <= 0) break;
    have += static_cast<size_t>(got);
  }
  close(file);
  *size = have;
  return bytes;
}

long CountFields(const char* bytes, size_t size) {
  long fields = 0;
  const char* end = bytes + size;
  for (const char* line = bytes; line < end;) {
    const char* stop =
        static_cast<const char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    if (stop == nullptr) stop = end;
    int inField = 0;
    for (const char* c = line; c < stop; ++c) {
      const int separator = *c == ' ' || *c == ',' || *c == '\t' || *c == '\r';
      // A field counts at its first character, so runs of separators add nothing: "a, b" gives 2.
      if (!separator && !inField) ++fields;
      inField = !separator;
    }
    line = stop + 1;
  }
  return fields;
}

int WriteFile(int folder, size_t index, const char* bytes, size_t have, size_t size) {
  char name[32];
  std::snprintf(name, sizeof name, "floor-%zu", index);
  const int file = openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return -1;
  int failed = 0;
  while (size > 0 && !failed) {
    // The filler repeats until size is used up: 2500 bytes from a buffer of 1000 go out as 1000,
    // 1000 and 500. With have at 0 the loop would never end, so ImportFloor rejects an empty
    // largest buffer first.
    const size_t part = size < have ? size : have;
    failed = write(file, bytes, part) != static_cast<ssize_t>(part);
    size -= part;
  }
  return close(file) != 0 || failed ? -1 : 0;
}

}  // namespace

long ImportFloor(const char* const* inputs, size_t inputCount, const char* folder,
                 const size_t* sizes, size_t fileCount) {
  long fields = 0;
  char* largest = nullptr;
  size_t largestSize = 0;
  for (size_t i = 0; i < inputCount && fields >= 0; ++i) {
    size_t size = 0;
    char* bytes = ReadAll(inputs[i], &size);
    if (bytes == nullptr) {
      fields = -1;
      break;
    }
    fields += CountFields(bytes, size);
    if (size > largestSize) {
      std::free(largest);
      largest = bytes;
      largestSize = size;
    } else {
      std::free(bytes);
    }
  }
  // The result is ignored because the folder may already exist; the open below decides.
  mkdir(folder, 0777);
  const int out = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (out < 0 || largestSize == 0) fields = -1;
  for (size_t i = 0; i < fileCount && fields >= 0; ++i) {
    if (WriteFile(out, i, largest, largestSize, sizes[i]) != 0) fields = -1;
  }
  // One call flushes the whole file system holding the folder, instead of an fsync per file.
  if (fields >= 0 && syncfs(out) != 0) fields = -1;
  if (out >= 0) close(out);
  std::free(largest);
  return fields;
}
