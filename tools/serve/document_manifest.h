// The manifest of a served folder: which documents it publishes, in the order an update applies
// them, and the leagues each belongs to.
//
// One document per line: its file name, then the numbers of its leagues, separated by blanks or
// tabs. A line whose first non-blank character is '#' is a comment; blank lines are skipped. A
// document without leagues goes to every client. A name is a plain file name directly in the
// folder (letters, digits, '.', '_' and '-', not starting with '.'), so it can never reach
// outside the folder and travels in an index document and a request line as it stands. A league
// is a decimal number from 1 to 999999999. A name listed twice, a bad name or a bad league fails
// the whole manifest with the number of the first bad line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ManifestEntry {
  std::string name;
  std::vector<int> leagues;  // ascending, without repeats; empty: every client
};

struct DocumentManifest {
  std::vector<ManifestEntry> entries;  // in the manifest's order
};

// The manifest's file name inside a served folder.
inline constexpr char kManifestFileName[] = "manifest.txt";

// True for a name a manifest may list.
bool IsDocumentName(std::string_view name);

// Reads the manifest's text. False with error "line N: why" when a line is bad; manifest is
// then left as it was.
bool ParseDocumentManifest(std::string_view text, DocumentManifest& manifest, std::string& error);
