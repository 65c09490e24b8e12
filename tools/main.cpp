// scorelane-tool: the command-line front end on the program's core. The first argument
// names the command; each command lives in a unit of its own and is listed in kCommands.

#include <cstring>
#include <iostream>
#include <span>

#include "tools/apply_command.h"
#include "tools/command.h"
#include "tools/create_db_command.h"
#include "tools/drive_command.h"
#include "tools/import_openfootball_command.h"
#include "tools/make_demo_command.h"
#include "tools/parse_command.h"
#include "tools/publish_command.h"
#include "tools/serve_command.h"
#include "tools/sql_command.h"
#include "tools/update_command.h"

namespace {

constexpr ToolCommand kCommands[] = {
    {"create-db", "FILE", "create an empty database file", RunCreateDb},
    {"sql", "--db FILE STATEMENT", "run one SQL statement and print its result", RunSql},
    {"parse", "[--json] FILE", "parse an update document (- for standard input) and print it",
     RunParse},
    {"apply", "--db FILE [--trace] DOC...", "apply update documents to a database", RunApply},
    {"drive",
     "--db FILE [--today Y-M-D] [--favleague N] [--favteam N] [--size WxH] [--registry FILE]",
     "open the pages on the in-memory display and drive them with commands from standard input",
     RunDrive},
    {"update",
     "--db FILE (--host HOST[:PORT] | --open-data [--base [REPOSITORY=]BASE]... [--ca-file FILE] "
     "[--today Y-M-D]) "
     "[--connect-to HOST:PORT:ADDRESS:PORT]... [--deadline SECONDS]",
     "run one data update against HOST, or from the open data, and print what its status label "
     "shows",
     RunUpdateCommand},
    {"import-openfootball",
     "--out DIR [--clubs FILE]... [--stadiums FILE]... [--props FILE]... [--grounds FILE]... "
     "[[--league N] RESULTS...]...",
     "turn open football data files into update documents in DIR", RunImportOpenFootball},
    {"make-demo", "--out DIR", "write the demo league's update documents into DIR", RunMakeDemo},
    {"publish", "--dir DIR",
     "give the changed documents of DIR's manifest new marks and publish them for serve",
     RunPublish},
    {"serve", "--dir DIR [--publish] [--address 127.0.0.1] [--port 80] [--public-host HOST]",
     "serve what DIR has published to updating programs, until interrupted (--publish: publish "
     "DIR's changes too)",
     RunServe},
};

void PrintUsage(std::ostream& out) {
  out << "usage: scorelane-tool COMMAND [ARGUMENTS]\n\ncommands:\n";
  for (const ToolCommand& command : kCommands) {
    out << "  " << command.name << ' ' << command.synopsis << "\n      " << command.summary << '\n';
  }
}

const ToolCommand* FindCommand(const char* name) {
  for (const ToolCommand& command : kCommands) {
    if (std::strcmp(command.name, name) == 0) return &command;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
  if (arguments.size() < 2) {
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  const char* name = arguments[1];
  if (std::strcmp(name, "help") == 0 || std::strcmp(name, "--help") == 0) {
    PrintUsage(std::cout);
    return kExitSuccess;
  }
  const ToolCommand* command = FindCommand(name);
  if (command == nullptr) {
    PrintError(std::string("unknown command ") + name);
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  const CommandArgs args(arguments.begin() + 2, arguments.end());
  const int result = command->run(args);
  if (result != kUsageError) return result;
  PrintUsage(std::cerr);
  return kExitUsage;
}
