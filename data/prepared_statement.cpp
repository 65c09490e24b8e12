#include "data/prepared_statement.h"

#include <sqlite3.h>

#include <cctype>
#include <string>

#include "data/connection_lock.h"
#include "data/sql_dialect.h"

namespace {

// What may follow the one statement: blanks and semicolons only.
bool TailIsBlank(const char* tail) {
  for (; tail != nullptr && *tail != '\0'; ++tail) {
    if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';') return false;
  }
  return true;
}

// Digits that surely make a 64-bit integer: up to 18 of them, leading zeros aside.
constexpr std::size_t kSafeIntegerDigits = 18;

}  // namespace

CPreparedStatement::CPreparedStatement(CDatabase& database) : database_(database) {}

CPreparedStatement::~CPreparedStatement() {
  Drop();
}

void CPreparedStatement::Drop() {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  refused_ = false;
  refusedForLock_ = false;
  gaveRow_ = false;
  lockFailure_ = false;
}

bool CPreparedStatement::Prepare(const std::wstring& sql) {
  Drop();
  refused_ = true;
  sqlite3* db = database_.Handle();
  if (db == nullptr) return false;
  sqldialect::Translation translation;
  // Only a CREATE TABLE is ever translated into two statements, and none is prepared here.
  if (!sqldialect::TranslateStatement(sql, translation) || !translation.indexSql.empty()) {
    return false;
  }
  ConnectionLock lock(db);
  const char* tail = nullptr;
  sqlite3_stmt* stmt = nullptr;
  const int code =
      sqlite3_prepare_v3(db, translation.sql.c_str(), static_cast<int>(translation.sql.size()),
                         SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (code != SQLITE_OK || stmt == nullptr || !TailIsBlank(tail)) {
    refusedForLock_ = lockFailure_ = IsLockCode(sqlite3_extended_errcode(db));
    sqlite3_finalize(stmt);
    return false;
  }
  stmt_ = stmt;
  refused_ = false;
  return true;
}

void CPreparedStatement::BindNull(int at) {
  sqlite3_bind_null(stmt_, at);
}

void CPreparedStatement::BindInteger(int at, long long value) {
  sqlite3_bind_int64(stmt_, at, value);
}

void CPreparedStatement::BindText(int at, std::string_view text) {
  sqlite3_bind_text64(stmt_, at, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool CPreparedStatement::BindNumberLiteral(int at, std::string_view literal) {
  const bool negative = !literal.empty() && literal.front() == '-';
  std::string_view digits = literal.substr(negative ? 1 : 0);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  }
  // The common case, an integer that surely fits, is read here; everything else (a point,
  // a long run of digits) is left to the engine's own reading of literals, so that the value
  // is the very one the statement's text would have had.
  if (digits.find('.') != std::string_view::npos) return BindEvaluated(at, literal);
  while (digits.size() > 1 && digits.front() == '0')
    digits.remove_prefix(1);
  if (digits.size() > kSafeIntegerDigits) return BindEvaluated(at, literal);
  long long value = 0;
  for (char c : digits)
    value = value * 10 + (c - '0');
  BindInteger(at, negative ? -value : value);
  return true;
}

bool CPreparedStatement::BindEvaluated(int at, std::string_view literal) {
  sqlite3* db = database_.Handle();
  if (db == nullptr || stmt_ == nullptr) return false;
  const std::string sql = "SELECT " + std::string(literal);
  ConnectionLock lock(db);
  sqlite3_stmt* select = nullptr;
  bool bound = false;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &select, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(select) == SQLITE_ROW) {
    bound = sqlite3_bind_value(stmt_, at, sqlite3_column_value(select, 0)) == SQLITE_OK;
  }
  sqlite3_finalize(select);
  return bound;
}

bool CPreparedStatement::Run() {
  gaveRow_ = false;
  lockFailure_ = false;
  if (refused_) {
    lockFailure_ = refusedForLock_;
    return false;
  }
  sqlite3* db = database_.Handle();
  if (db == nullptr || stmt_ == nullptr) return false;
  ConnectionLock lock(db);
  int status = SQLITE_ROW;
  while ((status = sqlite3_step(stmt_)) == SQLITE_ROW)
    gaveRow_ = true;
  const bool ran = status == SQLITE_DONE;
  if (!ran) lockFailure_ = IsLockCode(status);
  sqlite3_reset(stmt_);
  return ran;
}

bool CPreparedStatement::Observed() const {
  return database_.HasStatementObserver();
}

void CPreparedStatement::Report(std::wstring_view statement, bool ran) const {
  database_.NotifyStatement(statement, ran);
}
