// A folder opened once, whose files are read and written by plain file names only.
//
// Every access goes through the folder's own descriptor and takes one name without '/', so no
// name can leave the folder, and a symbolic link is never followed: a name that is a link reads
// as kNotAFile, wherever it points. Renaming or replacing the folder's path later does not move
// the server to another folder. Reads and writes may run on any thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"
#include "tools/serve/publish_state.h"

class ServedFolder {
 public:
  ServedFolder() = default;
  ServedFolder(const ServedFolder&) = delete;
  ServedFolder& operator=(const ServedFolder&) = delete;

  // Opens the folder at path; false with error saying why.
  bool Open(const std::string& path, std::string& error);

  const std::string& Path() const { return path_; }

  enum class ReadResult {
    kRead,      // bytes hold the whole file
    kMissing,   // no file of that name
    kNotAFile,  // a link, a folder, a device or a pipe: never read
    kFailed,    // there, but it could not be read
    kChanged,   // read, but it changed while it was read (ReadSteady only)
  };
  // Reads the whole file name into bytes (emptied first).
  ReadResult Read(std::string_view name, std::string& bytes) const;

  // Reads as Read does, and gives the file's stamp, taken on the open file before its bytes; the
  // result is kChanged (bytes emptied) when its size, modification or change time differ after
  // them: a writer was at work on it, and what was read may be part old and part new.
  ReadResult ReadSteady(std::string_view name, std::string& bytes, FileStamp& stamp) const;

  // The stamp of the file name, without reading it; the same results as Read.
  ReadResult Stamp(std::string_view name, FileStamp& stamp) const;

  // Holds the folder's lock (flock on the folder) until the returned descriptor closes, so that
  // publishers in any number of processes take their turns. Not open when the lock cannot be
  // taken; nobody is kept out then.
  platform::FileDescriptor Lock() const;

  // Replaces the file name with bytes at once (platform::ReplaceFileAt): a reader sees the old
  // file or the new one, never a part. False with error when the folder cannot be written.
  bool Write(std::string_view name, std::string_view bytes, std::string& error) const;

 private:
  platform::FileDescriptor folder_;
  std::string path_;
};
