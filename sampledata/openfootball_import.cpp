#include "sampledata/openfootball_import.h"

#include <fmt/format.h>
#include <fmt/xchar.h>

#include <map>
#include <optional>
#include <set>

#include "platform/text.h"
#include "sampledata/openfootball_lists.h"
#include "sampledata/openfootball_results.h"
#include "sampledata/sample_schema.h"
#include "data/standings.h"

namespace {

const std::wstring kNull = L"NULL";

std::wstring FoldLetter(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return std::wstring(1, static_cast<wchar_t>(c - L'A' + L'a'));
  if (c < 0xC0 || c > 0xFF) return std::wstring(1, c);
  // ISO 8859-1 letters from U+00C0 to U+00FF, without their accents.
  static constexpr const wchar_t* kFolded[64] = {
      L"a", L"a", L"a", L"a",      L"a",  L"a",  L"ae", L"c", L"e", L"e", L"e",      L"e", L"i",
      L"i", L"i", L"i", L"d",      L"n",  L"o",  L"o",  L"o", L"o", L"o", L"\u00D7", L"o", L"u",
      L"u", L"u", L"u", L"y",      L"th", L"ss", L"a",  L"a", L"a", L"a", L"a",      L"a", L"ae",
      L"c", L"e", L"e", L"e",      L"e",  L"i",  L"i",  L"i", L"i", L"d", L"n",      L"o", L"o",
      L"o", L"o", L"o", L"\u00F7", L"o",  L"u",  L"u",  L"u", L"u", L"y", L"th",     L"y"};
  return kFolded[c - 0xC0];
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

std::wstring Number(int value) {
  return std::to_wstring(value);
}

std::wstring NumberOrNull(int value) {
  return value > 0 ? Number(value) : kNull;
}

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
  std::map<std::wstring, std::size_t> own_;
  std::map<std::wstring, std::size_t> other_;
};

struct Team {
  int id = 0;
  std::wstring name;
  std::optional<std::size_t> club;
  int league = 0;  // the first league it plays in
  int country = 0;
  int stadium = 0;
  std::wstring homepage;
};

struct League {
  int id = 0;
  ResultsFile results;
  std::vector<int> teams;  // per game: home, guest
};

class Importer {
 public:
  explicit Importer(const ImportSources& sources) : sources_(sources) {}

  bool Run(std::vector<ImportedDocument>& documents, std::string& error) {
    if (!ReadLists(error) || !ReadLeagues(error)) return false;
    const ClubIndex index(clubs_);
    MakeCountries();
    MakeTeams(index);
    GiveHomepages(index);
    GiveStadiums(index);
    return WriteAll(documents, error);
  }

 private:
  bool ReadLists(std::string& error) {
    ReadError readError;
    for (const ImportFile& file : sources_.clubs) {
      std::vector<Club> clubs;
      if (!ReadClubs(file.text, clubs, readError)) return Fail(file, readError, error);
      clubs_.insert(clubs_.end(), clubs.begin(), clubs.end());
    }
    for (const ImportFile& file : sources_.stadiums) {
      std::vector<Stadium> stadiums;
      if (!ReadStadiums(file.text, stadiums, readError)) return Fail(file, readError, error);
      stadiums_.insert(stadiums_.end(), stadiums.begin(), stadiums.end());
    }
    for (const ImportFile& file : sources_.homepages) {
      std::vector<ClubHomepage> homepages;
      if (!ReadHomepages(file.text, homepages, readError)) return Fail(file, readError, error);
      homepages_.insert(homepages_.end(), homepages.begin(), homepages.end());
    }
    return true;
  }

  bool ReadLeagues(std::string& error) {
    for (const ImportFile& file : sources_.results) {
      League league;
      league.id = static_cast<int>(leagues_.size()) + 1;
      ReadError readError;
      if (!ReadResults(file.text, league.results, readError)) return Fail(file, readError, error);
      if (league.results.seasonYear == 0) {
        error = file.path + ": the heading names no season (such as 2006/07)";
        return false;
      }
      leagues_.push_back(std::move(league));
    }
    return true;
  }

  static bool Fail(const ImportFile& file, const ReadError& readError, std::string& error) {
    error = Located(file.path, readError);
    return false;
  }

  int CountryId(const std::wstring& name) {
    if (name.empty()) return 0;
    for (std::size_t i = 0; i < countries_.size(); ++i) {
      if (countries_[i] == name) return static_cast<int>(i) + 1;
    }
    countries_.push_back(name);
    return static_cast<int>(countries_.size());
  }

  void MakeCountries() {
    for (const Club& club : clubs_)
      CountryId(club.country);
    for (const Stadium& stadium : stadiums_)
      CountryId(stadium.country);
  }

  int TeamId(const ClubIndex& index, const std::wstring& name, int league) {
    const std::optional<std::size_t> club = index.Find(name);
    const std::wstring key = club ? L"club " + Number(static_cast<int>(*club)) : NameKey(name);
    const auto known = teamsByKey_.find(key);
    if (known != teamsByKey_.end()) return known->second;
    Team team;
    team.id = static_cast<int>(teams_.size()) + 1;
    team.club = club;
    team.name = club ? clubs_[*club].name : name;
    team.league = league;
    team.country = club ? CountryId(clubs_[*club].country) : 0;
    teams_.push_back(team);
    teamsByKey_.emplace(key, team.id);
    return team.id;
  }

  void MakeTeams(const ClubIndex& index) {
    for (League& league : leagues_) {
      for (const ResultGame& game : league.results.games) {
        league.teams.push_back(TeamId(index, game.home, league.id));
        league.teams.push_back(TeamId(index, game.guest, league.id));
      }
    }
    // A team without a club most likely comes from the country of its league's other clubs.
    for (Team& team : teams_) {
      if (team.club) continue;
      std::map<int, int> votes;
      for (const Team& other : teams_) {
        if (other.league == team.league && other.country != 0) ++votes[other.country];
      }
      int best = 0;
      for (const auto& [country, count] : votes) {
        if (best == 0 || count > votes[best]) best = country;
      }
      team.country = best;
    }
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

  std::optional<std::size_t> FindStadium(const ClubIndex& index, std::size_t club) const {
    const std::wstring& named = clubs_[club].stadium;
    for (std::size_t i = 0; i < stadiums_.size() && !named.empty(); ++i) {
      if (StadiumKey(stadiums_[i].name) == StadiumKey(named)) return i;
      for (const std::wstring& other : stadiums_[i].otherNames) {
        if (StadiumKey(other) == StadiumKey(named)) return i;
      }
    }
    if (!named.empty()) return std::nullopt;
    for (std::size_t i = 0; i < stadiums_.size(); ++i) {
      if (!stadiums_[i].homeClub.empty() && index.Find(stadiums_[i].homeClub) == club) return i;
    }
    return std::nullopt;
  }

  void GiveStadiums(const ClubIndex& index) {
    std::map<std::wstring, int> idsByKey;
    for (Team& team : teams_) {
      if (!team.club) continue;
      const Club& club = clubs_[*team.club];
      const std::optional<std::size_t> listed = FindStadium(index, *team.club);
      if (!listed && club.stadium.empty()) continue;
      // A stadium that only its club's line names has that club's city and country.
      Stadium stadium;
      if (listed) {
        stadium = stadiums_[*listed];
      } else {
        stadium.name = club.stadium;
        stadium.city = club.city;
        stadium.country = club.country;
      }
      const std::wstring key =
          listed ? L"listed " + Number(static_cast<int>(*listed)) : StadiumKey(club.stadium);
      auto [entry, added] = idsByKey.emplace(key, static_cast<int>(usedStadiums_.size()) + 1);
      if (added) usedStadiums_.push_back(stadium);
      team.stadium = entry->second;
    }
  }

  bool Write(SampleTable table, const UpdateDocument& filled, const std::string& fileName,
             std::vector<ImportedDocument>& documents, std::string& error) const {
    UpdateDocument document = SampleDocument(table);
    document.rows = filled.rows;
    ImportedDocument written{fileName, {}};
    std::string reason;
    if (!WriteUpdateDocument(document, written.bytes, reason)) {
      error = fileName + ": " + reason;
      return false;
    }
    documents.push_back(std::move(written));
    return true;
  }

  bool WriteAll(std::vector<ImportedDocument>& documents, std::string& error) const {
    std::vector<ImportedDocument> written;
    UpdateDocument leagues;
    for (const League& league : leagues_)
      leagues.rows.push_back({Number(league.id), league.results.name});
    UpdateDocument countries;
    for (std::size_t i = 0; i < countries_.size(); ++i)
      countries.rows.push_back({Number(static_cast<int>(i) + 1), countries_[i]});
    UpdateDocument teams;
    for (const Team& team : teams_) {
      const Club* club = team.club ? &clubs_[*team.club] : nullptr;
      teams.rows.push_back({Number(team.id), team.name, NumberOrNull(team.country),
                            club != nullptr ? club->fullName : L"", L"",
                            NumberOrNull(club != nullptr ? club->founded : 0), L"", kNull,
                            NumberOrNull(team.stadium), L"", L"", team.homepage, L""});
    }
    UpdateDocument stadiums;
    for (std::size_t i = 0; i < usedStadiums_.size(); ++i) {
      const Stadium& stadium = usedStadiums_[i];
      stadiums.rows.push_back({Number(static_cast<int>(i) + 1), stadium.name,
                               NumberOrNull(CountryOf(stadium.country)), stadium.city,
                               NumberOrNull(stadium.capacity), NumberOrNull(stadium.build), L""});
    }
    if (!Write(SampleTable::kLeagues, leagues, "leagues.txt", written, error) ||
        !Write(SampleTable::kCountries, countries, "countries.txt", written, error) ||
        !Write(SampleTable::kTeams, teams, "teams.txt", written, error) ||
        !Write(SampleTable::kStadiums, stadiums, "stadiums.txt", written, error))
      return false;

    int gameId = 0;
    int dayId = 0;
    int tableId = 0;
    for (const League& league : leagues_) {
      const std::wstring season = Number(league.results.seasonYear + 1);
      UpdateDocument games;
      std::vector<StandingsGame> played;
      std::set<int> days;
      std::vector<StandingsTeam> members;
      std::set<int> memberIds;
      for (std::size_t i = 0; i < league.results.games.size(); ++i) {
        const ResultGame& game = league.results.games[i];
        const int home = league.teams[2 * i];
        const int guest = league.teams[2 * i + 1];
        const std::wstring date =
            fmt::format(L"{:04}-{:02}-{:02} {:02}:{:02}:00", game.year, game.month, game.dayOfMonth,
                        game.hour < 0 ? 0 : game.hour, game.minute < 0 ? 0 : game.minute);
        games.rows.push_back(
            {Number(++gameId), Number(league.id), season, Number(game.day), Number(home),
             Number(guest), fmt::format(L"{}:{}", game.homeGoals, game.guestGoals), L"", date,
             NumberOrNull(teams_[static_cast<std::size_t>(home - 1)].stadium), kNull, kNull});
        played.push_back({game.day, home, guest, game.homeGoals, game.guestGoals});
        days.insert(game.day);
        for (const int id : {home, guest}) {
          if (memberIds.insert(id).second)
            members.push_back({id, teams_[static_cast<std::size_t>(id - 1)].name});
        }
      }
      UpdateDocument dayRows;
      for (const int day : days)
        dayRows.rows.push_back({Number(++dayId), Number(league.id), season, Number(day)});
      UpdateDocument tables;
      for (const Standings& standings : ComputeStandings(members, played)) {
        for (const StandingsRow& row : standings.rows) {
          tables.rows.push_back({Number(++tableId), Number(league.id), season,
                                 Number(standings.day), Number(row.team), Number(row.position),
                                 Number(row.dev), Number(row.games), Number(row.wins),
                                 Number(row.draws), Number(row.losses),
                                 fmt::format(L"{}:{}", row.goalsFor, row.goalsAgainst),
                                 Number(row.goalsFor - row.goalsAgainst), Number(row.points)});
        }
      }
      const std::string suffix = fmt::format("-{}.txt", league.id);
      if (!Write(SampleTable::kGames, games, "games" + suffix, written, error) ||
          !Write(SampleTable::kDays, dayRows, "days" + suffix, written, error) ||
          !Write(SampleTable::kTables, tables, "tables" + suffix, written, error))
        return false;
    }
    documents = std::move(written);
    return true;
  }

  int CountryOf(const std::wstring& name) const {
    for (std::size_t i = 0; i < countries_.size(); ++i) {
      if (countries_[i] == name) return static_cast<int>(i) + 1;
    }
    return 0;
  }

  const ImportSources& sources_;
  std::vector<Club> clubs_;
  std::vector<Stadium> stadiums_;
  std::vector<ClubHomepage> homepages_;
  std::vector<League> leagues_;
  std::vector<std::wstring> countries_;
  std::vector<Team> teams_;
  std::map<std::wstring, int> teamsByKey_;
  std::vector<Stadium> usedStadiums_;
};

}  // namespace

std::wstring NameKey(std::wstring_view name) {
  std::wstring key;
  bool blank = false;
  for (const wchar_t c : name) {
    if (c == L' ' || c == L'\t') {
      blank = !key.empty();
      continue;
    }
    if (blank) key += L' ';
    blank = false;
    key += FoldLetter(c);
  }
  return key;
}

bool ImportOpenFootball(const ImportSources& sources, std::vector<ImportedDocument>& documents,
                        std::string& error) {
  Importer importer(sources);
  return importer.Run(documents, error);
}
