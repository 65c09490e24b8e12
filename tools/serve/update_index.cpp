/*
 * Builds the index text in one pass over a catalog snapshot. The league list and the client's mark
 * are parsed once, and each document is tested against both. The closing entry carries a new mark
 * made from the same snapshot and leagues.
 */
#include "tools/serve/update_index.h"

#include <algorithm>
#include <optional>
#include <set>

#include "tools/serve/update_mark.h"

namespace {

constexpr char kIndexHeading[] = "$update;type,string,10;server,string,255;file,string,255;$";

// No mark: the client has nothing yet.
bool Wanted(const CatalogDocument& document, const std::set<int>& leagues,
            const std::optional<UpdateMark>& mark) {
  const bool changed = !mark || document.mark > mark->change;
  if (document.leagues.empty()) return changed;
  return std::any_of(document.leagues.begin(), document.leagues.end(), [&](int league) {
    // With mark "42-1_3" and leagues 1 and 7 asked for, an unchanged document of league 7 is still
    // listed, because the mark does not cover 7.
    return leagues.contains(league) && (changed || !mark->Covers(league));
  });
}

}  // namespace

std::string BuildUpdateIndex(const CatalogSnapshot& catalog, const IndexRequest& request) {
  const std::set<int> leagues = ParseLeagueList(request.leagues);
  std::optional<UpdateMark> mark = ParseUpdateMark(request.lastChange);
  if (mark && mark->change > catalog.newest) mark.reset();

  std::string index = kIndexHeading;
  for (const CatalogDocument& document : catalog.documents) {
    if (!Wanted(document, leagues, mark)) continue;
    index += "data,";
    index += request.host;
    index += ",/" + document.name + "?m=" + std::to_string(document.mark) + ";";
  }
  index += "lastchange," + FormatUpdateMark(catalog.newest, leagues) + ",;$";
  return index;
}
