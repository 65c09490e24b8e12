// Running the sqlite3 program on a database file, for the benchmarks that set our database layer
// beside it. The program reads a script from a file as its input; its output and its messages
// go to the files named (the null device unless asked otherwise). ShellScriptLine writes one
// statement the way the program needs it: ended by a semicolon, which our engine lets a
// statement do without, on a line of its own.
#pragma once

#include <string>

// The program's exit status, or -1 when it cannot be started or does not end normally.
int RunSqlite3(const std::string& database, const std::string& script,
               const std::string& output = "/dev/null", const std::string& errors = "/dev/null");

std::string ShellScriptLine(std::string sql);
