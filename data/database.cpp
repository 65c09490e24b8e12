#include "data/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "data/connection_lock.h"
#include "data/sql_dialect.h"
#include "data/statement_shape.h"
#include "platform/text.h"

namespace {

// Rows and text characters a result has room for before it grows.
constexpr std::size_t kRowsReserved = 32;
constexpr std::size_t kTextReserved = 1024;

class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt** Out() { return &stmt_; }
  sqlite3_stmt* Get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A statement of the cache, taken out for one run and given back, reset, when the run is over;
// the shape's text outlives it.
class KeptStatement {
 public:
  KeptStatement(StatementCache& cache, std::string_view shape)
      : cache_(cache), shape_(shape), stmt_(cache.Take(shape)) {}
  ~KeptStatement() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    cache_.Give(shape_, stmt_);
  }
  KeptStatement(const KeptStatement&) = delete;
  KeptStatement& operator=(const KeptStatement&) = delete;
  sqlite3_stmt* Get() const { return stmt_; }
  void Set(sqlite3_stmt* stmt) { stmt_ = stmt; }

 private:
  StatementCache& cache_;
  std::string_view shape_;
  sqlite3_stmt* stmt_;
};

bool RunPlain(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

int BusyTimeoutOf(std::chrono::milliseconds wait) {
  return static_cast<int>(std::clamp<long long>(wait.count(), 0, INT_MAX));
}

// The statement's tail may hold only blanks, comments and semicolons: one Execute runs one
// statement, as the original engine did.
bool TailIsEmpty(const char* tail) {
  const std::string_view rest = tail == nullptr ? std::string_view() : std::string_view(tail);
  for (size_t i = 0; i < rest.size();) {
    if (std::isspace(static_cast<unsigned char>(rest[i])) || rest[i] == ';') {
      ++i;
    } else if (rest.substr(i, 2) == "--") {
      const size_t end = rest.find('\n', i);
      i = end == std::string_view::npos ? rest.size() : end;
    } else if (rest.substr(i, 2) == "/*") {
      const size_t end = rest.find("*/", i + 2);
      i = end == std::string_view::npos ? rest.size() : end + 2;
    } else {
      return false;
    }
  }
  return true;
}

// Whether a column's name is the name asked for: compared in place, as names are a few
// characters long and are compared for nearly every value a page reads.
bool SameName(const std::wstring& column, std::wstring_view name) {
  if (column.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (column[i] != name[i]) return false;
  }
  return true;
}

ColumnKind KindOfTypeClass(std::string_view declared) {
  switch (sqldialect::TypeClassOfDeclared(declared).value_or(sqldialect::TypeClass::kUnchecked)) {
    case sqldialect::TypeClass::kInteger:
      return ColumnKind::kInteger;
    case sqldialect::TypeClass::kBit:
      return ColumnKind::kBit;
    case sqldialect::TypeClass::kFloat:
      return ColumnKind::kFloat;
    case sqldialect::TypeClass::kText:
      return ColumnKind::kText;
    case sqldialect::TypeClass::kDatetime:
      return ColumnKind::kDatetime;
    case sqldialect::TypeClass::kUnchecked:
      break;
  }
  return ColumnKind::kOther;
}

// The kind of a column declared with this type. A program's tables declare a handful of types,
// and every column of every result is looked up: the last few answers of this thread are kept,
// by the declaration's text.
ColumnKind KindOfDeclaredType(const char* declared) {
  if (declared == nullptr) return ColumnKind::kOther;
  struct Known {
    std::string declared;
    ColumnKind kind = ColumnKind::kOther;
  };
  constexpr std::size_t kKept = 8;
  thread_local std::array<Known, kKept> known;
  thread_local std::size_t kept = 0;
  const std::string_view text(declared);
  for (std::size_t i = 0; i < std::min(kept, kKept); ++i) {
    if (known[i].declared == text) return known[i].kind;
  }
  const ColumnKind kind = KindOfTypeClass(text);
  known[kept % kKept] = {std::string(text), kind};
  ++kept;
  return kind;
}

ColumnKind KindOfValue(CRowset::Value::Type type) {
  switch (type) {
    case CRowset::Value::Type::kInteger:
      return ColumnKind::kInteger;
    case CRowset::Value::Type::kFloat:
      return ColumnKind::kFloat;
    case CRowset::Value::Type::kText:
      return ColumnKind::kText;
    case CRowset::Value::Type::kNull:
      break;
  }
  return ColumnKind::kOther;
}

// A number's text into out, ended by a null character: an integer as std::to_wstring writes it
// (without its trip through the C library's wide printf), a real in its shortest form.
template <typename Number, std::size_t kSize>
void WriteNumberText(Number value, std::array<wchar_t, kSize>& out) {
  char buffer[kSize];
  const auto result = std::to_chars(buffer, buffer + kSize - 1, value);
  const auto length = static_cast<std::size_t>(result.ptr - buffer);
  std::copy(buffer, buffer + length, out.begin());
  out[length] = L'\0';
}

// Most texts of a result are plain ASCII: widened byte by byte in one go, without decoding.
std::wstring WideText(std::string_view bytes) {
  if (std::ranges::any_of(bytes, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return platform::FromUtf8(bytes);
  return std::wstring(bytes.begin(), bytes.end());
}

// Appends the bytes widened, and the end mark, to the result's texts. Most texts are plain ASCII:
// widened in place as they are checked, eight bytes at a time, and decoded only when a byte is
// not ASCII.
void AppendWide(std::wstring& texts, std::string_view bytes) {
  const std::size_t at = texts.size();
  texts.resize(at + bytes.size() + 1);
  wchar_t* out = texts.data() + at;
  const char* in = bytes.data();
  std::size_t left = bytes.size();
  std::uint64_t seen = 0;
  for (; left >= 8; left -= 8, in += 8, out += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, in, sizeof word);
    seen |= word;
    for (int k = 0; k < 8; ++k)
      out[k] = static_cast<wchar_t>(static_cast<unsigned char>(in[k]));
  }
  for (; left > 0; --left, ++in, ++out) {
    seen |= static_cast<unsigned char>(*in);
    *out = static_cast<wchar_t>(static_cast<unsigned char>(*in));
  }
  if ((seen & 0x8080808080808080ULL) == 0) return;
  texts.resize(at);
  platform::AppendFromUtf8(texts, bytes);
  texts += L'\0';
}

// The column's value in the current row; a text goes into texts, where the value finds it. The
// value is read through one call that takes the connection's mutex rather than one for its type
// and one for its content: the caller holds that mutex for the whole result anyway.
CRowset::Value ReadValue(sqlite3_stmt* stmt, int column, std::wstring& texts) {
  sqlite3_value* cell = sqlite3_column_value(stmt, column);
  CRowset::Value value;
  switch (sqlite3_value_type(cell)) {
    case SQLITE_NULL:
      break;
    case SQLITE_INTEGER:
      value.type = CRowset::Value::Type::kInteger;
      value.integer = sqlite3_value_int64(cell);
      break;
    case SQLITE_FLOAT:
      value.type = CRowset::Value::Type::kFloat;
      value.real = sqlite3_value_double(cell);
      break;
    default: {
      value.type = CRowset::Value::Type::kText;
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(cell));
      const auto length = static_cast<size_t>(sqlite3_value_bytes(cell));
      const std::size_t at = texts.size();
      AppendWide(texts, bytes == nullptr ? std::string_view() : std::string_view(bytes, length));
      value.textAt = at;
      value.textLength = static_cast<std::uint32_t>(texts.size() - 1 - at);
      break;
    }
  }
  return value;
}

int ClampToInt(long long v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

bool TimestampFromText(std::wstring_view text, DBTIMESTAMP& out) {
  sqldialect::DateTime value;
  if (!sqldialect::ParseDateTime(platform::ToUtf8(text), value)) return false;
  out.year = static_cast<std::int16_t>(value.year);
  out.month = static_cast<std::uint16_t>(value.month);
  out.day = static_cast<std::uint16_t>(value.day);
  out.hour = static_cast<std::uint16_t>(value.hour);
  out.minute = static_cast<std::uint16_t>(value.minute);
  out.second = static_cast<std::uint16_t>(value.second);
  out.fraction = value.fraction;
  return true;
}

// Compiles the shape's statement to be kept; null when the engine refuses it or it is not one
// whole statement with a place for each literal taken out.
// code is the engine's account of the compiling, SQLITE_OK when it was not asked.
sqlite3_stmt* CompileShape(sqlite3* db, const sqlshape::Shape& shape, int& code) {
  code = SQLITE_OK;
  sqldialect::Translation translation;
  if (!sqldialect::TranslateUtf8Statement(shape.key, translation) ||
      !translation.indexSql.empty()) {
    return nullptr;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  code = sqlite3_prepare_v3(db, translation.sql.c_str(), static_cast<int>(translation.sql.size()),
                            SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (code == SQLITE_OK && stmt != nullptr && TailIsEmpty(tail) &&
      sqlite3_bind_parameter_count(stmt) == static_cast<int>(shape.literals.size())) {
    return stmt;
  }
  sqlite3_finalize(stmt);
  return nullptr;
}

// The literals' values in their places. A text is bound without a copy: it outlives the run.
void BindLiterals(sqlite3_stmt* stmt, const sqlshape::Shape& shape) {
  int at = 1;
  for (const sqlshape::Literal& literal : shape.literals) {
    if (literal.kind == sqlshape::Literal::Kind::kInteger) {
      sqlite3_bind_int64(stmt, at, literal.integer);
    } else {
      sqlite3_bind_text64(stmt, at, literal.text.data(), literal.text.size(), SQLITE_STATIC,
                          SQLITE_UTF8);
    }
    ++at;
  }
}

// Whether the statement makes, drops or alters a table, an index, a view or a trigger.
bool ChangesSchema(std::string_view sql) {
  const auto first = sql.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return false;
  const std::string_view rest = sql.substr(first);
  const auto startsWith = [&](std::string_view word) {
    return rest.size() >= word.size() &&
           std::equal(word.begin(), word.end(), rest.begin(), [](char a, char b) {
             return a == std::tolower(static_cast<unsigned char>(b));
           });
  };
  return startsWith("create") || startsWith("drop") || startsWith("alter");
}

// The engine's process-wide settings, made once before its first use. Its count of the memory
// it holds takes a process-wide mutex at every allocation and every release, for a figure the
// program never asks for. When something else in the process has started the engine already,
// its settings stay as they are.
void ConfigureEngine() {
  static std::once_flag once;
  std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// A refusal of the engine as the user meets it. The unix layer reports a full disk as
// SQLITE_FULL, a write past the file size limit as an I/O error of writing.
WriteFailure WriteFailureOf(int code, int systemError) {
  const int primary = code & 0xFF;
  if (primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE)
    return WriteFailure::kNone;
  if (IsLockCode(code)) return WriteFailure::kBusy;
  if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN)
    return WriteFailure::kReadOnly;
  if (primary == SQLITE_FULL) return WriteFailure::kNoSpace;
  if (primary == SQLITE_IOERR) {
    // A write cut short by a full disk or the size limit may come with no errno at all.
    const bool shortWrite = code == SQLITE_IOERR_WRITE && systemError == 0;
    if (shortWrite || systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG)
      return WriteFailure::kNoSpace;
    if (systemError == EROFS || systemError == EACCES || systemError == EPERM)
      return WriteFailure::kReadOnly;
  }
  return WriteFailure::kOther;
}

bool IsRegularNonEmptyFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

// Settings every connection gets: our dialect, write-ahead logging, and no double-quoted
// texts taken for string literals (a misspelt column must fail, not read as its own name).
bool Configure(sqlite3* db, std::chrono::milliseconds busyWait) {
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, BusyTimeoutOf(busyWait));
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  if (!sqldialect::InstallDialect(db)) return false;
  // Reading the schema is what tells a database from any other file.
  if (!RunPlain(db, "SELECT count(*) FROM sqlite_master")) return false;
  return RunPlain(db, "PRAGMA journal_mode=WAL") && RunPlain(db, "PRAGMA synchronous=NORMAL");
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CDatabase::CDatabase() = default;

CDatabase::~CDatabase() {
  Close();
}

bool CDatabase::Open(const std::wstring& path) {
  Close();
  const std::string file = platform::ToUtf8(path);
  if (!IsRegularNonEmptyFile(file)) return false;
  ConfigureEngine();
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK ||
      !Configure(db, busyWait_)) {
    sqlite3_close_v2(db);
    return false;
  }
  static std::atomic<std::uint64_t> openings{0};
  db_ = db;
  opening_ = ++openings;
  statements_.Attach(db);
  missingTables_.Clear();
  return true;
}

namespace {

// The number a PRAGMA that reads one gives, through its statement kept in stmt (compiled at the
// first reading).
bool ReadPragmaNumber(sqlite3* db, const char* pragma, sqlite3_stmt*& stmt, long long& out) {
  if (stmt == nullptr &&
      sqlite3_prepare_v3(db, pragma, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    stmt = nullptr;
    return false;
  }
  const bool read = sqlite3_step(stmt) == SQLITE_ROW;
  if (read) out = sqlite3_column_int64(stmt, 0);
  sqlite3_reset(stmt);
  return read;
}

}  // namespace

bool CDatabase::ReadStamp(Stamp& out) const {
  if (db_ == nullptr) return false;
  // Under the connection's lock, as a statement: a transaction of another thread on this
  // connection ends first.
  ConnectionLock lock(db_);
  Stamp stamp;
  stamp.opening = opening_;
  stamp.changes = sqlite3_total_changes64(db_);
  if (!ReadPragmaNumber(db_, "PRAGMA data_version", dataVersion_, stamp.dataVersion) ||
      !ReadPragmaNumber(db_, "PRAGMA schema_version", schemaVersion_, stamp.schemaVersion)) {
    return false;
  }
  out = stamp;
  return true;
}

bool CDatabase::Create(const std::wstring& path) {
  const std::string file = platform::ToUtf8(path);
  // Claiming the name with O_EXCL makes "already exists" exact, even against a racing creator.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ConfigureEngine();
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
  const bool ok = sqlite3_open_v2(file.c_str(), &db, flags, nullptr) == SQLITE_OK &&
                  RunPlain(db, "PRAGMA journal_mode=WAL") && RunPlain(db, "PRAGMA user_version=1");
  sqlite3_close_v2(db);
  if (!ok) ::unlink(file.c_str());
  return ok;
}

bool CDatabase::EngineAvailable() {
  return sqlite3_threadsafe() != 0;
}

bool CDatabase::IsOpen() const {
  return db_ != nullptr;
}

std::wstring CDatabase::Path() const {
  if (db_ == nullptr) return {};
  const char* file = sqlite3_db_filename(db_, "main");
  return file == nullptr ? std::wstring() : platform::FromUtf8(file);
}

void CDatabase::Close() {
  if (db_ == nullptr) return;
  statements_.Attach(nullptr);
  missingTables_.Clear();
  sqlite3_finalize(dataVersion_);
  sqlite3_finalize(schemaVersion_);
  dataVersion_ = nullptr;
  schemaVersion_ = nullptr;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void CDatabase::SetBusyWait(std::chrono::milliseconds wait) {
  busyWait_ = wait;
  if (db_ != nullptr) sqlite3_busy_timeout(db_, BusyTimeoutOf(wait));
}

void CDatabase::SetStatementObserver(StatementObserver observer) {
  const platform::MutexLock lock(observerMutex_);
  observer_ = std::move(observer);
}

void CDatabase::NotifyStatement(std::wstring_view statement, bool ran) {
  const platform::MutexLock lock(observerMutex_);
  if (observer_) observer_(statement, ran);
}

bool CDatabase::HasStatementObserver() {
  const platform::MutexLock lock(observerMutex_);
  return static_cast<bool>(observer_);
}

WriteFailure CDatabase::LastWriteFailure() const {
  if (db_ == nullptr) return WriteFailure::kNone;
  return WriteFailureOf(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_));
}

int CDatabase::ColumnLimit() const {
  return db_ == nullptr ? 0 : sqlite3_limit(db_, SQLITE_LIMIT_COLUMN, -1);
}

CDatabase& ProcessDatabase() {
  static CDatabase database;
  return database;
}

// ---------------------------------------------------------------------------------------------

CRowset::CRowset() : database_(ProcessDatabase()) {}

CRowset::CRowset(CDatabase& database) : database_(database) {}

CRowset::~CRowset() {
  Close();
}

bool CRowset::Execute(const std::wstring& sql) {
  Close();
  bool ran = false;
  // Running out of memory while a result is read is a failed statement, like any other.
  try {
    ran = Run(sql);
  } catch (const std::bad_alloc&) {
    Close();
    ran = Fail("out of memory");
  }
  database_.NotifyStatement(sql, ran);
  return ran;
}

bool CRowset::Fail(std::string_view why) {
  error_ = platform::FromUtf8(why);
  return false;
}

bool CRowset::FailFromEngine(sqlite3* db) {
  lockFailure_ = IsLockCode(sqlite3_extended_errcode(db));
  return Fail(sqlite3_errmsg(db));
}

bool CRowset::Run(const std::wstring& sql) {
  sqlite3* db = database_.Handle();
  if (db == nullptr) return Fail("the database is not open");
  switch (RunShaped(db, sql)) {
    case ShapedRun::kRan:
      return true;
    case ShapedRun::kFailed:
      return false;
    case ShapedRun::kNotRun:
      break;
  }
  return RunText(db, sql);
}

CRowset::ShapedRun CRowset::RunShaped(sqlite3* db, const std::wstring& sql) {
  // Held until the statement is reset: its texts are bound without a copy.
  const std::shared_ptr<const sqlshape::Shape> shape = database_.shapes_.ShapeOf(sql);
  if (shape == nullptr) return ShapedRun::kNotRun;
  ConnectionLock lock(db);
  KeptStatement kept(database_.statements_, shape->key);
  if (kept.Get() == nullptr) {
    if (RefusedBefore(db, shape->key)) return ShapedRun::kFailed;
    int code = SQLITE_OK;
    kept.Set(CompileShape(db, *shape, code));
    if (kept.Get() == nullptr) {
      // A lock stays a lock; a table the schema lacks is told in words without literals, and
      // the refusal kept while the schema stays; any other refusal is told by the statement's
      // own text, in the engine's words about its literals.
      if (IsLockCode(code)) {
        FailFromEngine(db);
        return ShapedRun::kFailed;
      }
      return KeepMissingTable(db, shape->key) ? ShapedRun::kFailed : ShapedRun::kNotRun;
    }
  }
  BindLiterals(kept.Get(), *shape);
  return Collect(kept.Get()) ? ShapedRun::kRan : ShapedRun::kFailed;
}

bool CRowset::RefusedBefore(sqlite3* db, std::string_view shape) {
  if (!database_.missingTables_.Knows(shape)) return false;
  long long schemaVersion = 0;
  std::string message;
  if (!ReadPragmaNumber(db, "PRAGMA schema_version", database_.schemaVersion_, schemaVersion) ||
      !database_.missingTables_.Find(shape, schemaVersion, message)) {
    return false;
  }
  lockFailure_ = false;
  Fail(message);
  return true;
}

bool CRowset::KeepMissingTable(sqlite3* db, std::string_view shape) {
  const std::string message = sqlite3_errmsg(db);
  if (!IsMissingTableMessage(message)) return false;
  lockFailure_ = false;
  Fail(message);
  // Read after the message: the reading is a statement of its own, which clears it.
  long long schemaVersion = 0;
  if (ReadPragmaNumber(db, "PRAGMA schema_version", database_.schemaVersion_, schemaVersion))
    database_.missingTables_.Keep(shape, schemaVersion, message);
  return true;
}

bool CRowset::RunText(sqlite3* db, const std::wstring& sql) {
  sqldialect::Translation translation;
  std::string refusal;
  if (!sqldialect::TranslateStatement(sql, translation, &refusal)) return Fail(refusal);

  ConnectionLock lock(db);
  Statement stmt;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, translation.sql.c_str(), static_cast<int>(translation.sql.size()),
                         stmt.Out(), &tail) != SQLITE_OK) {
    return FailFromEngine(db);
  }
  if (stmt.Get() == nullptr) return Fail("the statement is empty");
  if (!TailIsEmpty(tail)) return Fail("more than one statement");

  const bool withIndex = !translation.indexSql.empty();
  // A table and the index on its id come into being together or not at all.
  if (withIndex && !RunPlain(db, "SAVEPOINT sl_create")) return FailFromEngine(db);
  bool ok = Collect(stmt.Get());
  if (ok && withIndex && !RunPlain(db, translation.indexSql.c_str())) {
    const std::string why = sqlite3_errmsg(db);
    const bool lockFailure = IsLockCode(sqlite3_extended_errcode(db));
    Close();
    lockFailure_ = lockFailure;
    Fail(why);
    ok = false;
  }
  if (withIndex) {
    if (!ok) RunPlain(db, "ROLLBACK TO sl_create");
    RunPlain(db, "RELEASE sl_create");
  }
  // The kept statements would be compiled anew at their next run anyway; those of a table that
  // is gone need not wait for it.
  if (ok && ChangesSchema(translation.sql)) database_.statements_.Clear();
  return ok;
}

bool CRowset::Collect(sqlite3_stmt* stmt) {
  // The first step comes before the columns are read: a kept statement that the engine has to
  // compile anew for a changed schema only has the columns of now once it has stepped.
  int status = sqlite3_step(stmt);
  const int count = sqlite3_column_count(stmt);
  ReadColumns(stmt, count);
  // Room for the rows of most results at once, rather than growing to them step by step.
  values_.reserve(static_cast<size_t>(count) * kRowsReserved);
  texts_.reserve(kTextReserved);
  for (; status == SQLITE_ROW; status = sqlite3_step(stmt)) {
    for (int i = 0; i < count; ++i)
      values_.push_back(ReadValue(stmt, i, texts_));
    ++rowCount_;
  }
  if (status != SQLITE_DONE) {
    sqlite3* db = sqlite3_db_handle(stmt);
    const bool lockFailure = IsLockCode(sqlite3_extended_errcode(db));
    const std::string why = sqlite3_errmsg(db);
    Close();
    lockFailure_ = lockFailure;
    return Fail(why);
  }
  InferKinds();
  holding_ = count > 0;
  return true;
}

void CRowset::ReadColumns(sqlite3_stmt* stmt, int count) {
  columns_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    columns_.push_back({name == nullptr ? std::wstring() : WideText(name),
                        KindOfDeclaredType(sqlite3_column_decltype(stmt, i))});
  }
  firstOfName_.assign(columns_.size(), true);
  for (size_t i = 0; i < columns_.size(); ++i) {
    for (size_t before = 0; before < i; ++before) {
      if (columns_[before].name == columns_[i].name) {
        firstOfName_[i] = false;
        break;
      }
    }
  }
}

void CRowset::InferKinds() {
  const std::size_t count = columns_.size();
  for (size_t c = 0; c < count; ++c) {
    if (columns_[c].kind != ColumnKind::kOther) continue;
    for (size_t row = 0; row < rowCount_; ++row) {
      const Value& value = values_[row * count + c];
      if (value.type == Value::Type::kNull) continue;
      columns_[c].kind = KindOfValue(value.type);
      break;
    }
  }
}

HRESULT CRowset::FirstRow() {
  if (!holding_) return E_FAIL;
  current_ = -1;
  return NextRow();
}

HRESULT CRowset::NextRow() {
  if (!holding_) return E_FAIL;
  const long next = current_ + 1;
  if (next < 0 || static_cast<size_t>(next) >= rowCount_) {
    current_ = static_cast<long>(rowCount_);
    return DB_S_ENDOFROWSET;
  }
  current_ = next;
  return S_OK;
}

DWORD CRowset::RowCount() const {
  return holding_ ? static_cast<DWORD>(rowCount_) : 0;
}

std::wstring_view CRowset::TextOfValue(const Value& value) const {
  return std::wstring_view(texts_).substr(value.textAt, value.textLength);
}

int CRowset::FindColumn(std::wstring_view name) const {
  const std::size_t count = columns_.size();
  if (name.empty() || count == 0) return -1;
  // From the column after the last one found, round to it; only the first column of a name is
  // found by it, wherever the search starts.
  std::size_t i = nextColumn_ < count ? nextColumn_ : 0;
  for (std::size_t tried = 0; tried < count; ++tried) {
    if (firstOfName_[i] && SameName(columns_[i].name, name)) {
      nextColumn_ = i + 1;
      return static_cast<int>(i);
    }
    i = i + 1 == count ? 0 : i + 1;
  }
  return -1;
}

const CRowset::Value* CRowset::CurrentValue(int index) const {
  if (!holding_ || index < 0 || static_cast<size_t>(index) >= columns_.size()) return nullptr;
  if (current_ < 0 || static_cast<size_t>(current_) >= rowCount_) return nullptr;
  return &values_[static_cast<size_t>(current_) * columns_.size() + static_cast<size_t>(index)];
}

const wchar_t* CRowset::TextOf(std::wstring_view column) const {
  return TextAt(FindColumn(column));
}

std::optional<std::wstring_view> CRowset::TextViewOf(std::wstring_view column) const {
  return TextViewAt(FindColumn(column));
}

bool CRowset::IntOf(std::wstring_view column, int& out) const {
  const Value* value = CurrentValue(FindColumn(column));
  if (value == nullptr) return false;
  switch (value->type) {
    case Value::Type::kNull:
      out = 0;
      break;
    case Value::Type::kInteger:
      out = ClampToInt(value->integer);
      break;
    case Value::Type::kFloat:
      out = std::isfinite(value->real) ? ClampToInt(static_cast<long long>(std::trunc(value->real)))
                                       : 0;
      break;
    case Value::Type::kText:
      out = platform::LeadingInteger(TextOfValue(*value));
      break;
  }
  return true;
}

bool CRowset::TimestampOf(std::wstring_view column, DBTIMESTAMP& out) const {
  const Value* value = CurrentValue(FindColumn(column));
  if (value == nullptr) return false;
  DBTIMESTAMP stamp;
  if (value->type == Value::Type::kText) TimestampFromText(TextOfValue(*value), stamp);
  out = stamp;
  return true;
}

void CRowset::Close() {
  error_.clear();
  lockFailure_ = false;
  columns_.clear();
  firstOfName_.clear();
  values_.clear();
  texts_.clear();
  numberTexts_.clear();
  numberSlots_.clear();
  nextColumn_ = 0;
  rowCount_ = 0;
  current_ = -1;
  holding_ = false;
}

int CRowset::ColumnCount() const {
  return holding_ ? static_cast<int>(columns_.size()) : 0;
}

const std::wstring& CRowset::ColumnName(int index) const {
  static const std::wstring kNone;
  if (index < 0 || index >= ColumnCount()) return kNone;
  return columns_[static_cast<size_t>(index)].name;
}

ColumnKind CRowset::KindOf(int index) const {
  if (index < 0 || index >= ColumnCount()) return ColumnKind::kOther;
  return columns_[static_cast<size_t>(index)].kind;
}

const wchar_t* CRowset::TextAt(int index) const {
  const std::optional<std::wstring_view> text = TextViewAt(index);
  // Every text the view is of ends with a null character.
  return text ? text->data() : nullptr;
}

std::optional<std::wstring_view> CRowset::TextViewAt(int index) const {
  const Value* value = CurrentValue(index);
  if (value == nullptr) return std::nullopt;
  switch (value->type) {
    case Value::Type::kNull:
      return std::wstring_view(L"");
    case Value::Type::kText:
      return TextOfValue(*value);
    case Value::Type::kInteger:
    case Value::Type::kFloat:
      break;
  }
  return NumberText(*value);
}

std::wstring_view CRowset::NumberText(const Value& value) const {
  if (numberSlots_.empty()) numberSlots_.assign(values_.size(), 0);
  std::uint32_t& slot = numberSlots_[static_cast<std::size_t>(&value - values_.data())];
  if (slot == 0) {
    NumberTextSlot& text = numberTexts_.emplace_back();
    if (value.type == Value::Type::kInteger) {
      WriteNumberText(value.integer, text);
    } else {
      WriteNumberText(value.real, text);
    }
    slot = static_cast<std::uint32_t>(numberTexts_.size());
  }
  return numberTexts_[slot - 1].data();
}

bool CRowset::IsNullAt(int index) const {
  const Value* value = CurrentValue(index);
  return value == nullptr || value->type == Value::Type::kNull;
}

bool CRowset::TimestampAt(int index, DBTIMESTAMP& out) const {
  const Value* value = CurrentValue(index);
  if (value == nullptr || value->type != Value::Type::kText) return false;
  return TimestampFromText(TextOfValue(*value), out);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Between two tries for the write lock the connection is free for other threads.
constexpr std::chrono::milliseconds kLockRetryPause{10};

// One try at BEGIN IMMEDIATE that does not wait: the wait happens between tries, with the
// connection's mutex given up, so the window thread is not kept from the connection while
// another process holds the database.
int TryBeginImmediate(sqlite3* db, std::chrono::milliseconds busyWait) {
  sqlite3_busy_timeout(db, 0);
  const int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_busy_timeout(db, BusyTimeoutOf(busyWait));
  return code;
}

}  // namespace

CTransaction::CTransaction(CDatabase& database, Nesting nesting) {
  Begin(database, nesting, database.BusyWait());
}

CTransaction::CTransaction(CDatabase& database, Nesting nesting, std::chrono::milliseconds wait) {
  Begin(database, nesting, wait);
}

CTransaction::~CTransaction() {
  End(false);
}

void CTransaction::Begin(CDatabase& database, Nesting nesting, std::chrono::milliseconds wait) {
  sqlite3* db = database.Handle();
  if (db == nullptr) {
    failure_ = WriteFailure::kOther;
    return;
  }
  sqlite3_mutex* mutex = sqlite3_db_mutex(db);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // The connection's mutex is recursive: the statements this thread runs meanwhile take it
    // again, those of other threads wait for it.
    sqlite3_mutex_enter(mutex);
    // Autocommit off means another transaction of this connection is active already.
    if (sqlite3_get_autocommit(db) == 0) {
      if (nesting == Nesting::kSavepoint && RunPlain(db, "SAVEPOINT sl_nested")) {
        db_ = db;
        nested_ = true;
        return;
      }
      sqlite3_mutex_leave(mutex);
      failure_ = WriteFailure::kOther;
      return;
    }
    const int code = TryBeginImmediate(db, database.BusyWait());
    if (code == SQLITE_OK) {
      db_ = db;
      return;
    }
    sqlite3_mutex_leave(mutex);
    const auto now = std::chrono::steady_clock::now();
    if (!IsLockCode(code) || now >= deadline) {
      lockFailure_ = IsLockCode(code);
      failure_ = WriteFailureOf(code, 0);
      return;
    }
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kLockRetryPause, deadline - now));
  }
}

bool CTransaction::Intact() const {
  return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

bool CTransaction::Commit() {
  if (!Intact()) {
    End(false);
    return false;
  }
  if (marked_) RunPlain(db_, "RELEASE sl_mark");
  const char* statement = nested_ ? "RELEASE sl_nested" : "COMMIT";
  const int code = sqlite3_exec(db_, statement, nullptr, nullptr, nullptr);
  lockFailure_ = IsLockCode(code);
  failure_ = WriteFailureOf(code, sqlite3_system_errno(db_));
  End(code == SQLITE_OK);
  return code == SQLITE_OK;
}

bool CTransaction::Mark() {
  if (db_ == nullptr) return false;
  if (marked_ && !RunPlain(db_, "RELEASE sl_mark")) return false;
  marked_ = RunPlain(db_, "SAVEPOINT sl_mark");
  return marked_;
}

bool CTransaction::RollBackToMark() {
  return db_ != nullptr && marked_ && RunPlain(db_, "ROLLBACK TO sl_mark");
}

void CTransaction::End(bool committed) {
  if (db_ == nullptr) return;
  // After a failed COMMIT the engine may have ended the transaction itself already.
  if (!committed && sqlite3_get_autocommit(db_) == 0) {
    if (nested_) {
      RunPlain(db_, "ROLLBACK TO sl_nested");
      RunPlain(db_, "RELEASE sl_nested");
    } else {
      RunPlain(db_, "ROLLBACK");
    }
  }
  sqlite3_mutex_leave(sqlite3_db_mutex(db_));
  db_ = nullptr;
  nested_ = false;
  marked_ = false;
}
