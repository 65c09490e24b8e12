// The sample translations cover every word the program passes through Translate.
//
// The words are collected from the sources, so a word added to the code without a row in
// sample/translations.txt fails here. A call's argument is followed to its words: a literal, a
// named constant, or a parameter of the function around the call, traced to that function's
// calls in the same file. An argument that cannot be followed fails the test until it is
// followed here, so no word slips through unseen.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/text.h"
#include "testing/file_bytes.h"
#include "update/data_table.h"

namespace {

const std::filesystem::path kSourceRoot = SCORELANE_SOURCE_DIR;
const std::vector<std::string> kLanguages = {"english", "german", "french", "spanish"};

// Arguments that hold a word chosen at run time, and the constants that word is one of.
struct RunTimeWords {
  const char* file;
  const char* argument;
  const char* constantPrefix;
};
const std::vector<RunTimeWords> kRunTimeWords = {
    // The update's final status, the text of its run's outcome, is one of its status texts.
    {"update/update_worker.cpp", "UpdateStatusText(outcome)", "kUpdateStatus"},
    {"tools/update_command.cpp", "UpdateStatusText(outcome)", "kUpdateStatus"},
};

bool IsIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

std::string Trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Arguments that hold a word of the sample data: the reasons of the points deductions in the
// rules table, which the team page shows.
struct DataWords {
  const char* file;
  const char* argument;
};
const std::vector<DataWords> kDataWords = {
    {"pages/team_page.cpp", "reason"},
};

// The reasons of the deductions of sample/competition_rules.txt: the sixth field of each row of
// its [deductions] section.
std::vector<std::string> DeductionReasons() {
  std::ifstream in(kSourceRoot / "sample" / "competition_rules.txt");
  std::vector<std::string> reasons;
  bool deductions = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      deductions = line.rfind("[deductions]", 0) == 0;
      continue;
    }
    if (!deductions) continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '|');)
      fields.push_back(Trim(cell));
    if (fields.size() > 5) reasons.push_back(fields[5]);
  }
  return reasons;
}

// Skips a string or character literal starting at i (at its quote); returns the index after it.
std::size_t SkipLiteral(const std::string& text, std::size_t i) {
  const char quote = text[i++];
  while (i < text.size() && text[i] != quote) {
    if (text[i] == '\\') ++i;
    ++i;
  }
  return i + 1;
}

// The text with its comments blanked out (positions stay where they are).
std::string WithoutComments(std::string text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"' || (text[i] == '\'' && (i == 0 || !IsIdentifierChar(text[i - 1])))) {
      i = SkipLiteral(text, i);
    } else if (text.compare(i, 2, "//") == 0) {
      for (; i < text.size() && text[i] != '\n'; ++i)
        text[i] = ' ';
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
      for (; i < stop; ++i) {
        if (text[i] != '\n') text[i] = ' ';
      }
    } else {
      ++i;
    }
  }
  return text;
}

// The arguments of the call whose '(' is at open, split at its top-level commas.
std::vector<std::string> ArgumentsAt(const std::string& text, std::size_t open) {
  std::vector<std::string> arguments;
  std::string current;
  int depth = 0;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      const std::size_t end = SkipLiteral(text, i);
      current += text.substr(i, end - i);
      i = end - 1;
      continue;
    }
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (depth == 0) {
        if (!Trim(current).empty() || !arguments.empty()) arguments.push_back(Trim(current));
        return arguments;
      }
      --depth;
    }
    if (c == ',' && depth == 0) {
      arguments.push_back(Trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  return arguments;
}

// The word of an argument made of wide literals (L"a" or L"a" L"b"); nothing otherwise.
std::optional<std::string> LiteralWord(const std::string& argument) {
  std::string word;
  std::size_t i = 0;
  bool any = false;
  while (i < argument.size()) {
    if (std::isspace(static_cast<unsigned char>(argument[i])) != 0) {
      ++i;
      continue;
    }
    if (argument.compare(i, 2, "L\"") != 0) return std::nullopt;
    const std::size_t end = SkipLiteral(argument, i + 1);
    for (std::size_t k = i + 2; k + 1 < end; ++k) {
      if (argument[k] == '\\') ++k;
      word += argument[k];
    }
    any = true;
    i = end;
  }
  if (!any) return std::nullopt;
  return word;
}

bool IsIdentifier(const std::string& text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])) != 0) return false;
  for (const char c : text) {
    if (!IsIdentifierChar(c)) return false;
  }
  return true;
}

struct Source {
  std::string path;  // from the repository root
  std::string text;  // without comments
};

class WordCollector {
 public:
  explicit WordCollector(std::vector<Source> sources) : sources_(std::move(sources)) {
    for (const Source& source : sources_)
      ReadConstants(source.text);
  }

  void Collect() {
    for (const Source& source : sources_) {
      const std::string& text = source.text;
      for (std::size_t at = text.find("Translate("); at != std::string::npos;
           at = text.find("Translate(", at + 1)) {
        if (at > 0 && (IsIdentifierChar(text[at - 1]) || text[at - 1] == '.')) continue;
        if (IsDeclaration(text, at)) continue;
        const std::vector<std::string> arguments = ArgumentsAt(text, at + 9);
        if (arguments.size() != 1) {
          unresolved_.push_back(source.path + ": Translate with " +
                                std::to_string(arguments.size()) + " arguments");
          continue;
        }
        Follow(source, at, arguments[0], 0);
      }
    }
  }

  const std::map<std::string, std::string>& Words() const { return words_; }
  const std::vector<std::string>& Unresolved() const { return unresolved_; }

 private:
  // "NAME[] = L"..."" and "NAME = L"..."": the program's named texts.
  void ReadConstants(const std::string& text) {
    for (std::size_t at = text.find("= L\""); at != std::string::npos;
         at = text.find("= L\"", at + 1)) {
      std::size_t end = at;
      while (end > 0 && text[end - 1] == ' ')
        --end;
      if (end >= 2 && text.compare(end - 2, 2, "[]") == 0) end -= 2;
      std::size_t begin = end;
      while (begin > 0 && IsIdentifierChar(text[begin - 1]))
        --begin;
      const std::size_t close = text.find(';', at);
      const std::optional<std::string> word =
          LiteralWord(text.substr(at + 2, close == std::string::npos ? 0 : close - at - 2));
      if (begin < end && word) constants_[text.substr(begin, end - begin)] = *word;
    }
  }

  // "std::wstring Translate(std::wstring_view word)": a type before the name, not a call.
  static bool IsDeclaration(const std::string& text, std::size_t at) {
    std::size_t end = at;
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0)
      --end;
    std::size_t begin = end;
    while (begin > 0 && IsIdentifierChar(text[begin - 1]))
      --begin;
    return begin < end && text.substr(begin, end - begin) != "return";
  }

  void Follow(const Source& source, std::size_t at, const std::string& argument, int depth) {
    const std::string where = source.path + ": Translate(" + argument + ")";
    if (const auto word = LiteralWord(argument)) {
      words_.emplace(*word, where);
      return;
    }
    if (const auto constant = constants_.find(argument); constant != constants_.end()) {
      words_.emplace(constant->second, where);
      return;
    }
    for (const RunTimeWords& runTime : kRunTimeWords) {
      if (source.path != runTime.file || argument != runTime.argument) continue;
      for (const auto& [name, word] : constants_) {
        if (name.rfind(runTime.constantPrefix, 0) == 0) words_.emplace(word, where);
      }
      return;
    }
    for (const DataWords& data : kDataWords) {
      if (source.path != data.file || argument != data.argument) continue;
      const std::vector<std::string> reasons = DeductionReasons();
      EXPECT_FALSE(reasons.empty()) << "no deduction reasons in sample/competition_rules.txt";
      for (const std::string& reason : reasons)
        words_.emplace(reason, where);
      return;
    }
    if (depth < 4 && IsIdentifier(argument) && FollowParameter(source, at, argument, depth)) return;
    unresolved_.push_back(where);
  }

  // The argument is a parameter of the function around the call: follows that function's calls
  // in the same file. False when it is not one, or no call is found.
  bool FollowParameter(const Source& source, std::size_t at, const std::string& parameter,
                       int depth) {
    const std::string& text = source.text;
    std::size_t open = 0;
    std::string function;
    int index = -1;
    if (!EnclosingFunction(text, at, parameter, open, function, index)) return false;
    bool found = false;
    for (std::size_t call = text.find(function + "("); call != std::string::npos;
         call = text.find(function + "(", call + 1)) {
      const std::size_t paren = call + function.size();
      if (paren == open) continue;
      if (call > 0 && IsIdentifierChar(text[call - 1])) continue;
      const std::vector<std::string> arguments = ArgumentsAt(text, paren);
      if (static_cast<int>(arguments.size()) <= index) continue;
      Follow(source, call, arguments[static_cast<std::size_t>(index)], depth + 1);
      found = true;
    }
    return found;
  }

  // The innermost function definition around at (not an if, loop or lambda block) whose
  // parameters name the parameter: its name, the position of its '(' and the parameter's index.
  static bool EnclosingFunction(const std::string& text, std::size_t at,
                                const std::string& parameter, std::size_t& open,
                                std::string& function, int& index) {
    std::vector<std::size_t> braces;
    for (std::size_t i = 0; i < at; ++i) {
      if (text[i] == '"' || (text[i] == '\'' && (i == 0 || !IsIdentifierChar(text[i - 1])))) {
        i = SkipLiteral(text, i) - 1;
      } else if (text[i] == '{') {
        braces.push_back(i);
      } else if (text[i] == '}' && !braces.empty()) {
        braces.pop_back();
      }
    }
    for (auto brace = braces.rbegin(); brace != braces.rend(); ++brace) {
      std::size_t j = *brace;
      while (j > 0) {
        while (j > 0 && std::isspace(static_cast<unsigned char>(text[j - 1])) != 0)
          --j;
        std::size_t word = j;
        while (word > 0 && IsIdentifierChar(text[word - 1]))
          --word;
        const std::string qualifier = text.substr(word, j - word);
        if (qualifier != "const" && qualifier != "override" && qualifier != "noexcept") break;
        j = word;
      }
      if (j == 0 || text[j - 1] != ')') continue;
      int depth = 0;
      std::size_t paren = j - 1;
      for (;; --paren) {
        if (text[paren] == ')') ++depth;
        if (text[paren] == '(' && --depth == 0) break;
        if (paren == 0) return false;
      }
      std::size_t end = paren;
      while (end > 0 && text[end - 1] == ' ')
        --end;
      std::size_t begin = end;
      while (begin > 0 && IsIdentifierChar(text[begin - 1]))
        --begin;
      const std::string name = text.substr(begin, end - begin);
      static const std::set<std::string> kBlocks = {"if", "for", "while", "switch", "catch", ""};
      if (kBlocks.count(name) != 0) continue;
      const std::vector<std::string> parameters = ArgumentsAt(text, paren);
      for (std::size_t k = 0; k < parameters.size(); ++k) {
        std::string declared = parameters[k].substr(0, parameters[k].find('='));
        declared = Trim(declared);
        std::size_t last = declared.size();
        while (last > 0 && IsIdentifierChar(declared[last - 1]))
          --last;
        if (declared.substr(last) == parameter) {
          open = paren;
          function = name;
          index = static_cast<int>(k);
          return true;
        }
      }
      return false;
    }
    return false;
  }

  std::vector<Source> sources_;
  std::map<std::string, std::string> constants_;  // name -> word
  std::map<std::string, std::string> words_;      // word -> where it was first seen
  std::vector<std::string> unresolved_;
};

std::vector<Source> ProgramSources() {
  std::vector<Source> sources;
  for (const char* folder : {"app", "data", "pages", "platform", "update"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceRoot / folder)) {
      const std::string extension = entry.path().extension().string();
      if (extension != ".cpp" && extension != ".h") continue;
      sources.push_back({std::filesystem::relative(entry.path(), kSourceRoot).generic_string(),
                         WithoutComments(ReadFile(entry.path()))});
    }
  }
  return sources;
}

using Columns = std::map<std::string, std::wstring>;  // column name -> value

// The rows of a sample document, each as its column names and values.
std::vector<Columns> DocumentRows(const std::string& file) {
  const std::string bytes = ReadFile(kSourceRoot / "sample" / file);
  CDataTable table;
  EXPECT_TRUE(table.Parse(bytes.c_str())) << file;
  std::vector<Columns> rows;
  for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next()) {
    Columns columns;
    for (const auto& [index, column] : table.Columns())
      columns[platform::ToUtf8(column.name)] = row.ValueAt(index);
    rows.push_back(columns);
  }
  return rows;
}

class TranslationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Columns& row : DocumentRows("translations.txt"))
      byWord_.emplace(platform::ToUtf8(row.at("english")), row);
  }
  std::multimap<std::string, Columns> byWord_;
};

TEST_F(TranslationsTest, EveryTranslatedWordHasARowInEveryLanguage) {
  WordCollector collector(ProgramSources());
  collector.Collect();
  for (const std::string& where : collector.Unresolved())
    ADD_FAILURE() << "cannot tell which words reach " << where;
  // Words reached each way: a literal, a parameter traced to its callers (across lines too),
  // a named constant, and the update's final status.
  for (const char* word : {"Days", "Show Table", "Favorite Team", "Update", "Update finished"})
    EXPECT_TRUE(collector.Words().count(word)) << "the collector missed " << word;

  for (const auto& [word, where] : collector.Words()) {
    const auto row = byWord_.find(word);
    if (row == byWord_.end()) {
      ADD_FAILURE() << "no translation of \"" << word << "\" (" << where << ")";
      continue;
    }
    for (const std::string& language : kLanguages) {
      const auto value = row->second.find(language);
      EXPECT_TRUE(value != row->second.end() && !value->second.empty())
          << "\"" << word << "\" has no " << language << " text (" << where << ")";
    }
  }
}

TEST_F(TranslationsTest, EveryRowIsCompleteAndHasAWordOfItsOwn) {
  ASSERT_FALSE(byWord_.empty());
  for (const auto& [word, row] : byWord_) {
    // A word in two rows would take the translation of whichever the database returns last.
    EXPECT_EQ(byWord_.count(word), 1u) << word;
    for (const std::string& language : kLanguages)
      EXPECT_FALSE(row.at(language).empty()) << word << " " << language;
  }
  // Letters outside ASCII arrive as the right characters (the document is ISO 8859-1).
  EXPECT_EQ(byWord_.find("Capacity")->second.at("german"), L"Kapazit\u00E4t");
}

TEST_F(TranslationsTest, LanguagesNameTheColumnsOfTheTranslations) {
  const std::map<std::string, std::wstring> expected = {{"english", L"English"},
                                                        {"german", L"Deutsch"},
                                                        {"french", L"Fran\u00E7ais"},
                                                        {"spanish", L"Espa\u00F1ol"}};
  std::map<std::string, std::wstring> languages;
  for (const Columns& row : DocumentRows("languages.txt"))
    languages[platform::ToUtf8(row.at("keyword"))] = row.at("name");
  EXPECT_EQ(languages, expected);
  const Columns& anyRow = byWord_.begin()->second;
  for (const auto& [keyword, name] : languages)
    EXPECT_TRUE(anyRow.count(keyword)) << keyword << " is no column of translations";
}

}  // namespace
