// Small GIF pictures for tests, written byte by byte: a palette of up to four colours, one
// index per pixel, optionally one index transparent. The image data restarts the compression
// table after every two pixels, so the codes stay 3 bits wide and the encoder stays trivial;
// every decoder must accept that.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace sltest {

struct GifPicture {
  int width = 1;
  int height = 1;
  std::vector<std::array<std::uint8_t, 3>> palette{{0, 0, 0}};  // up to 4 colours
  std::function<int(int x, int y)> index = [](int, int) { return 0; };
  int transparentIndex = -1;  // -1: none
};

namespace gif_detail {

inline void Put16(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Codes of 3 bits, least significant bit first, cut into sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  void Put(int code) {
    for (int bit = 0; bit < 3; ++bit) {
      if (used_ == 0) bytes_.push_back(0);
      if ((code >> bit) & 1)
        bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (1 << used_));
      used_ = (used_ + 1) % 8;
    }
  }
  void AppendBlocks(std::string& out) const {
    for (size_t i = 0; i < bytes_.size(); i += 255) {
      const size_t n = std::min<size_t>(255, bytes_.size() - i);
      out += static_cast<char>(n);
      out.append(reinterpret_cast<const char*>(bytes_.data() + i), n);
    }
    out += '\0';
  }

 private:
  std::vector<std::uint8_t> bytes_;
  int used_ = 0;
};

}  // namespace gif_detail

inline std::string GifBytes(const GifPicture& picture) {
  constexpr int kClear = 4;
  constexpr int kEnd = 5;
  std::string out = "GIF89a";
  gif_detail::Put16(out, picture.width);
  gif_detail::Put16(out, picture.height);
  out += static_cast<char>(0x91);  // a global table of 4 colours
  out += '\0';
  out += '\0';
  for (size_t i = 0; i < 4; ++i) {
    const std::array<std::uint8_t, 3> colour =
        i < picture.palette.size() ? picture.palette[i] : std::array<std::uint8_t, 3>{0, 0, 0};
    for (std::uint8_t c : colour)
      out += static_cast<char>(c);
  }
  if (picture.transparentIndex >= 0) {
    out += "\x21\xF9\x04\x01";
    out.append(2, '\0');
    out += static_cast<char>(picture.transparentIndex);
    out += '\0';
  }
  out += '\x2C';
  gif_detail::Put16(out, 0);
  gif_detail::Put16(out, 0);
  gif_detail::Put16(out, picture.width);
  gif_detail::Put16(out, picture.height);
  out += '\0';
  out += '\x02';  // minimum code size
  gif_detail::CodeWriter codes;
  int n = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x, ++n) {
      if (n % 2 == 0) codes.Put(kClear);
      codes.Put(picture.index(x, y));
    }
  }
  codes.Put(kEnd);
  codes.AppendBlocks(out);
  out += '\x3B';
  return out;
}

inline bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  return static_cast<bool>(file);
}

}  // namespace sltest
