// Whether a file, or the bytes of one, hold a sound database: one the engine opens, whose schema
// it reads and whose pages pass its quick check. Start-up asks it of the user's database before
// using it and of the program folder's template before copying it, so that a file cut short,
// with bytes flipped, empty, or something else in its place is told from a database, and never
// shown as empty pages nor copied.
//
// Only a plain file is opened (a folder, a pipe or a device in its place is not, so the check
// never waits on one). A database another connection holds at the moment counts as sound: a
// lock says nothing about its pages.
#pragma once

#include <string>

enum class DatabaseSoundness {
  kSound,
  kNotAFile,      // not a plain file: a folder, a pipe, a device, a link that leads nowhere
  kUnreadable,    // a plain file that cannot be opened for reading (no permission, say)
  kNotADatabase,  // readable, but no database at all (an empty file, any other file)
  kDamaged,       // a database whose header or pages the engine finds damaged
};

struct DatabaseCheck {
  DatabaseSoundness status = DatabaseSoundness::kDamaged;
  int error = 0;  // the errno of a failed open, for kUnreadable
  bool Sound() const { return status == DatabaseSoundness::kSound; }
};

// Checks the database file at path (a link is followed), with what its write-ahead log holds;
// neither is changed.
DatabaseCheck CheckDatabaseFile(const std::string& path);

// Checks a database held in memory, as read whole from its file; nothing is written anywhere.
DatabaseCheck CheckDatabaseBytes(const std::string& bytes);
