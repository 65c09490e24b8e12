// The conversions between wide strings and UTF-8 or ISO 8859-1 bytes: the edges of every
// sequence length, and what each kind of malformed input becomes. Each byte that starts no valid
// sequence reads as one U+FFFD, so a bad byte never swallows the good text after it; a wide text
// may carry UTF-16 surrogate pairs, which become one four-byte sequence, and a surrogate without
// its partner becomes U+FFFD.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using platform::FromLatin1;
using platform::FromUtf8;
using platform::ToLatin1;
using platform::ToUtf8;

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (const int value : values)
    bytes.push_back(static_cast<char>(value));
  return bytes;
}

std::wstring Wide(std::initializer_list<std::uint32_t> units) {
  std::wstring text;
  for (const std::uint32_t unit : units)
    text.push_back(static_cast<wchar_t>(unit));
  return text;
}

// The bytes as "C2 80", for messages.
std::string Hex(const std::string& bytes) {
  std::string out;
  for (const char b : bytes) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(b));
    out += digits;
  }
  return out;
}

constexpr std::uint32_t R = 0xFFFD;  // the replacement character

struct CodecCase {
  const char* what;
  std::string bytes;
  std::wstring text;
};

// Both directions agree on every valid form, at each edge of each sequence length.
TEST(TextTest, ValidEdgesConvertBothWays) {
  const std::vector<CodecCase> cases = {
      {"empty", "", L""},
      {"NUL inside the text", Bytes({'a', 0x00, 'b'}), Wide({'a', 0, 'b'})},
      {"U+007F, the last single byte", Bytes({0x7F}), Wide({0x7F})},
      {"U+0080, the first of two bytes", Bytes({0xC2, 0x80}), Wide({0x80})},
      {"U+07FF, the last of two bytes", Bytes({0xDF, 0xBF}), Wide({0x7FF})},
      {"U+0800, the first of three bytes", Bytes({0xE0, 0xA0, 0x80}), Wide({0x800})},
      {"U+D7FF, just below the surrogates", Bytes({0xED, 0x9F, 0xBF}), Wide({0xD7FF})},
      {"U+E000, just above the surrogates", Bytes({0xEE, 0x80, 0x80}), Wide({0xE000})},
      {"U+FFFD itself", Bytes({0xEF, 0xBF, 0xBD}), Wide({0xFFFD})},
      {"U+FFFF, the last of three bytes", Bytes({0xEF, 0xBF, 0xBF}), Wide({0xFFFF})},
      {"U+10000, the first of four bytes", Bytes({0xF0, 0x90, 0x80, 0x80}), Wide({0x10000})},
      {"U+10FFFF, the last code point", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), Wide({0x10FFFF})},
      {"one of each length in a row",
       Bytes({'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}),
       Wide({'A', 0xE9, 0x20AC, 0x1F600})},
  };
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FromUtf8(c.bytes), c.text) << Hex(c.bytes);
    EXPECT_EQ(ToUtf8(c.text), c.bytes);
  }
}

TEST(TextTest, MalformedUtf8GivesOneReplacementPerByteThatStartsNoSequence) {
  const std::vector<CodecCase> cases = {
      // Overlong forms: a value written with more bytes than it needs.
      {"C0 lead: overlong NUL", Bytes({0xC0, 0x80}), Wide({R, R})},
      {"C1 lead: overlong U+007F", Bytes({0xC1, 0xBF}), Wide({R, R})},
      {"three-byte overlong NUL", Bytes({0xE0, 0x80, 0x80}), Wide({R, R, R})},
      {"three-byte overlong U+07FF", Bytes({0xE0, 0x9F, 0xBF}), Wide({R, R, R})},
      {"four-byte overlong NUL", Bytes({0xF0, 0x80, 0x80, 0x80}), Wide({R, R, R, R})},
      {"four-byte overlong U+FFFF", Bytes({0xF0, 0x8F, 0xBF, 0xBF}), Wide({R, R, R, R})},
      // Surrogates have no place in UTF-8, alone or as an encoded pair.
      {"U+D800 encoded", Bytes({0xED, 0xA0, 0x80}), Wide({R, R, R})},
      {"U+DBFF encoded", Bytes({0xED, 0xAF, 0xBF}), Wide({R, R, R})},
      {"U+DC00 encoded", Bytes({0xED, 0xB0, 0x80}), Wide({R, R, R})},
      {"U+DFFF encoded", Bytes({0xED, 0xBF, 0xBF}), Wide({R, R, R})},
      {"a surrogate pair encoded half by half", Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}),
       Wide({R, R, R, R, R, R})},
      // Beyond U+10FFFF, and lead bytes that no code point uses.
      {"U+110000", Bytes({0xF4, 0x90, 0x80, 0x80}), Wide({R, R, R, R})},
      {"F5 lead", Bytes({0xF5, 0x80, 0x80, 0x80}), Wide({R, R, R, R})},
      {"F7 lead", Bytes({0xF7, 0xBF, 0xBF, 0xBF}), Wide({R, R, R, R})},
      {"F8 lead, a five-byte form", Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), Wide({R, R, R, R, R})},
      {"FC lead, a six-byte form", Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}),
       Wide({R, R, R, R, R, R})},
      {"FE and FF", Bytes({0xFE, 0xFF}), Wide({R, R})},
      // Continuation bytes without a lead.
      {"lone 80", Bytes({0x80}), Wide({R})},
      {"lone BF between letters", Bytes({'a', 0xBF, 'b'}), Wide({'a', R, 'b'})},
      // Truncated sequences, at every length, at the end and before another character.
      {"two-byte lead alone", Bytes({0xC2}), Wide({R})},
      {"two-byte lead before a letter", Bytes({0xC2, 'A'}), Wide({R, 'A'})},
      {"three-byte lead alone", Bytes({0xE2}), Wide({R})},
      {"three-byte, one of two continuations", Bytes({0xE2, 0x82}), Wide({R, R})},
      {"three-byte cut by a letter", Bytes({0xE2, 0x82, 'A'}), Wide({R, R, 'A'})},
      {"four-byte lead alone", Bytes({0xF0}), Wide({R})},
      {"four-byte, one of three continuations", Bytes({0xF0, 0x9F}), Wide({R, R})},
      {"four-byte, two of three continuations", Bytes({0xF0, 0x9F, 0x98}), Wide({R, R, R})},
      {"four-byte cut by a letter", Bytes({0xF0, 0x9F, 0x98, 'A'}), Wide({R, R, R, 'A'})},
      {"four-byte cut by a new lead", Bytes({0xF0, 0x9F, 0xC3, 0xA9}), Wide({R, R, 0xE9})},
  };
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FromUtf8(c.bytes), c.text) << Hex(c.bytes);
  }
}

// A wide text is taken as UTF-16 where it holds surrogates: a high one followed by a low one is
// one code point; any other surrogate has no code point and becomes U+FFFD.
TEST(TextTest, WideTextsJoinSurrogatePairsAndReplaceLoneSurrogates) {
  const std::string kReplacement = Bytes({0xEF, 0xBF, 0xBD});
  const std::vector<CodecCase> cases = {
      {"the first pair", Bytes({0xF0, 0x90, 0x80, 0x80}), Wide({0xD800, 0xDC00})},
      {"the last pair", Bytes({0xF4, 0x8F, 0xBF, 0xBF}), Wide({0xDBFF, 0xDFFF})},
      {"a pair between letters", Bytes({'a', 0xF0, 0x9F, 0x98, 0x80, 'b'}),
       Wide({'a', 0xD83D, 0xDE00, 'b'})},
      {"high alone before a letter", kReplacement + "A", Wide({0xD800, 'A'})},
      {"high at the end", "A" + kReplacement, Wide({'A', 0xDBFF})},
      {"low alone", kReplacement, Wide({0xDC00})},
      {"low before high", kReplacement + kReplacement, Wide({0xDFFF, 0xD800})},
      {"two highs, then a low: the second pairs", kReplacement + Bytes({0xF0, 0x9F, 0x98, 0x80}),
       Wide({0xD800, 0xD83D, 0xDE00})},
      {"high before a code point above U+FFFF", kReplacement + Bytes({0xF0, 0x9F, 0x98, 0x80}),
       Wide({0xD800, 0x1F600})},
      {"beyond U+10FFFF", kReplacement, Wide({0x110000})},
      {"a negative wide character", kReplacement, Wide({0xFFFFFFFF})},
  };
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ToUtf8(c.text), c.bytes);
  }
  // A joined pair reads back as its one code point.
  EXPECT_EQ(FromUtf8(ToUtf8(Wide({0xD83D, 0xDE00}))), Wide({0x1F600}));
}

// Every code point outside the surrogates survives the round trip; every surrogate alone comes
// back as U+FFFD.
TEST(TextTest, EveryCodePointRoundTrips) {
  for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
    const std::wstring text = Wide({c});
    const std::wstring back = FromUtf8(ToUtf8(text));
    const std::wstring expected = c >= 0xD800 && c <= 0xDFFF ? Wide({R}) : text;
    if (back != expected) {
      ADD_FAILURE() << "U+" << std::hex << c << " came back as " << Hex(ToUtf8(back));
      return;
    }
  }
}

TEST(TextTest, Latin1IsOneByteEachAndQuestionMarkOutsideIt) {
  std::string everyByte;
  std::wstring everyCharacter;
  for (int b = 0; b < 256; ++b) {
    everyByte.push_back(static_cast<char>(b));
    everyCharacter.push_back(static_cast<wchar_t>(b));
  }
  EXPECT_EQ(FromLatin1(everyByte), everyCharacter);
  EXPECT_EQ(ToLatin1(everyCharacter), everyByte);

  const struct {
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {Wide({0xFF, 0x100}), Bytes({0xFF, '?'})},  // the last of ISO 8859-1, the first past it
      {Wide({'a', 0x20AC, 'b'}), "a?b"},
      {Wide({0x1F600}), "?"},
      {Wide({0xFFFFFFFF}), "?"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToLatin1(c.text), c.bytes) << Hex(c.bytes);
}

}  // namespace
