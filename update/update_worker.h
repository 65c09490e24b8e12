// The update run of the window: RunUpdate on a worker thread of its own, on the process
// database, reporting to the update page's controls through window messages.
//
// The texts the run shows on the way (translated) and its progress reach the attached controls
// (see AttachUpdateControls) only by SendMessageW, which waits for the controls' thread, so that
// thread must keep handling messages while a run is in progress. The progress bar counts the
// index's entries; while a data file that announced its length arrives, it counts thousandths
// of an entry, so a long download moves it too.
//
// StartUpdateThread runs UpdateThread on a worker thread of its own. At most one run is in
// progress at a time; nothing needs to wait for it, but WaitForUpdateRun lets a caller (tests, an
// orderly shutdown) see it end.
#pragma once

#include <functional>
#include <string>

#include "platform/win_types.h"

// The update server of the registry setting (UpdateServerSetting): "host" or "host:port", or
// empty for the open data.
std::wstring UpdateServerHost();

// The worker's procedure: RunUpdate on the process database with server and the index path, or
// with no server (empty) RunOpenDataUpdate from the base address of the registry setting
// (OpenDataBaseSetting); then the translated text of its outcome on the status label, and the
// line of when the data were last brought up to date on the freshness label. Returns 1.
DWORD UpdateThread(const std::wstring& server);

// Lowers the stop flag and starts UpdateThread(server) on a new thread, which calls ended (when
// given) once the run's final text is shown, and returns true; false, with nothing started,
// when a run is already in progress (or no thread can be had).
bool StartUpdateThread(const std::wstring& server, std::function<void()> ended = nullptr);

// Makes these the controls that runs report to from now on (any may be nullptr). When a run
// is in progress, they show its latest status text and progress at once. Call on the controls'
// own thread.
void AttachUpdateControls(HWND status, HWND progress, HWND freshness = nullptr);
// Stops runs from reporting to the controls attached with this status label; controls attached
// since then stay.
void DetachUpdateControls(HWND status);

// From StartUpdateThread until the worker has shown its final text.
bool UpdateRunInProgress();

// Returns once no run is in progress and its worker thread has ended. Meanwhile it runs the
// messages sent to the calling thread (the worker's sends to controls of this thread) but
// dispatches no posted message; a quit message that arrives is put back afterwards.
void WaitForUpdateRun();
