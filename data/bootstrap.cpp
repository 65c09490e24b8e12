#include "data/bootstrap.h"

#include "data/database.h"
#include "data/user_database.h"
#include "platform/program_path.h"
#include "platform/text.h"

std::wstring ProgramFolder() {
  const std::wstring executable = platform::ExecutablePath();
  const std::size_t slash = executable.rfind(L'/');
  if (slash == std::wstring::npos) return {};
  return executable.substr(0, slash);
}

std::wstring TemplateDatabasePath() {
  return ProgramFolder() + L"/maindb.sdf";
}

std::wstring DatabasePath() {
  const std::string folder = UserDataFolder();
  if (folder.empty()) return {};
  return platform::FromUtf8(folder + "/maindb.sdf");
}

bool DatabaseComponentsRegistered() {
  return CDatabase::EngineAvailable();
}

bool RegisterDatabaseComponents() {
  return DatabaseComponentsRegistered();
}

bool OpenDatabase(CDatabase& database) {
  // Opening goes ahead even when the check fails: the open itself then fails, and the
  // program runs on with every statement failing.
  RegisterDatabaseComponents();
  return database.Open(DatabasePath());
}
