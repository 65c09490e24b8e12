#include "tools/make_demo_command.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "sampledata/demo_league.h"

namespace {

// Replaces the document whole, so a reader never sees half of one; error says why not.
bool WriteDocument(const std::filesystem::path& path, const std::string& bytes,
                   std::string& error) {
  const platform::WriteResult written = platform::ReplaceFile(path.string(), bytes);
  if (written.error == 0) return true;
  error = std::error_code(written.error, std::generic_category()).message();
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
    if (!WriteDocument(path, document.bytes, reason)) {
      PrintError("cannot write " + path.string() + ": " + reason);
      return kExitFailure;
    }
  }
  return kExitSuccess;
}
