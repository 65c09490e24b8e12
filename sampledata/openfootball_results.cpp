#include "sampledata/openfootball_results.h"

#include <array>
#include <chrono>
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

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// For a month from 1 to 12.
int DaysInMonth(int year, int month) {
  namespace chrono = std::chrono;
  const chrono::month_day_last end{chrono::month{static_cast<unsigned>(month)}};
  const chrono::year_month_day_last last{chrono::year{year}, end};
  return static_cast<int>(static_cast<unsigned>(last.day()));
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

class Reader {
 public:
  Reader(ResultsFile& results, ReadError& error) : results_(results), error_(error) {}

  bool Line(int number, std::string_view raw) {
    number_ = number;
    const std::string line = Uncommented(raw);
    if (line.empty()) return true;
    if (IsBlank(line.front())) return Game(line);
    std::smatch match;
    if (std::regex_match(line, match, kHeading)) return Heading(match);
    if (std::regex_match(line, match, kMatchday)) return Matchday(match);
    if (std::regex_match(line, match, kGermanDate))
      return Date(std::stoi(match[1]), std::stoi(match[2]), match[3]);
    if (std::regex_match(line, match, kEnglishDate))
      return Date(std::stoi(match[2]), MonthOfName(match[1]), match[3]);
    return Fail("the line fits no layout of a result file: " + line);
  }

 private:
  bool Fail(std::string message) {
    error_ = {number_, std::move(message)};
    return false;
  }

  bool Heading(const std::smatch& match) {
    if (!results_.name.empty()) return true;  // a later heading names a part of the season
    results_.name = platform::FromUtf8(match[1].str());
    if (match[2].matched) results_.seasonYear = std::stoi(match[2]);
    return true;
  }

  bool Matchday(const std::smatch& match) {
    day_ = std::stoi(match[2]);
    if (day_ < 1) return Fail("a matchday is numbered from 1");
    haveDate_ = false;
    return true;
  }

  bool Date(int dayOfMonth, int month, const std::ssub_match& yearText) {
    if (results_.seasonYear == 0) return Fail("a date before the heading that names the season");
    year_ = yearText.matched ? std::stoi(yearText) : results_.seasonYear + (month >= 7 ? 0 : 1);
    if (month < 1 || month > 12 || dayOfMonth < 1 || dayOfMonth > DaysInMonth(year_, month))
      return Fail("there is no such date");
    month_ = month;
    dayOfMonth_ = dayOfMonth;
    hour_ = minute_ = -1;
    haveDate_ = true;
    return true;
  }

  bool Game(const std::string& line) {
    std::smatch match;
    if (!std::regex_match(line, match, kGame))
      return Fail("a game line needs a result of the form h-g between the teams: " + line);
    if (day_ == 0) return Fail("a game before the first matchday");
    if (!haveDate_) return Fail("a game without a date above it");
    if (match[1].matched) {
      hour_ = std::stoi(match[1]);
      minute_ = std::stoi(match[2]);
      if (hour_ > 23 || minute_ > 59) return Fail("there is no such time of day");
    }
    ResultGame game;
    game.line = number_;
    game.day = day_;
    game.home = platform::FromUtf8(match[3].str());
    game.homeGoals = std::stoi(match[4]);
    game.guestGoals = std::stoi(match[5]);
    game.guest = platform::FromUtf8(match[6].str());
    game.year = year_;
    game.month = month_;
    game.dayOfMonth = dayOfMonth_;
    game.hour = hour_;
    game.minute = minute_;
    results_.games.push_back(std::move(game));
    return true;
  }

  // "= Name 2006/07": the name, the season's first year.
  inline static const std::regex kHeading{R"(=\s*(.*?[^\s=])(?:\s+(\d{4})/\d{2})?)"};
  inline static const std::regex kMatchday{R"((Spieltag|Matchday)\s+(\d{1,3}))"};
  // "[Fr 11.8.]", "[Fr 11.08.]", "[Fr 11.8.2006]"
  inline static const std::regex kGermanDate{
      R"(\[\s*[A-Za-z]+\.?\s+(\d{1,2})\.(\d{1,2})\.(\d{4})?\s*\])"};
  // "[Sat Aug/19]", "[Sat Aug/19 2006]"
  inline static const std::regex kEnglishDate{
      R"(\[\s*[A-Za-z]+\s+([A-Za-z]{3})/(\d{1,2})(?:\s+(\d{4}))?\s*\])"};
  // "  15.00  Home  2-1 (1-0)  Guest"
  inline static const std::regex kGame{
      R"(\s+(?:(\d{1,2})[.:](\d{2})\s+)?(\S.*?)\s+(\d{1,2})-(\d{1,2})(?:\s+\(\d{1,2}-\d{1,2}\))?\s+(\S.*))"};

  ResultsFile& results_;
  ReadError& error_;
  int number_ = 0;
  int day_ = 0;
  bool haveDate_ = false;
  int year_ = 0;
  int month_ = 0;
  int dayOfMonth_ = 0;
  int hour_ = -1;
  int minute_ = -1;
};

}  // namespace

bool ReadResults(std::string_view text, ResultsFile& results, ReadError& error) {
  results = {};
  Reader reader(results, error);
  const std::vector<std::string_view> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!reader.Line(static_cast<int>(i) + 1, lines[i])) return false;
  }
  if (results.name.empty()) {
    error = {0, "no \"= \" heading with the league's name"};
    return false;
  }
  return true;
}
