#include "update/update_worker.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/update_server_setting.h"
#include "data/database.h"
#include "league/settings.h"
#include "platform/common_controls.h"
#include "platform/mutex.h"
#include "platform/text.h"
#include "platform/window.h"
#include "update/open_data_run.h"
#include "update/open_data_state.h"
#include "update/update_run.h"
#include "update/update_run_state.h"

namespace {

using Lock = platform::MutexLock;

// A data file on its way counts this many steps of the bar.
constexpr std::int64_t kStepsPerDocument = 1000;

struct BarPlace {
  int maximum = 0;
  int position = 0;
};

int ClampToInt(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

// Where the bar stands for the progress: entries between files, thousandths of an entry while
// a file that announced its length arrives (when the finer range fits the bar).
BarPlace PlaceOf(const UpdateProgress& progress) {
  const std::int64_t total = progress.documentsTotal;
  const bool fine =
      progress.bytesDone > 0 && progress.bytesTotal > 0 && total <= INT_MAX / kStepsPerDocument;
  if (!fine) return {ClampToInt(total), ClampToInt(progress.documentsDone)};
  const std::int64_t share =
      std::min(progress.bytesDone, progress.bytesTotal) * kStepsPerDocument / progress.bytesTotal;
  return {ClampToInt(total * kStepsPerDocument),
          ClampToInt(progress.documentsDone * kStepsPerDocument + share)};
}

// The report of the window's run: what it tells goes to the attached controls and is kept for
// controls attached later.
class ControlsReport final : public UpdateReport {
 public:
  void Status(const wchar_t* key) override {
    const std::wstring text = Translate(key);
    UpdateRunState& run = TheUpdateRunState();
    HWND status = nullptr;
    {
      Lock lock(run.mutex);
      run.statusText = text;
      status = run.status;
    }
    if (status != nullptr)
      SendMessageW(status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }

  void Progress(const UpdateProgress& progress) override {
    place_ = PlaceOf(progress);
    UpdateRunState& run = TheUpdateRunState();
    {
      Lock lock(run.mutex);
      run.maximum = place_.maximum;
      run.position = place_.position;
    }
    // A bar is told a new range at once, and a new position once it has moved a thousandth of
    // the range or reached its end: the many reads of a long download and the entries of a
    // long index cost a send only when the bar visibly moves.
    const int step = std::max(1, place_.maximum / 1000);
    const bool due = sentMaximum_ != place_.maximum || place_.position == place_.maximum ||
                     !sentPosition_ || std::abs(*sentPosition_ - place_.position) >= step;
    if (due) Send();
  }

  // Tells the bar where the run left it, should the latest move not have been due.
  void Flush() {
    if (sentMaximum_ && (sentMaximum_ != place_.maximum || sentPosition_ != place_.position)) {
      Send();
    }
  }

 private:
  void Send() {
    const bool newRange = sentMaximum_ != place_.maximum;
    sentMaximum_ = place_.maximum;
    sentPosition_ = place_.position;
    UpdateRunState& run = TheUpdateRunState();
    HWND bar = nullptr;
    {
      Lock lock(run.mutex);
      bar = run.progress;
    }
    if (bar == nullptr) return;
    if (newRange) SendMessageW(bar, PBM_SETRANGE32, 0, place_.maximum);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(place_.position), 0);
  }

  BarPlace place_;
  std::optional<int> sentMaximum_;
  std::optional<int> sentPosition_;
};

// Ends the run: from here on the worker touches nothing that anyone waits for.
void FinishRun() {
  UpdateRunState& run = TheUpdateRunState();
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
  UpdateRunState& run = TheUpdateRunState();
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
  UpdateRunState& run = TheUpdateRunState();
  std::thread ended;
  {
    Lock lock(run.mutex);
    if (run.running) return;
    ended = std::move(run.worker);
  }
  if (ended.joinable()) ended.join();
}

OpenDataSource OpenDataSetting() {
  OpenDataSource source;
  source.base = platform::ToUtf8(OpenDataBaseSetting());
  return source;
}

void ShowFreshness() {
  UpdateRunState& run = TheUpdateRunState();
  HWND freshness = nullptr;
  {
    Lock lock(run.mutex);
    freshness = run.freshness;
  }
  if (freshness == nullptr) return;
  const std::wstring line = OpenDataFreshnessLine(ProcessDatabase());
  SendMessageW(freshness, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

}  // namespace

std::wstring UpdateServerHost() {
  return UpdateServerSetting();
}

DWORD UpdateThread(const std::wstring& server) {
  ControlsReport report;
  const UpdateOutcome outcome =
      server.empty() ? RunOpenDataUpdate(ProcessDatabase(), OpenDataSetting(), report)
                     : RunUpdate(ProcessDatabase(), server, kUpdateIndexPath, report);
  report.Flush();
  report.Status(UpdateStatusText(outcome));
  ShowFreshness();
  return 1;
}

bool StartUpdateThread(const std::wstring& server, std::function<void()> ended) {
  UpdateRunState& run = TheUpdateRunState();
  Lock lock(run.mutex);
  if (run.running) return false;
  // A stop asked of an earlier run does not reach this one.
  run.stopRequested = false;
  // The previous worker has passed its end (running is false), so this join is brief, and it
  // needs nothing that this lock guards.
  if (run.worker.joinable()) run.worker.join();
  run.statusText.reset();
  run.maximum.reset();
  run.position.reset();
  try {
    run.worker = std::thread([server, ended = std::move(ended)] {
      UpdateThread(server);
      if (ended) ended();
      FinishRun();
    });
  } catch (const std::system_error&) {
    return false;
  }
  run.running = true;
  return true;
}

void AttachUpdateControls(HWND status, HWND progress, HWND freshness) {
  UpdateRunState& run = TheUpdateRunState();
  std::optional<std::wstring> text;
  std::optional<int> maximum;
  std::optional<int> position;
  {
    Lock lock(run.mutex);
    run.status = status;
    run.progress = progress;
    run.freshness = freshness;
    if (!run.running) return;
    text = run.statusText;
    maximum = run.maximum;
    position = run.position;
  }
  if (text && status != nullptr) {
    SendMessageW(status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text->c_str()));
  }
  if (progress == nullptr) return;
  if (maximum) SendMessageW(progress, PBM_SETRANGE32, 0, *maximum);
  if (position) SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(*position), 0);
}

void DetachUpdateControls(HWND status) {
  UpdateRunState& run = TheUpdateRunState();
  Lock lock(run.mutex);
  if (run.status != status) return;
  run.status = nullptr;
  run.progress = nullptr;
  run.freshness = nullptr;
}

bool UpdateRunInProgress() {
  UpdateRunState& run = TheUpdateRunState();
  Lock lock(run.mutex);
  return run.running;
}

void WaitForUpdateRun() {
  UpdateRunState& run = TheUpdateRunState();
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
