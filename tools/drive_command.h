// scorelane-tool drive: the program's pages on the in-memory display, driven by commands read
// from standard input, one a line, printing what the viewer would show.
#pragma once

#include "tools/command.h"

int RunDrive(const CommandArgs& args);
