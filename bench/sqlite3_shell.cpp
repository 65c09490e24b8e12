/*
 * Runs the sqlite3 program found on PATH with a script file as its standard input, waits for it to
 * exit, and ends statements the way such a script needs.
 */
#include "bench/sqlite3_shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int RunSqlite3(const std::string& database, const std::string& script, const std::string& output,
               const std::string& errors) {
  // posix_spawnp takes non-const char pointers, so the arguments live in local strings.
  std::string program = "sqlite3";
  std::string batch = "-batch";
  std::string file = database;
  char* argv[] = {program.data(), batch.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // A child killed by a signal has no exit code and also gives -1.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string ShellScriptLine(std::string sql) {
  // "SELECT 1; ;" becomes "SELECT 1;", and an empty statement a lone semicolon.
  while (!sql.empty() && (sql.back() == ';' || sql.back() == ' '))
    sql.pop_back();
  return sql + ";\n";
}
