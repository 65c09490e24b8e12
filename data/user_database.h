// The user's own database: each user keeps the results they enter in a file of their own,
// $XDG_DATA_HOME/scorelane/maindb.sdf (by default ~/.local/share/scorelane/maindb.sdf), and the
// program folder's maindb.sdf is only the template that file starts as. The template is read,
// never opened as a database and never written: a program folder installed for everybody is
// read-only to all but its owner, and the database connection needs to write beside its file.
//
// EnsureUserDatabase makes the user's file on the first start: it copies the template whole
// into a temporary file beside the target, syncs it and renames it into place, so a crash leaves
// either no database or the whole one. The copy runs under an exclusive lock on the data folder:
// two starts at once make one copy, and the second finds the first one's file and uses it.
//
// An existing user's file is never replaced. EnsureSoundUserDatabase, the program's start, also
// checks both files first (data/database_check.h): a template that is no sound database is
// never copied, and a user's file that is none (cut short, damaged, empty, unreadable, something
// else in its place) is moved aside under a name with the date, beside it, and a fresh copy made
// in its place; a sound user's file is never replaced. The copy's file calls go through
// platform/file.h's table.
#pragma once

#include <string>

#include "data/database_check.h"

// The user's data folder of the program: $XDG_DATA_HOME/scorelane when XDG_DATA_HOME is an
// absolute path, else $HOME/.local/share/scorelane when HOME is one; empty when neither is (a
// relative XDG_DATA_HOME is ignored, as the base-directory rules say).
std::string UserDataFolder();

enum class UserDatabaseStatus {
  kPresent,          // the user's file was there already; nothing was read or written
  kCopied,           // the template was copied to the user's file
  kNoDataFolder,     // no data folder: neither XDG_DATA_HOME nor HOME is an absolute path
  kNoTemplate,       // the template is missing; nothing was made
  kFolderFailed,     // the data folder could not be made or locked
  kReadFailed,       // the template is there but could not be read
  kCopyFailed,       // the copy could not be written (a full disk, say); nothing was left behind
  kTemplateUnsound,  // the template is no sound database; nothing was copied or moved
  kSetAsideFailed,   // the user's unsound file could not be moved aside; nothing was changed
  kReplaced,         // the user's file was no sound database: it was moved aside and a copy made
};

struct UserDatabaseResult {
  UserDatabaseStatus status = UserDatabaseStatus::kCopyFailed;
  int error = 0;  // the errno of the call that failed, for the failures; for kReplaced, the
                  // errno of the user's file that could not be read
  // What the check found wrong: with the template for kTemplateUnsound, with the user's file
  // for kReplaced.
  DatabaseSoundness found = DatabaseSoundness::kSound;
  // Where the user's unsound file went, for kReplaced; and for a failure after it was found
  // unsound, where it still is.
  std::string setAside;
  bool Usable() const {
    return status == UserDatabaseStatus::kPresent || status == UserDatabaseStatus::kCopied ||
           status == UserDatabaseStatus::kReplaced;
  }
};

// Makes sure the file at userPath exists, copying it from templatePath when it does not, as the
// header says; userPath's folder and its missing parents are made (mode 0700). An empty userPath
// is kNoDataFolder.
UserDatabaseResult EnsureUserDatabase(const std::string& templatePath, const std::string& userPath);

// The same, with both files checked, as the header says. today is "YYYY-MM-DD", for the name of
// a file moved aside: userPath followed by ".damaged-" and the date (then "-2", "-3" ... when that
// name is taken). Its write-ahead log goes with it, and its shared-memory index is removed.
UserDatabaseResult EnsureSoundUserDatabase(const std::string& templatePath,
                                           const std::string& userPath, const std::string& today);
