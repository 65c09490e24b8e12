// Running a thread's queue to the end without waiting, for programs on the in-memory display
// (tests, the tool's drive command, benchmarks): nothing arrives from a screen, so once the
// queue is empty, everything that was asked for has happened.
#pragma once

namespace platform::headless {

// What a quit message in the queue does to the run.
enum class AtQuit {
  kStop,      // the quit message is taken and the run ends; what comes after it stays queued
  kContinue,  // the quit message is taken and dropped, and the run goes on to the end
};

// Dispatches what is queued for the calling thread (messages sent from other threads, posted
// messages, then paint requests) until the queue is empty; returns whether a quit message was
// taken. A window that stays invalid however often it is painted keeps the run going for ever.
bool RunQueuedMessages(AtQuit atQuit = AtQuit::kStop);

}  // namespace platform::headless
