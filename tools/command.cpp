#include "tools/command.h"

#include <iostream>

void PrintError(const std::string& message) {
  std::cerr << "scorelane-tool: " << message << '\n';
}

bool ForEachOption(
    const CommandArgs& args,
    const std::function<bool(const std::string& name, const std::string& value)>& take) {
  if (args.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < args.size(); i += 2) {
    if (!take(args[i], args[i + 1])) return false;
  }
  return true;
}
