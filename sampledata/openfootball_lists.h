// Reading the lists beside the result files of the open football data: clubs, stadiums and the
// clubs' web addresses ("props").
//
// Clubs: "= Country • Land" sets the country of the clubs below it ("== Region ==" headings are
// ignored). A club line is "Name, founded, @ Stadium, City" where the year and the stadium may be
// missing; "ii) Name" starts a club's second team, a club of its own. Indented lines starting
// with '|' add alternative names separated by '|' ("[en]" marks a name in another language);
// other indented lines are addresses and are skipped. The full name is the longest alternative
// name that is longer than the name, not marked as another language's and without a comment on
// its line (comments mark former names).
//
// Stadiums: "= Country", then "Name, capacity, built, City  # Home club", with capacity
// ("74_176") and year each optional; '|' lines add alternative names; "$...$" marks a sponsor's
// part of a name and is dropped.
//
// Props: "Name, Web" lines; a header line "Name, Web" and an address "?" are skipped.
//
// Home grounds, a list of our own for teams that the club lists lack: "= Country", then "Team |
// Stadium | City | Capacity" with the capacity left empty where it is not known for sure.
//
// Everything from a '#' that starts a line or follows a blank is a comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sampledata/results_model.h"

struct Club {
  std::wstring name;
  std::vector<std::wstring> otherNames;
  std::wstring fullName;  // empty when the list has none
  int founded = 0;        // 0: not known
  std::wstring stadium;   // the name after '@'; empty when not given
  std::wstring city;      // without district and county
  std::wstring country;   // of the list's "= " heading
};

struct Stadium {
  std::wstring name;
  std::vector<std::wstring> otherNames;
  int capacity = 0;  // 0: not known
  int build = 0;     // 0: not known
  std::wstring city;
  std::wstring country;
  std::wstring homeClub;  // the comment after it, without a parenthesised note
};

struct ClubHomepage {
  std::wstring club;
  std::wstring address;
};

struct HomeGround {
  std::wstring team;  // as the result files name it
  Stadium stadium;
};

bool ReadClubs(std::string_view text, std::vector<Club>& clubs, ReadError& error);
bool ReadStadiums(std::string_view text, std::vector<Stadium>& stadiums, ReadError& error);
bool ReadHomepages(std::string_view text, std::vector<ClubHomepage>& homepages, ReadError& error);
bool ReadHomeGrounds(std::string_view text, std::vector<HomeGround>& grounds, ReadError& error);
