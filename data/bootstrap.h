// Finding and opening the database at start-up.
//
// The database file is the user's maindb.sdf, in the user's data folder of the program
// (data/user_database.h); the program folder, the folder of the running executable, holds the
// template it is copied from on the first start. Start-up checks that the engine can be used,
// then opens the user's file once into the connection it is given; the file is never created here,
// and the template is never opened. The engine needs no registration on this platform, so the
// registration step only reports whether the engine is usable.
#pragma once

#include <string>

class CDatabase;

// The folder of the running executable, without a closing '/'; computed at every call. An
// executable directly in "/" gives the empty text.
std::wstring ProgramFolder();

// ProgramFolder() followed by "/maindb.sdf": the template of every user's database.
std::wstring TemplateDatabasePath();

// The user's database: UserDataFolder() followed by "/maindb.sdf"; empty when the user has no
// data folder.
std::wstring DatabasePath();

// True when the database engine can be used by this process.
bool DatabaseComponentsRegistered();

// There is nothing to register here: returns DatabaseComponentsRegistered().
bool RegisterDatabaseComponents();

// Checks the engine (result ignored), then opens DatabasePath() into database. True when the
// database is open.
bool OpenDatabase(CDatabase& database);
