// How an update run ended, and the status text each ending shows. The texts are untranslated:
// their spellings are the keys of their translations, and the ones the run shows on its way
// (kUpdateStatusStart, kUpdateStatusConnecting, kUpdateStatusIndexReceived) belong here too.
#pragma once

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

enum class UpdateOutcome {
  kFinished,         // every entry of the index handled, or an index without entries
  kNoLeagues,        // the league choice could not be read; nothing was asked
  kNoConnection,     // no whole index came: no answer, not a success, not a whole document
  kDataFileFailed,   // a data file did not come as a whole document
  kDataFileRefused,  // a data file named a table or column that is no plain identifier
  kStopped,          // a stop was requested
  kDatabaseFailed,   // a document or the mark could not be written (the lock did not come)
};

// The status text of the outcome, untranslated.
const wchar_t* UpdateStatusText(UpdateOutcome outcome);
