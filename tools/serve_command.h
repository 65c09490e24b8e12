// scorelane-tool serve --dir DIR [--address 127.0.0.1] [--port 80] [--public-host HOST]: the
// update server, publishing the documents that DIR's manifest names (tools/serve/).
//
// Listens on the address and port (port 0: one the system chooses) and prints
// "listening on ADDRESS:PORT" once it does, then one line per request answered,
// "METHOD TARGET STATUS". Warnings about the folder (a document missing, marks that cannot be
// kept) go to standard error. Runs until SIGINT or SIGTERM, then exits 0. Exits 1 when the
// folder, its manifest or the address cannot be used, before listening.
#pragma once

#include "tools/command.h"

int RunServe(const CommandArgs& args);
