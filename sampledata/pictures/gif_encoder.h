// Writing an indexed picture as a GIF file: the 89a header, the palette as the global colour
// table (padded with black to a power of two), one image and variable-width LZW data. The
// compression table is cleared when it fills up, so pictures of any size stay within the 12-bit
// codes every decoder reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sampledata/pictures/palette.h"

namespace pictures {

// The file's bytes; empty when the picture cannot be written (a size outside 1..65535, a palette
// of 0 or more than 256 colours, the wrong number of indices or an index beyond the palette).
std::string EncodeGif(const IndexedImage& image);

// The LZW code stream of the indices, packed least significant bit first, before it is cut into
// sub-blocks: a clear code first, the end code last. Every index must be below 1 << minCodeSize.
std::vector<std::uint8_t> LzwCompress(const std::vector<std::uint8_t>& indices, int minCodeSize);

// EncodeGif, written to path; false when there is nothing to write or the file cannot be written.
bool WriteGif(const std::filesystem::path& path, const IndexedImage& image);

}  // namespace pictures
