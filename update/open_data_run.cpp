/*
 * Brings the selected leagues up to date one after the other: look up the stored tag, fetch the
 * file, import it, apply its documents, store the new tag. The walk object holds what the leagues
 * share, namely the download buffer, the HTTP session, the document writer and the progress. An
 * empty optional passed upwards means the run goes on, while an outcome ends it at once. The time
 * of the update is stored only after the last league, so a run that ends early leaves the earlier
 * time standing.
 */
#include "update/open_data_run.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "data/database.h"
#include "platform/clock.h"
#include "platform/http.h"
#include "sampledata/openfootball_import.h"
#include "update/document_writer.h"
#include "update/download_buffer.h"
#include "update/open_data_catalogue.h"
#include "update/open_data_fetch.h"
#include "update/open_data_lists.h"
#include "update/open_data_state.h"
#include "update/update_stop.h"

namespace {

// The selected leagues the catalogue knows, in ascending order; false when the choice cannot be
// read.
bool SelectedLeagues(CDatabase& database, std::vector<const OpenDataLeague*>& leagues) {
  CRowset rowset(database);
  if (!rowset.Execute(L"SELECT league FROM selectedleagues WHERE selected=1 ORDER BY league ASC")) {
    return false;
  }
  rowset.ForEachRow([&] {
    int id = 0;
    rowset.IntOf(L"league", id);
    // A selected league without a catalogue entry is passed over. The list may therefore end up
    // empty, and the run then still finishes and stores its time.
    if (const OpenDataLeague* league = OpenDataLeagueById(id)) leagues.push_back(league);
  });
  return true;
}

// Serves a single Run, since the progress and answered_ are not reset. The database, source and
// report are held by reference and must outlive it.
class OpenDataWalk {
 public:
  OpenDataWalk(CDatabase& database, const OpenDataSource& source, UpdateReport& report)
      : database_(database), source_(source), report_(report), documents_(database) {
    // The date is taken once, so a run that passes midnight still picks every league's season by
    // the same day.
    GetLocalTime(&today_);
  }

  UpdateOutcome Run(const std::vector<const OpenDataLeague*>& leagues) {
    progress_.documentsTotal = static_cast<std::int64_t>(leagues.size());
    report_.Progress(progress_);
    for (const OpenDataLeague* league : leagues) {
      if (UpdateStopRequested()) return UpdateOutcome::kStopped;
      if (const std::optional<UpdateOutcome> failed = UpdateLeague(*league)) return *failed;
      ++progress_.documentsDone;
      // Clears the byte counts of the file just handled, so the next league does not start with
      // them; -1 stands for a size not known.
      progress_.bytesDone = 0;
      progress_.bytesTotal = -1;
      report_.Progress(progress_);
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (!StoreLastOpenDataUpdate(database_, now)) return UpdateOutcome::kDatabaseFailed;
    return UpdateOutcome::kFinished;
  }

 private:
  // The outcome that ends the run, or nothing when the league's current file is applied, was
  // unchanged or is not there yet.
  std::optional<UpdateOutcome> UpdateLeague(const OpenDataLeague& league) {
    const int season = CurrentOpenDataSeason(league, today_.wYear, today_.wMonth);
    // The first path that is not missing decides. With two paths, a 404 for the first leads to the
    // second, and a 404 for both ends the loop without an outcome, so the run moves on to the next
    // league.
    for (const std::string& path : OpenDataSeasonPaths(league, season)) {
      const std::string file = league.repository + "/" + path;
      // The tag is looked up under repository and path together, so each of a season's files has a
      // tag of its own.
      const OpenDataFetch fetch = Fetch(league.repository, path, StoredFileTag(database_, file));
      // Must come before the switch: a stopped fetch reports kFailed, which would otherwise end
      // the run as kDataFileFailed.
      if (UpdateStopRequested()) return UpdateOutcome::kStopped;
      // A missing or failed file counts as an answer too; only kNoAnswer does not.
      if (fetch.result != OpenDataFetchResult::kNoAnswer) Answered();
      switch (fetch.result) {
        case OpenDataFetchResult::kMissing:
          continue;
        case OpenDataFetchResult::kUnchanged:
          return std::nullopt;
        case OpenDataFetchResult::kNoAnswer:
          return UpdateOutcome::kNoConnection;
        case OpenDataFetchResult::kFailed:
          return UpdateOutcome::kDataFileFailed;
        case OpenDataFetchResult::kWhole:
          return ApplyFile(league, file, fetch.etag);
      }
    }
    return std::nullopt;
  }

  OpenDataFetch Fetch(const std::string& repository, const std::string& path,
                      const std::string& knownTag) {
    // A base address of the repository's own goes before the common one.
    const auto own = source_.repositoryBases.find(repository);
    const std::string& base = own != source_.repositoryBases.end() ? own->second : source_.base;
    return FetchOpenDataFile(
        OpenDataAddress(base, repository, path), knownTag, buffer_,
        [this](std::int64_t received, std::int64_t announced) {
          progress_.bytesDone = received;
          progress_.bytesTotal = announced;
          report_.Progress(progress_);
        },
        &session_);
  }

  // Shows the status once per run, however many files answer.
  void Answered() {
    if (answered_) return;
    answered_ = true;
    report_.Status(kUpdateStatusIndexReceived);
  }

  // Reads the file as the tool reads it and applies every document it gives, then keeps its tag.
  std::optional<UpdateOutcome> ApplyFile(const OpenDataLeague& league, const std::string& file,
                                         const std::string& etag) {
    // Built anew for each file, because this league's result file and name are added to it and
    // must not reach the next league's import.
    ImportSources sources = OpenDataListSources();
    sources.results.push_back(ImportFile{file, std::string(buffer_.View()), league.id});
    // The league keeps the name it has in the catalogue, which the sample's leagues have too,
    // whatever the heading of this season's file calls it.
    sources.leagueNames[league.id] = league.name;
    std::vector<ImportedDocument> documents;
    std::vector<std::string> notes;
    std::string error;
    if (!ImportOpenFootball(sources, documents, notes, error)) {
      return UpdateOutcome::kDataFileRefused;
    }
    for (const ImportedDocument& document : documents) {
      if (UpdateStopRequested()) return UpdateOutcome::kStopped;
      if (const std::optional<UpdateOutcome> failed = documents_.Apply(document.bytes)) {
        return failed;
      }
    }
    // An answer without an ETag leaves nothing to store, and the league still counts as done.
    // Storing comes after the loop because a tag kept too early would make the next run take a
    // half-applied file for unchanged.
    if (!etag.empty() && !StoreFileTag(database_, file, etag)) {
      return UpdateOutcome::kDatabaseFailed;
    }
    return std::nullopt;
  }

  CDatabase& database_;
  const OpenDataSource& source_;
  UpdateReport& report_;
  CDocumentWriter documents_;
  CDownloadBuffer buffer_;
  // One session for the run: the files of one repository's host share a connection.
  platform::HttpSession session_;
  SYSTEMTIME today_{};
  UpdateProgress progress_;
  bool answered_ = false;
};

}  // namespace

UpdateOutcome RunOpenDataUpdate(CDatabase& database, const OpenDataSource& source,
                                UpdateReport& report) {
  std::vector<const OpenDataLeague*> leagues;
  if (!SelectedLeagues(database, leagues)) return UpdateOutcome::kNoLeagues;
  report.Status(kUpdateStatusConnecting);
  return OpenDataWalk(database, source, report).Run(leagues);
}
