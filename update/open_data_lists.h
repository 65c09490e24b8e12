// The lists the open data's result files are read with: those the sample database was made
// with, compiled in, so that an update from the open data names and numbers every club as the
// sample does.
#pragma once

#include "sampledata/openfootball_import.h"

// Import sources holding the lists and no result file.
ImportSources OpenDataListSources();
