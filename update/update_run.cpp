#include "update/update_run.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "data/database.h"
#include "league/settings.h"
#include "platform/http.h"
#include "platform/server_address.h"
#include "update/data_table.h"
#include "update/document_writer.h"
#include "update/download_buffer.h"
#include "update/http_get.h"
#include "update/request_target.h"
#include "update/update_stop.h"

namespace {

constexpr int kHttpPort = 80;

// The selected leagues, each followed by ';', in ascending order; false when they cannot be read.
bool SelectedLeagues(CDatabase& database, std::wstring& list) {
  CRowset rowset(database);
  if (!rowset.Execute(L"SELECT league FROM selectedleagues WHERE selected=1 ORDER BY league ASC")) {
    return false;
  }
  rowset.ForEachRow([&] {
    int league = 0;
    rowset.IntOf(L"league", league);
    std::wstring longer = fmt::sprintf(L"%s%d;", list, league);
    if (longer.size() > kMaxLeagueListLength) return false;
    list = std::move(longer);
    return true;
  });
  return true;
}

// Stores the mark in a write transaction of its own, so that two runs storing at once cannot
// both add it; false when the database's lock did not come.
bool StoreMark(CDatabase& database, const std::wstring& mark) {
  CTransaction transaction(database);
  if (!transaction.Active()) return false;
  SetLastChange(database, mark);
  return transaction.Commit();
}

// A mark with a control character in it would poison every later request; such a mark is none.
bool IsStorableMark(const std::wstring& mark) {
  return std::ranges::none_of(mark, [](wchar_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); });
}

// The index names the server of each data file as "host" or "host:port"; one the address rules
// do not take goes to port 80 as written, and the download refuses what is no host.
DocumentTransfer GetDataFile(const std::wstring& server, const std::wstring& file,
                             CDownloadBuffer& buffer, const FetchProgress& onProgress,
                             platform::HttpSession& session) {
  const std::optional<ServerAddress> address = ParseServerAddress(server);
  const std::wstring target = EncodeRequestTarget(file);
  if (!address) {
    return FetchDocument(server, kHttpPort, target, buffer, onProgress, kMaxDocumentSize, &session);
  }
  return FetchDocument(address->host, address->port, target, buffer, onProgress, kMaxDocumentSize,
                       &session);
}

// Walks the index's entries, then stores its mark.
class IndexWalk {
 public:
  IndexWalk(CDatabase& database, const CDataTable& index, CDownloadBuffer& buffer,
            platform::HttpSession& session, UpdateReport& report)
      : database_(database),
        index_(index),
        buffer_(buffer),
        session_(session),
        report_(report),
        documents_(database) {
    progress_.documentsTotal = index.RowCount();
  }

  UpdateOutcome Run() {
    report_.Progress(progress_);
    for (CDataRow entry = index_.BeginRows(); !entry.AtEnd(); entry.Next()) {
      if (UpdateStopRequested()) return UpdateOutcome::kStopped;
      buffer_.Clear();
      const std::wstring type = entry.ValueOf(L"type");
      if (type == L"data") {
        // A data entry without a server ends the walk; what follows it, and so the mark, stays
        // for a later run.
        if (entry.ValueOf(L"server").empty()) return UpdateOutcome::kFinished;
        if (const std::optional<UpdateOutcome> failed = ApplyDataFile(entry)) return *failed;
      } else if (type == L"lastchange") {
        TakeMark(entry.ValueOf(L"server"));
      }
      ++progress_.documentsDone;
      progress_.bytesDone = 0;
      progress_.bytesTotal = -1;
      report_.Progress(progress_);
    }
    if (mark_ && !StoreMark(database_, *mark_)) return UpdateOutcome::kDatabaseFailed;
    return UpdateOutcome::kFinished;
  }

 private:
  // The outcome that ends the run, or nothing when the file was applied.
  std::optional<UpdateOutcome> ApplyDataFile(const CDataRow& entry) {
    const DocumentTransfer transfer = GetDataFile(
        entry.ValueOf(L"server"), entry.ValueOf(L"file"), buffer_,
        [this](std::int64_t received, std::int64_t announced) {
          progress_.bytesDone = received;
          progress_.bytesTotal = announced;
          report_.Progress(progress_);
        },
        session_);
    if (UpdateStopRequested()) return UpdateOutcome::kStopped;
    // A file that is not one whole document is a file that could not be fetched: applied, a cut
    // row would lose the fields it never received, and the mark must not move past it.
    if (!IsWholeDocument(transfer, buffer_.View())) return UpdateOutcome::kDataFileFailed;
    return documents_.Apply(buffer_.View());
  }

  // The last mark the index names is the one stored; one that cannot be stored leaves the
  // stored one as it is.
  void TakeMark(const std::wstring& mark) {
    if (IsStorableMark(mark)) {
      mark_ = mark;
    } else {
      mark_.reset();
    }
  }

  CDatabase& database_;
  const CDataTable& index_;
  CDownloadBuffer& buffer_;
  platform::HttpSession& session_;
  UpdateReport& report_;
  CDocumentWriter documents_;
  UpdateProgress progress_;
  std::optional<std::wstring> mark_;
};

}  // namespace

UpdateOutcome RunUpdate(CDatabase& database, const std::wstring& server, const std::wstring& path,
                        UpdateReport& report) {
  const std::wstring mark = GetLastChange(database);
  std::wstring leagues;
  if (!SelectedLeagues(database, leagues)) return UpdateOutcome::kNoLeagues;
  report.Status(kUpdateStatusConnecting);

  const std::optional<ServerAddress> address = ParseServerAddress(server);
  if (!address) return UpdateOutcome::kNoConnection;
  CDownloadBuffer buffer;
  // One session for the run: the index and the documents on the same server share a connection.
  platform::HttpSession session;
  const std::wstring request =
      EncodeRequestTarget(path + L"?lastchange=" + EncodeQueryValue(mark) + L"&leagues=" + leagues);
  const DocumentTransfer transfer = FetchDocument(address->host, address->port, request, buffer,
                                                  nullptr, kMaxDocumentSize, &session);
  if (UpdateStopRequested()) return UpdateOutcome::kStopped;
  if (!IsWholeDocument(transfer, buffer.View())) return UpdateOutcome::kNoConnection;
  report.Status(kUpdateStatusIndexReceived);

  CDataTable index;
  if (!index.ParseWhole(buffer.View())) return UpdateOutcome::kFinished;
  return IndexWalk(database, index, buffer, session, report).Run();
}
