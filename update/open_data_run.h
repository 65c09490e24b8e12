// The update straight from the open football data, with no update server of one's own: for
// each selected league the catalogue knows (open_data_catalogue.h), the file of its current
// season on today's date (the platform clock), its detailed file where there is one (and the
// plain one when the detailed one is not there), fetched from its repository's base address
// (FetchOpenDataFile) with the ETag of the copy applied last.
//
// An unchanged file (304) costs nothing more. A file that came whole is read by the importer of
// the open data with the lists the sample database was made with (OpenDataListSources), and
// every document the importer gives for the league-season is applied in a transaction of its
// own (CDocumentWriter), in the importer's order; the file's ETag is stored only once all of
// them were applied, so a file cut short, refused or stopped in the middle is fetched and
// applied again next time. A season whose files are not there yet (404) is left for a later
// run. Any failure ends the run there; the leagues before it keep what they were given.
//
// The run reports as the update server's run does: "Connecting", "Start Update" once the first
// file has answered, progress per league's file (and per byte while one arrives). It ends with
// kNoLeagues when the league choice cannot be read, kNoConnection when a file gets no answer,
// kDataFileFailed for a file that did not come whole or as a success, kDataFileRefused for a
// file the importer refuses, kDatabaseFailed when the database does not take a document or a
// tag, kStopped for a stop (RequestUpdateStop), and otherwise kFinished, having stored the time
// as when the data were last brought up to date (LastOpenDataUpdate).
#pragma once

#include <map>
#include <string>

#include "update/update_outcome.h"
#include "update/update_report.h"

class CDatabase;

struct OpenDataSource {
  // The base address of every repository without one of its own; REPOSITORY stands for the
  // repository's name (OpenDataAddress).
  std::string base;
  // Repository name -> its base address: a mirror, or a folder with a copy of it.
  std::map<std::string, std::string> repositoryBases;
};

UpdateOutcome RunOpenDataUpdate(CDatabase& database, const OpenDataSource& source,
                                UpdateReport& report);
