#include "tools/apply_command.h"

#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/database.h"
#include "platform/file.h"
#include "platform/text.h"
#include "update/apply_data_table.h"
#include "update/data_table.h"

namespace {

struct ApplyOptions {
  std::string database;
  bool trace = false;
  std::vector<std::string> documents;
};

bool ReadOptions(const CommandArgs& args, ApplyOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--db") {
      if (!options.database.empty() || i + 1 == args.size() || args[i + 1].empty()) return false;
      options.database = args[++i];
    } else if (word == "--trace") {
      options.trace = true;
    } else if (word.empty() || word[0] == '-') {
      return false;
    } else {
      options.documents.push_back(word);
    }
  }
  return !options.database.empty() && !options.documents.empty();
}

// Reads the whole file; on failure says why in error.
bool ReadDocument(const std::string& path, std::string& bytes, std::string& error) {
  const platform::ReadResult read = platform::ReadWholeFile(path, bytes);
  if (read.Read()) return true;
  error =
      "cannot read " + path + ": " + std::error_code(read.error, std::generic_category()).message();
  return false;
}

bool IsControl(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string TraceLine(std::wstring_view statement, bool ran) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::wstring line = ran ? L"ok " : L"failed ";
  for (const wchar_t c : statement) {
    if (!IsControl(c)) {
      line += c;
      continue;
    }
    line += L"\\u00";
    line += kHex[(c >> 4) & 0xF];
    line += kHex[c & 0xF];
  }
  line += L'\n';
  return platform::ToUtf8(line);
}

// The process database for the command's run: opened on the file, watched when tracing, and
// closed and unwatched again whichever way the command ends.
class DatabaseSession {
 public:
  DatabaseSession(const std::string& path, bool trace) {
    opened_ = ProcessDatabase().Open(platform::FromUtf8(path));
    if (!opened_ || !trace) return;
    ProcessDatabase().SetStatementObserver(
        [](std::wstring_view statement, bool ran) { std::cout << TraceLine(statement, ran); });
  }
  ~DatabaseSession() {
    ProcessDatabase().SetStatementObserver(nullptr);
    ProcessDatabase().Close();
  }
  DatabaseSession(const DatabaseSession&) = delete;
  DatabaseSession& operator=(const DatabaseSession&) = delete;

  bool Opened() const { return opened_; }

 private:
  bool opened_ = false;
};

}  // namespace

int RunApply(const CommandArgs& args) {
  ApplyOptions options;
  if (!ReadOptions(args, options)) return kUsageError;

  std::vector<std::string> contents(options.documents.size());
  for (std::size_t i = 0; i < options.documents.size(); ++i) {
    std::string error;
    if (!ReadDocument(options.documents[i], contents[i], error)) {
      PrintError(error);
      return kExitUsage;
    }
  }

  const DatabaseSession session(options.database, options.trace);
  if (!session.Opened()) {
    PrintError("cannot open the database " + options.database);
    return kExitFailure;
  }
  bool refused = false;
  CDataTable table;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    table.Reset();
    table.Parse(contents[i].c_str());
    ApplyFailure failure = ApplyFailure::kRefused;
    const bool applied = ApplyDataTable(table, &failure);
    if (!applied && failure == ApplyFailure::kDatabaseUnavailable) {
      // The documents after it would wait as long again; like an update run, stop here.
      std::cout.flush();
      PrintError("cannot apply " + options.documents[i] +
                 ": the database stayed locked by another writer or could not be written; "
                 "nothing of it was applied");
      return kExitFailure;
    }
    refused = refused || !applied;
    std::cout << (applied ? "applied " : "refused ") << options.documents[i] << '\n';
  }
  std::cout.flush();
  return refused ? kExitFailure : kExitSuccess;
}
