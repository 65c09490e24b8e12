// Test fixture: runs the built scorelane-tool as a process, the way scripts and users run it,
// in a temporary folder that also holds the test's database (db_).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "testing/file_bytes.h"
#include "testing/temp_folder.h"

extern char** environ;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class ToolTest : public ::testing::Test {
 protected:
  // Runs the tool with the arguments, standard input read from input, and collects its exit
  // code and both outputs.
  Outcome Tool(const std::vector<std::string>& args, const std::string& input = std::string()) {
    return Run(ToolWords(args), input);
  }

  // Runs the program words[0] (a path) with the other words as its arguments, as Tool does.
  Outcome Run(std::vector<std::string> words, const std::string& input = std::string()) {
    return Finish(Start(std::move(words), input));
  }

  // A program started and not yet waited for; its outputs go to files of their own.
  struct Running {
    pid_t pid = -1;
    std::string outPath;
    std::string errPath;
  };

  // Starts the tool with the arguments, as Tool does, without waiting for it.
  Running StartTool(const std::vector<std::string>& args) { return Start(ToolWords(args)); }

  static std::vector<std::string> ToolWords(const std::vector<std::string>& args) {
    std::vector<std::string> words = {SCORELANE_TOOL};
    words.insert(words.end(), args.begin(), args.end());
    return words;
  }

  Running Start(std::vector<std::string> words, const std::string& input = std::string()) {
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);

    const std::string suffix = std::to_string(++started_);
    const std::string inPath = (folder_.Path() / ("stdin" + suffix)).string();
    Running running;
    running.outPath = (folder_.Path() / ("stdout" + suffix)).string();
    running.errPath = (folder_.Path() / ("stderr" + suffix)).string();
    std::ofstream(inPath, std::ios::binary) << input;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, running.outPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, running.errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&running.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << argv[0];
      running.pid = -1;
    }
    return running;
  }

  // Waits for a started program and collects its exit code (-1 when it did not exit, killed
  // say) and both outputs.
  Outcome Finish(const Running& running) {
    Outcome outcome;
    if (running.pid < 0) return outcome;
    int status = 0;
    if (waitpid(running.pid, &status, 0) == running.pid && WIFEXITED(status)) {
      outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.out = ReadFile(running.outPath);
    outcome.err = ReadFile(running.errPath);
    return outcome;
  }

  Outcome Sql(const std::string& statement) { return Tool({"sql", "--db", db_, statement}); }

  // Creates the test's database with create-db.
  void CreateDb() { ASSERT_EQ(Tool({"create-db", db_}).exitCode, 0); }

  // Runs each statement through the tool; one that fails fails the test.
  void SqlAll(const std::vector<std::string>& statements) {
    for (const std::string& statement : statements) {
      const Outcome outcome = Sql(statement);
      EXPECT_EQ(outcome.exitCode, 0) << statement << "\n" << outcome.err;
    }
  }

  // The lines of a command's output, without their line breaks.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  }

  TempFolder folder_;
  int started_ = 0;
  const std::string db_ = (folder_.Path() / "maindb.sdf").string();
};
