#include "sampledata/openfootball_results.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "platform/text.h"

namespace {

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

// The line without a comment ('#' at its start or after a blank) and without trailing blanks.
std::string Uncommented(std::string_view line) {
  std::size_t cut = line.size();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      cut = i;
      break;
    }
  }
  std::string kept(line.substr(0, cut));
  while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t'))
    kept.pop_back();
  return kept;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return std::string(text);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

int MonthOfName(const std::string& name) {
  static constexpr std::array<const char*, 12> kNames = {"jan", "feb", "mar", "apr", "may", "jun",
                                                         "jul", "aug", "sep", "oct", "nov", "dec"};
  std::string lower;
  for (const char c : name)
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (lower == kNames[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Days since 1970-01-01 of a real date.
long DayNumber(int year, int month, int dayOfMonth) {
  using namespace std::chrono;
  const sys_days days{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                      std::chrono::day{static_cast<unsigned>(dayOfMonth)}};
  return days.time_since_epoch().count();
}

// The marks that the newer layouts put before a heading: "»" and "▪".
std::optional<std::string> WithoutHeadingMark(const std::string& line) {
  for (const std::string_view mark :
       {std::string_view("\xC2\xBB"), std::string_view("\xE2\x96\xAA")}) {
    if (line.starts_with(mark)) return Trimmed(std::string_view(line).substr(mark.size()));
  }
  return std::nullopt;
}

bool HasNameSeparator(const std::string& text) {
  static const std::regex kScoreOrNote{R"(\d+-\d+|[()\[\]])"};
  return std::regex_search(text, kScoreOrNote);
}

class Reader {
 public:
  Reader(SeasonResults& results, ReadError& error) : results_(results), error_(error) {}

  bool Line(int number, std::string_view raw) {
    number_ = number;
    const std::string line = Uncommented(raw);
    if (line.empty()) {
      inLineup_ = false;
      return goals_.empty() || Fail("the goals in parentheses are not closed");
    }
    if (!goals_.empty()) return GoalLine(line);
    if (IsBlank(line.front())) return Indented(line);
    inLineup_ = false;
    if (line.starts_with("=")) return Heading(line);
    if (const std::optional<std::string> marked = WithoutHeadingMark(line))
      return MarkedHeading(*marked);
    // The line-ups and referees of a detailed game first: they are most of its lines.
    if (!skipping_ && IsLineup(line)) {
      inLineup_ = true;
      return true;
    }
    if (!skipping_ && line.starts_with("Refs:")) return Referee(line.substr(5));
    const RoundName round = ReadRoundName(line);
    if (round.kind == RoundName::kMatchday) return Matchday(round.day);
    if (round.kind == RoundName::kPlayOff) return LeaveOut(line);
    if (skipping_) return true;
    std::smatch match;
    if (std::regex_match(line, match, kGermanDate))
      return Date(std::stoi(match[1]), std::stoi(match[2]), match[3]);
    if (std::regex_match(line, match, kEnglishDate))
      return Date(std::stoi(match[2]), MonthOfName(match[1]), match[3]);
    if (std::regex_match(line, match, kHeaderLine)) return GameHeader(match);
    return Fail("the line fits no layout of a result file: " + line);
  }

  bool Finish() {
    if (!goals_.empty()) return Fail("the goals in parentheses are not closed");
    for (const ResultGame& game : results_.games) {
      if (!game.goalsKnown || !game.played) continue;
      int home = 0;
      for (const ResultGoal& goal : game.goals)
        home += goal.home ? 1 : 0;
      const int guest = static_cast<int>(game.goals.size()) - home;
      if (home != game.homeGoals || guest != game.guestGoals) {
        number_ = game.line;
        return Fail("the goals listed do not add up to the score");
      }
    }
    return true;
  }

 private:
  bool Fail(std::string message) {
    error_ = {number_, std::move(message)};
    return false;
  }

  bool Heading(const std::string& line) {
    std::smatch match;
    if (!std::regex_match(line, match, kHeading)) return Fail("a heading without a name");
    if (!results_.name.empty()) return true;  // a later heading names a part of the season
    results_.name = platform::FromUtf8(match[1].str());
    if (match[2].matched) results_.seasonYear = std::stoi(match[2]);
    return true;
  }

  bool MarkedHeading(const std::string& text) {
    const RoundName round = ReadRoundName(text);
    if (round.kind == RoundName::kMatchday) return Matchday(round.day);
    if (round.kind == RoundName::kPlayOff) return LeaveOut(text);
    return Fail("an unknown heading: " + text);
  }

  bool LeaveOut(const std::string& heading) {
    skipping_ = true;
    lastGame_ = -1;
    results_.leftOut.push_back(std::to_string(number_) + ": the section \"" + heading +
                               "\" is no part of the standings and is left out");
    return true;
  }

  bool Matchday(int day) {
    if (day < 1) return Fail("a matchday is numbered from 1");
    day_ = day;
    skipping_ = false;
    haveDate_ = false;
    lastGame_ = -1;
    return true;
  }

  bool Date(int dayOfMonth, int month, const std::ssub_match& yearText) {
    if (results_.seasonYear == 0) return Fail("a date before the heading that names the season");
    if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > 31)
      return Fail("there is no such date");
    const int year = yearText.matched ? std::stoi(yearText)
                                      : YearOfDate(results_.seasonYear, month, dayOfMonth, year_,
                                                   month_, dayOfMonth_);
    if (!IsDate(year, month, dayOfMonth)) return Fail("there is no such date");
    year_ = year;
    month_ = month;
    dayOfMonth_ = dayOfMonth;
    hour_ = minute_ = -1;
    offset_ = kNoOffset;
    haveDate_ = true;
    header_ = false;
    return true;
  }

  // "Fri Aug 22 20:30 UTC+2 @ Ground, City, Region, Att: 75000"
  bool GameHeader(const std::smatch& match) {
    if (!Date(std::stoi(match[3]), MonthOfName(match[2]), match[4])) return false;
    if (match[5].matched && !Time(match[5], match[6])) return false;
    if (match[7].matched) offset_ = std::stoi(match[7]);
    ground_.clear();
    city_.clear();
    spectators_ = 0;
    if (match[8].matched) {
      std::vector<std::string> parts;
      std::string rest = match[8];
      for (std::size_t comma; (comma = rest.find(',')) != std::string::npos;) {
        parts.push_back(Trimmed(rest.substr(0, comma)));
        rest = rest.substr(comma + 1);
      }
      parts.push_back(Trimmed(rest));
      if (parts.back().starts_with("Att:")) {
        spectators_ = std::atoi(parts.back().c_str() + 4);
        parts.pop_back();
      }
      if (!parts.empty()) ground_ = platform::FromUtf8(parts[0]);
      if (parts.size() > 1) city_ = platform::FromUtf8(parts[1]);
    }
    header_ = true;
    return true;
  }

  bool Time(const std::string& hour, const std::string& minute) {
    hour_ = std::stoi(hour);
    minute_ = std::stoi(minute);
    if (hour_ > 23 || minute_ > 59) return Fail("there is no such time of day");
    return true;
  }

  bool Indented(const std::string& line) {
    if (skipping_ || inLineup_) return true;
    std::smatch match;
    if (std::regex_match(line, match, kIndentedDate))
      return Date(std::stoi(match[3]), MonthOfName(match[2]), match[4]);
    const std::string text = Trimmed(line);
    if (text.starts_with("(") && InDetailedGame() && !goalsSeen_) return GoalLine(text);
    return Game(line);
  }

  // Whether the lines below belong to the game above them, in the detailed layout.
  bool InDetailedGame() const {
    return lastGame_ >= 0 && results_.games[static_cast<std::size_t>(lastGame_)].goalsKnown;
  }

  bool IsLineup(const std::string& line) {
    if (!InDetailedGame()) return false;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    const std::wstring team = platform::FromUtf8(Trimmed(std::string_view(line).substr(0, colon)));
    const ResultGame& game = results_.games[static_cast<std::size_t>(lastGame_)];
    return team == game.home || team == game.guest;
  }

  bool Referee(const std::string& names) {
    if (!InDetailedGame()) return Fail("referees without a game above them");
    std::string first = names.substr(0, names.find(','));
    if (const std::size_t paren = first.find('('); paren != std::string::npos)
      first = first.substr(0, paren);
    results_.games[static_cast<std::size_t>(lastGame_)].referee =
        platform::FromUtf8(Trimmed(first));
    return true;
  }

  bool GoalLine(const std::string& text) {
    goals_ += goals_.empty() ? text : " " + Trimmed(text);
    int depth = 0;
    for (const char c : goals_) {
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
      if (depth < 0) return Fail("a ')' without its '('");
    }
    if (depth > 0) return true;
    if (goals_.back() != ')') return Fail("text after the goals in parentheses: " + goals_);
    const std::string inside = goals_.substr(1, goals_.size() - 2);
    goals_.clear();
    goalsSeen_ = true;
    return Goals(inside);
  }

  bool Goals(const std::string& inside) {
    ResultGame& game = results_.games[static_cast<std::size_t>(lastGame_)];
    const std::size_t semicolon = inside.find(';');
    if (semicolon != std::string::npos && inside.find(';', semicolon + 1) != std::string::npos)
      return Fail("goals of more than two sides");
    if (semicolon == std::string::npos)
      return Side(inside, game.homeGoals > 0 || !game.played, game);
    return Side(inside.substr(0, semicolon), true, game) &&
           Side(inside.substr(semicolon + 1), false, game);
  }

  // "Name 27', 42', Other 45+4'(p)": the goals of one side.
  bool Side(const std::string& text, bool home, ResultGame& game) {
    std::wstring player;
    std::string rest = text;
    while (!Trimmed(rest).empty()) {
      const std::size_t comma = rest.find(',');
      const std::string item = Trimmed(rest.substr(0, comma));
      rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
      std::smatch match;
      if (!std::regex_match(item, match, kGoal)) return Fail("a goal that fits no layout: " + item);
      if (match[1].matched) player = platform::FromUtf8(match[1].str());
      if (player.empty()) return Fail("a goal without its player: " + item);
      ResultGoal goal;
      goal.player = player;
      goal.minute = std::stoi(match[2]);
      goal.addedMinute = match[3].matched ? std::stoi(match[3]) : 0;
      goal.home = home;
      goal.penalty = match[4] == "p";
      goal.ownGoal = match[4] == "og";
      game.goals.push_back(std::move(goal));
    }
    return true;
  }

  bool Game(const std::string& line) {
    if (std::regex_search(line, kExtraTime))
      return Fail("a penalty shoot-out or extra time, which the standings cannot count: " +
                  Trimmed(line));
    std::smatch time;
    std::regex_match(line, time, kTimePrefix);
    const std::string rest = time[3];
    ResultGame game;
    std::smatch match;
    if (std::regex_match(rest, match, kVersusGame)) {
      game.home = platform::FromUtf8(match[1].str());
      game.guest = platform::FromUtf8(match[2].str());
      game.played = match[3].matched;
      if (game.played) {
        game.homeGoals = std::stoi(match[3]);
        game.guestGoals = std::stoi(match[4]);
      }
      game.note = platform::FromUtf8(match[5].str());
      if (HasNameSeparator(match[1]) || HasNameSeparator(match[2]))
        return Fail("a team name that holds a score or a note: " + Trimmed(line));
    } else if (std::regex_match(rest, match, kOldGame)) {
      game.home = platform::FromUtf8(match[1].str());
      game.homeGoals = std::stoi(match[2]);
      game.guestGoals = std::stoi(match[3]);
      game.guest = platform::FromUtf8(match[4].str());
      if (HasNameSeparator(match[1]) || HasNameSeparator(match[4]))
        return Fail("a team name that holds a score or a note: " + Trimmed(line));
    } else {
      return Fail("a game line needs a result of the form h-g between the teams: " + line);
    }
    if (day_ == 0) return Fail("a game before the first matchday");
    if (!haveDate_) return Fail("a game without a date above it");
    if (time[1].matched && !Time(time[1], time[2])) return false;
    game.line = number_;
    game.day = day_;
    game.year = year_;
    game.month = month_;
    game.dayOfMonth = dayOfMonth_;
    game.hour = hour_;
    game.minute = minute_;
    game.utcOffsetHours = offset_;
    if (header_) {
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

  // "= Name 2006/07": the name, the season's first year.
  inline static const std::regex kHeading{R"(=\s*(.*?[^\s=])(?:\s+(\d{4})/\d{2})?)"};
  // "[Fr 11.8.]", "[Fr 11.08.]", "[Fr 11.8.2006]"
  inline static const std::regex kGermanDate{
      R"(\[\s*[A-Za-z]+\.?\s+(\d{1,2})\.(\d{1,2})\.(\d{4})?\s*\])"};
  // "[Sat Aug/19]", "[Sat Aug/19 2006]"
  inline static const std::regex kEnglishDate{
      R"(\[\s*[A-Za-z]+\s+([A-Za-z]{3})/(\d{1,2})(?:\s+(\d{4}))?\s*\])"};
  // "  Fri Aug/22 2025", "  Sat Aug 29"
  inline static const std::regex kIndentedDate{
      R"(\s+([A-Za-z]{2,3})\.?\s+([A-Za-z]{3})(?:/|\s+)(\d{1,2})(?:\s+(\d{4}))?)"};
  // "Fri Aug 22 20:30 UTC+2 @ Allianz Arena, Munich, Att: 75000"
  inline static const std::regex kHeaderLine{
      R"(([A-Za-z]{2,3})\.?\s+([A-Za-z]{3})(?:/|\s+)(\d{1,2})(?:\s+(\d{4}))?(?:\s+(\d{1,2})[.:](\d{2}))?(?:\s+UTC([+-]\d{1,2}))?(?:\s+@\s+(.+))?)"};
  inline static const std::regex kTimePrefix{R"(\s+(?:(\d{1,2})[.:](\d{2})\s+)?(.*))"};
  // "Home v Guest 2-1 (1-0) [awarded]", score and note optional.
  inline static const std::regex kVersusGame{
      R"((\S.*?)\s+v\s+(\S.*?)(?:\s+(\d{1,2})-(\d{1,2})(?:\s+\(\d{1,2}-\d{1,2}\))?)?(?:\s+\[([A-Za-z][A-Za-z ]*)\])?)"};
  // "Home  2-1 (1-0)  Guest"
  inline static const std::regex kOldGame{
      R"((\S.*?)\s+(\d{1,2})-(\d{1,2})(?:\s+\(\d{1,2}-\d{1,2}\))?\s+(\S.*))"};
  inline static const std::regex kExtraTime{R"(\d\s*-\s*\d.*\b(pen|a\.e\.t|aet|n\.V|i\.E)\b)"};
  // "Harry KANE 64'", "74'", "45+4'(p)", "58'(og)"
  inline static const std::regex kGoal{
      R"((?:(\S.*?)\s+)?(\d{1,3})(?:\+(\d{1,2}))?'\s*(?:\((p|og)\))?)"};

  SeasonResults& results_;
  ReadError& error_;
  int number_ = 0;
  int day_ = 0;
  bool skipping_ = false;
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
  int lastGame_ = -1;
  bool goalsSeen_ = false;  // the game above has had its goals
  bool inLineup_ = false;
  std::string goals_;  // goals in parentheses read so far, while they are not closed
};

}  // namespace

RoundName ReadRoundName(std::string_view text) {
  static const std::regex kDayFirst{R"((?:Spieltag|Matchday|Round)\s+(\d{1,3}))"};
  static const std::regex kDayLast{R"((\d{1,3})\.\s*(?:Spieltag|Round))"};
  static const std::regex kRegular{R"(Regular Season\s*-\s*(\d{1,3}))"};
  static const std::regex kPlayOff{R"(play-?\s?offs?|relegation|promotion)", std::regex::icase};
  const std::string line = Trimmed(text);
  std::smatch match;
  if (std::regex_match(line, match, kDayFirst) || std::regex_match(line, match, kDayLast) ||
      std::regex_match(line, match, kRegular))
    return {RoundName::kMatchday, std::stoi(match[1])};
  if (std::regex_search(line, kPlayOff)) return {RoundName::kPlayOff, 0};
  return {};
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
