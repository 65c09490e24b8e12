#include "sampledata/openfootball_results.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "platform/text.h"
#include "sampledata/text_scan.h"

namespace {

// The most goals one side's score may have: more than any game has seen, and few enough that
// the running scores and standings stay small numbers.
constexpr std::int64_t kMostGoals = 99;
// The largest crowd a ground may be given: above the largest ever counted.
constexpr std::int64_t kMostSpectators = 250'000;
constexpr int kLongestMinute = 150;

// Lines of the text without their line break (LF or CR LF).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool IsControlByte(unsigned char byte) {
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

// The first control character of the line (a tab aside), or -1. Every byte of every line is
// looked at, so eight bytes are tested at a time for any byte below 0x20 or equal to 0x7F
// (exact for whether there is one, though not for where), and only eight that may hold one are
// looked at byte by byte.
int ControlByte(std::string_view line) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= line.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, line.data() + i, sizeof word);
    const std::uint64_t below = (word - 0x20 * kOnes) & ~word & kHighs;
    const std::uint64_t deleted = word ^ (0x7F * kOnes);
    const std::uint64_t equal = (deleted - kOnes) & ~deleted & kHighs;
    if ((below | equal) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k) {
      const auto byte = static_cast<unsigned char>(line[k]);
      if (IsControlByte(byte)) return byte;
    }
  }
  for (; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (IsControlByte(byte)) return byte;
  }
  return -1;
}

// The line without a comment ('#' at its start or after a blank) and without trailing blanks.
std::string_view Uncommented(std::string_view line) {
  for (std::size_t i = line.find('#'); i != std::string_view::npos; i = line.find('#', i + 1)) {
    if (i == 0 || IsBlankChar(line[i - 1])) {
      line = line.substr(0, i);
      break;
    }
  }
  while (!line.empty() && IsBlankChar(line.back()))
    line.remove_suffix(1);
  return line;
}

// Days since 1970-01-01 of a real date.
long DayNumber(int year, int month, int dayOfMonth) {
  using namespace std::chrono;
  const sys_days days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                      std::chrono::day{static_cast<unsigned>(dayOfMonth)}};
  return days.time_since_epoch().count();
}

// The marks that the newer layouts put before a heading: "»" and "▪".
std::optional<std::string_view> WithoutHeadingMark(std::string_view line) {
  for (const std::string_view mark :
       {std::string_view("\xC2\xBB"), std::string_view("\xE2\x96\xAA")}) {
    if (line.starts_with(mark)) return TrimmedView(line.substr(mark.size()));
  }
  return std::nullopt;
}

// The words of a text, separated by runs of blanks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlankChar(text[i]))
      ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlankChar(text[i]))
      ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The text from the first to the last of the words, as it stands between them.
std::string_view Span(const std::vector<std::string_view>& words, std::size_t from,
                      std::size_t to) {
  const char* begin = words[from].data();
  const char* end = words[to - 1].data() + words[to - 1].size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

// "2-1": a score of digits on both sides of a hyphen; the numbers may be out of range, which
// the reader then refuses, rather than reading them as part of a name.
bool IsScoreWord(std::string_view word, std::int64_t* home = nullptr,
                 std::int64_t* guest = nullptr) {
  const std::size_t dash = word.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (i != dash && !IsDigitChar(word[i])) return false;
  }
  const auto value = [](std::string_view digits) {
    std::int64_t v = 0;
    for (const char c : digits)
      v = v > kMostGoals ? v : v * 10 + (c - '0');
    return v;
  };
  if (home != nullptr) *home = value(word.substr(0, dash));
  if (guest != nullptr) *guest = value(word.substr(dash + 1));
  return true;
}

// "(1-0)": the half-time score.
bool IsHalfTimeWord(std::string_view word) {
  return word.size() > 2 && word.front() == '(' && word.back() == ')' &&
         IsScoreWord(word.substr(1, word.size() - 2));
}

bool HoldsScoreOrNote(const std::vector<std::string_view>& words, std::size_t from,
                      std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (IsScoreWord(words[i]) || words[i].find_first_of("[]") != std::string_view::npos)
      return true;
  }
  return false;
}

bool IsWordChar(char c) {
  return IsAsciiLetter(c) || IsDigitChar(c);
}

// A word of the text, not inside a longer one: "pen" in "4-3 pen." but not in "Penafiel".
bool HasWord(std::string_view text, std::string_view word) {
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    const bool startsWord = at == 0 || !IsWordChar(text[at - 1]);
    const std::size_t end = at + word.size();
    const bool endsWord = end == text.size() || !IsAsciiLetter(text[end]);
    if (startsWord && endsWord) return true;
  }
  return false;
}

// A shoot-out or extra time after a score: "2-2 a.e.t., 4-3 pen.", "1-1 n.V. 4-3 i.E.".
bool HasExtraTime(std::string_view line) {
  bool score = false;
  for (std::size_t i = 1; i + 1 < line.size() && !score; ++i)
    score = line[i] == '-' && IsDigitChar(line[i - 1]) && IsDigitChar(line[i + 1]);
  if (!score) return false;
  for (const std::string_view word : {"pen", "a.e.t", "aet", "n.V", "i.E"}) {
    if (HasWord(line, word)) return true;
  }
  return false;
}

// ASCII lower case, for the words of headings.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// The words that make a heading a section outside the league's table, in the spellings the
// files use.
bool NamesPlayOff(std::string_view text) {
  const std::string lower = Lower(text);
  for (const std::string_view word :
       {"play-off", "playoff", "play off", "play-out", "playout", "relegation", "promotion",
        "barrage", "relegazione", "spareggi", "aufstieg", "abstieg", "entscheidungsspiel"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// The headings of a cup's groups and knock-out rounds, which no league season has.
bool NamesCupRound(std::string_view text) {
  const std::string lower = Lower(text);
  if (lower.starts_with("group ") || lower.starts_with("league phase") ||
      lower.starts_with("league stage"))
    return true;
  for (const std::string_view word : {"round of 16", "round of 32", "quarter-final", "quarterfinal",
                                      "semi-final", "semifinal", "knockout"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return HasWord(lower, "final") || HasWord(lower, "finals");
}

// The stage words of a season of two tournaments, each with a table and a champion of its own.
bool NamesHalfSeason(std::string_view stage) {
  const std::string lower = Lower(stage);
  for (const std::string_view word : {"apertura", "clausura", "opening", "closing", "semestre"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// A round number: 1 to 999.
bool TakeRoundNumber(TextScan& scan, int& day) {
  std::int64_t value = 0;
  if (!scan.TakeDigits(value, 3)) return false;
  day = static_cast<int>(value);
  return true;
}

// "Spieltag N", "Matchday N", "Round N", "N. Spieltag", "N. Round", "... Round - N", and the
// words of the files of other languages: "Rodada N", "Jornada N".
bool ReadDayOfRound(std::string_view text, int& day) {
  TextScan scan(text);
  for (const std::string_view word : {"Spieltag", "Matchday", "Round", "Rodada", "Jornada"}) {
    TextScan named = scan;
    if (named.TakeText(word) && named.TakeBlanks() && TakeRoundNumber(named, day) && named.AtEnd())
      return true;
  }
  TextScan numbered = scan;
  if (TakeRoundNumber(numbered, day) && numbered.TakeChar('.')) {
    numbered.SkipBlanks();
    if ((numbered.TakeText("Spieltag") || numbered.TakeText("Round")) && numbered.AtEnd())
      return true;
  }
  return false;
}

// The stage before a round: "Regular Season - 1", "Championship Round - 1" (dashed), "League,
// Matchday 1", "Championship, Matchday 34" (after a comma, where a bare stage word is enough;
// with a dash it would be a play-off's leg, "Relegation - 1").
std::optional<RoundStage> StageOf(std::string_view name, bool dashed) {
  const std::string lower = Lower(TrimmedView(name));
  const auto among = [&](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), lower) != names.end();
  };
  if (among({"regular season", "regular season round", "first stage"})) return RoundStage::kRegular;
  if (among({"championship round", "championship group", "meistergruppe"}))
    return RoundStage::kChampionship;
  if (among({"relegation round", "relegation group", "qualifikationsgruppe"}))
    return RoundStage::kRelegation;
  if (dashed) return std::nullopt;
  if (among({"league", "regular", "regular season"})) return RoundStage::kRegular;
  if (among({"championship", "top six"})) return RoundStage::kChampionship;
  if (among({"relegation", "bottom six"})) return RoundStage::kRelegation;
  return std::nullopt;
}

}  // namespace

RoundName ReadRoundName(std::string_view text) {
  const std::string_view line = TrimmedView(text);
  RoundName round;
  if (ReadDayOfRound(line, round.day)) {
    round.kind = RoundName::kMatchday;
    return round;
  }
  // A stage and its round: "Stage - N" or "Stage, Matchday N".
  const std::size_t dash = line.rfind(" - ");
  const std::size_t comma = line.find(", ");
  std::optional<RoundStage> stage;
  if (dash != std::string_view::npos) {
    TextScan number(TrimmedView(line.substr(dash + 3)));
    if (TakeRoundNumber(number, round.day) && number.AtEnd())
      stage = StageOf(line.substr(0, dash), true);
  }
  bool staged = false;
  if (!stage && comma != std::string_view::npos &&
      ReadDayOfRound(TrimmedView(line.substr(comma + 2)), round.day)) {
    stage = StageOf(line.substr(0, comma), false);
    staged = true;
  }
  if (stage) {
    round.kind = RoundName::kMatchday;
    round.stage = *stage;
    return round;
  }
  round.day = 0;
  if (NamesPlayOff(line))
    round.kind = RoundName::kPlayOff;
  else if (NamesCupRound(line))
    round.kind = RoundName::kCupRound;
  else if (staged && NamesHalfSeason(line.substr(0, comma)))
    round.kind = RoundName::kHalfSeason;
  else if (staged)
    round.kind = RoundName::kOtherStage;
  return round;
}

bool IsDate(int year, int month, int dayOfMonth) {
  if (month < 1 || month > 12 || dayOfMonth < 1) return false;
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(dayOfMonth)}};
  return date.ok();
}

int YearOfDate(int seasonYear, int month, int dayOfMonth, int previousYear, int previousMonth,
               int previousDay) {
  // June to August may fall into either year of a season; the other months into one only.
  std::vector<int> candidates;
  if (month >= 6) candidates.push_back(seasonYear);
  if (month <= 8) candidates.push_back(seasonYear + 1);
  if (candidates.size() == 1 || previousYear == 0) return candidates.front();
  const long previous = DayNumber(previousYear, previousMonth, previousDay);
  int best = candidates.front();
  long bestDistance = -1;
  for (const int year : candidates) {
    const int day = IsDate(year, month, dayOfMonth) ? dayOfMonth : 28;
    const long distance = std::labs(DayNumber(year, month, day) - previous);
    if (bestDistance < 0 || distance < bestDistance) {
      best = year;
      bestDistance = distance;
    }
  }
  return best;
}

bool ReadSeasonHeading(std::string_view heading, std::string_view& name, int& seasonYear,
                       bool& calendarYear) {
  heading = TrimmedView(heading);
  const std::size_t blank = heading.find_last_of(" \t");
  calendarYear = false;
  seasonYear = 0;
  name = heading;
  if (blank == std::string_view::npos) return false;
  const std::string_view season = heading.substr(blank + 1);
  std::int64_t first = 0;
  std::int64_t second = 0;
  const bool split = season.size() == 7 && season[4] == '/' &&
                     WholeNumber(season.substr(0, 4), 4, first) &&
                     WholeNumber(season.substr(5), 2, second);
  const bool single = season.size() == 4 && WholeNumber(season, 4, first);
  if (!split && !single) return false;
  if (first < 1850 || first > 2200) return false;
  if (split && (first + 1) % 100 != second) return false;
  name = TrimmedView(heading.substr(0, blank));
  if (name.empty()) return false;
  seasonYear = static_cast<int>(first);
  calendarYear = single;
  return true;
}

namespace {

// A date as a line or a game header writes it, before the season decides a missing year.
struct WrittenDate {
  int month = 0;
  int dayOfMonth = 0;
  int year = -1;  // -1: not written
};

bool TakeYear(TextScan& scan, int& year) {
  TextScan ahead = scan;
  std::int64_t value = 0;
  std::size_t digits = 0;
  if (!ahead.TakeBlanks() || !ahead.TakeDigits(value, 4, &digits) || digits != 4) return false;
  year = static_cast<int>(value);
  scan = ahead;
  return true;
}

// "Fri Aug 22", "Sat Aug/23", "Thu June 11", "Fri Aug 1 2025", each with an optional '.' after
// the weekday; the month may be out of range (0), which the reader refuses as no date.
bool TakeEnglishDate(TextScan& scan, WrittenDate& date) {
  TextScan ahead = scan;
  std::string_view weekday;
  std::string_view month;
  std::int64_t day = 0;
  if (!ahead.TakeLetters(weekday, 2, 3)) return false;
  ahead.TakeChar('.');
  if (!ahead.TakeBlanks() || !ahead.TakeLetters(month, 3, 9)) return false;
  if (!ahead.TakeChar('/') && !ahead.TakeBlanks()) return false;
  if (!ahead.TakeDigits(day, 2)) return false;
  if (!ahead.AtEnd() && !IsBlankChar(ahead.Rest().front())) return false;
  date.month = MonthOfEnglishName(month);
  if (date.month == 0) return false;
  date.dayOfMonth = static_cast<int>(day);
  date.year = -1;
  TakeYear(ahead, date.year);
  scan = ahead;
  return true;
}

// "Aug 24", "Aug 24 1963": a date line without its weekday, as the files converted from other
// sites have them.
bool ReadMonthDayDate(std::string_view line, WrittenDate& date) {
  TextScan scan(line);
  std::string_view month;
  std::int64_t day = 0;
  if (!scan.TakeLetters(month, 3, 9) || !scan.TakeBlanks() || !scan.TakeDigits(day, 2))
    return false;
  date.year = -1;
  TakeYear(scan, date.year);
  if (!scan.AtEnd()) return false;
  date.month = MonthOfEnglishName(month);
  date.dayOfMonth = static_cast<int>(day);
  return date.month != 0;
}

// The month of a Portuguese name, by its first three letters ("Abril", "Set", "Março"), or 0.
int MonthOfPortugueseName(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
  if (name.size() < 3) return 0;
  const std::string start = Lower(name.substr(0, 3));
  const auto found = std::find(kNames.begin(), kNames.end(), start);
  return found == kNames.end() ? 0 : static_cast<int>(found - kNames.begin()) + 1;
}

// "[Sáb, 14/Abril]", "[Dom, 3/Set]": the Brazilian files' weekday, day and month, without a
// year.
bool ReadPortugueseDate(std::string_view line, WrittenDate& date) {
  if (!line.starts_with('[') || !line.ends_with(']')) return false;
  const std::string_view inside = line.substr(1, line.size() - 2);
  const std::size_t comma = inside.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma > 4) return false;
  TextScan scan(inside.substr(comma + 1));
  std::int64_t day = 0;
  if (!scan.TakeBlanks() || !scan.TakeDigits(day, 2) || !scan.TakeChar('/')) return false;
  const std::string_view name = TrimmedView(scan.Rest());
  if (name.empty() || name.size() > 9 || !IsAsciiLetter(name.front())) return false;
  date.month = MonthOfPortugueseName(name);
  date.dayOfMonth = static_cast<int>(day);
  date.year = -1;
  return date.month != 0;
}

// A weekday's name or its short form, in any language: letters, accented ones ("Sáb") too.
bool TakeWeekday(TextScan& scan) {
  constexpr std::size_t kLongestWeekday = 12;
  const std::string_view rest = scan.Rest();
  std::size_t length = 0;
  while (length < rest.size() && length <= kLongestWeekday &&
         (IsAsciiLetter(rest[length]) || static_cast<unsigned char>(rest[length]) >= 0x80))
    ++length;
  if (length == 0 || length > kLongestWeekday) return false;
  scan = TextScan(rest.substr(length));
  return true;
}

// "[Fr 11.8.]", "[Fr 11.08.]", "[Fr 11.8.2006]", "[Sáb. 11.8.]".
bool ReadGermanDate(std::string_view line, WrittenDate& date) {
  TextScan scan(line);
  std::int64_t day = 0;
  std::int64_t month = 0;
  if (!scan.TakeChar('[')) return false;
  scan.SkipBlanks();
  if (!TakeWeekday(scan)) return false;
  scan.TakeChar('.');
  if (!scan.TakeBlanks() || !scan.TakeDigits(day, 2) || !scan.TakeChar('.') ||
      !scan.TakeDigits(month, 2) || !scan.TakeChar('.'))
    return false;
  std::int64_t year = 0;
  std::size_t digits = 0;
  date.year = -1;
  if (scan.TakeDigits(year, 4, &digits)) {
    if (digits != 4) return false;
    date.year = static_cast<int>(year);
  }
  scan.SkipBlanks();
  if (!scan.TakeChar(']') || !scan.AtEnd()) return false;
  date.dayOfMonth = static_cast<int>(day);
  date.month = static_cast<int>(month);
  return true;
}

// "[Sat Aug/19]", "[Sat Aug/19 2006]".
bool ReadBracketedEnglishDate(std::string_view line, WrittenDate& date) {
  TextScan scan(line);
  std::string_view weekday;
  std::string_view month;
  std::int64_t day = 0;
  if (!scan.TakeChar('[')) return false;
  scan.SkipBlanks();
  if (!scan.TakeLetters(weekday) || !scan.TakeBlanks() || !scan.TakeLetters(month, 3, 3) ||
      !scan.TakeChar('/') || !scan.TakeDigits(day, 2))
    return false;
  date.year = -1;
  TakeYear(scan, date.year);
  scan.SkipBlanks();
  if (!scan.TakeChar(']') || !scan.AtEnd()) return false;
  date.month = MonthOfEnglishName(month);
  date.dayOfMonth = static_cast<int>(day);
  return true;
}

// "20:30", "15.00".
bool TakeTime(TextScan& scan, int& hour, int& minute) {
  TextScan ahead = scan;
  std::int64_t h = 0;
  std::int64_t m = 0;
  std::size_t digits = 0;
  if (!ahead.TakeDigits(h, 2) || !(ahead.TakeChar(':') || ahead.TakeChar('.')) ||
      !ahead.TakeDigits(m, 2, &digits) || digits != 2)
    return false;
  if (!ahead.AtEnd() && !IsBlankChar(ahead.Rest().front())) return false;
  hour = static_cast<int>(h);
  minute = static_cast<int>(m);
  scan = ahead;
  return true;
}

class Reader {
 public:
  Reader(SeasonResults& results, ReadError& error) : results_(results), error_(error) {}

  bool Line(int number, std::string_view raw) {
    number_ = number;
    if (const int control = ControlByte(raw); control >= 0)
      return Fail("a control character (byte " + std::to_string(control) +
                  ") in the line, which no name or result holds");
    if (commentLine_ != 0) {
      if (raw.find("-->") != std::string_view::npos) commentLine_ = 0;
      return true;
    }
    const std::string_view line = Uncommented(raw);
    if (line.starts_with("<!--")) return HtmlComment(line);
    if (line.empty()) {
      inLineup_ = false;
      return goals_.empty() || Fail("the goals in parentheses are not closed");
    }
    if (!goals_.empty()) return GoalLine(line);
    if (IsBlankChar(line.front())) return Indented(line);
    inLineup_ = false;
    if (line.starts_with("=")) return Heading(line);
    if (const std::optional<std::string_view> marked = WithoutHeadingMark(line))
      return MarkedHeading(*marked);
    // The line-ups and referees of a detailed game first: they are most of its lines.
    if (!skipping_ && IsLineup(line)) {
      inLineup_ = true;
      return true;
    }
    if (!skipping_ && line.starts_with("Refs:")) return Referee(line.substr(5));
    const RoundName round = ReadRoundName(line);
    if (round.kind == RoundName::kMatchday) return Matchday(round);
    if (round.kind == RoundName::kPlayOff) return LeaveOut(line);
    if (round.kind == RoundName::kCupRound) return Cup(line);
    if (round.kind == RoundName::kOtherStage) return OtherStage(line);
    if (round.kind == RoundName::kHalfSeason) return HalfSeason(line);
    if (skipping_) return true;
    WrittenDate date;
    if (ReadGermanDate(line, date)) return Date(date, false);
    if (ReadBracketedEnglishDate(line, date)) return Date(date);
    if (ReadPortugueseDate(line, date)) return Date(date, false);
    if (ReadMonthDayDate(line, date)) return Date(date);
    TextScan scan(line);
    if (TakeEnglishDate(scan, date)) return DateLine(date, scan);
    // The files converted from other sites lose the indentation of a game now and then.
    if (haveDate_ && !skipping_ && HoldsScore(line)) return Game(line);
    if (!haveName_)
      return Fail(
          "the line fits no layout of a result file, and no \"= \" heading above it names "
          "the league and season: " +
          std::string(line));
    return Fail("the line fits no layout of a result file: " + std::string(line));
  }

  bool Finish() {
    if (!goals_.empty()) return Fail("the goals in parentheses are not closed");
    if (commentLine_ != 0) {
      number_ = commentLine_;
      return Fail("a comment \"<!--\" without its \"-->\"");
    }
    for (ResultGame& game : results_.games) {
      if (!game.goalsKnown || !game.played) continue;
      int home = 0;
      for (const ResultGoal& goal : game.goals)
        home += goal.home ? 1 : 0;
      const int guest = static_cast<int>(game.goals.size()) - home;
      if (home == game.homeGoals && guest == game.guestGoals) continue;
      if (detailed_.count(game.line) != 0) {
        number_ = game.line;
        return Fail("the goals listed do not add up to the score");
      }
      // The goals under a regular game are an extra the files give where they know them.
      game.goals.clear();
      game.goalsKnown = false;
      results_.leftOut.push_back(std::to_string(game.line) +
                                 ": the goals listed do not add up to the score and are left out");
    }
    return true;
  }

 private:
  bool Fail(std::string message) {
    error_ = {number_, std::move(message)};
    return false;
  }

  // "<!-- Final Table: ... -->", over as many lines as it takes: the files converted from
  // other sites keep those sites' tables in such a comment.
  bool HtmlComment(std::string_view line) {
    if (line.find("-->", 4) == std::string_view::npos) commentLine_ = number_;
    return true;
  }

  bool Heading(std::string_view line) {
    std::size_t marks = 0;
    while (marks < line.size() && line[marks] == '=')
      ++marks;
    const std::string_view text = TrimmedView(line.substr(marks));
    std::string_view content = text;
    while (!content.empty() && content.back() == '=')
      content.remove_suffix(1);
    content = TrimmedView(content);
    if (content.empty()) return Fail("a heading without a name");
    if (!haveName_) {
      haveName_ = true;
      std::string_view name;
      ReadSeasonHeading(content, name, results_.seasonYear, results_.calendarYear);
      results_.name = platform::FromUtf8(name);
      if (results_.name.size() > kLongestTeamName)
        return Fail("a league name of " + std::to_string(results_.name.size()) +
                    " characters, more than the 100 a league's name may have");
      return true;
    }
    // A later heading names a part of the season: a play-off section is left out.
    const RoundName round = ReadRoundName(content);
    chapterLeftOut_ = round.kind == RoundName::kPlayOff;
    if (round.kind == RoundName::kPlayOff) return LeaveOut(content);
    if (round.kind == RoundName::kMatchday) return Matchday(round);
    if (round.kind == RoundName::kCupRound) return Cup(content);
    if (round.kind == RoundName::kOtherStage) return OtherStage(content);
    if (round.kind == RoundName::kHalfSeason) return HalfSeason(content);
    return true;
  }

  // "▪ Matchday 1", or nested: "▪ Relegation" over "▪▪ Matchday 23", where the outer heading
  // names the stage of the matchdays below it and is left out when no matchday follows.
  bool MarkedHeading(std::string_view text) {
    const std::optional<std::string_view> inner = WithoutHeadingMark(text);
    const bool nested = inner.has_value();
    if (nested) text = *inner;
    RoundName round = ReadRoundName(text);
    if (!nested) section_.reset();
    if (round.kind == RoundName::kMatchday) {
      if (nested && section_) return SectionMatchday(round);
      return Matchday(round);
    }
    if (!nested && round.kind != RoundName::kCupRound) {
      if (const std::optional<RoundStage> stage = StageOf(text, false)) {
        if (!LeaveOut(text)) return false;
        section_ = Section{*stage, results_.leftOut.size() - 1};
        return true;
      }
    }
    // The rounds of a section being left out ("== Playout" over "▪ Final") go with it.
    if (skipping_) return true;
    if (round.kind == RoundName::kPlayOff) return LeaveOut(text);
    if (round.kind == RoundName::kCupRound) return Cup(text);
    if (round.kind == RoundName::kOtherStage) return OtherStage(text);
    if (round.kind == RoundName::kHalfSeason) return HalfSeason(text);
    return Fail("an unknown heading: " + std::string(text));
  }

  // A matchday inside a stage's section: the section is the standings' after all.
  bool SectionMatchday(RoundName round) {
    if (section_->note < results_.leftOut.size())
      results_.leftOut.erase(results_.leftOut.begin() +
                             static_cast<std::ptrdiff_t>(section_->note));
    section_->note = static_cast<std::size_t>(-1);
    round.stage = section_->stage;
    return Matchday(round);
  }

  // A knock-out round before any game is a cup's; after the league's games it is a play-off for
  // places ("Semifinals", "Europa League Finals"), which is left out.
  bool Cup(std::string_view heading) {
    if (skipping_) return true;
    if (!results_.games.empty()) return LeaveOut(heading);
    return Fail("the heading \"" + std::string(heading) +
                "\" names a cup's group or knock-out round: only league seasons are read");
  }

  bool HalfSeason(std::string_view heading) {
    return Fail("the heading \"" + std::string(heading) + "\" names " +
                std::string(kHalfSeasonWhy));
  }

  // The rounds of a stage of no known kind: after the league's games a play-off for places
  // ("Conference League, Matchday 1"); before them, nothing the standings can be sure of.
  bool OtherStage(std::string_view heading) {
    if (skipping_) return true;
    if (!results_.games.empty()) return LeaveOut(heading);
    return Fail("an unknown heading: " + std::string(heading));
  }

  bool LeaveOut(std::string_view heading) {
    skipping_ = true;
    lastGame_ = -1;
    results_.leftOut.push_back(std::to_string(number_) + ": the section \"" + std::string(heading) +
                               "\" is no part of the standings and is left out");
    return true;
  }

  bool Matchday(const RoundName& round) {
    // "== Aufstieg" over "▪ Round 1": the rounds of a play-off, left out with it.
    if (chapterLeftOut_) return true;
    if (round.day < 1) return Fail("a matchday is numbered from 1");
    if (!datedDays_.empty())
      return Fail("a matchday heading after games that had one matchday per date");
    int day = round.day;
    if (round.stage == RoundStage::kRegular) {
      lastRegularDay_ = std::max(lastRegularDay_, day);
    } else if (day <= lastRegularDay_) {
      // The rounds after a split count on from the regular season ("Championship Round - 1").
      day += lastRegularDay_;
    }
    if (day > 999) return Fail("a matchday above 999");
    day_ = day;
    stage_ = round.stage;
    headings_ = true;
    skipping_ = false;
    haveDate_ = false;
    lastGame_ = -1;
    return true;
  }

  // english: the date is written in English ("Sat Sep 8", "[Sat Sep/8]"), as the old English
  // files without matchday headings have them; the German layout always has its headings.
  bool Date(const WrittenDate& date, bool english = true) {
    if (results_.seasonYear == 0) return Fail("a date before the heading that names the season");
    if (date.month < 1 || date.month > 12 || date.dayOfMonth < 1 || date.dayOfMonth > 31)
      return Fail("there is no such date");
    int year = date.year;
    const bool overrun = results_.calendarYear && date.month <= kLastOverrunMonth;
    if (year < 0 && results_.calendarYear) {
      year = overrun && year_ == results_.seasonYear + 1 ? year_ : results_.seasonYear;
    } else if (year < 0) {
      year =
          YearOfDate(results_.seasonYear, date.month, date.dayOfMonth, year_, month_, dayOfMonth_);
    }
    const int last = results_.seasonYear + (results_.calendarYear && !overrun ? 0 : 1);
    if (year < results_.seasonYear || year > last)
      return Fail("the date " + std::to_string(date.dayOfMonth) + "." + std::to_string(date.month) +
                  "." + std::to_string(year) + " lies outside the season, in " +
                  std::to_string(results_.seasonYear) +
                  (last != results_.seasonYear ? " or " + std::to_string(last) : ""));
    if (!IsDate(year, date.month, date.dayOfMonth)) return Fail("there is no such date");
    year_ = year;
    month_ = date.month;
    dayOfMonth_ = date.dayOfMonth;
    hour_ = minute_ = -1;
    offset_ = kNoOffset;
    haveDate_ = true;
    header_ = false;
    if (!headings_ && english) DayOfDate();
    return true;
  }

  // Files without matchday headings: each date is a matchday of its own.
  void DayOfDate() {
    const auto key = std::make_tuple(year_, month_, dayOfMonth_);
    const auto known = datedDays_.find(key);
    if (known != datedDays_.end()) {
      day_ = known->second;
      return;
    }
    day_ = static_cast<int>(datedDays_.size()) + 1;
    datedDays_.emplace(key, day_);
  }

  // A date on a line of its own, or the detailed layout's game header: "Fri Aug 22 20:30 UTC+2
  // @ Ground, City, Region, Att: 75000". A date with neither a kick-off time nor a ground is no
  // game header: the games below it give their own times.
  bool DateLine(const WrittenDate& date, TextScan& scan) {
    if (!Date(date)) return false;
    scan.SkipBlanks();
    if (scan.AtEnd()) return true;
    int hour = 0;
    int minute = 0;
    if (TakeTime(scan, hour, minute)) {
      if (!Time(hour, minute)) return false;
      scan.SkipBlanks();
    }
    if (scan.TakeText("UTC")) {
      if (!Offset(scan)) return false;
      scan.SkipBlanks();
    }
    ground_.clear();
    city_.clear();
    spectators_ = 0;
    if (scan.TakeChar('@')) {
      if (!Ground(scan.Rest())) return false;
    } else if (!scan.AtEnd()) {
      return Fail("the line fits no layout of a result file: " + std::string(scan.Rest()));
    }
    header_ = true;
    return true;
  }

  // "+2", "-3": hours from UTC, as clocks have them (-12 to +14).
  bool Offset(TextScan& scan) {
    const bool minus = scan.TakeChar('-');
    if (!minus && !scan.TakeChar('+')) return Fail("an offset from UTC needs its sign: UTC+2");
    std::int64_t hours = 0;
    if (!scan.TakeDigits(hours, 6) || (!scan.AtEnd() && !IsBlankChar(scan.Rest().front())))
      return Fail("an offset from UTC is a whole number of hours: UTC+2");
    const std::int64_t signedHours = minus ? -hours : hours;
    if (signedHours < -12 || signedHours > 14)
      return Fail("an offset from UTC of " + std::to_string(signedHours) +
                  " hours, where clocks run from UTC-12 to UTC+14");
    offset_ = static_cast<int>(signedHours);
    return true;
  }

  bool Ground(std::string_view rest) {
    std::vector<std::string_view> parts;
    for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos;) {
      parts.push_back(TrimmedView(rest.substr(0, comma)));
      rest = rest.substr(comma + 1);
    }
    parts.push_back(TrimmedView(rest));
    if (parts.back().starts_with("Att:")) {
      if (!Attendance(TrimmedView(parts.back().substr(4)))) return false;
      parts.pop_back();
    }
    if (!parts.empty()) ground_ = platform::FromUtf8(parts[0]);
    if (parts.size() > 1) city_ = platform::FromUtf8(parts[1]);
    return true;
  }

  bool Attendance(std::string_view text) {
    std::int64_t value = 0;
    const bool digits =
        !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    if (!digits) return Fail("an attendance is a whole number from 0: " + std::string(text));
    if (text.size() > 7 || (WholeNumber(text, 7, value) && value > kMostSpectators))
      return Fail("an attendance of " + std::string(text) + ", more than the " +
                  std::to_string(kMostSpectators) + " any ground has held");
    spectators_ = static_cast<int>(value);
    return true;
  }

  bool Time(int hour, int minute) {
    hour_ = hour;
    minute_ = minute;
    if (hour_ > 23 || minute_ > 59) return Fail("there is no such time of day");
    return true;
  }

  bool Indented(std::string_view line) {
    if (skipping_ || inLineup_) return true;
    const std::string_view text = TrimmedView(line);
    TextScan scan(text);
    WrittenDate date;
    if (TakeEnglishDate(scan, date) && scan.AtEnd()) return Date(date);
    if (text.starts_with("(") && lastGame_ >= 0 && !goalsSeen_) return GoalLine(text);
    return Game(text);
  }

  // Whether the lines below belong to the game above them, in the detailed layout.
  bool InDetailedGame() const {
    return lastGame_ >= 0 &&
           detailed_.count(results_.games[static_cast<std::size_t>(lastGame_)].line) != 0;
  }

  bool IsLineup(std::string_view line) {
    if (!InDetailedGame()) return false;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    const std::wstring team = platform::FromUtf8(TrimmedView(line.substr(0, colon)));
    const ResultGame& game = results_.games[static_cast<std::size_t>(lastGame_)];
    return team == game.home || team == game.guest;
  }

  bool Referee(std::string_view names) {
    if (!InDetailedGame()) return Fail("referees without a game above them");
    std::string_view first = names.substr(0, names.find(','));
    if (const std::size_t paren = first.find('('); paren != std::string_view::npos)
      first = first.substr(0, paren);
    results_.games[static_cast<std::size_t>(lastGame_)].referee =
        platform::FromUtf8(TrimmedView(first));
    return true;
  }

  // The goals in parentheses, over as many lines as they take; the depth is kept as the text
  // grows, so each character is looked at once.
  bool GoalLine(std::string_view text) {
    const std::string_view added = goals_.empty() ? text : TrimmedView(text);
    if (!goals_.empty()) goals_ += ' ';
    goals_ += added;
    for (const char c : added) {
      goalsDepth_ += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (goalsDepth_ < 0) {
        goals_.clear();
        goalsDepth_ = 0;
        return Fail("a ')' without its '('");
      }
    }
    if (goalsDepth_ > 0) return true;
    if (goals_.back() != ')') {
      const std::string all = goals_;
      goals_.clear();
      return Fail("text after the goals in parentheses: " + all);
    }
    const std::string inside = goals_.substr(1, goals_.size() - 2);
    goals_.clear();
    goalsSeen_ = true;
    return Goals(inside);
  }

  bool Goals(std::string_view inside) {
    ResultGame& game = results_.games[static_cast<std::size_t>(lastGame_)];
    game.goalsKnown = true;
    const std::size_t semicolon = inside.find(';');
    if (semicolon != std::string_view::npos &&
        inside.find(';', semicolon + 1) != std::string_view::npos)
      return Fail("goals of more than two sides");
    if (semicolon == std::string_view::npos)
      return Side(inside, game.homeGoals > 0 || !game.played, game);
    return Side(inside.substr(0, semicolon), true, game) &&
           Side(inside.substr(semicolon + 1), false, game);
  }

  // "Name 27'", "45+4'(p)", "58' (og)": false when the item fits no goal.
  static bool ReadGoal(std::string_view item, std::string_view& player, ResultGoal& goal) {
    std::string_view text = TrimmedView(item);
    goal.penalty = goal.ownGoal = false;
    if (text.ends_with("(p)")) {
      goal.penalty = true;
      text.remove_suffix(3);
    } else if (text.ends_with("(og)")) {
      goal.ownGoal = true;
      text.remove_suffix(4);
    }
    text = TrimmedView(text);
    if (!text.ends_with('\'')) return false;
    text.remove_suffix(1);
    std::size_t start = text.size();
    while (start > 0 && (IsDigitChar(text[start - 1]) || text[start - 1] == '+'))
      --start;
    TextScan minute(text.substr(start));
    std::int64_t value = 0;
    std::int64_t added = 0;
    if (!minute.TakeDigits(value, 3)) return false;
    if (minute.TakeChar('+') && !minute.TakeDigits(added, 2)) return false;
    if (!minute.AtEnd() || value > kLongestMinute) return false;
    goal.minute = static_cast<int>(value);
    goal.addedMinute = static_cast<int>(added);
    player = text.substr(0, start);
    if (!player.empty() && !IsBlankChar(player.back())) return false;
    player = TrimmedView(player);
    return true;
  }

  // "Name 27', 42', Other 45+4'(p)": the goals of one side.
  bool Side(std::string_view text, bool home, ResultGame& game) {
    std::wstring player;
    std::string_view rest = text;
    while (!TrimmedView(rest).empty()) {
      const std::size_t comma = rest.find(',');
      const std::string_view item = TrimmedView(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      std::string_view name;
      ResultGoal goal;
      if (!ReadGoal(item, name, goal))
        return Fail("a goal that fits no layout: " + std::string(item));
      if (!name.empty()) player = platform::FromUtf8(name);
      if (player.empty()) return Fail("a goal without its player: " + std::string(item));
      goal.player = player;
      goal.home = home;
      game.goals.push_back(std::move(goal));
    }
    return true;
  }

  bool Name(std::string_view text, std::wstring& name) {
    name = platform::FromUtf8(text);
    if (name.size() > kLongestTeamName)
      return Fail("a team name of " + std::to_string(name.size()) + " characters, more than the " +
                  std::to_string(kLongestTeamName) + " a team's name may have");
    if (name.find_first_of(L";$") != std::wstring::npos)
      return Fail("a team name with a ';' or '$', which the update documents cannot carry: " +
                  std::string(text));
    return true;
  }

  bool Score(std::string_view word, ResultGame& game) {
    std::int64_t home = 0;
    std::int64_t guest = 0;
    IsScoreWord(word, &home, &guest);
    if (home > kMostGoals || guest > kMostGoals)
      return Fail("the score " + std::string(word) + " has more than the " +
                  std::to_string(kMostGoals) + " goals a side may have");
    game.homeGoals = static_cast<int>(home);
    game.guestGoals = static_cast<int>(guest);
    game.played = true;
    return true;
  }

  // "Home v Guest 2-1 (1-0)", "Home  2-1 (1-0)  Guest", each with an optional kick-off time in
  // front and an optional note in brackets at the end.
  bool ReadGame(std::string_view text, ResultGame& game, std::string_view& note) {
    const std::string_view whole = text;
    note = {};
    if (text.ends_with(']')) {
      const std::size_t open = text.rfind('[');
      const std::string_view inside =
          open == std::string_view::npos ? std::string_view() : text.substr(open + 1);
      bool word = inside.size() > 1 && IsAsciiLetter(inside.front());
      for (std::size_t i = 0; word && i + 1 < inside.size(); ++i)
        word = IsAsciiLetter(inside[i]) || inside[i] == ' ';
      if (word) {
        note = inside.substr(0, inside.size() - 1);
        text = TrimmedView(text.substr(0, open));
      }
    }
    const std::vector<std::string_view> words = Words(text);
    const auto named = [&](std::size_t from, std::size_t to, std::wstring& name) {
      if (HoldsScoreOrNote(words, from, to))
        return Fail("a team name that holds a score or a note: " + std::string(whole));
      return Name(Span(words, from, to), name);
    };
    for (std::size_t v = 1; v + 1 < words.size(); ++v) {
      if (words[v] != "v") continue;
      std::size_t end = words.size();
      if (end > v + 2 && IsHalfTimeWord(words[end - 1]) && IsScoreWord(words[end - 2])) --end;
      game.played = false;
      if (end > v + 2 && IsScoreWord(words[end - 1]) && !Score(words[--end], game)) return false;
      return named(0, v, game.home) && named(v + 1, end, game.guest);
    }
    for (std::size_t s = 1; s + 1 < words.size(); ++s) {
      if (!IsScoreWord(words[s])) continue;
      if (!Score(words[s], game)) return false;
      std::size_t guest = s + 1;
      if (IsHalfTimeWord(words[guest]) && guest + 1 < words.size()) ++guest;
      return named(0, s, game.home) && named(guest, words.size(), game.guest);
    }
    // "Home - Guest [cancelled]": a game without a result and with a note saying why, the dash
    // between names, not digits.
    for (std::size_t d = 1; !note.empty() && d + 1 < words.size(); ++d) {
      if (words[d] != "-" || (IsDigits(words[d - 1]) && IsDigits(words[d + 1]))) continue;
      game.played = false;
      return named(0, d, game.home) && named(d + 1, words.size(), game.guest);
    }
    return Fail("a game line needs a result of the form h-g between the teams: " +
                std::string(whole));
  }

  static bool HoldsScore(std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    return std::any_of(words.begin(), words.end(),
                       [](std::string_view w) { return IsScoreWord(w); });
  }

  static bool IsDigits(std::string_view word) {
    return word.find_first_not_of("0123456789") == std::string_view::npos;
  }

  // Notes that take a game out of the table: its result was struck out or it never took place.
  static bool VoidsTheGame(std::string_view note) {
    const std::string lower = Lower(note);
    for (const std::string_view word : {"annulled", "cancelled", "canceled", "abandoned", "void"}) {
      if (lower.find(word) != std::string::npos) return true;
    }
    return false;
  }

  bool Game(std::string_view line) {
    if (HasExtraTime(line))
      return Fail("a penalty shoot-out or extra time, which the standings cannot count: " +
                  std::string(line));
    TextScan scan(line);
    int hour = -1;
    int minute = -1;
    const bool timed = TakeTime(scan, hour, minute);
    scan.SkipBlanks();
    ResultGame game;
    std::string_view note;
    if (!ReadGame(scan.Rest(), game, note)) return false;
    if (day_ == 0) return Fail("a game before the first matchday");
    if (!haveDate_) return Fail("a game without a date above it");
    if (timed && !Time(hour, minute)) return false;
    if (NameKeyOf(game.home) == NameKeyOf(game.guest))
      return Fail("a team playing itself: " + std::string(line));
    game.note = platform::FromUtf8(note);
    if (VoidsTheGame(note)) game.played = false;
    game.line = number_;
    game.day = day_;
    game.stage = stage_;
    game.year = year_;
    game.month = month_;
    game.dayOfMonth = dayOfMonth_;
    game.hour = hour_;
    game.minute = minute_;
    game.utcOffsetHours = offset_;
    if (header_) {
      detailed_.insert(number_);
      game.goalsKnown = true;
      game.ground = ground_;
      game.groundCity = city_;
      game.spectators = spectators_;
      header_ = false;
    }
    results_.games.push_back(std::move(game));
    lastGame_ = static_cast<int>(results_.games.size()) - 1;
    goalsSeen_ = false;
    return true;
  }

  // Names compared without case and surrounding blanks, for a team met by itself.
  static std::wstring NameKeyOf(const std::wstring& name) {
    std::wstring key;
    for (const wchar_t c : name)
      key += c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    return key;
  }

  SeasonResults& results_;
  ReadError& error_;
  int number_ = 0;
  int day_ = 0;
  RoundStage stage_ = RoundStage::kRegular;
  int lastRegularDay_ = 0;
  bool headings_ = false;                               // a matchday heading has been read
  std::map<std::tuple<int, int, int>, int> datedDays_;  // without headings: date to matchday
  bool haveName_ = false;
  bool skipping_ = false;
  bool chapterLeftOut_ = false;  // a "==" heading named a play-off: its rounds are left out
  // A marked heading naming a stage ("▪ Relegation"): the stage of the nested matchdays below
  // it, and the note that leaves the section out until one of them comes.
  struct Section {
    RoundStage stage;
    std::size_t note;
  };
  std::optional<Section> section_;
  bool haveDate_ = false;
  int year_ = 0;
  int month_ = 0;
  int dayOfMonth_ = 0;
  int hour_ = -1;
  int minute_ = -1;
  int offset_ = kNoOffset;
  bool header_ = false;  // a detailed game header waits for its game line
  std::wstring ground_;
  std::wstring city_;
  int spectators_ = 0;
  int commentLine_ = 0;  // the line of a "<!--" whose "-->" is still to come
  int lastGame_ = -1;
  std::set<int> detailed_;  // the lines of games under a detailed game header
  bool goalsSeen_ = false;  // the game above has had its goals
  bool inLineup_ = false;
  std::string goals_;  // goals in parentheses read so far, while they are not closed
  int goalsDepth_ = 0;
};

}  // namespace

bool ReadResults(std::string_view text, SeasonResults& results, ReadError& error) {
  results = {};
  Reader reader(results, error);
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!reader.Line(static_cast<int>(i) + 1, lines[i])) return false;
  }
  if (!reader.Finish()) return false;
  if (results.name.empty()) {
    error = {0, "no \"= \" heading with the league's name"};
    return false;
  }
  return true;
}
