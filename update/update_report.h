// What an update run tells while it goes: its status texts and its progress. The run calls the
// report on its own thread; the update page shows it in its controls, the command-line tool
// prints it.
#pragma once

#include <cstdint>

struct UpdateProgress {
  // Index entries handled, of the index's entries.
  std::int64_t documentsDone = 0;
  std::int64_t documentsTotal = 0;
  // Of the data file on its way: the bytes received and its announced length (-1 when it
  // announced none). 0 and -1 between files.
  std::int64_t bytesDone = 0;
  std::int64_t bytesTotal = -1;
};

class UpdateReport {
 public:
  virtual ~UpdateReport() = default;
  // The run has reached a state; key is its untranslated text (kUpdateStatusConnecting,
  // kUpdateStatusIndexReceived). The run's final text is its outcome's (UpdateStatusText).
  virtual void Status(const wchar_t* key) = 0;
  // Told once the index is read (0 of its entries), as each data file arrives, and after every
  // entry; never while a document is being applied.
  virtual void Progress(const UpdateProgress& progress) = 0;
};
