// One statement of the program's SQL dialect, translated and compiled once and then run any
// number of times with new values bound to its places (?). Running it does what running its
// text with those values written in as literals would do, without translating and compiling the
// text again for every run; that is what makes it the way to write many rows of one shape.
//
// A statement the engine refuses to compile (a table or column it lacks, a syntax error) fails
// every Run the same way, as its text would fail every Execute. Values are bound by place from
// 1 and stay bound until replaced. Each Run holds the connection for its whole run, as a
// CRowset's Execute does, and keeps no result: a query tells only whether it gave a row. Runs
// are not reported to the database's observer by themselves; Report hands the observer the
// text the caller stands for instead. Nothing here throws.
#pragma once

#include <string>
#include <string_view>

#include "data/database.h"

struct sqlite3_stmt;

class CPreparedStatement {
 public:
  explicit CPreparedStatement(CDatabase& database = ProcessDatabase());
  ~CPreparedStatement();
  CPreparedStatement(const CPreparedStatement&) = delete;
  CPreparedStatement& operator=(const CPreparedStatement&) = delete;

  // Translates and compiles one complete statement, dropping any held before. False when the
  // engine refuses it (FailedForLock then tells whether a lock was the reason), and for a
  // CREATE TABLE with an id column, which the dialect makes as two statements.
  bool Prepare(const std::wstring& sql);
  bool Prepared() const { return stmt_ != nullptr; }

  void BindNull(int at);
  void BindInteger(int at, long long value);
  // UTF-8 text; the bytes are copied.
  void BindText(int at, std::string_view text);
  // Binds the value that the number literal (an optional minus sign, digits, and optionally a
  // point and digits) has when it is written into a statement: an integer, or a real when it
  // has a point or does not fit 64 bits. False when the text is no such literal.
  bool BindNumberLiteral(int at, std::string_view literal);

  // Runs the statement with the values bound, to its end. True when it ran; for a query,
  // GaveRow then tells whether it gave at least one row.
  bool Run();
  bool GaveRow() const { return gaveRow_; }
  // Whether the last Prepare or Run failed for a lock (see CRowset::FailedForLock).
  bool FailedForLock() const { return lockFailure_; }

  // Whether the database has a statement observer, and reporting a statement to it.
  bool Observed() const;
  void Report(std::wstring_view statement, bool ran) const;

 private:
  void Drop();
  // The value the literal evaluates to, computed by the engine itself, bound at place at.
  bool BindEvaluated(int at, std::string_view literal);

  CDatabase& database_;
  sqlite3_stmt* stmt_ = nullptr;
  bool refused_ = false;
  bool refusedForLock_ = false;
  bool gaveRow_ = false;
  bool lockFailure_ = false;
};
