#include "tools/command.h"

#include <iostream>
#include <sstream>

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

bool ReadDate(const std::string& text, SYSTEMTIME& date) {
  int year = 0;
  int month = 0;
  int day = 0;
  char dash1 = 0;
  char dash2 = 0;
  std::istringstream in(text);
  if (!(in >> year >> dash1 >> month >> dash2 >> day) || dash1 != '-' || dash2 != '-') {
    return false;
  }
  if (in.peek() != std::char_traits<char>::eof()) return false;
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  date.wYear = static_cast<WORD>(year);
  date.wMonth = static_cast<WORD>(month);
  date.wDay = static_cast<WORD>(day);
  return true;
}
