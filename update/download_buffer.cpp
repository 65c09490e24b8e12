#include "update/download_buffer.h"

#include <new>
#include <stdexcept>

namespace {

constexpr std::size_t kInitialRoom = 8;

}  // namespace

CDownloadBuffer::CDownloadBuffer() {
  bytes_.reserve(kInitialRoom + 1);
  bytes_.push_back('\0');
}

void CDownloadBuffer::Clear() {
  bytes_.resize(1);
  bytes_[0] = '\0';
}

bool CDownloadBuffer::Append(std::string_view bytes) {
  if (bytes.empty()) return true;
  // A failed insertion leaves the vector unchanged, so the buffer stays as it was.
  try {
    bytes_.insert(bytes_.end() - 1, bytes.begin(), bytes.end());
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}
