// scorelane-tool create-db FILE: creates an empty database file. An existing file is never
// touched: the command refuses it.
#pragma once

#include "tools/command.h"

int RunCreateDb(const CommandArgs& args);
