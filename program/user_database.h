// The first-start step of the desktop program that gives the user a database of their own
// (data/user_database.h): the program folder's maindb.sdf is copied to the user's data folder
// when the user has none yet. When that cannot be done, the user is told in a message dialog
// (template IDD_DATABASE_MESSAGE, with a Done button in its caption) what went wrong and where,
// instead of being shown empty pages; nothing is written then, and the program does not run.
#pragma once

#include <string>

#include "data/user_database.h"
#include "platform/win_types.h"

// True when the user's database is there (made now or before). False after the message dialog
// was shown and closed.
bool PrepareUserDatabase(HINSTANCE instance);

// The message's text for a failed result: what went wrong, with the files and folders
// concerned, and that nothing was changed. Empty for a usable result.
std::wstring UserDatabaseMessage(const UserDatabaseResult& result, const std::string& templatePath,
                                 const std::string& userPath);
