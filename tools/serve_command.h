// scorelane-tool serve --dir DIR [--publish] [--address 127.0.0.1] [--port 80]
// [--public-host HOST]: the update server, answering with what DIR's publisher last published
// (tools/serve/). With --publish it is that publisher itself, as scorelane-tool publish would be
// at every look at the folder; without, a folder never published is refused, so servers
// without --publish never write in the folder and any number of them answer the same.
//
// Listens on the address and port (port 0: one the system chooses) and prints
// "listening on ADDRESS:PORT" once it does, then one line per request answered,
// "METHOD TARGET STATUS". Warnings about the folder (a document missing, marks that cannot be
// kept) go to standard error. Runs until SIGINT or SIGTERM, then exits 0. Exits 1 when the
// folder, its manifest, its published state or the address cannot be used, before listening.
#pragma once

#include "tools/command.h"

int RunServe(const CommandArgs& args);
