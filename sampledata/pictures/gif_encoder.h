// Writing an indexed picture as a GIF file: the 89a header, the palette as the global colour
// table (padded with black to a power of two), one image at full size, not interlaced, and its
// LZW data. giflib writes the file; this unit is the only one that includes its header.
#pragma once

#include <filesystem>
#include <string>

#include "sampledata/pictures/palette.h"

namespace pictures {

// The file's bytes; empty when the picture cannot be written (a size outside 1..65535, a palette
// of 0 or more than 256 colours, the wrong number of indices or an index beyond the palette).
std::string EncodeGif(const IndexedImage& image);

// EncodeGif, written to path; false when there is nothing to write or the file cannot be written.
bool WriteGif(const std::filesystem::path& path, const IndexedImage& image);

}  // namespace pictures
