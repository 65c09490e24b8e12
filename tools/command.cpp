#include "tools/command.h"

#include <iostream>

void PrintError(const std::string& message) {
  std::cerr << "scorelane-tool: " << message << '\n';
}
