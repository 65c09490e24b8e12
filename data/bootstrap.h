// Finding and opening the database at start-up.
//
// The database file is maindb.sdf in the program folder, the folder of the running
// executable. Start-up checks that the engine can be used, then opens the file once into
// ProcessDatabase(); the file is never created here. The engine needs no registration on
// this platform, so the registration step only reports whether the engine is usable.
#pragma once

#include <string>

// The folder of the running executable, without a closing '/'; computed at every call. An
// executable directly in "/" gives the empty text.
std::wstring ProgramFolder();

// ProgramFolder() followed by "/maindb.sdf".
std::wstring DatabasePath();

// True when the database engine can be used by this process.
bool DatabaseComponentsRegistered();

// There is nothing to register here: returns DatabaseComponentsRegistered().
bool RegisterDatabaseComponents();

// Checks the engine (result ignored), then opens DatabasePath() into ProcessDatabase() and makes
// the pages' indexes that are missing (data/page_indexes.h). True when the database is open.
bool OpenDatabase();
