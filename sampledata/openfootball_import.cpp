#include "sampledata/openfootball_import.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "sampledata/kick_off_time.h"
#include "sampledata/latin1_letters.h"
#include "sampledata/league_codes.h"
#include "sampledata/openfootball_json.h"
#include "sampledata/openfootball_lists.h"
#include "sampledata/openfootball_results.h"
#include "sampledata/parallel_each.h"
#include "sampledata/person_name.h"
#include "sampledata/published_ids.h"
#include "sampledata/sample_schema.h"
#include "sampledata/season_ids.h"
#include "sampledata/season_rules.h"
#include "sampledata/season_table.h"
#include "sampledata/update_document_writer.h"

namespace {

// Appends c to key in lower case and without its accent; every name of every game passes here,
// so nothing is allocated for a letter.
void AppendFolded(wchar_t c, std::wstring& key) {
  if (c >= L'A' && c <= L'Z') {
    key += static_cast<wchar_t>(c - L'A' + L'a');
    return;
  }
  if (c < 0xC0 || c > 0xFF) {
    key += c;
    return;
  }
  // ISO 8859-1 letters from U+00C0 to U+00FF, without their accents.
  static constexpr const wchar_t* kFolded[64] = {
      L"a", L"a", L"a", L"a",      L"a",  L"a",  L"ae", L"c", L"e", L"e", L"e",      L"e", L"i",
      L"i", L"i", L"i", L"d",      L"n",  L"o",  L"o",  L"o", L"o", L"o", L"\u00D7", L"o", L"u",
      L"u", L"u", L"u", L"y",      L"th", L"ss", L"a",  L"a", L"a", L"a", L"a",      L"a", L"ae",
      L"c", L"e", L"e", L"e",      L"e",  L"i",  L"i",  L"i", L"i", L"d", L"n",      L"o", L"o",
      L"o", L"o", L"o", L"\u00F7", L"o",  L"u",  L"u",  L"u", L"u", L"y", L"th",     L"y"};
  key += kFolded[c - 0xC0];
}

// Stadium names are written with and without blanks, hyphens and dots ("RheinEnergie Stadion",
// "Rheinenergiestadion", "St. James' Park", "St James' Park"): they are compared without them.
std::wstring StadiumKey(const std::wstring& name) {
  std::wstring key;
  for (const wchar_t c : NameKey(name)) {
    if (c != L' ' && c != L'-' && c != L'.') key += c;
  }
  return key;
}

// A count or reference, written as NULL when it is not above 0: not known.
struct OrNull {
  int value = 0;
};

// A short ASCII text made in place (a date, a score): nothing is allocated for it.
class ShortText {
 public:
  void Append(std::string_view text) {
    std::copy(text.begin(), text.end(), bytes_ + size_);
    size_ += text.size();
  }
  // The number in decimal, with leading zeros to at least width digits.
  void AppendNumber(int value, std::size_t width = 0) {
    char digits[16];
    const char* end = std::to_chars(std::begin(digits), std::end(digits), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    for (std::size_t i = length; i < width; ++i)
      bytes_[size_++] = '0';
    Append(std::string_view(digits, length));
  }
  std::string_view View() const { return {bytes_, size_}; }

 private:
  char bytes_[80] = {};  // a date of five numbers of 11 characters at most, and its marks
  std::size_t size_ = 0;
};

// A document of one of the sample's tables, its rows written straight into its bytes as they
// come. Names from everywhere in the world are written in the documents' ISO 8859-1, letters
// outside it as their nearest letters there. Two rows of one id would be one row in the
// database: both are named, neither is kept.
class SampleRows {
 public:
  explicit SampleRows(SampleTable table) : writer_(Writer(SampleDocument(table))) {}

  template <typename... Values>
  void Row(int id, const Values&... values) {
    Check(id);
    writer_.Add(std::int64_t{id});
    (Put(values), ...);
    writer_.EndRow();
  }

  void Standings(int id, int league, int season, int day, const StandingsRow& row) {
    Check(id);
    WriteStandingsRow(writer_, id, league, season, day, row);
  }

  bool Empty() const { return writer_.RowCount() == 0; }

  bool Finish(const std::string& fileName, std::vector<ImportedDocument>& documents,
              std::string& error) {
    if (const auto duplicate = Duplicate()) {
      const auto [first, second] = *duplicate;
      error = fmt::format("{}: the rows \"{}\" and \"{}\" would both get id {}", fileName,
                          writer_.RowText(first, 6), writer_.RowText(second, 6),
                          writer_.RowText(second, 1));
      return false;
    }
    ImportedDocument written{fileName, {}};
    std::string reason;
    if (!writer_.Finish(written.bytes, reason)) {
      error = fileName + ": " + reason;
      return false;
    }
    documents.push_back(std::move(written));
    return true;
  }

 private:
  void Check(int id) {
    sorted_ = sorted_ && (ids_.empty() || ids_.back() < id);
    ids_.push_back(id);
  }

  // The first written row whose id an earlier row has, with that earlier row. The ids mostly
  // rise, or lie close together (a season's table rows): they are marked off in a bit each
  // over their range, and sorted only when they are spread wide.
  std::optional<std::pair<std::size_t, std::size_t>> Duplicate() const {
    const std::size_t rows = std::min(ids_.size(), writer_.RowCount());
    if (sorted_ || rows < 2) return std::nullopt;
    const auto [lowest, highest] = std::minmax_element(ids_.begin(), ids_.begin() + rows);
    const auto range = static_cast<std::uint64_t>(std::int64_t{*highest} - *lowest) + 1;
    if (range / 64 > rows) return SortedDuplicate(rows);
    std::vector<std::uint64_t> seen(range / 64 + 1);
    for (std::size_t row = 0; row < rows; ++row) {
      const auto bit = static_cast<std::uint64_t>(std::int64_t{ids_[row]} - *lowest);
      std::uint64_t& word = seen[bit / 64];
      const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
      if ((word & mask) == 0) {
        word |= mask;
        continue;
      }
      const auto earlier = std::find(ids_.begin(), ids_.begin() + row, ids_[row]);
      return std::pair{static_cast<std::size_t>(earlier - ids_.begin()), row};
    }
    return std::nullopt;
  }

  std::optional<std::pair<std::size_t, std::size_t>> SortedDuplicate(std::size_t rows) const {
    std::vector<std::pair<int, std::size_t>> byId;
    byId.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row)
      byId.emplace_back(ids_[row], row);
    std::sort(byId.begin(), byId.end());
    std::optional<std::pair<std::size_t, std::size_t>> first;
    for (std::size_t i = 1; i < byId.size(); ++i) {
      // The second row of an id, after its earliest.
      if (byId[i].first != byId[i - 1].first || (i > 1 && byId[i - 2].first == byId[i].first))
        continue;
      if (!first || byId[i].second < first->second) first = {byId[i - 1].second, byId[i].second};
    }
    return first;
  }

  static UpdateDocumentWriter Writer(UpdateDocument shape) {
    return UpdateDocumentWriter(shape.name, std::move(shape.columns));
  }

  void Put(std::int64_t number) { writer_.Add(number); }
  void Put(OrNull number) {
    if (number.value > 0) {
      writer_.Add(std::int64_t{number.value});
    } else {
      writer_.Add(std::string_view("NULL"));
    }
  }
  void Put(std::string_view ascii) { writer_.Add(ascii); }
  void Put(const ShortText& ascii) { writer_.Add(ascii.View()); }
  void Put(std::wstring_view text) {
    if (std::any_of(text.begin(), text.end(),
                    [](wchar_t c) { return static_cast<unsigned long>(c) > 0xFF; })) {
      writer_.Add(std::wstring_view(ToLatin1Letters(text)));
    } else {
      writer_.Add(text);
    }
  }

  UpdateDocumentWriter writer_;
  std::vector<int> ids_;  // each row's id
  bool sorted_ = true;    // ids_ rises: no id is there twice
};

std::string Located(const std::string& path, const ReadError& error) {
  return error.line > 0 ? fmt::format("{}:{}: {}", path, error.line, error.message)
                        : fmt::format("{}: {}", path, error.message);
}

// Clubs found by name: a club's own name first, then the alternative names, each in list order.
class ClubIndex {
 public:
  explicit ClubIndex(const std::vector<Club>& clubs) {
    for (std::size_t i = 0; i < clubs.size(); ++i)
      own_.emplace(NameKey(clubs[i].name), i);
    for (std::size_t i = 0; i < clubs.size(); ++i) {
      for (const std::wstring& other : clubs[i].otherNames)
        other_.emplace(NameKey(other), i);
    }
  }

  std::optional<std::size_t> Find(const std::wstring& name) const {
    const std::wstring key = NameKey(name);
    if (const auto own = own_.find(key); own != own_.end()) return own->second;
    if (const auto other = other_.find(key); other != other_.end()) return other->second;
    return std::nullopt;
  }

 private:
  std::unordered_map<std::wstring, std::size_t> own_;
  std::unordered_map<std::wstring, std::size_t> other_;
};

constexpr std::size_t kMostTeams = 100;  // of one season
// Teams, stadiums, countries, players and referees not published: from their names' hashes,
// above every published id and the demo league's.
constexpr std::uint32_t kFirstNamedId = 20'000'000;
constexpr std::uint32_t kNamedIds = 2'000'000'000;

struct Team {
  int id = 0;
  std::wstring name;
  std::optional<std::size_t> club;
  int league = 0;  // the first league it plays in
  int country = 0;
  int listedStadium = 0;
  int stadium = 0;
  std::wstring homepage;
  bool published = false;  // plays in a published season
};

struct League {
  int id = 0;
  std::wstring name;
  std::wstring country;
};

struct Season {
  std::string path;
  int league = 0;
  int season = 0;  // the year it ends
  SeasonResults results;
  std::vector<int> teams;    // per game: home, guest
  std::vector<int> grounds;  // per game: the stadium of its ground, 0 when not given
};

// What one season writes: its own documents, and what the documents of every season take.
struct SeasonWritten {
  bool written = false;
  std::vector<ImportedDocument> documents;
  SeasonRules rules;
  std::vector<std::wstring> reasons;
  std::string newest;  // the date of the newest result
  std::string error;
};

// What the seasons add to the documents of every season: their rules, deductions and newest
// results.
struct SeasonFacts {
  SampleRows rules{SampleTable::kRules};
  SampleRows deductions{SampleTable::kDeductions};
  SampleRows freshness{SampleTable::kFreshness};
};

std::uint32_t Fnv1a(const std::string& bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

// Ids from names: each name's key gets the id its hash gives, the same in every import. Two keys
// of one id are refused naming both, never merged; the first such pair is kept for the message.
class NamedIds {
 public:
  explicit NamedIds(std::string kind) : kind_(std::move(kind)) {}

  // The id of a published name, kept as it was published.
  void Publish(const std::wstring& key, int id) {
    ids_.emplace(key, id);
    keys_.emplace(id, key);
  }

  int Of(const std::wstring& key) {
    if (const auto known = ids_.find(key); known != ids_.end()) return known->second;
    const int id = static_cast<int>(kFirstNamedId + Fnv1a(platform::ToUtf8(key)) % kNamedIds);
    const auto [other, added] = keys_.emplace(id, key);
    if (!added && collision_.empty())
      collision_ = fmt::format("the {} \"{}\" and \"{}\" would both get id {}", kind_,
                               platform::ToUtf8(other->second), platform::ToUtf8(key), id);
    ids_.emplace(key, id);
    return id;
  }

  std::optional<int> Find(const std::wstring& key) const {
    const auto known = ids_.find(key);
    if (known == ids_.end()) return std::nullopt;
    return known->second;
  }

  const std::map<std::wstring, int>& All() const { return ids_; }
  const std::string& Collision() const { return collision_; }

 private:
  std::string kind_;
  std::map<std::wstring, int> ids_;  // by key
  std::map<int, std::wstring> keys_;
  std::string collision_;
};

// The running score, "2:1".
ShortText Score(int home, int guest) {
  ShortText score;
  score.AppendNumber(home);
  score.Append(":");
  score.AppendNumber(guest);
  return score;
}

class Importer {
 public:
  explicit Importer(const ImportSources& sources) : sources_(sources) {
    for (const PublishedName& team : PublishedTeams())
      teamIds_.Publish(NameKey(team.name), team.id);
    for (const PublishedName& stadium : PublishedStadiums())
      stadiumIds_.Publish(StadiumKey(std::wstring(stadium.name)), stadium.id);
    for (const PublishedName& country : PublishedCountries())
      countryIds_.Publish(NameKey(country.name), country.id);
  }

  bool Run(std::vector<ImportedDocument>& documents, std::vector<std::string>& notes,
           std::string& error) {
    if (!ReadLists(error) || !ReadSeasons(notes, error)) return false;
    std::string rulesError;
    if (!ParseCompetitionRules(BuiltInRulesText(), competitionRules_, rulesError)) {
      error = "competition_rules.txt:" + rulesError;
      return false;
    }
    const ClubIndex index(clubs_);
    clubIndex_ = &index;
    MakeCountries();
    MakeTeams(index);
    GiveLeaguesCountries();
    GiveHomepages(index);
    GiveStadiums(index);
    GiveHomeGrounds(index);
    GiveGrounds();
    NamePeople();
    for (const NamedIds* ids : {&countryIds_, &teamIds_, &stadiumIds_, &playerIds_, &refereeIds_}) {
      if (ids->Collision().empty()) continue;
      error = ids->Collision();
      return false;
    }
    return WriteAll(documents, error);
  }

 private:
  template <typename Item>
  bool ReadList(const std::vector<ImportFile>& files,
                bool (*read)(std::string_view, std::vector<Item>&, ReadError&),
                std::vector<Item>& items, std::string& error) {
    for (const ImportFile& file : files) {
      std::vector<Item> readItems;
      ReadError readError;
      if (!read(file.text, readItems, readError)) return Fail(file, readError, error);
      items.insert(items.end(), readItems.begin(), readItems.end());
    }
    return true;
  }

  bool ReadLists(std::string& error) {
    if (!ReadList(sources_.clubs, ReadClubs, clubs_, error) ||
        !ReadList(sources_.stadiums, ReadStadiums, stadiums_, error) ||
        !ReadList(sources_.homepages, ReadHomepages, homepages_, error) ||
        !ReadList(sources_.homeGrounds, ReadHomeGrounds, homeGrounds_, error))
      return false;
    KeyListedStadiums();
    return true;
  }

  // The league the file names, or else the league of the same name read before, or else the
  // league of the table its name's words give; 0 when none.
  int LeagueOf(const ImportFile& file, const std::wstring& name) {
    int id = file.league;
    for (const League& league : leagues_) {
      if (id == 0 && league.name == name) id = league.id;
    }
    if (id == 0) id = LeagueIdOfName(NameKey(name)).value_or(0);
    if (id == 0) return 0;
    for (const League& league : leagues_) {
      if (league.id == id) return id;
    }
    const auto known = sources_.leagueNames.find(id);
    leagues_.push_back({id, known != sources_.leagueNames.end() ? known->second : name, {}});
    return id;
  }

  bool ReadSeasons(std::vector<std::string>& notes, std::string& error) {
    // The files are read side by side; what follows takes them in their order.
    const std::vector<ImportFile>& files = sources_.results;
    std::vector<SeasonResults> results(files.size());
    std::vector<ReadError> readErrors(files.size());
    std::vector<char> read(files.size(), 0);
    ParallelEach(files.size(), [&files, &results, &readErrors, &read](std::size_t i) {
      const std::string& text = files[i].text;
      read[i] = IsJsonResults(text) ? ReadJsonResults(text, results[i], readErrors[i])
                                    : ReadResults(text, results[i], readErrors[i]);
    });
    for (std::size_t i = 0; i < files.size(); ++i) {
      const ImportFile& file = files[i];
      if (read[i] == 0) return Fail(file, readErrors[i], error);
      Season season;
      season.path = file.path;
      season.results = std::move(results[i]);
      if (season.results.seasonYear == 0) {
        error = file.path + ": the heading names no season (such as 2006/07)";
        return false;
      }
      if (!FewEnoughTeams(file, season.results, error)) return false;
      for (const std::string& note : season.results.leftOut)
        notes.push_back(file.path + ":" + note);
      season.league = LeagueOf(file, season.results.name);
      if (season.league == kDemoLeagueId) {
        error =
            fmt::format("{}: league {} is the demo league's, whose documents it would overwrite",
                        file.path, kDemoLeagueId);
        return false;
      }
      if (season.league == 0) {
        error = fmt::format(
            "{}: no league of the open data is called \"{}\"; give its code (such as es.1)",
            file.path, platform::ToUtf8(season.results.name));
        return false;
      }
      // A season is stored under the year it ends: 2007 for 2006/07, 2025 for Brazil's 2025.
      season.season = season.results.seasonYear + (season.results.calendarYear ? 0 : 1);
      for (const Season& other : seasons_) {
        if (other.league == season.league && other.season == season.season) {
          error =
              fmt::format("{}: season {}/{:02} of league {} is given twice (also by {})", file.path,
                          season.season - 1, season.season % 100, season.league, other.path);
          return false;
        }
      }
      seasons_.push_back(std::move(season));
    }
    return true;
  }

  // A league's season has at most 100 teams: the tables of every matchday grow with them.
  static bool FewEnoughTeams(const ImportFile& file, const SeasonResults& results,
                             std::string& error) {
    std::set<std::wstring> names;
    // Each name as written is keyed once: a team plays every matchday.
    std::unordered_set<std::wstring_view> written;
    for (const ResultGame& game : results.games) {
      for (const std::wstring* name : {&game.home, &game.guest}) {
        if (written.insert(*name).second) names.insert(NameKey(*name));
      }
      if (names.size() <= kMostTeams) continue;
      error = fmt::format("{}:{}: a season of more than {} teams, more than any league has",
                          file.path, game.line, kMostTeams);
      return false;
    }
    return true;
  }

  static bool Fail(const ImportFile& file, const ReadError& readError, std::string& error) {
    error = Located(file.path, readError);
    return false;
  }

  // Countries in the order they were first named, each with the id of its name.
  int CountryId(const std::wstring& name) {
    if (name.empty()) return 0;
    const int id = countryIds_.Of(NameKey(name));
    if (CountryName(id).empty()) countries_.emplace_back(id, name);
    return id;
  }

  void MakeCountries() {
    for (const Club& club : clubs_)
      CountryId(club.country);
    for (const Stadium& stadium : stadiums_)
      CountryId(stadium.country);
    for (const HomeGround& ground : homeGrounds_)
      CountryId(ground.stadium.country);
  }

  // A club is one team under its canonical name: the club list's name, which its other names
  // find, or else the name as written.
  // A name gives the same team wherever it is written: each name is matched to its club once.
  int TeamId(const ClubIndex& index, const std::wstring& name, int league) {
    if (const auto known = teamOfName_.find(name); known != teamOfName_.end()) return known->second;
    const int id = NewTeamId(index, name, league);
    teamOfName_.emplace(name, id);
    return id;
  }

  int NewTeamId(const ClubIndex& index, const std::wstring& name, int league) {
    const std::optional<std::size_t> club = index.Find(name);
    const std::wstring& canonical = club ? clubs_[*club].name : name;
    const std::wstring key = NameKey(canonical);
    if (const std::optional<int> known = teamIds_.Find(key); known && teamsById_.count(*known))
      return *known;
    Team team;
    team.id = teamIds_.Of(key);
    team.club = club;
    team.name = canonical;
    team.league = league;
    team.country = club ? CountryId(clubs_[*club].country) : 0;
    teamsById_.emplace(team.id, teams_.size());
    teams_.push_back(team);
    return team.id;
  }

  const Team& TeamOf(int id) const { return teams_[teamsById_.at(id)]; }
  Team& TeamOf(int id) { return teams_[teamsById_.at(id)]; }

  void MakeTeams(const ClubIndex& index) {
    for (Season& season : seasons_) {
      for (const ResultGame& game : season.results.games) {
        for (const std::wstring* name : {&game.home, &game.guest}) {
          const int id = TeamId(index, *name, season.league);
          season.teams.push_back(id);
          TeamOf(id).published |= FindPublishedSeason(season.league, season.season) != nullptr;
        }
      }
    }
    // A team without a club most likely comes from the country of its league's other clubs.
    for (Team& team : teams_) {
      if (team.club) continue;
      team.country = MostCountry(team.league);
    }
  }

  int MostCountry(int league) const {
    std::map<int, int> votes;
    for (const Team& other : teams_) {
      if (other.league == league && other.country != 0) ++votes[other.country];
    }
    int best = 0;
    for (const auto& [country, count] : votes) {
      if (best == 0 || count > votes.at(best)) best = country;
    }
    return best;
  }

  void GiveLeaguesCountries() {
    for (League& league : leagues_) {
      const int country = MostCountry(league.id);
      if (country > 0) league.country = CountryName(country);
    }
  }

  const League& LeagueWithId(int id) const {
    for (const League& league : leagues_) {
      if (league.id == id) return league;
    }
    return leagues_.front();
  }

  void GiveHomepages(const ClubIndex& index) {
    for (const ClubHomepage& homepage : homepages_) {
      const std::optional<std::size_t> club = index.Find(homepage.club);
      if (!club) continue;
      for (Team& team : teams_) {
        if (team.club == club && team.homepage.empty()) team.homepage = homepage.address;
      }
    }
  }

  // The stadium of the lists that goes by this name: the first whose name or alternative name
  // it is.
  std::optional<std::size_t> ListedByName(const std::wstring& name) const {
    const auto found = listedByKey_.find(StadiumKey(name));
    if (name.empty() || found == listedByKey_.end()) return std::nullopt;
    return found->second;
  }

  void KeyListedStadiums() {
    for (std::size_t i = 0; i < stadiums_.size(); ++i) {
      listedByKey_.emplace(StadiumKey(stadiums_[i].name), i);
      for (const std::wstring& other : stadiums_[i].otherNames)
        listedByKey_.emplace(StadiumKey(other), i);
    }
  }

  std::optional<std::size_t> FindStadium(const ClubIndex& index, std::size_t club) const {
    const std::wstring& named = clubs_[club].stadium;
    if (!named.empty()) return ListedByName(named);
    for (std::size_t i = 0; i < stadiums_.size(); ++i) {
      if (!stadiums_[i].homeClub.empty() && index.Find(stadiums_[i].homeClub) == club) return i;
    }
    return std::nullopt;
  }

  // The id of a stadium of the lists, or of one known only by its own row, each once: a
  // published stadium keeps its id, every other takes its id from its name, so that no new
  // stadium moves another's id.
  int StadiumId(std::optional<std::size_t> listed, const Stadium& own) {
    const Stadium& stadium = listed ? stadiums_[*listed] : own;
    const std::wstring key = StadiumKey(stadium.name);
    if (const auto known = usedStadiumKeys_.find(key); known != usedStadiumKeys_.end())
      return known->second;
    const int id = stadiumIds_.Of(key);
    usedStadiumKeys_.emplace(key, id);
    usedStadiums_.emplace_back(id, stadium);
    return id;
  }

  // The clubs of the published seasons first, in the order of their teams.
  void GiveStadiums(const ClubIndex& index) {
    for (const bool published : {true, false})
      GiveClubsStadiums(index, published);
  }

  void GiveClubsStadiums(const ClubIndex& index, bool published) {
    for (Team& team : teams_) {
      if (!team.club || team.published != published || team.listedStadium != 0) continue;
      const Club& club = clubs_[*team.club];
      const std::optional<std::size_t> listed = FindStadium(index, *team.club);
      if (!listed && club.stadium.empty()) continue;
      // A stadium that only its club's line names has that club's city and country.
      Stadium own;
      own.name = club.stadium;
      own.city = club.city;
      own.country = club.country;
      team.listedStadium = StadiumId(listed, own);
    }
  }

  void GiveHomeGrounds(const ClubIndex& index) {
    for (Team& team : teams_) {
      if (team.listedStadium != 0) continue;
      for (const HomeGround& ground : homeGrounds_) {
        const bool club = team.club && index.Find(ground.team) == team.club;
        if (!club && NameKey(ground.team) != NameKey(team.name)) continue;
        team.listedStadium = StadiumId(ListedByName(ground.stadium.name), ground.stadium);
        break;
      }
    }
  }

  // The grounds of the detailed files' games; a team's stadium is the ground of most of its
  // home games (the first of them in the files when two are level).
  void GiveGrounds() {
    std::map<int, std::vector<int>> homeGrounds;
    for (Season& season : seasons_) {
      const std::wstring& country = LeagueWithId(season.league).country;
      for (std::size_t i = 0; i < season.results.games.size(); ++i) {
        const ResultGame& game = season.results.games[i];
        int id = 0;
        if (!game.ground.empty()) {
          Stadium own;
          own.name = game.ground;
          own.city = game.groundCity;
          own.country = country;
          id = StadiumId(ListedByName(game.ground), own);
          homeGrounds[season.teams[2 * i]].push_back(id);
        }
        season.grounds.push_back(id);
      }
    }
    for (Team& team : teams_) {
      team.stadium = team.listedStadium;
      const auto grounds = homeGrounds.find(team.id);
      if (grounds == homeGrounds.end()) continue;
      std::map<int, int> counts;
      for (const int ground : grounds->second)
        ++counts[ground];
      int most = 0;
      for (const int ground : grounds->second) {
        if (counts[ground] > counts[most]) most = ground;
      }
      team.stadium = most;
    }
  }

  // The players of the goals and the referees, each under the key of the name people write.
  void NamePeople() {
    for (const Season& season : seasons_) {
      for (const ResultGame& game : season.results.games) {
        // Each name as written is read once: the same player scores in many games.
        for (const ResultGoal& goal : game.goals) {
          if (!playerOfName_.emplace(goal.player, 0).second) continue;
          const std::wstring name = PersonName(goal.player);
          playerNames_.try_emplace(NameKey(name), name);
        }
        if (!refereeOfName_.emplace(game.referee, 0).second) continue;
        const std::wstring referee = PersonName(game.referee);
        if (!referee.empty()) refereeNames_.try_emplace(NameKey(referee), referee);
      }
    }
    for (const auto& entry : playerNames_)
      playerIds_.Of(entry.first);
    for (const auto& entry : refereeNames_)
      refereeIds_.Of(entry.first);
    for (auto& [written, id] : playerOfName_)
      id = *playerIds_.Find(NameKey(PersonName(written)));
    for (auto& [written, id] : refereeOfName_)
      id = refereeIds_.Find(NameKey(PersonName(written))).value_or(0);
  }

  // The people of the goals and referees, by id, with their names as people write them.
  static SampleRows People(SampleTable table, const std::map<std::wstring, int>& ids,
                           const std::map<std::wstring, std::wstring>& names) {
    std::map<int, const std::wstring*> byId;
    for (const auto& [key, id] : ids)
      byId.emplace(id, &names.at(key));
    SampleRows people(table);
    for (const auto& [id, name] : byId)
      people.Row(id, *name);
    return people;
  }

  bool WriteCommon(std::vector<ImportedDocument>& written, std::string& error) const {
    SampleRows leagues(SampleTable::kLeagues);
    std::vector<League> byId = leagues_;
    std::sort(byId.begin(), byId.end(),
              [](const League& a, const League& b) { return a.id < b.id; });
    for (const League& league : byId)
      leagues.Row(league.id, league.name);
    SampleRows countries(SampleTable::kCountries);
    for (const auto& [id, name] : countries_)
      countries.Row(id, name);
    SampleRows teams(SampleTable::kTeams);
    for (const Team& team : teams_) {
      const Club* club = team.club ? &clubs_[*team.club] : nullptr;
      teams.Row(team.id, team.name, OrNull{team.country},
                club != nullptr ? std::wstring_view(club->fullName) : L"", L"",
                OrNull{club != nullptr ? club->founded : 0}, L"", OrNull{}, OrNull{team.stadium},
                L"", L"", team.homepage, L"");
    }
    SampleRows stadiums(SampleTable::kStadiums);
    for (const auto& [id, stadium] : usedStadiums_) {
      stadiums.Row(id, stadium.name, OrNull{CountryOf(stadium.country)}, stadium.city,
                   OrNull{stadium.capacity}, OrNull{stadium.build}, L"");
    }
    if (!leagues.Finish("leagues.txt", written, error) ||
        !countries.Finish("countries.txt", written, error) ||
        !teams.Finish("teams.txt", written, error) ||
        !stadiums.Finish("stadiums.txt", written, error))
      return false;
    return (playerNames_.empty() || People(SampleTable::kPlayers, playerIds_.All(), playerNames_)
                                        .Finish("players.txt", written, error)) &&
           (refereeNames_.empty() ||
            People(SampleTable::kReferees, refereeIds_.All(), refereeNames_)
                .Finish("referees.txt", written, error));
  }

  ShortText DateOf(const Season& season, const ResultGame& game) const {
    KickOff kickOff{game.year, game.month, game.dayOfMonth, std::max(game.hour, 0),
                    std::max(game.minute, 0)};
    const std::optional<int> standard = StandardOffsetHours(LeagueWithId(season.league).country);
    if (game.hour >= 0 && game.utcOffsetHours != kNoOffset && standard)
      kickOff = LocalKickOff(kickOff, game.utcOffsetHours, *standard);
    // "YYYY-MM-DD HH:MM:00": every game has one.
    ShortText date;
    date.AppendNumber(kickOff.year, 4);
    date.Append("-");
    date.AppendNumber(kickOff.month, 2);
    date.Append("-");
    date.AppendNumber(kickOff.dayOfMonth, 2);
    date.Append(" ");
    date.AppendNumber(kickOff.hour, 2);
    date.Append(":");
    date.AppendNumber(kickOff.minute, 2);
    date.Append(":00");
    return date;
  }

  int PlayerId(const std::wstring& written) const { return playerOfName_.at(written); }

  // The goals of one game by minute, with the running score.
  void WriteGoals(const Season& season, const SeasonIds& ids, std::size_t index, int gameId,
                  SampleRows& goals) const {
    const ResultGame& game = season.results.games[index];
    // Ordered by pointer: a copy of the goals would copy every player's name.
    std::vector<const ResultGoal*> ordered;
    ordered.reserve(game.goals.size());
    for (const ResultGoal& goal : game.goals)
      ordered.push_back(&goal);
    std::stable_sort(ordered.begin(), ordered.end(), [](const ResultGoal* a, const ResultGoal* b) {
      return std::tie(a->minute, a->addedMinute) < std::tie(b->minute, b->addedMinute);
    });
    int home = 0;
    int guest = 0;
    int place = 0;
    for (const ResultGoal* goal : ordered) {
      ++(goal->home ? home : guest);
      ShortText score = Score(home, guest);
      if (goal->ownGoal) {
        score.Append(" (og)");
      } else if (goal->penalty) {
        score.Append(" (p)");
      }
      goals.Row(ids.Goal(index, ++place), gameId, PlayerId(goal->player), goal->minute, score,
                goal->ownGoal ? 0 : season.league);
    }
  }

  // The team of a deduction's club among the season's teams: the club of the lists by its
  // name or one of its other names, else the team of that name.
  std::optional<int> TeamOfClub(const std::wstring& club,
                                const std::vector<StandingsTeam>& members) const {
    const std::optional<std::size_t> listed = clubIndex_->Find(club);
    for (const StandingsTeam& member : members) {
      const Team& team = TeamOf(member.id);
      if (listed ? team.club == listed : NameKey(team.name) == NameKey(club)) return member.id;
    }
    return std::nullopt;
  }

  // The season's rules, with its deductions by team; false when a deduction's club does not
  // play in it.
  bool RulesOf(const Season& season, const std::vector<StandingsTeam>& members, SeasonRules& rules,
               std::vector<std::wstring>& reasons, std::string& error) const {
    const std::string_view code = CodeOfLeague(season.league);
    rules = RulesOfSeason(competitionRules_, code, CountryOfLeague(season.results.name),
                          season.results.seasonYear);
    for (const CompetitionDeduction& deduction :
         DeductionsOfSeason(competitionRules_, code, season.results.seasonYear)) {
      const std::optional<int> team = TeamOfClub(deduction.club, members);
      if (!team) {
        error = fmt::format("{}: competition_rules.txt deducts points of {}, who do not play in it",
                            season.path, platform::ToUtf8(deduction.club));
        return false;
      }
      rules.standings.deductions.push_back({*team, deduction.points, deduction.fromDay});
      reasons.push_back(deduction.reason);
    }
    return true;
  }

  // The rows of the season in the rules, deductions and freshness documents.
  void WriteSeasonRules(const Season& season, const SeasonRules& rules,
                        const std::vector<std::wstring>& reasons, std::string_view newest,
                        SeasonFacts& facts) const {
    const int id = season.league * 10000 + season.season;
    const int league = season.league;
    const int seasonYear = season.season;
    const StandingsRules& counted = rules.standings;
    facts.rules.Row(id, league, seasonYear, counted.win, counted.draw, counted.loss,
                    platform::FromUtf8(TieBreaksText(counted.ties)),
                    rules.split == SplitPoints::kHalved ? L"halved" : L"carried");
    for (std::size_t i = 0; i < counted.deductions.size(); ++i) {
      const PointsDeduction& deduction = counted.deductions[i];
      facts.deductions.Row(id * 1000 + static_cast<int>(i), league, seasonYear, deduction.team,
                           deduction.points, deduction.fromDay, reasons[i]);
    }
    facts.freshness.Row(id, league, seasonYear, newest.empty() ? std::string_view("NULL") : newest);
  }

  // Reads only what the seasons share: the seasons are written side by side.
  bool WriteSeason(const Season& season, SeasonWritten& out) const {
    std::vector<ImportedDocument>& written = out.documents;
    std::string& error = out.error;
    const std::size_t gameCount = season.results.games.size();
    std::vector<SeasonIdGame> idGames;
    idGames.reserve(gameCount);
    for (std::size_t i = 0; i < gameCount; ++i) {
      const ResultGame& game = season.results.games[i];
      idGames.push_back({season.teams[2 * i], season.teams[2 * i + 1], game.day,
                         game.year * 10000 + game.month * 100 + game.dayOfMonth, game.goals.size(),
                         game.line});
    }
    SeasonIds ids;
    if (!ids.Make(season.path, season.league, season.season, idGames, error)) return false;
    const int league = season.league;
    const int seasonYear = season.season;
    SampleRows games(SampleTable::kGames);
    SampleRows goals(SampleTable::kGoals);
    std::vector<SeasonTableGame> fixtures;
    fixtures.reserve(gameCount);
    std::vector<int> days;  // sorted and made unique after the games
    days.reserve(gameCount);
    std::vector<StandingsTeam> members;
    std::unordered_set<int> memberIds;
    std::string& newest = out.newest;
    for (std::size_t i = 0; i < gameCount; ++i) {
      const ResultGame& game = season.results.games[i];
      const int home = season.teams[2 * i];
      const int guest = season.teams[2 * i + 1];
      const Team& homeTeam = TeamOf(home);
      const int stadium = season.grounds[i] != 0        ? season.grounds[i]
                          : homeTeam.listedStadium != 0 ? homeTeam.listedStadium
                                                        : homeTeam.stadium;
      const int gameId = ids.Game(i);
      const int referee = refereeOfName_.at(game.referee);
      const ShortText date = DateOf(season, game);
      if (game.played && date.View() > newest) newest = date.View();
      games.Row(gameId, league, seasonYear, game.day, home, guest,
                game.played ? Score(game.homeGoals, game.guestGoals) : ShortText(), L"", date,
                OrNull{stadium}, OrNull{game.spectators}, OrNull{referee});
      WriteGoals(season, ids, i, gameId, goals);
      fixtures.push_back(
          {{game.day, home, guest, game.homeGoals, game.guestGoals, game.played}, game.stage});
      days.push_back(game.day);
      for (const int id : {home, guest}) {
        if (memberIds.insert(id).second) members.push_back({id, TeamOf(id).name});
      }
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    SampleRows dayRows(SampleTable::kDays);
    for (const int day : days)
      dayRows.Row(ids.Day(day), league, seasonYear, day);
    SampleRows tables(SampleTable::kTables);
    SeasonRules& rules = out.rules;
    if (!RulesOf(season, members, rules, out.reasons, error)) return false;
    for (const Standings& standings : ComputeSeasonStandings(members, fixtures, rules)) {
      for (const StandingsRow& row : standings.rows) {
        tables.Standings(ids.Table(standings.day, row.team), season.league, season.season,
                         standings.day, row);
      }
    }
    const std::string suffix = ids.Published()
                                   ? fmt::format("-{}.txt", season.league)
                                   : fmt::format("-{}-{}.txt", season.league, season.season);
    return games.Finish("games" + suffix, written, error) &&
           dayRows.Finish("days" + suffix, written, error) &&
           tables.Finish("tables" + suffix, written, error) &&
           (goals.Empty() || goals.Finish("goals" + suffix, written, error));
  }

  bool WriteAll(std::vector<ImportedDocument>& documents, std::string& error) const {
    std::vector<ImportedDocument> written;
    if (!WriteCommon(written, error)) return false;
    std::vector<SeasonWritten> seasons(seasons_.size());
    ParallelEach(seasons_.size(), [this, &seasons](std::size_t i) {
      seasons[i].written = WriteSeason(seasons_[i], seasons[i]);
    });
    SeasonFacts facts;
    std::map<std::string, const Season*> names;  // a season's games document: the season
    for (std::size_t i = 0; i < seasons_.size(); ++i) {
      const Season& season = seasons_[i];
      SeasonWritten& out = seasons[i];
      if (!out.written) {
        error = std::move(out.error);
        return false;
      }
      WriteSeasonRules(season, out.rules, out.reasons, out.newest, facts);
      const std::size_t before = written.size();
      std::move(out.documents.begin(), out.documents.end(), std::back_inserter(written));
      const std::string& name = written[before].fileName;
      const auto [other, added] = names.emplace(name, &season);
      if (added) continue;
      // Two seasons would be one document, and the later would overwrite the earlier.
      error = fmt::format(
          "{}: season {} of league {} and season {} of {} would both be written as {}", season.path,
          SeasonText(season), season.league, SeasonText(*other->second), other->second->path, name);
      return false;
    }
    if (!seasons_.empty() && (!facts.rules.Finish("rules.txt", written, error) ||
                              !facts.freshness.Finish("freshness.txt", written, error)))
      return false;
    if (!facts.deductions.Empty() && !facts.deductions.Finish("deductions.txt", written, error))
      return false;
    documents = std::move(written);
    return true;
  }

  static std::string SeasonText(const Season& season) {
    return season.results.calendarYear
               ? std::to_string(season.season)
               : fmt::format("{}/{:02}", season.season - 1, season.season % 100);
  }

  int CountryOf(const std::wstring& name) const {
    const int id = name.empty() ? 0 : countryIds_.Find(NameKey(name)).value_or(0);
    return CountryName(id).empty() ? 0 : id;
  }

  std::wstring CountryName(int id) const {
    for (const auto& [countryId, name] : countries_) {
      if (countryId == id) return name;
    }
    return {};
  }

  const ImportSources& sources_;
  CompetitionRules competitionRules_;
  const ClubIndex* clubIndex_ = nullptr;  // while Run runs
  std::vector<Club> clubs_;
  std::vector<Stadium> stadiums_;
  std::vector<ClubHomepage> homepages_;
  std::vector<HomeGround> homeGrounds_;
  std::vector<League> leagues_;
  std::vector<Season> seasons_;
  std::vector<std::pair<int, std::wstring>> countries_;  // in the order they were named
  NamedIds countryIds_{"countries"};
  std::vector<Team> teams_;
  NamedIds teamIds_{"teams"};
  std::unordered_map<int, std::size_t> teamsById_;  // the team's place in teams_
  // By the names as the result files write them (views of the seasons' own texts).
  std::unordered_map<std::wstring_view, int> teamOfName_;
  std::unordered_map<std::wstring_view, int> playerOfName_;
  std::unordered_map<std::wstring_view, int> refereeOfName_;  // 0: none
  std::vector<std::pair<int, Stadium>> usedStadiums_;         // in the order they were found
  std::map<std::wstring, std::size_t> listedByKey_;
  NamedIds stadiumIds_{"stadiums"};                   // by StadiumKey
  std::map<std::wstring, int> usedStadiumKeys_;       // the stadiums written
  std::map<std::wstring, std::wstring> playerNames_;  // by NameKey
  std::map<std::wstring, std::wstring> refereeNames_;
  NamedIds playerIds_{"players"};
  NamedIds refereeIds_{"referees"};
};

}  // namespace

std::wstring NameKey(std::wstring_view name) {
  std::wstring key;
  key.reserve(name.size());
  bool blank = false;
  for (const wchar_t c : name) {
    if (c == L' ' || c == L'\t') {
      blank = !key.empty();
      continue;
    }
    if (blank) key += L' ';
    blank = false;
    AppendFolded(c, key);
  }
  return key;
}

bool ImportOpenFootball(const ImportSources& sources, std::vector<ImportedDocument>& documents,
                        std::vector<std::string>& notes, std::string& error) {
  Importer importer(sources);
  return importer.Run(documents, notes, error);
}
