// The answer a Range header gets, decided before any byte is sent, and how a part names its
// place.
#include "tools/serve/byte_ranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = RangeAnswer::Kind;

// Each row is answered for a document of 100 bytes, so the last valid position is 99. Range ends
// are inclusive, and an accepted answer keeps the order of the header: 20-29 stays ahead of 0-9.
TEST(ByteRanges, EachHeaderGetsTheAnswerNginxGives) {
  struct Case {
    std::string header;
    Kind kind;
    std::vector<ByteRange> ranges;
  };
  // Builds 0-0,2-2 up to 30-30: sixteen single bytes with gaps, so no overlap can decide the
  // answer. Adding 40-40 as a seventeenth range turns it into the whole document.
  std::string sixteen = "bytes=0-0";
  for (int i = 1; i < 16; ++i)
    sixteen += "," + std::to_string(2 * i) + "-" + std::to_string(2 * i);
  std::vector<ByteRange> sixteenRanges;
  for (std::size_t i = 0; i < 16; ++i)
    sixteenRanges.push_back({2 * i, 2 * i});
  // A document of 100 bytes.
  const std::vector<Case> cases = {
      {"", Kind::kWhole, {}},
      {"items=0-9", Kind::kWhole, {}},
      {"bytes=0-9", Kind::kPartial, {{0, 9}}},
      {"Bytes= 0 - 9 ", Kind::kPartial, {{0, 9}}},
      {"bytes=90-", Kind::kPartial, {{90, 99}}},
      {"bytes=-10", Kind::kPartial, {{90, 99}}},
      {"bytes=-1000", Kind::kPartial, {{0, 99}}},
      {"bytes=50-1000", Kind::kPartial, {{50, 99}}},
      {"bytes=20-29,,0-9", Kind::kPartial, {{20, 29}, {0, 9}}},
      {"bytes=0-9,10-19", Kind::kPartial, {{0, 9}, {10, 19}}},
      {"bytes=0-9,100-,200-300", Kind::kPartial, {{0, 9}}},
      {sixteen, Kind::kPartial, sixteenRanges},
      {sixteen + ",40-40", Kind::kWhole, {}},
      {"bytes=0-9,9-19", Kind::kWhole, {}},
      {"bytes=0-,0-", Kind::kWhole, {}},
      {"bytes=-5,90-", Kind::kWhole, {}},
      {"bytes=100-", Kind::kUnsatisfiable, {}},
      {"bytes=-0", Kind::kUnsatisfiable, {}},
      {"bytes=9-2", Kind::kUnsatisfiable, {}},
      {"bytes=", Kind::kUnsatisfiable, {}},
      {"bytes=x", Kind::kUnsatisfiable, {}},
      {"bytes=1-2-3", Kind::kUnsatisfiable, {}},
      {"bytes=0-9,a-b", Kind::kUnsatisfiable, {}},
      {"bytes=99999999999999999999999-", Kind::kUnsatisfiable, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const RangeAnswer answer = AnswerToRanges(c.header, 100);
    EXPECT_EQ(answer.kind, c.kind);
    // Compared for the other kinds too, so a whole or unsatisfiable answer must carry no ranges.
    EXPECT_EQ(answer.ranges, c.ranges);
  }
  // An empty document has no byte 0, so even the open range and the suffix, which succeed on 100
  // bytes, cannot be met.
  EXPECT_EQ(AnswerToRanges("bytes=0-", 0).kind, Kind::kUnsatisfiable);
  EXPECT_EQ(AnswerToRanges("bytes=-1", 0).kind, Kind::kUnsatisfiable);
}

TEST(ByteRanges, APartSaysWhereItLiesInTheWhole) {
  // The last position is inclusive and the total is a count, so the final byte of 10 is 9.
  EXPECT_EQ(ContentRange({3, 9}, 10), "bytes 3-9/10");
  EXPECT_EQ(ContentRange({0, 0}, 1), "bytes 0-0/1");
}

}  // namespace
