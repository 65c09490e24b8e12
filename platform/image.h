// Picture files: decoding a file (GIF, or any other format the system's decoders read) into a
// bitmap of the display's format at the picture's own size, for drawing with platform/gdi.h.
// Transparent parts of a picture come out white.
#pragma once

#include <string>

#include "platform/win_types.h"

namespace platform {

// A new bitmap, which the caller deletes with DeleteObject; nullptr for a file that is missing
// or cannot be decoded.
HBITMAP DecodeImageFile(const std::wstring& path);

}  // namespace platform
