#include "program/user_database.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/done_dialog.h"
#include "data/bootstrap.h"
#include "platform/dialog.h"
#include "platform/text.h"
#include "resources/program_resources.h"

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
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
    case UserDatabaseStatus::kFolderFailed:
      return "The folder " + FolderOf(userPath) + " cannot be made (" + why + ").";
    case UserDatabaseStatus::kCopyFailed:
      if (result.error == ENOSPC || result.error == EDQUOT)
        return "There is not enough space for your database in " + FolderOf(userPath) + ".";
      return "Your database cannot be written to " + userPath + " (" + why + ").";
    case UserDatabaseStatus::kPresent:
    case UserDatabaseStatus::kCopied:
      break;
  }
  return {};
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
  if (result.Usable()) return {};
  const std::string text = "Scorelane cannot set up your database. " +
                           Reason(result, templatePath, userPath) +
                           "\n\nNothing was changed. Scorelane will try again at its next start.";
  return platform::FromUtf8(text);
}

bool PrepareUserDatabase(HINSTANCE instance) {
  const std::string templatePath = platform::ToUtf8(TemplateDatabasePath());
  const std::string userPath = platform::ToUtf8(DatabasePath());
  const UserDatabaseResult result = EnsureUserDatabase(templatePath, userPath);
  if (result.Usable()) return true;
  const std::wstring message = UserDatabaseMessage(result, templatePath, userPath);
  // Also for whoever started the program from a terminal or reads its log.
  std::fprintf(stderr, "scorelane: %s\n", platform::ToUtf8(message).c_str());
  ShowMessage(instance, message);
  return false;
}
