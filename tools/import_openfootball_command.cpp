#include "tools/import_openfootball_command.h"

#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "platform/folder_files.h"
#include "sampledata/league_codes.h"
#include "sampledata/openfootball_import.h"

namespace {

struct ImportOptions {
  std::string out;
  std::vector<std::string> clubs;
  std::vector<std::string> stadiums;
  std::vector<std::string> props;
  std::vector<std::string> grounds;
  std::vector<std::string> results;
  std::vector<int> leagues;  // per results file; 0: by its name
};

// A league: its code in the open data ("es.1"), or an id for which the ids of its games are laid
// out. The demo league's id is not one: its documents would be overwritten.
bool ReadLeague(const std::string& text, int& league) {
  if (const std::optional<int> known = LeagueIdOfCode(text)) {
    league = *known;
    return true;
  }
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  league = std::stoi(text);
  return league > 0 && league <= kMostLeagueId && league != kDemoLeagueId;
}

bool ReadOptions(const CommandArgs& args, ImportOptions& options) {
  int league = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word.empty()) return false;
    if (word[0] != '-') {
      options.results.push_back(word);
      options.leagues.push_back(league);
      continue;
    }
    if (i + 1 == args.size() || args[i + 1].empty()) return false;
    const std::string& value = args[++i];
    if (word == "--out" && options.out.empty()) {
      options.out = value;
    } else if (word == "--clubs") {
      options.clubs.push_back(value);
    } else if (word == "--stadiums") {
      options.stadiums.push_back(value);
    } else if (word == "--props") {
      options.props.push_back(value);
    } else if (word == "--grounds") {
      options.grounds.push_back(value);
    } else if (word == "--league") {
      if (!ReadLeague(value, league)) return false;
    } else {
      return false;
    }
  }
  return !options.out.empty() && !options.results.empty();
}

std::string ErrorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

bool ReadInput(const std::string& path, ImportFile& file, std::string& error) {
  file.path = path;
  const platform::ReadResult read = platform::ReadWholeFile(path, file.text);
  if (read.Read()) return true;
  error = "cannot read " + path + ": " + ErrorText(read.error);
  return false;
}

bool ReadInputs(const std::vector<std::string>& paths, std::vector<ImportFile>& files,
                std::string& error) {
  for (const std::string& path : paths) {
    ImportFile file;
    if (!ReadInput(path, file, error)) return false;
    files.push_back(std::move(file));
  }
  return true;
}

// Puts every document into the folder at once: a failed or killed run leaves it as it was.
bool WriteDocuments(const std::string& folder, const std::vector<ImportedDocument>& documents,
                    std::string& error) {
  std::vector<platform::FolderFile> files;
  files.reserve(documents.size());
  for (const ImportedDocument& document : documents)
    files.push_back({document.fileName, document.bytes});
  const platform::FolderWriteResult written = platform::ReplaceFolderFiles(folder, files);
  if (written.error == 0) return true;
  error = "cannot write " + written.what + ": " + ErrorText(written.error);
  return written.Written();
}

}  // namespace

int RunImportOpenFootball(const CommandArgs& args) {
  ImportOptions options;
  if (!ReadOptions(args, options)) return kUsageError;

  ImportSources sources;
  std::string error;
  if (!ReadInputs(options.results, sources.results, error) ||
      !ReadInputs(options.clubs, sources.clubs, error) ||
      !ReadInputs(options.stadiums, sources.stadiums, error) ||
      !ReadInputs(options.props, sources.homepages, error) ||
      !ReadInputs(options.grounds, sources.homeGrounds, error)) {
    PrintError(error);
    return kExitUsage;
  }
  for (std::size_t i = 0; i < sources.results.size(); ++i)
    sources.results[i].league = options.leagues[i];
  std::vector<ImportedDocument> documents;
  std::vector<std::string> notes;
  const bool imported = ImportOpenFootball(sources, documents, notes, error);
  for (const std::string& note : notes)
    std::cerr << note << '\n';
  if (!imported) {
    PrintError(error);
    return kExitFailure;
  }

  if (!WriteDocuments(options.out, documents, error)) {
    PrintError(error);
    return kExitFailure;
  }
  // The documents are in place even when only clearing up after them failed.
  if (!error.empty()) std::cerr << error << '\n';
  for (const ImportedDocument& document : documents)
    std::cout << document.fileName << '\n';
  return kExitSuccess;
}
