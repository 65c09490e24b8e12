#include "tools/make_demo_command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "sampledata/demo_league.h"

namespace {

// Writes beside the target and renames, so a reader never sees half a document.
bool WriteDocument(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}

}  // namespace

int RunMakeDemo(const CommandArgs& args) {
  std::string out;
  const bool fits = ForEachOption(args, [&](const std::string& name, const std::string& value) {
    if (name != "--out" || !out.empty() || value.empty()) return false;
    out = value;
    return true;
  });
  if (!fits || out.empty()) return kUsageError;

  std::error_code error;
  std::filesystem::create_directories(out, error);
  if (error || !std::filesystem::is_directory(out, error)) {
    PrintError("cannot make the folder " + out);
    return kExitFailure;
  }
  std::vector<DemoDocument> documents;
  std::string reason;
  if (!MakeDemoLeague(documents, reason)) {
    PrintError("cannot make the demo league: " + reason);
    return kExitFailure;
  }
  for (const DemoDocument& document : documents) {
    const std::filesystem::path path = std::filesystem::path(out) / document.file;
    if (!WriteDocument(path, document.bytes)) {
      PrintError("cannot write " + path.string());
      return kExitFailure;
    }
  }
  return kExitSuccess;
}
