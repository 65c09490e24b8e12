#include "sampledata/pictures/gif_encoder.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <unordered_map>

namespace pictures {
namespace {

constexpr int kMaxCodeBits = 12;
// The table is cleared before code 4095 would be assigned, as the oldest decoders expect.
constexpr int kLastAssignedCode = 4094;

class BitPacker {
 public:
  void Put(int code, int width) {
    pending_ |= static_cast<std::uint32_t>(code) << pendingBits_;
    pendingBits_ += width;
    while (pendingBits_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
      pending_ >>= 8;
      pendingBits_ -= 8;
    }
  }
  std::vector<std::uint8_t> Finish() {
    if (pendingBits_ > 0) bytes_.push_back(static_cast<std::uint8_t>(pending_ & 0xFF));
    pending_ = 0;
    pendingBits_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t pending_ = 0;
  int pendingBits_ = 0;
};

// Writes codes at the width the decoder will read them with. The decoder adds a table entry for
// every code after the first since a clear, one step behind the encoder, and widens its codes
// when its next free entry needs another bit; so the width of the n-th code after a clear is
// that of the number clear + n (n from 1), whether or not the encoder added an entry for the code
// before.
class CodeStream {
 public:
  explicit CodeStream(int minCodeSize) : clear_(1 << minCodeSize), minWidth_(minCodeSize + 1) {}

  void Clear() {
    Put(clear_);
    sinceClear_ = 0;
  }
  void Put(int code) {
    const int width = std::clamp(
        static_cast<int>(std::bit_width(static_cast<unsigned>(clear_ + sinceClear_ + 1))),
        minWidth_, kMaxCodeBits);
    packer_.Put(code, width);
    ++sinceClear_;
  }
  std::vector<std::uint8_t> Finish() { return packer_.Finish(); }

 private:
  const int clear_;
  const int minWidth_;
  int sinceClear_ = 0;
  BitPacker packer_;
};

void Put16(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

bool Writable(const IndexedImage& image) {
  if (image.width < 1 || image.width > 0xFFFF || image.height < 1 || image.height > 0xFFFF)
    return false;
  if (image.palette.empty() || image.palette.size() > 256) return false;
  if (image.indices.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    return false;
  return std::all_of(image.indices.begin(), image.indices.end(),
                     [&](std::uint8_t index) { return index < image.palette.size(); });
}

// Bits of the colour table: 2^bits entries hold the palette (GIF needs at least two).
int TableBits(size_t colours) {
  int bits = 1;
  while ((size_t{1} << bits) < colours)
    ++bits;
  return bits;
}

}  // namespace

std::vector<std::uint8_t> LzwCompress(const std::vector<std::uint8_t>& indices, int minCodeSize) {
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  CodeStream stream(minCodeSize);
  stream.Clear();
  if (indices.empty()) {
    stream.Put(end);
    return stream.Finish();
  }
  // Entries beyond the single indices: (prefix code << 8 | next index) -> code.
  std::unordered_map<std::uint32_t, int> table;
  int nextCode = clear + 2;
  int prefix = indices.front();
  for (size_t i = 1; i < indices.size(); ++i) {
    const std::uint8_t index = indices[i];
    const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | index;
    const auto found = table.find(key);
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    stream.Put(prefix);
    if (nextCode <= kLastAssignedCode) {
      table.emplace(key, nextCode++);
    } else {
      stream.Clear();
      table.clear();
      nextCode = clear + 2;
    }
    prefix = index;
  }
  stream.Put(prefix);
  stream.Put(end);
  return stream.Finish();
}

std::string EncodeGif(const IndexedImage& image) {
  if (!Writable(image)) return {};
  const int tableBits = TableBits(image.palette.size());
  std::string out = "GIF89a";
  Put16(out, image.width);
  Put16(out, image.height);
  // A global colour table of 2^tableBits entries, 8 bits of colour resolution, not sorted.
  out += static_cast<char>(0x80 | (7 << 4) | (tableBits - 1));
  out += '\0';  // background: colour 0
  out += '\0';  // square pixels
  for (size_t i = 0; i < (size_t{1} << tableBits); ++i) {
    const std::array<std::uint8_t, 3> colour =
        i < image.palette.size() ? image.palette[i] : std::array<std::uint8_t, 3>{0, 0, 0};
    for (std::uint8_t channel : colour)
      out += static_cast<char>(channel);
  }
  out += '\x2C';  // the image: at (0, 0), the whole screen, no local table, not interlaced
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, image.width);
  Put16(out, image.height);
  out += '\0';
  const int minCodeSize = std::max(2, tableBits);
  out += static_cast<char>(minCodeSize);
  const std::vector<std::uint8_t> codes = LzwCompress(image.indices, minCodeSize);
  for (size_t i = 0; i < codes.size(); i += 255) {
    const size_t n = std::min<size_t>(255, codes.size() - i);
    out += static_cast<char>(n);
    out.append(reinterpret_cast<const char*>(codes.data() + i), n);
  }
  out += '\0';    // no more sub-blocks
  out += '\x3B';  // trailer
  return out;
}

bool WriteGif(const std::filesystem::path& path, const IndexedImage& image) {
  const std::string bytes = EncodeGif(image);
  if (bytes.empty()) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace pictures
