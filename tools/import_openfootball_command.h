// scorelane-tool import-openfootball --out DIR [--clubs FILE]... [--stadiums FILE]...
// [--props FILE]... [--grounds FILE]... [[--league N] RESULTS...]...: turns the open football
// data files into update documents in DIR (created when missing; documents of the same names are
// replaced, other files stay). "--league N" gives the results files after it league N, until
// the next "--league"; files before any take their league by name. A section of a results file
// that is left out (a play-off round) is noted on standard error with its file and line.
//
// Every file is read and every document made before the first one is written, so a file that
// cannot be read (exit 2) or a line that fits no layout (exit 1) leaves DIR as it was; the
// message names the file and line. Each document replaces its file at once: it is written
// beside it, made to reach the disk and renamed into place. Prints the name of each document
// written, one a line.
#pragma once

#include "tools/command.h"

int RunImportOpenFootball(const CommandArgs& args);
