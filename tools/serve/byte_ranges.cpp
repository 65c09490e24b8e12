/*
 * Decides from a Range header whether a document is answered whole, in part or not at all. The
 * list is cut at its commas, each item is read and clipped to the length, and the ranges are
 * collected in the order asked. The order of the checks matters: a bad item or one too many ends
 * the reading at once, while overlap is judged last, on the clipped ranges.
 */
#include "tools/serve/byte_ranges.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Decimal digits only; nullopt for anything else, an empty text or a number past size_t.
std::optional<std::size_t> Digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  // from_chars takes no sign for an unsigned type and stops at the first other character, so the
  // test on end is what refuses "12x".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// kLeftOut is a well-formed range that covers no byte and is merely dropped; kBad fails the whole
// header.
enum class RangeItem { kRange, kLeftOut, kBad };

// One range of the list, clipped to the document.
RangeItem ReadRange(std::string_view text, std::size_t length, ByteRange& range) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return RangeItem::kBad;
  const std::string_view from = Trimmed(text.substr(0, dash));
  const std::string_view to = Trimmed(text.substr(dash + 1));
  if (from.empty()) {
    const std::optional<std::size_t> suffix = Digits(to);
    if (!suffix) return RangeItem::kBad;
    if (*suffix == 0 || length == 0) return RangeItem::kLeftOut;
    // Of 100 bytes, "-30" gives 70 to 99 and "-500" gives 0 to 99. The test above keeps length - 1
    // from wrapping at zero.
    range = {length - std::min(*suffix, length), length - 1};
    return RangeItem::kRange;
  }
  const std::optional<std::size_t> first = Digits(from);
  if (!first) return RangeItem::kBad;
  std::size_t last = length == 0 ? 0 : length - 1;
  if (!to.empty()) {
    const std::optional<std::size_t> end = Digits(to);
    // Compared before clipping, so "5-3" is bad at any length, while "200-300" of 100 bytes is
    // only left out.
    if (!end || *end < *first) return RangeItem::kBad;
    last = std::min(last, *end);
  }
  if (*first >= length) return RangeItem::kLeftOut;
  range = {*first, last};
  return RangeItem::kRange;
}

// Sorts its own copy, so the answer keeps the order asked.
bool Overlap(std::vector<ByteRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.first < b.first; });
  // Once sorted by start, any overlap shows up between two neighbours. As last is included, 0-4
  // and 4-9 overlap but 0-4 and 5-9 do not.
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first <= ranges[i - 1].last) return true;
  }
  return false;
}

}  // namespace

RangeAnswer AnswerToRanges(std::string_view header, std::size_t length) {
  RangeAnswer answer;
  constexpr std::string_view kUnit = "bytes=";
  header = Trimmed(header);
  if (header.size() < kUnit.size() || !EqualsNoCase(header.substr(0, kUnit.size()), kUnit))
    return answer;
  std::string_view list = header.substr(kUnit.size());
  std::size_t named = 0;
  for (;;) {
    const std::size_t comma = list.find(',');
    const std::string_view item = Trimmed(list.substr(0, comma));
    // Empty items between commas are allowed, as the list syntax has them.
    if (!item.empty()) {
      // Past the bound the rest is not read: the whole document is the answer anyway.
      if (++named > kMaxRanges) return RangeAnswer{};
      ByteRange range;
      const RangeItem kind = ReadRange(item, length, range);
      if (kind == RangeItem::kBad) return RangeAnswer{RangeAnswer::Kind::kUnsatisfiable, {}};
      if (kind == RangeItem::kRange) answer.ranges.push_back(range);
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // Reached with no range when the list held only empty items or every range was left out.
  if (answer.ranges.empty()) return RangeAnswer{RangeAnswer::Kind::kUnsatisfiable, {}};
  if (Overlap(answer.ranges)) return RangeAnswer{};
  answer.kind = RangeAnswer::Kind::kPartial;
  return answer;
}

std::string ContentRange(const ByteRange& range, std::size_t length) {
  return "bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
         std::to_string(length);
}
