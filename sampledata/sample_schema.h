// The columns of the tables that the sample data fills, as its update documents declare them.
//
// The first document applied for a table creates it with that document's columns, and a later
// document with a column the table lacks has all its inserts fail. So every writer of sample
// documents (the open-data import, the demo league) takes its columns from here, and a row
// gives one value per column in this order. Texts that the pages read as texts (names,
// results, the standings' goals and points) are string columns; counts and references are
// integer columns, where the value NULL stands for "not known".
#pragma once

#include <string>
#include <vector>

#include "league/standings.h"
#include "sampledata/update_document.h"
#include "sampledata/update_document_writer.h"

enum class SampleTable {
  kLeagues,
  kCountries,
  kTeams,
  kStadiums,
  kGames,
  kDays,
  kTables,
  kPlayers,
  kReferees,
  kGoals,
  kRules,       // a season's points and tie-breaks (league/standings_rules.h)
  kDeductions,  // points deducted from a club in a season, from a matchday on, and why
  kFreshness,   // a season's newest result as the open data have it
};

// An empty document of the table: its name and columns, no rows.
UpdateDocument SampleDocument(SampleTable table);

// One row of the tables document: the standings row of a team after a matchday, under the
// row id given, with its goals as "for:against".
std::vector<std::wstring> StandingsValues(int id, int league, int season, int day,
                                          const StandingsRow& row);
// The same row written straight into a tables document, and ended there.
void WriteStandingsRow(UpdateDocumentWriter& writer, int id, int league, int season, int day,
                       const StandingsRow& row);
