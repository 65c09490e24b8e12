#include "tools/serve/served_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace {

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return descriptor_; }
  // Closes now; false when the close reports an error (for a written file: data not stored).
  bool Close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor < 0 || close(descriptor) == 0;
  }

 private:
  int descriptor_;
};

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string TemporaryName(std::string_view name) {
  static thread_local std::mt19937_64 draws{std::random_device{}()};
  std::string temporary(1, '.');
  temporary.append(name).append(".").append(std::to_string(draws() % 1000000000)).append(".new");
  return temporary;
}

}  // namespace

ServedFolder::~ServedFolder() {
  if (descriptor_ >= 0) close(descriptor_);
}

bool ServedFolder::Open(const std::string& path, std::string& error) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) {
    error = "cannot open the folder " + path + ": " + std::strerror(errno);
    return false;
  }
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = descriptor;
  path_ = path;
  return true;
}

ServedFolder::ReadResult ServedFolder::Read(std::string_view name, std::string& bytes) const {
  bytes.clear();
  if (!IsPlainName(name)) return ReadResult::kMissing;
  // Non-blocking, so that a pipe put in a document's place cannot hold the server up.
  Descriptor file(openat(descriptor_, std::string(name).c_str(),
                         O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.Get() < 0) {
    if (errno == ENOENT) return ReadResult::kMissing;
    return errno == ELOOP ? ReadResult::kNotAFile : ReadResult::kFailed;
  }
  struct stat status {};
  if (fstat(file.Get(), &status) != 0) return ReadResult::kFailed;
  if (!S_ISREG(status.st_mode)) return ReadResult::kNotAFile;
  char chunk[65536];
  for (;;) {
    const ssize_t count = read(file.Get(), chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      bytes.clear();
      return ReadResult::kFailed;
    }
    if (count == 0) return ReadResult::kRead;
    bytes.append(chunk, static_cast<std::size_t>(count));
  }
}

bool ServedFolder::Write(std::string_view name, std::string_view bytes, std::string& error) const {
  if (!IsPlainName(name)) {
    error = std::string(name).insert(0, 1, '"') + "\" is not a file name";
    return false;
  }
  const std::string temporary = TemporaryName(name);
  Descriptor file(openat(descriptor_, temporary.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (file.Get() < 0) {
    error = "cannot write in " + path_ + ": " + std::strerror(errno);
    return false;
  }
  if (!WriteAll(file.Get(), bytes) || fsync(file.Get()) != 0 || !file.Close()) {
    error = "cannot write " + path_ + "/" + temporary + ": " + std::strerror(errno);
    unlinkat(descriptor_, temporary.c_str(), 0);
    return false;
  }
  if (renameat(descriptor_, temporary.c_str(), descriptor_, std::string(name).c_str()) != 0) {
    error = "cannot replace " + path_ + "/" + std::string(name) + ": " + std::strerror(errno);
    unlinkat(descriptor_, temporary.c_str(), 0);
    return false;
  }
  return true;
}
