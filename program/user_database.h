// The first-start step of the desktop program that gives the user a database of their own
// (data/user_database.h): the program folder's maindb.sdf is copied to the user's data folder
// when the user has none yet. When that cannot be done, the user is told in a message dialog
// (template IDD_DATABASE_MESSAGE, with a Done button in its caption) what went wrong and where,
// instead of being shown empty pages; nothing is written then, and the program does not run. A
// user's database that is no sound database is moved aside and copied anew; the message then
// says so, and where the old file is, and the program runs on the new copy.
#pragma once

#include <string>

#include "data/user_database.h"
#include "platform/win_types.h"

// True when the user's database is there (made now or before, or made anew after the message).
// False after the message dialog was shown and closed.
bool PrepareUserDatabase(HINSTANCE instance);

// The message's text for a failed result: what went wrong, with the files and folders
// concerned, and that nothing was changed; for a replaced database, what was found wrong with
// it and where it went. Empty for a result that needs no message.
std::wstring UserDatabaseMessage(const UserDatabaseResult& result, const std::string& templatePath,
                                 const std::string& userPath);
