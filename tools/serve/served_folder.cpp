#include "tools/serve/served_folder.h"

#include <cstring>
#include <utility>

namespace {

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

ServedFolder::ReadResult ResultOf(platform::ReadStatus status) {
  switch (status) {
    case platform::ReadStatus::kRead:
      return ServedFolder::ReadResult::kRead;
    case platform::ReadStatus::kMissing:
      return ServedFolder::ReadResult::kMissing;
    case platform::ReadStatus::kNotAFile:
      return ServedFolder::ReadResult::kNotAFile;
    case platform::ReadStatus::kFailed:
      break;
  }
  return ServedFolder::ReadResult::kFailed;
}

}  // namespace

bool ServedFolder::Open(const std::string& path, std::string& error) {
  int why = 0;
  platform::FileDescriptor folder = platform::OpenFolder(path, why);
  if (!folder.IsOpen()) {
    error = "cannot open the folder " + path + ": " + std::strerror(why);
    return false;
  }
  folder_ = std::move(folder);
  path_ = path;
  return true;
}

ServedFolder::ReadResult ServedFolder::Read(std::string_view name, std::string& bytes) const {
  bytes.clear();
  if (!IsPlainName(name)) return ReadResult::kMissing;
  platform::ReadOptions options;
  options.plainFileOnly = true;
  return ResultOf(
      platform::ReadWholeFileAt(folder_.Get(), std::string(name), bytes, options).status);
}

bool ServedFolder::Write(std::string_view name, std::string_view bytes, std::string& error) const {
  const std::string file(name);
  if (!IsPlainName(name)) {
    error = "\"" + file + "\" is not a file name";
    return false;
  }
  const platform::WriteResult written = platform::ReplaceFileAt(folder_.Get(), file, bytes, 0644);
  if (written.error == 0) return true;
  const std::string why = std::strerror(written.error);
  switch (written.failed) {
    case platform::WriteStep::kCreate:
      error = "cannot write in " + path_ + ": " + why;
      break;
    case platform::WriteStep::kRename:
      error = "cannot replace " + path_ + "/" + file + ": " + why;
      break;
    default:
      error = "cannot write " + path_ + "/" + file + ": " + why;
  }
  return false;
}
