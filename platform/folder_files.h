// A set of files written into a folder at once: another process, or a crash at any moment,
// finds the folder as it was or with every new file complete in it, never some of them.
//
// ReplaceFolderFiles builds the new folder beside the target (hidden, ".name.123456789.new"):
// hard links to the entries of the target that no new file replaces, and the new files, written
// without an fsync each. One syncfs then makes all of it durable, an exchange of the two names
// (or a rename, when there is no target yet) puts the new folder in place, an fsync of the
// parent makes that durable, and the old folder is removed. The folder keeps its mode.
//
// Where a folder cannot be exchanged whole (it holds a folder of its own, it is a mount point,
// its file system has no hard links or no exchange), each file is written to a temporary file
// in the target instead, the same single syncfs makes them durable and they are renamed over
// their names. Then a failure before the renames still leaves the folder as it was.
//
// Failures are errno values with the name they concern; the system calls go through
// CurrentFileCalls() (platform/file.h) where that table has them.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FolderFile {
  std::string name;  // a plain name, no '/'
  std::string_view bytes;
};

struct FolderWriteResult {
  int error = 0;     // 0: every file is in the folder and on the disk
  std::string what;  // the path the failed call concerned
  // The folder holds every new file, but removing the old one (or an fsync after the files
  // were in place) failed: the run's files are there.
  bool written = false;
  bool Written() const { return error == 0 || written; }
};

// Writes files into the folder at path (made with its parents when missing), as the header
// says. New files get fileMode, a new folder 0777, less the process's umask.
FolderWriteResult ReplaceFolderFiles(const std::string& path, const std::vector<FolderFile>& files,
                                     mode_t fileMode = 0666);

}  // namespace platform
