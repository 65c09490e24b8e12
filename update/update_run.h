// The update run: asks the update server for an index of what changed since the stored
// last-change mark for the selected leagues, downloads and applies every data file the index
// names, and stores each new mark the index gives, reporting its progress to the update page's
// controls.
//
// RunUpdate performs one run on the calling thread and returns its final status text
// (untranslated); nothing is retried, and a run that fails keeps what it had applied and stored.
// Each document is applied whole or not at all, and a mark is stored only once every document
// before it has been applied: a document the database did not take (its lock did not come)
// ends the run with the old mark kept, so the next run asks for it again.
// The texts it shows on the way and the progress reach the attached controls (see
// AttachUpdateControls) only by SendMessageW, which waits for the controls' thread, so that
// thread must keep handling messages while a run is in progress. Database access is shared with
// the window thread through the process database, which serializes it.
//
// StartUpdateThread runs UpdateThread on a worker thread of its own. At most one run is in
// progress at a time; nothing needs to wait for it, but WaitForUpdateRun lets a caller (the
// command-line tool, tests, an orderly shutdown) see it end.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win_types.h"

inline constexpr wchar_t kUpdateIndexPath[] = L"/admin/scorelane/update.php";

// Status texts, untranslated; the spellings are the keys of their translations.
inline constexpr wchar_t kUpdateStatusStart[] = L"Update";
inline constexpr wchar_t kUpdateStatusConnecting[] = L"Connecting";
inline constexpr wchar_t kUpdateStatusIndexReceived[] = L"Start Update";
inline constexpr wchar_t kUpdateStatusFinished[] = L"Update finished";
inline constexpr wchar_t kUpdateStatusNoLeagues[] = L"Update failes. (Error #1001)";
inline constexpr wchar_t kUpdateStatusNoConnection[] = L"No internet conncetion available";
inline constexpr wchar_t kUpdateStatusDataFileFailed[] = L"Update failes. (Error #1003)";
inline constexpr wchar_t kUpdateStatusDataFileRefused[] = L"Error #1004";
// A stop was requested (RequestUpdateStop) before the run could end of itself.
inline constexpr wchar_t kUpdateStatusStopped[] = L"Update stopped";
// The run's text for a database it cannot use: the league choice cannot be read, or a document
// or a mark cannot be written because another writer kept the database past the busy wait.
inline constexpr const wchar_t* kUpdateStatusDatabaseFailed = kUpdateStatusNoLeagues;

// The league list of an index request holds at most this many characters; a league that would
// not fit whole is left out, with the ones after it.
inline constexpr std::size_t kMaxLeagueListLength = 511;

// The update server of the registry setting (UpdateServerSetting): "host" or "host:port".
std::wstring UpdateServerHost();

// One whole run against server ("host" or "host:port", as ParseServerAddress reads it; port 80
// when none is given), asking for path with the query "?lastchange=MARK&leagues=LIST" appended
// unencoded. A server text that is no address sends nothing: "No internet conncetion
// available". The data files go to the hosts the index names, on port 80. A stop requested
// meanwhile (RequestUpdateStop) ends the run within a fraction of a second with
// kUpdateStatusStopped: the document being applied is rolled back and no later mark is stored.
// Returns one of the status texts above.
std::wstring RunUpdate(const std::wstring& server, const std::wstring& path);

// The worker's procedure: RunUpdate with server and the index path, then the translated result
// on the status label. Returns 1.
DWORD UpdateThread(const std::wstring& server);

// Lowers the stop flag and starts UpdateThread(server) on a new thread and returns true; false,
// with nothing started, when a run is already in progress (or no thread can be had).
bool StartUpdateThread(const std::wstring& server);

// Makes these the controls that runs report to from now on (either may be nullptr). When a run
// is in progress, they show its latest status text and progress at once. Call on the controls'
// own thread.
void AttachUpdateControls(HWND status, HWND progress);
// Stops runs from reporting to the controls attached with this status label; controls attached
// since then stay.
void DetachUpdateControls(HWND status);

// From StartUpdateThread until the worker has shown its final text.
bool UpdateRunInProgress();

// Returns once no run is in progress and its worker thread has ended. Meanwhile it runs the
// messages sent to the calling thread (the worker's sends to controls of this thread) but
// dispatches no posted message; a quit message that arrives is put back afterwards.
void WaitForUpdateRun();
