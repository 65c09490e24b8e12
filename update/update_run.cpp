#include "update/update_run.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/favourites.h"
#include "app/main_window.h"
#include "app/vo_registry.h"
#include "data/database.h"
#include "league/settings.h"
#include "platform/common_controls.h"
#include "platform/server_address.h"
#include "platform/window.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"
#include "update/download_buffer.h"
#include "update/http_get.h"
#include "update/update_stop.h"

namespace {

// The one run of the process and the controls it reports to. The lock is never held while a
// window function runs: sends wait for the window thread, which takes the lock itself.
struct RunState {
  std::mutex mutex;
  bool running = false;
  std::thread worker;  // the latest worker, joined by whoever next starts or waits for a run
  HWND status = nullptr;
  HWND progress = nullptr;
  // What the current run has shown, for controls attached while it is in progress.
  std::optional<std::wstring> statusText;
  std::optional<LPARAM> range;
  std::optional<WPARAM> position;
  // Windows of threads in WaitForUpdateRun, posted to when the run ends.
  std::vector<HWND> waiters;
};

// Never destroyed: a worker may still be ending while the process exits.
RunState& TheRun() {
  static auto* state = new RunState;
  return *state;
}

using Lock = std::lock_guard<std::mutex>;

void ShowStatus(const std::wstring& text) {
  RunState& run = TheRun();
  HWND status = nullptr;
  {
    Lock lock(run.mutex);
    run.statusText = text;
    status = run.status;
  }
  if (status != nullptr)
    SendMessageW(status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ShowRange(int maximum) {
  const LPARAM range = MAKELPARAM(0, static_cast<WORD>(std::clamp(maximum, 0, 0xFFFF)));
  RunState& run = TheRun();
  HWND progress = nullptr;
  {
    Lock lock(run.mutex);
    run.range = range;
    progress = run.progress;
  }
  if (progress != nullptr) SendMessageW(progress, PBM_SETRANGE, 0, range);
}

void ShowPosition(int position) {
  const auto wParam = static_cast<WPARAM>(std::max(position, 0));
  RunState& run = TheRun();
  HWND progress = nullptr;
  {
    Lock lock(run.mutex);
    run.position = wParam;
    progress = run.progress;
  }
  if (progress != nullptr) SendMessageW(progress, PBM_SETPOS, wParam, 0);
}

// The selected leagues, each followed by ';', in ascending order; false when they cannot be read.
bool SelectedLeagues(std::wstring& list) {
  CRowset rowset;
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
bool StoreMark(const std::wstring& mark) {
  CTransaction transaction;
  if (!transaction.Active()) return false;
  SetLastChange(ProcessDatabase(), mark);
  return transaction.Commit();
}

// The run's text for a document that was not applied.
std::wstring NotApplied(ApplyFailure failure) {
  switch (failure) {
    case ApplyFailure::kDatabaseUnavailable:
      return kUpdateStatusDatabaseFailed;
    case ApplyFailure::kStopped:
      return kUpdateStatusStopped;
    case ApplyFailure::kRefused:
      break;
  }
  return kUpdateStatusDataFileRefused;
}

// The run's documents are written through a connection of their own to the process database's
// file. While one is being applied, the window thread's statements run beside it on the process
// connection, reading what was committed before it; a result the user saves meanwhile waits for
// the document's write lock and is a transaction of its own, never part of the document's, so
// it stays whether the document commits or rolls back. Without a file to open (the process
// database is closed) the documents go to the process connection, which then refuses them.
// The index names the server of each data file as "host" or "host:port"; one the address
// rules do not take goes to port 80 as written, and the download refuses what is no host.
HttpGetResult GetDataFile(const std::wstring& server, const std::wstring& file,
                          CDownloadBuffer& buffer) {
  const std::optional<ServerAddress> address = ParseServerAddress(server);
  if (!address) return HttpGetDocument(server, file, buffer);
  return HttpGetDocument(address->host, address->port, file, buffer);
}

class DocumentConnection {
 public:
  DocumentConnection() {
    own_.SetBusyWait(ProcessDatabase().BusyWait());
    const std::wstring path = ProcessDatabase().Path();
    opened_ = !path.empty() && own_.Open(path);
  }
  CDatabase& Get() { return opened_ ? own_ : ProcessDatabase(); }

 private:
  CDatabase own_;
  bool opened_ = false;
};

// Walks the index's entries. Returns the run's final text. The progress is sent to the window
// thread only between documents: a document's transaction holds the connection, and a window
// thread waiting for it could not take the message.
std::wstring ApplyIndex(const CDataTable& index, CDownloadBuffer& buffer) {
  CDataTable data;
  DocumentConnection connection;
  int rowsDone = 0;
  for (CDataRow entry = index.BeginRows(); !entry.AtEnd(); entry.Next()) {
    if (UpdateStopRequested()) return kUpdateStatusStopped;
    buffer.Clear();
    const std::wstring type = entry.ValueOf(L"type");
    if (type == L"data") {
      const std::wstring server = entry.ValueOf(L"server");
      if (server.empty()) return kUpdateStatusFinished;
      // A file that did not arrive whole is a file that could not be fetched: applied, its cut
      // row would lose the fields it never received, and the mark must not move past it.
      const HttpGetResult got = GetDataFile(server, entry.ValueOf(L"file"), buffer);
      if (UpdateStopRequested()) return kUpdateStatusStopped;
      if (got != HttpGetResult::kWhole) return kUpdateStatusDataFileFailed;
      data.Reset();
      // A file without rows still creates its table, so the parse result does not matter; one
      // there is no memory for could not be read, as a cut one.
      if (!data.Parse(buffer.Data()) && data.OutOfMemory()) return kUpdateStatusDataFileFailed;
      ApplyFailure failure = ApplyFailure::kRefused;
      if (!ApplyDataTable(connection.Get(), data, &failure)) return NotApplied(failure);
    } else if (type == L"lastchange") {
      if (!StoreMark(entry.ValueOf(L"server"))) return kUpdateStatusDatabaseFailed;
    }
    ++rowsDone;
    ShowPosition(rowsDone);
  }
  return kUpdateStatusFinished;
}

// Ends the run: from here on the worker touches nothing that anyone waits for.
void FinishRun() {
  RunState& run = TheRun();
  std::vector<HWND> waiters;
  {
    Lock lock(run.mutex);
    run.running = false;
    waiters = run.waiters;
  }
  for (HWND waiter : waiters)
    PostMessageW(waiter, WM_NULL, 0, 0);
}

constexpr wchar_t kWaiterClassName[] = L"ScorelaneUpdateWaiter";

// A hidden window on the calling thread that the run's end is posted to, so a thread waiting in
// its message queue wakes up.
HWND CreateWaiterWindow() {
  static const ATOM registered = [] {
    WNDCLASSW windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kWaiterClassName;
    return RegisterClassW(&windowClass);
  }();
  static_cast<void>(registered);
  return CreateWindowExW(0, kWaiterClassName, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// Runs what the worker sends to this thread until the run has ended. The wake-up the run's end
// posts is the only posted message taken off the queue.
void RunSentMessagesUntilRunEnds(HWND waiter) {
  RunState& run = TheRun();
  std::optional<int> quitCode;
  for (;;) {
    {
      Lock lock(run.mutex);
      if (!run.running) break;
    }
    MSG msg;
    if (GetMessageW(&msg, waiter, 0, 0) == 0) quitCode = static_cast<int>(msg.wParam);
  }
  if (quitCode) PostQuitMessage(*quitCode);
}

void JoinEndedWorker() {
  RunState& run = TheRun();
  std::thread ended;
  {
    Lock lock(run.mutex);
    if (run.running) return;
    ended = std::move(run.worker);
  }
  if (ended.joinable()) ended.join();
}

}  // namespace

std::wstring UpdateServerHost() {
  return UpdateServerSetting();
}

std::wstring RunUpdate(const std::wstring& server, const std::wstring& path) {
  const std::wstring mark = GetLastChange(ProcessDatabase());
  std::wstring leagues;
  if (!SelectedLeagues(leagues)) return kUpdateStatusNoLeagues;
  ShowStatus(Translate(kUpdateStatusConnecting));

  const std::optional<ServerAddress> address = ParseServerAddress(server);
  if (!address) return kUpdateStatusNoConnection;
  CDownloadBuffer buffer;
  const std::wstring request = path + L"?lastchange=" + mark + L"&leagues=" + leagues;
  const bool sent = HttpGet(address->host, address->port, request, buffer);
  if (UpdateStopRequested()) return kUpdateStatusStopped;
  if (!sent) return kUpdateStatusNoConnection;
  ShowStatus(Translate(kUpdateStatusIndexReceived));

  CDataTable index;
  if (!index.Parse(buffer.Data())) return kUpdateStatusFinished;
  ShowRange(index.RowCount());
  ShowPosition(0);
  return ApplyIndex(index, buffer);
}

DWORD UpdateThread(const std::wstring& server) {
  const std::wstring result = RunUpdate(server, kUpdateIndexPath);
  ShowStatus(Translate(result));
  // The leagues the run brought belong in the menu bar's popup now.
  MakeMenuBarAnewSoon();
  return 1;
}

bool StartUpdateThread(const std::wstring& server) {
  RunState& run = TheRun();
  Lock lock(run.mutex);
  if (run.running) return false;
  // A stop asked of an earlier run does not reach this one.
  ResetUpdateStop();
  // The previous worker has passed its end (running is false), so this join is brief, and it
  // needs nothing that this lock guards.
  if (run.worker.joinable()) run.worker.join();
  run.statusText.reset();
  run.range.reset();
  run.position.reset();
  try {
    run.worker = std::thread([server] {
      UpdateThread(server);
      FinishRun();
    });
  } catch (const std::system_error&) {
    return false;
  }
  run.running = true;
  return true;
}

void AttachUpdateControls(HWND status, HWND progress) {
  RunState& run = TheRun();
  std::optional<std::wstring> text;
  std::optional<LPARAM> range;
  std::optional<WPARAM> position;
  {
    Lock lock(run.mutex);
    run.status = status;
    run.progress = progress;
    if (!run.running) return;
    text = run.statusText;
    range = run.range;
    position = run.position;
  }
  if (text && status != nullptr) {
    SendMessageW(status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text->c_str()));
  }
  if (progress == nullptr) return;
  if (range) SendMessageW(progress, PBM_SETRANGE, 0, *range);
  if (position) SendMessageW(progress, PBM_SETPOS, *position, 0);
}

void DetachUpdateControls(HWND status) {
  RunState& run = TheRun();
  Lock lock(run.mutex);
  if (run.status != status) return;
  run.status = nullptr;
  run.progress = nullptr;
}

bool UpdateRunInProgress() {
  RunState& run = TheRun();
  Lock lock(run.mutex);
  return run.running;
}

void WaitForUpdateRun() {
  RunState& run = TheRun();
  const HWND waiter = UpdateRunInProgress() ? CreateWaiterWindow() : nullptr;
  bool waiting = false;
  if (waiter != nullptr) {
    Lock lock(run.mutex);
    if (run.running) {
      run.waiters.push_back(waiter);
      waiting = true;
    }
  }
  if (waiting) {
    RunSentMessagesUntilRunEnds(waiter);
    Lock lock(run.mutex);
    std::erase(run.waiters, waiter);
  }
  if (waiter != nullptr) DestroyWindow(waiter);
  // Without a window to be woken through (none could be made), keep looking.
  while (UpdateRunInProgress()) {
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_NULL + 1, WM_NULL + 1, PM_NOREMOVE);
    std::this_thread::yield();
  }
  JoinEndedWorker();
}
