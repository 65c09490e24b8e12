// What a GET of a document of a given length answers to its Range header, decided before any
// byte is sent, so that no request can make the answer larger than the document (plus a few
// part heads) however many ranges it names.
//
// Only "bytes=" ranges are taken (the unit compared ignoring case); a header of another unit,
// or none, gets the whole document. Each range is FIRST-LAST, FIRST- or -SUFFIX, separated by
// commas and optional blanks; a range that starts past the end is left out, one that ends past
// it ends at it. Like nginx: a header that does not read so, or whose every range is left out,
// is not satisfiable (416); ranges that overlap, or more than kMaxRanges, get the whole
// document; otherwise the answer is partial (206), one range as it is, several as
// multipart/byteranges in the order asked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct ByteRange {
  std::size_t first = 0;
  std::size_t last = 0;  // included
  bool operator==(const ByteRange&) const = default;
};

struct RangeAnswer {
  enum class Kind { kWhole, kPartial, kUnsatisfiable } kind = Kind::kWhole;
  std::vector<ByteRange> ranges;  // kPartial: at least one
};

inline constexpr std::size_t kMaxRanges = 16;

RangeAnswer AnswerToRanges(std::string_view header, std::size_t length);

// The "Content-Range" value of a part: "bytes FIRST-LAST/LENGTH".
std::string ContentRange(const ByteRange& range, std::size_t length);
