#include "sampledata/sample_schema.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "sampledata/wide_number.h"

namespace {

CDataColumn Integer(const wchar_t* name) {
  return {name, L"integer", 0};
}

CDataColumn Text(const wchar_t* name, int size) {
  return {name, L"string", size};
}

}  // namespace

UpdateDocument SampleDocument(SampleTable table) {
  switch (table) {
    case SampleTable::kLeagues:
      return {L"leagues", {Integer(L"id"), Text(L"name", 100)}, {}};
    case SampleTable::kCountries:
      return {L"countries", {Integer(L"id"), Text(L"name", 100)}, {}};
    case SampleTable::kTeams:
      return {L"teams",
              {Integer(L"id"), Text(L"name", 100), Integer(L"country"), Text(L"fname", 200),
               Text(L"nname", 100), Integer(L"founded"), Text(L"colors", 100), Integer(L"members"),
               Integer(L"stadium"), Text(L"phone", 50), Text(L"fax", 50), Text(L"homepage", 200),
               Text(L"mail", 200)},
              {}};
    case SampleTable::kStadiums:
      return {L"stadiums",
              {Integer(L"id"), Text(L"name", 100), Integer(L"country"), Text(L"city", 100),
               Integer(L"capacity"), Integer(L"build"), Text(L"website", 200)},
              {}};
    case SampleTable::kGames:
      return {L"games",
              {Integer(L"id"),
               Integer(L"league"),
               Integer(L"season"),
               Integer(L"day"),
               Integer(L"teamh"),
               Integer(L"teamg"),
               Text(L"result", 20),
               Text(L"resultp", 20),
               {L"date", L"date", 0},
               Integer(L"stadium"),
               Integer(L"spectators"),
               Integer(L"referee")},
              {}};
    case SampleTable::kDays:
      return {L"days", {Integer(L"id"), Integer(L"league"), Integer(L"year"), Integer(L"day")}, {}};
    case SampleTable::kTables:
      return {L"tables",
              {Integer(L"id"), Integer(L"league"), Integer(L"season"), Integer(L"day"),
               Integer(L"team"), Integer(L"position"), Integer(L"dev"), Integer(L"games"),
               Integer(L"wins"), Integer(L"draws"), Integer(L"looses"), Text(L"goals", 20),
               Integer(L"diff"), Text(L"points", 20)},
              {}};
    case SampleTable::kPlayers:
      return {L"players", {Integer(L"id"), Text(L"name", 100)}, {}};
    case SampleTable::kReferees:
      return {L"referees", {Integer(L"id"), Text(L"name", 100)}, {}};
    case SampleTable::kGoals:
      return {L"goals",
              {Integer(L"id"), Integer(L"game"), Integer(L"player"), Integer(L"minute"),
               Text(L"goal", 20), Integer(L"league")},
              {}};
    case SampleTable::kRules:
      return {L"rules",
              {Integer(L"id"), Integer(L"league"), Integer(L"season"), Integer(L"win"),
               Integer(L"draw"), Integer(L"loss"), Text(L"ties", 200), Text(L"split", 20)},
              {}};
    case SampleTable::kDeductions:
      return {L"deductions",
              {Integer(L"id"), Integer(L"league"), Integer(L"season"), Integer(L"team"),
               Integer(L"points"), Integer(L"day"), Text(L"reason", 200)},
              {}};
    case SampleTable::kFreshness:
      return {L"freshness",
              {Integer(L"id"), Integer(L"league"), Integer(L"season"), {L"newest", L"date", 0}},
              {}};
  }
  return {};
}

std::vector<std::wstring> StandingsValues(int id, int league, int season, int day,
                                          const StandingsRow& row) {
  const auto number = [](std::int64_t value) { return WideNumber(value); };
  return {number(id),
          number(league),
          number(season),
          number(day),
          number(row.team),
          number(row.position),
          number(row.dev),
          number(row.games),
          number(row.wins),
          number(row.draws),
          number(row.losses),
          number(row.goalsFor) + L":" + number(row.goalsAgainst),
          number(row.goalsFor - row.goalsAgainst),
          number(row.points)};
}

void WriteStandingsRow(UpdateDocumentWriter& writer, int id, int league, int season, int day,
                       const StandingsRow& row) {
  for (const std::int64_t value :
       {std::int64_t{id}, std::int64_t{league}, std::int64_t{season}, std::int64_t{day},
        std::int64_t{row.team}, std::int64_t{row.position}, std::int64_t{row.dev},
        std::int64_t{row.games}, std::int64_t{row.wins}, std::int64_t{row.draws},
        std::int64_t{row.losses}})
    writer.Add(value);
  char goals[48];
  char* end = std::to_chars(goals, goals + 20, row.goalsFor).ptr;
  *end++ = ':';
  end = std::to_chars(end, goals + sizeof goals, row.goalsAgainst).ptr;
  writer.Add(std::string_view(goals, static_cast<std::size_t>(end - goals)));
  writer.Add(row.goalsFor - row.goalsAgainst);
  writer.Add(row.points);
  writer.EndRow();
}
