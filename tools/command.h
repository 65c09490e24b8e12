// What every command of scorelane-tool shares: its entry in the command table and the exit
// codes it returns. A command receives the arguments after its name (UTF-8, as the shell
// gives them), writes its result to standard output in UTF-8 and its messages to standard
// error. It returns kUsageError, without printing anything, when its arguments do not fit;
// the tool then prints its usage text and exits with kExitUsage.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;  // bad usage, an input that cannot be read, an unknown command
// Not an exit code: what a command returns for arguments that do not fit.
constexpr int kUsageError = -1;

using CommandArgs = std::vector<std::string>;

struct ToolCommand {
  const char* name;      // the word that selects the command
  const char* synopsis;  // its arguments, for the usage text
  const char* summary;   // what it does, in a few words
  int (*run)(const CommandArgs& args);
};

// Walks arguments given as "--name value" pairs in order, handing each pair to take. False when
// the last name has no value or take refuses a pair (an unknown name, a value that does not fit).
bool ForEachOption(
    const CommandArgs& args,
    const std::function<bool(const std::string& name, const std::string& value)>& take);

// A date "Y-M-D" (year 1 to 9999, month 1 to 12, day 1 to 31) into the date fields of date;
// false, date unchanged, for anything else.
bool ReadDate(const std::string& text, SYSTEMTIME& date);

// Prints "scorelane-tool: " and the message on standard error.
void PrintError(const std::string& message);
