#include "tools/create_db_command.h"

#include <filesystem>
#include <system_error>

#include "data/database.h"
#include "platform/text.h"

int RunCreateDb(const CommandArgs& args) {
  if (args.size() != 1) return kUsageError;
  const std::string& file = args[0];
  // A dangling symbolic link counts as existing too: the file it names is not ours to make.
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(file, error))) {
    PrintError(file + " already exists");
    return kExitFailure;
  }
  if (!CDatabase::Create(platform::FromUtf8(file))) {
    PrintError("cannot create the database " + file);
    return kExitFailure;
  }
  return kExitSuccess;
}
