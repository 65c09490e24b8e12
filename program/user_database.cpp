#include "program/user_database.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/done_dialog.h"
#include "data/bootstrap.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/text.h"
#include "resources/program_resources.h"

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// What the check found wrong with a file, to follow its name.
std::string Finding(DatabaseSoundness found, int error) {
  switch (found) {
    case DatabaseSoundness::kNotAFile:
      return "is not a file";
    case DatabaseSoundness::kUnreadable:
      return std::string("cannot be read (") + std::strerror(error) + ")";
    case DatabaseSoundness::kNotADatabase:
      return "is not a database";
    case DatabaseSoundness::kDamaged:
    case DatabaseSoundness::kSound:
      break;
  }
  return "is damaged";
}

// What went wrong, in a sentence of its own.
std::string Reason(const UserDatabaseResult& result, const std::string& templatePath,
                   const std::string& userPath) {
  const std::string why = std::strerror(result.error);
  switch (result.status) {
    case UserDatabaseStatus::kNoDataFolder:
      return "There is no folder for your data: neither XDG_DATA_HOME nor HOME is set to a full "
             "path.";
    case UserDatabaseStatus::kNoTemplate:
      return "The program's database " + templatePath + " is missing.";
    case UserDatabaseStatus::kReadFailed:
      return "The program's database " + templatePath + " cannot be read (" + why + ").";
    case UserDatabaseStatus::kTemplateUnsound:
      return "The program's database " + templatePath + " " + Finding(result.found, 0) +
             ", so it is not copied.";
    case UserDatabaseStatus::kSetAsideFailed:
      return "Your database " + userPath + " cannot be used, and it cannot be moved aside (" + why +
             ").";
    case UserDatabaseStatus::kFolderFailed:
      return "The folder " + FolderOf(userPath) + " cannot be made (" + why + ").";
    case UserDatabaseStatus::kCopyFailed:
      if (result.error == ENOSPC || result.error == EDQUOT)
        return "There is not enough space for your database in " + FolderOf(userPath) + ".";
      return "Your database cannot be written to " + userPath + " (" + why + ").";
    case UserDatabaseStatus::kPresent:
    case UserDatabaseStatus::kCopied:
    case UserDatabaseStatus::kReplaced:
      break;
  }
  return {};
}

// Today as the name of a file moved aside has it.
std::string Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.wYear % 10000, now.wMonth % 100,
                now.wDay % 100);
  return text;
}

// The message dialog of the program's resources, its text item set to text.
void ShowMessage(HINSTANCE instance, const std::wstring& text) {
  const platform::DialogTemplate* found = platform::FindDialogTemplate(IDD_DATABASE_MESSAGE);
  if (found == nullptr) return;
  platform::DialogTemplate dialog = *found;
  for (platform::DialogItemTemplate& item : dialog.items) {
    if (item.id == IDC_DATABASE_MESSAGE) item.text = text;
  }
  DialogBoxIndirectParamW(instance, &dialog, nullptr, DoneDialogProc, 0);
}

}  // namespace

std::wstring UserDatabaseMessage(const UserDatabaseResult& result, const std::string& templatePath,
                                 const std::string& userPath) {
  if (result.status == UserDatabaseStatus::kReplaced) {
    return platform::FromUtf8(
        "Your database " + userPath + " " + Finding(result.found, result.error) +
        " and cannot be used. It was moved aside to " + result.setAside +
        ", and a fresh copy of the program's database was made in its place.\n\nResults you "
        "entered before are in the old file.");
  }
  if (result.Usable()) return {};
  const std::string text = "Scorelane cannot set up your database. " +
                           Reason(result, templatePath, userPath) +
                           "\n\nNothing was changed. Scorelane will try again at its next start.";
  return platform::FromUtf8(text);
}

bool PrepareUserDatabase(HINSTANCE instance) {
  const std::string templatePath = platform::ToUtf8(TemplateDatabasePath());
  const std::string userPath = platform::ToUtf8(DatabasePath());
  const UserDatabaseResult result = EnsureSoundUserDatabase(templatePath, userPath, Today());
  const std::wstring message = UserDatabaseMessage(result, templatePath, userPath);
  if (message.empty()) return true;
  // Also for whoever started the program from a terminal or reads its log.
  std::fprintf(stderr, "scorelane: %s\n", platform::ToUtf8(message).c_str());
  ShowMessage(instance, message);
  return result.Usable();
}
