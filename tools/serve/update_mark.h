// The last-change mark the server hands out and reads back: which change a client has seen, and
// which leagues it had selected then.
//
// The client keeps the text as it is and sends it back in the next index request, so the text
// carries both: the change number, then the leagues as runs, "-A" for one league and "-A_B" for
// A to B ("42-1_3-7" is change 42 with leagues 1, 2, 3 and 7; "42" alone is change 42 without a
// league). Knowing the leagues lets the server send a league chosen since then all its
// documents, which a change number alone would never bring. A selection that would make the
// text longer than kMaxMarkLength is recorded as unknown ("42~") and read as the leagues the
// client asks for now. The text holds only digits, '-', '_' and '~', so it travels unencoded in
// a request and in an index document, and fits the client's settings value.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::size_t kMaxMarkLength = 200;

struct UpdateMark {
  std::int64_t change = 0;
  // Ascending, disjoint runs of leagues (first, last); nullopt: not recorded.
  std::optional<std::vector<std::pair<int, int>>> leagues;

  // True when the mark records the league, or records no leagues at all.
  bool Covers(int league) const;
};

// The mark of change with the leagues selected.
std::string FormatUpdateMark(std::int64_t change, const std::set<int>& leagues);

// Reads a mark this server wrote; nullopt for any other text (the empty one included).
std::optional<UpdateMark> ParseUpdateMark(std::string_view text);

// The leagues of the index request's "leagues" value ("1;7;"): every item that is a league
// number; blanks, empty and other items are skipped.
std::set<int> ParseLeagueList(std::string_view text);
