#include "data/database_check.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/connection_lock.h"
#include "data/sql_dialect.h"
#include "platform/file.h"

namespace {

// Long enough for another connection's write to finish; a lock held longer says nothing about
// the pages, so the file then counts as sound.
constexpr int kBusyWaitMilliseconds = 2000;

// Bytes 18 and 19 of the header: the file format versions, 2 for a database in WAL mode.
constexpr std::size_t kWriteVersionOffset = 18;
constexpr std::size_t kReadVersionOffset = 19;
constexpr std::size_t kHeaderSize = 100;

class Connection {
 public:
  Connection() = default;
  ~Connection() { sqlite3_close_v2(db_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3** Out() { return &db_; }
  sqlite3* Get() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

DatabaseCheck Verdict(DatabaseSoundness status, int error = 0) {
  return DatabaseCheck{status, error};
}

DatabaseSoundness SoundnessOf(int code) {
  if (IsLockCode(code)) return DatabaseSoundness::kSound;
  if ((code & 0xFF) == SQLITE_NOTADB) return DatabaseSoundness::kNotADatabase;
  return DatabaseSoundness::kDamaged;
}

// Reads the schema, then runs the quick check on every page.
DatabaseCheck CheckOpen(sqlite3* db) {
  sqlite3_extended_result_codes(db, 1);
  // The columns' checks call the dialect's functions, and the quick check runs them.
  if (!sqldialect::InstallDialect(db)) return Verdict(DatabaseSoundness::kDamaged);
  sqlite3_busy_timeout(db, kBusyWaitMilliseconds);
  const int schema =
      sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (schema != SQLITE_OK) return Verdict(SoundnessOf(schema));
  sqlite3_stmt* raw = nullptr;
  const int prepared = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &raw, nullptr);
  if (prepared != SQLITE_OK) return Verdict(SoundnessOf(prepared));
  const int step = sqlite3_step(raw);
  const unsigned char* text = step == SQLITE_ROW ? sqlite3_column_text(raw, 0) : nullptr;
  const bool ok = text != nullptr && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
  const int code = step == SQLITE_ROW ? SQLITE_CORRUPT : sqlite3_extended_errcode(db);
  sqlite3_finalize(raw);
  if (ok) return Verdict(DatabaseSoundness::kSound);
  return Verdict(SoundnessOf(code));
}

}  // namespace

DatabaseCheck CheckDatabaseFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return Verdict(DatabaseSoundness::kNotAFile);
  if (status.st_size == 0) return Verdict(DatabaseSoundness::kNotADatabase);
  // The engine's own open would report no permission as a failure to open at all.
  const platform::FileDescriptor file(platform::CurrentFileCalls().openat(
      AT_FDCWD, path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0));
  if (!file.IsOpen()) return Verdict(DatabaseSoundness::kUnreadable, errno);

  // The engine makes an empty log and its index beside a database it reads; those it made for
  // the check alone go with it, so that the check leaves the folder as it found it.
  const std::string log = path + "-wal";
  const std::string index = path + "-shm";
  const bool hadLog = Exists(log);
  const bool hadIndex = Exists(index);
  DatabaseCheck check;
  {
    Connection db;
    // Read-only, so that the check itself changes nothing: a connection that may write would
    // write the log back into the file and remove it when it closes.
    const int opened = sqlite3_open_v2(path.c_str(), db.Out(), SQLITE_OPEN_READONLY, nullptr);
    check = opened == SQLITE_OK ? CheckOpen(db.Get()) : Verdict(SoundnessOf(opened));
  }
  struct stat logStatus {};
  if (!hadLog && ::stat(log.c_str(), &logStatus) == 0 && logStatus.st_size == 0)
    ::unlink(log.c_str());
  if (!hadIndex && !Exists(log)) ::unlink(index.c_str());
  return check;
}

DatabaseCheck CheckDatabaseBytes(const std::string& bytes) {
  if (bytes.empty()) return Verdict(DatabaseSoundness::kNotADatabase);
  Connection db;
  if (sqlite3_open_v2(":memory:", db.Out(), SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return Verdict(DatabaseSoundness::kDamaged);
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(size)));
  if (copy == nullptr) return Verdict(DatabaseSoundness::kDamaged);
  std::memcpy(copy, bytes.data(), bytes.size());
  // A database in memory has no write-ahead log: read in WAL mode it would not open.
  if (bytes.size() >= kHeaderSize && copy[kWriteVersionOffset] == 2 &&
      copy[kReadVersionOffset] == 2) {
    copy[kWriteVersionOffset] = 1;
    copy[kReadVersionOffset] = 1;
  }
  const int loaded =
      sqlite3_deserialize(db.Get(), "main", copy, size, size,
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (loaded != SQLITE_OK) return Verdict(SoundnessOf(loaded));
  return CheckOpen(db.Get());
}
