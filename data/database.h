// The program's one database connection and the results of the statements run on it.
//
// CDatabase is the connection to the database file. It is opened once at start-up and is
// shared by every thread; each statement holds the connection for its whole run, so two
// threads may run statements at the same time and each sees whole results.
//
// CRowset runs one statement at a time, written in the program's SQL dialect (see
// sql_dialect.h), and holds its whole result: RowCount is known without walking, FirstRow
// restarts any number of times, and rows changed later do not show in it. Values are read by
// column name, compared exactly; the first column of that name wins. A NULL value reads as
// the empty text, 0, or an all-zero timestamp. Nothing here throws: failures are false or a
// negative status.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "data/missing_tables.h"
#include "data/shape_memo.h"
#include "data/statement_cache.h"
#include "platform/mutex.h"
#include "platform/win_types.h"

struct sqlite3;
struct sqlite3_stmt;

// Row status of FirstRow and NextRow: a row is current, no further row, or failure.
constexpr HRESULT S_OK = 0;
constexpr HRESULT DB_S_ENDOFROWSET = 0x00040EC6;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);

// A datetime value as the program reads it.
struct DBTIMESTAMP {
  std::int16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint32_t fraction = 0;  // billionths of a second
};

// Why a write could not be made, in the terms a user can act on: another program holds the
// database (past the wait), the file or its folder cannot be written, the disk or the file size
// limit is full, or anything else the engine refused.
enum class WriteFailure { kNone, kBusy, kReadOnly, kNoSpace, kOther };

class CDatabase {
 public:
  CDatabase();
  ~CDatabase();
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Opens an existing database file for reading and writing. A missing file is never
  // created, and a file that is not a database (an empty one included) fails. Any
  // connection held before is closed first.
  bool Open(const std::wstring& path);

  // Creates a new, empty database file; false when the file already exists or cannot be
  // made. The connection is not kept open.
  static bool Create(const std::wstring& path);

  // Whether the engine can be used by this process at all (its library is present and safe
  // to share between the window thread and the update worker).
  static bool EngineAvailable();

  bool IsOpen() const;
  void Close();

  // The most columns a table or a result of this connection can have; 0 when closed.
  int ColumnLimit() const;

  // The file the connection is open on; empty when closed. Another CDatabase opened on it is a
  // connection of its own to the same database.
  std::wstring Path() const;

  // For CRowset: the connection, or null when closed.
  sqlite3* Handle() const { return db_; }

  // What the connection would read, in a few numbers: two equal stamps of one CDatabase mean that
  // between them nothing was written through it, nothing was committed by another connection, no
  // schema changed and the file was not opened anew. A cache of what statements read may keep
  // its answers while the stamp stays. False when closed or the numbers cannot be read.
  struct Stamp {
    std::uint64_t opening = 0;
    long long changes = 0;
    long long dataVersion = 0;
    long long schemaVersion = 0;
    bool operator==(const Stamp&) const = default;
  };
  bool ReadStamp(Stamp& out) const;

  // How long a statement, or a transaction's beginning, waits for a lock that another
  // connection holds before it fails. It holds for the connection open now and those opened
  // later; set it before statements run, from one thread.
  static constexpr std::chrono::milliseconds kDefaultBusyWait{30000};
  void SetBusyWait(std::chrono::milliseconds wait);
  std::chrono::milliseconds BusyWait() const { return busyWait_; }

  // Sees every statement a CRowset runs through this object (it stays set across Open and
  // Close): the text as given to Execute, and whether the statement ran. It is called on the
  // thread that ran the statement, once the statement has finished and released the
  // connection; calls are never made two at a time, whichever threads run statements. Setting
  // or clearing (an empty function) is safe from any thread at any time; once it returns, the
  // previous observer is not running and is not called again. The observer must not run
  // statements through this object nor set the observer.
  using StatementObserver = std::function<void(std::wstring_view statement, bool ran)>;
  void SetStatementObserver(StatementObserver observer);

  // What the engine last refused on this connection, judged as a write failure; kNone when the
  // last call succeeded or the connection is closed. Only meaningful on a thread that holds the
  // connection (inside a CTransaction), where no other thread's statement comes in between.
  WriteFailure LastWriteFailure() const;

 private:
  friend class CRowset;
  friend class CPreparedStatement;
  // Reports one statement to the observer, if there is one.
  void NotifyStatement(std::wstring_view statement, bool ran);
  bool HasStatementObserver();

  sqlite3* db_ = nullptr;
  // Which opening of a file this is, unique in the process, so that no stamp of one opening
  // equals one of another.
  std::uint64_t opening_ = 0;
  std::chrono::milliseconds busyWait_ = kDefaultBusyWait;
  // The statements CRowset has compiled on this connection, by shape, and the shapes of the texts
  // it has run.
  StatementCache statements_;
  ShapeMemo shapes_;
  // The shapes refused for naming a table the schema lacked, at the schema version of then.
  MissingTables missingTables_;
  // The two readings of a stamp, compiled at the first; used only under the connection's own
  // mutex, and finalized before the connection closes.
  mutable sqlite3_stmt* dataVersion_ = nullptr;
  mutable sqlite3_stmt* schemaVersion_ = nullptr;
  platform::Mutex observerMutex_;
  StatementObserver observer_ SL_GUARDED_BY(observerMutex_);
};

// The process's one connection, which every CRowset uses unless it is given another.
CDatabase& ProcessDatabase();

// How a result column's values are meant to be read.
enum class ColumnKind { kInteger, kFloat, kText, kDatetime, kBit, kOther };

class CRowset {
 public:
  CRowset();  // runs its statements on ProcessDatabase()
  explicit CRowset(CDatabase& database);
  ~CRowset();
  CRowset(const CRowset&) = delete;
  CRowset& operator=(const CRowset&) = delete;

  // Runs one complete statement, with or without a closing semicolon. True when it ran;
  // for a query, its whole result is then held. Whatever was held before is discarded.
  bool Execute(const std::wstring& sql);

  HRESULT FirstRow();
  HRESULT NextRow();

  // Makes each row of the held result current in turn, first to last, and calls visit for it:
  // visit(index) with the row's place from 0, or visit() when it takes no argument. A visit that
  // returns false stops the walk at its row; one that returns nothing or true goes on. No call
  // when no result is held or it has no rows; after a whole walk no row is current, as once
  // NextRow has passed the last. visit must not run another statement on this rowset.
  template <typename Visit>
  void ForEachRow(Visit&& visit) {
    int index = 0;
    for (HRESULT status = FirstRow(); status == S_OK; status = NextRow(), ++index) {
      if (!VisitRow(visit, index)) return;
    }
  }

  // Rows in the whole result; 0 when no result is held.
  DWORD RowCount() const;

  // The named column's value in the current row, as text; null when the result has no such
  // column or no row is current. Valid until the next Execute or Close. TextViewOf gives the
  // same text with its length, and no value where TextOf gives null.
  const wchar_t* TextOf(std::wstring_view column) const;
  std::optional<std::wstring_view> TextViewOf(std::wstring_view column) const;

  // The named column's value as a 32-bit integer into out; false (out unchanged) when the
  // result has no such column or no row is current.
  bool IntOf(std::wstring_view column, int& out) const;

  // The named datetime column's value into out; false (out unchanged) as IntOf.
  bool TimestampOf(std::wstring_view column, DBTIMESTAMP& out) const;

  void Close();

  // Why the last Execute failed, for a person to read; empty after a success.
  const std::wstring& LastError() const { return error_; }
  // Whether the last Execute failed for a lock: another connection held the database past the
  // busy wait, or a table was locked. Such a failure says nothing about the statement itself.
  bool FailedForLock() const { return lockFailure_; }

  // The result's shape, for tools that print whole results.
  int ColumnCount() const;
  const std::wstring& ColumnName(int index) const;
  ColumnKind KindOf(int index) const;
  // The value at index in the current row as text (a datetime as the engine stores it);
  // empty when NULL or when no row is current.
  const wchar_t* TextAt(int index) const;
  bool IsNullAt(int index) const;
  // The value at index in the current row read as a datetime; false when it is not one.
  bool TimestampAt(int index, DBTIMESTAMP& out) const;

  struct Value {
    enum class Type : std::uint8_t { kNull, kInteger, kFloat, kText } type = Type::kNull;
    // A text's length; where it starts in the result's texts is in textAt.
    std::uint32_t textLength = 0;
    // Which member holds the value follows from type: a result holds thousands of values, each
    // a fifth of its size were every member its own.
    union {
      long long integer = 0;
      double real;
      std::size_t textAt;
    };
  };
  struct Column {
    std::wstring name;
    ColumnKind kind = ColumnKind::kOther;
  };

 private:
  // One call of a ForEachRow visitor; false when it asks to stop.
  template <typename Visit>
  static bool VisitRow(Visit& visit, int index) {
    if constexpr (std::is_invocable_v<Visit&, int>) {
      return GoesOn([&] { return visit(index); });
    } else {
      return GoesOn(visit);
    }
  }
  template <typename Call>
  static bool GoesOn(Call&& call) {
    if constexpr (std::is_void_v<decltype(call())>) {
      call();
      return true;
    } else {
      return static_cast<bool>(call());
    }
  }

  // How running a statement by its shape ended: not at all when it has none that compiles.
  enum class ShapedRun { kRan, kFailed, kNotRun };

  bool Run(const std::wstring& sql);
  ShapedRun RunShaped(sqlite3* db, const std::wstring& sql);
  // Under the connection's lock: fails the run, as before, when the shape was refused for a
  // missing table at the schema version of now.
  bool RefusedBefore(sqlite3* db, std::string_view shape);
  // Under the connection's lock, after the shape's compiling failed: whether the engine said a
  // table is missing; then the run has failed with its words, and the refusal is kept with the
  // schema version.
  bool KeepMissingTable(sqlite3* db, std::string_view shape);
  bool RunText(sqlite3* db, const std::wstring& sql);
  // Steps the statement to its end, holding its columns and rows; false when a step fails, and
  // nothing is held then.
  bool Collect(sqlite3_stmt* stmt);
  void ReadColumns(sqlite3_stmt* stmt, int count);
  // Expression results have no declared type; their values tell what they are.
  void InferKinds();
  std::wstring_view TextOfValue(const Value& value) const;
  // The value at index as text, as TextAt gives it; no value when there is none.
  std::optional<std::wstring_view> TextViewAt(int index) const;
  // A number's text form, written out when it is first read as text: most numbers are read as
  // numbers only.
  std::wstring_view NumberText(const Value& value) const;
  bool Fail(std::string_view why);
  // Fails with the engine's account of the connection's last failure.
  bool FailFromEngine(sqlite3* db);
  int FindColumn(std::wstring_view name) const;
  const Value* CurrentValue(int index) const;

  // The longest number text, a double's shortest form included, with its end mark.
  static constexpr std::size_t kNumberTextSize = 32;
  using NumberTextSlot = std::array<wchar_t, kNumberTextSize>;

  CDatabase& database_;
  std::vector<Column> columns_;
  // Per column: whether no column before it has its name, so that it is the one its name finds.
  std::vector<bool> firstOfName_;
  // The rows one after the other, each with a value per column.
  std::vector<Value> values_;
  // Every text of the result, one after the other, each ended by a null character: one
  // allocation for them all rather than one each.
  std::wstring texts_;
  // The number texts written so far, in slots that stay where they are; per value, its slot
  // plus one (0: none yet), made when the first number is read as text.
  mutable std::deque<NumberTextSlot> numberTexts_;
  mutable std::vector<std::uint32_t> numberSlots_;
  // Where the next search for a column by name starts: the pages read a row's columns mostly in
  // the order of the statement, so this is the column after the last one found.
  mutable std::size_t nextColumn_ = 0;
  std::size_t rowCount_ = 0;
  // Index of the current row; -1 before the first and after the last.
  long current_ = -1;
  bool holding_ = false;
  bool lockFailure_ = false;
  std::wstring error_;
};

// A write transaction on one connection, begun at construction and ended by Commit; a
// transaction not committed is rolled back when it goes. It takes the database's write lock at
// once (BEGIN IMMEDIATE), waiting up to the busy wait for another connection to give it up;
// while it waits, other threads' statements on this connection still run. While it is active,
// the thread that began it holds the connection: statements of other threads wait until it
// ends, so none of them joins it by accident and none sees half of its changes. Statements run
// in it through CRowset as usual, on the beginning thread.
//
// Transactions do not nest: a second one on the same connection while one is active does not
// begin, unless it is made with Nesting::kSavepoint, which makes it a savepoint of the active
// one: its Commit keeps its changes for the outer transaction to commit, and dropping it undoes
// only its own changes.
class CTransaction {
 public:
  enum class Nesting { kRefused, kSavepoint };

  explicit CTransaction(CDatabase& database = ProcessDatabase(),
                        Nesting nesting = Nesting::kRefused);
  // The same, waiting at most wait for the write lock in place of the connection's busy wait:
  // a transaction begun on the window thread keeps that thread from its window no longer.
  CTransaction(CDatabase& database, Nesting nesting, std::chrono::milliseconds wait);
  ~CTransaction();
  CTransaction(const CTransaction&) = delete;
  CTransaction& operator=(const CTransaction&) = delete;

  // Whether it began and has not ended yet.
  bool Active() const { return db_ != nullptr; }

  // Whether it is active and the engine still holds it open. The engine gives a transaction up
  // by itself after some failures (a full disk, an I/O error); statements after that would no
  // longer be part of it.
  bool Intact() const;

  // Whether it failed to begin, or its Commit failed, because another connection held the
  // database past the busy wait.
  bool FailedForLock() const { return lockFailure_; }

  // Why it failed to begin or to commit; kNone when it did neither.
  WriteFailure Failure() const { return failure_; }

  // Makes every change durable; false when it was not active or the commit failed, in which
  // case nothing of it stays.
  bool Commit();

  // A mark within the transaction: RollBackToMark undoes every change made since the last Mark
  // and keeps those made before it. Both false when not active or the engine refuses.
  bool Mark();
  bool RollBackToMark();

 private:
  void Begin(CDatabase& database, Nesting nesting, std::chrono::milliseconds wait);
  void End(bool commit);

  sqlite3* db_ = nullptr;
  bool nested_ = false;
  bool marked_ = false;
  bool lockFailure_ = false;
  WriteFailure failure_ = WriteFailure::kNone;
};
