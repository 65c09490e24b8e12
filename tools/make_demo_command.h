// scorelane-tool make-demo --out DIR: writes the demo league's update documents (see
// sampledata/demo_league.h) into DIR, which is made when it does not exist. Files of the same names
// are replaced; nothing else in DIR is touched. The documents are the same bytes on every run.
#pragma once

#include "tools/command.h"

int RunMakeDemo(const CommandArgs& args);
