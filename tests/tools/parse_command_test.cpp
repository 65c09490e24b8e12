// scorelane-tool parse, run as a process on files and on standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/tools/tool_fixture.h"

namespace {

using namespace std::string_literals;

// These tests run the real tool and compare its exit code and its two output streams with exact
// text. A document reaches the tool either as a file written by the fixture or as bytes on
// standard input, where the path is "-". The same parsed table is checked in both output forms,
// JSON and plain text. A document that parses badly still ends with exit code 0, because the
// failure is reported in the output; exit code 2 is kept for files that cannot be read and for
// wrong arguments.
const std::string kTeamsDocument =
    R"(junk$teams;id,integer,0;name,string,40;founded,date,0;_inactive,bool,0;$)"
    R"(7,"Club \"North\", 1905",1905-05-01,0;9,Rovers,NULL,1;$)";

class ParseCommandTest : public ToolTest {
 protected:
  // The file name is fixed, so a second call within one test replaces the earlier document.
  std::string WriteDocument(const std::string& bytes) {
    const std::string path = (folder_.Path() / "document.txt").string();
    // Binary mode keeps the bytes exactly as given. The stream is a temporary that closes at the
    // end of this statement, so the file is complete before the tool opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(ParseCommandTest, PrintsTheTeamsAsJson) {
  const Outcome outcome = Tool({"parse", "--json", WriteDocument(kTeamsDocument)});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  // The "junk" before the first $ leaves no trace. The document's \" is stored as a plain quote
  // and escaped again for JSON, the comma inside the quotes does not split the value, and NULL
  // comes out as the text "NULL".
  EXPECT_EQ(outcome.out,
            R"({"result": true, "name": "teams", "columns": [)"
            R"({"index": 0, "name": "id", "type": "integer", "size": 0}, )"
            R"({"index": 1, "name": "name", "type": "string", "size": 40}, )"
            R"({"index": 2, "name": "founded", "type": "date", "size": 0}, )"
            R"({"index": 3, "name": "_inactive", "type": "bool", "size": 0}], "rows": [)"
            R"({"number": 0, "values": {"0": "7", "1": "Club \"North\", 1905", )"
            R"("2": "1905-05-01", "3": "0"}}, )"
            R"({"number": 1, "values": {"0": "9", "1": "Rovers", "2": "NULL", "3": "1"}}]})"
            "\n");
}

TEST_F(ParseCommandTest, PrintsTheTeamsForAPerson) {
  const Outcome outcome = Tool({"parse", WriteDocument(kTeamsDocument)});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  // Counts stand before the lists here, and strings are quoted and escaped as well: \\\" in this
  // literal is \" in the output.
  EXPECT_EQ(outcome.out,
            "result: true\n"
            "name: \"teams\"\n"
            "columns: 4\n"
            "  0: \"id\" \"integer\" 0\n"
            "  1: \"name\" \"string\" 40\n"
            "  2: \"founded\" \"date\" 0\n"
            "  3: \"_inactive\" \"bool\" 0\n"
            "rows: 2\n"
            "  0: [0] \"7\" [1] \"Club \\\"North\\\", 1905\" [2] \"1905-05-01\" [3] \"0\"\n"
            "  1: [0] \"9\" [1] \"Rovers\" [2] \"NULL\" [3] \"1\"\n");
}

// Each document goes through standard input; the JSON shows failures, gaps and escapes.
TEST_F(ParseCommandTest, JsonFromStandardInput) {
  // The expected text leaves out the final newline, which the comparison adds.
  struct Case {
    std::string input;
    std::string out;
  };
  // Controls up to 0x9F are escaped, while 0xA0 and above become two UTF-8 bytes: 0xE9 gives C3
  // A9. In the NUL case the literal is split because \0 followed by 2 would be read as the single
  // octal escape \02, and the s suffix keeps the bytes after the NUL, which a plain C string would
  // lose.
  const std::vector<Case> cases = {
      // A failed parse prints what was stored and still succeeds.
      {"$t;a,integer,0;$",
       R"({"result": false, "name": "t", "columns": [{"index": 0, "name": "a", )"
       R"("type": "integer", "size": 0}], "rows": []})"},
      {"abc", R"({"result": false, "name": "", "columns": [], "rows": []})"},
      {"", R"({"result": false, "name": "", "columns": [], "rows": []})"},
      // Row numbers keep their gaps, and empty values are shown.
      {"$t$\"x\" ,1;$x$,;$", R"({"result": true, "name": "t", "columns": [], "rows": [)"
                             R"({"number": 1, "values": {"0": "", "1": "1"}}, )"
                             R"({"number": 4, "values": {"0": "", "1": ""}}]})"},
      // Backslashes and quotes are escaped; line breaks and other controls as \u00xx.
      {R"($t$a\"b,"c\"";)"
       "\r\n\t\x01\x7F\x85;$",
       R"({"result": true, "name": "t", "columns": [], "rows": [)"
       R"({"number": 0, "values": {"0": "a\\\"b", "1": "c\""}}, )"
       R"({"number": 1, "values": {"0": "\u000d\u000a\u0009\u0001\u007f\u0085"}}]})"},
      // A backslash before a letter is text; backspace, form feed and the last control of each
      // range are \u00xx too.
      {R"($t$\n\\r,)"
       "\b\f\x1F\x9F;$",
       R"({"result": true, "name": "t", "columns": [], "rows": [)"
       R"({"number": 0, "values": {"0": "\\n\\\\r", "1": "\u0008\u000c\u001f\u009f"}}]})"},
      // Bytes are ISO 8859-1 and print as UTF-8.
      {"$\xE9quipes$\xFC\xA0\xFF;$",
       "{\"result\": true, \"name\": \"\xC3\xA9quipes\", \"columns\": [], \"rows\": ["
       "{\"number\": 0, \"values\": {\"0\": \"\xC3\xBC\xC2\xA0\xC3\xBF\"}}]}"},
      // The first NUL ends the document.
      {"$t$1;\0"
       "2;$"s,
       R"({"result": true, "name": "t", "columns": [], "rows": [)"
       R"({"number": 0, "values": {"0": "1"}}]})"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Tool({"parse", "--json", "-"}, c.input);
    EXPECT_EQ(outcome.exitCode, 0) << c.input << "\n" << outcome.err;
    EXPECT_EQ(outcome.out, c.out + "\n") << c.input;
    EXPECT_EQ(outcome.err, "") << c.input;
  }
}

TEST_F(ParseCommandTest, AFailedParseForAPerson) {
  const Outcome outcome = Tool({"parse", "-"}, "$t;a;$");
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  // The column that has only a name is still stored, with an empty type and size 0, although the
  // result is false.
  EXPECT_EQ(outcome.out, "result: false\nname: \"t\"\ncolumns: 1\n  0: \"a\" \"\" 0\nrows: 0\n");
}

TEST_F(ParseCommandTest, UnreadableFilesAndBadUsage) {
  const std::string missing = (folder_.Path() / "missing.txt").string();
  const std::string folder = folder_.Path().string();
  // A folder can often be opened and fails only when read, so it takes a different path to the
  // error than a missing file does.
  for (const std::string& path : {missing, folder}) {
    const Outcome outcome = Tool({"parse", "--json", path});
    EXPECT_EQ(outcome.exitCode, 2) << path;
    EXPECT_NE(outcome.err.find("cannot read " + path), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "") << path;
  }

  // This document is readable, so the failures below come from the arguments alone.
  const std::string document = WriteDocument("$t$1;$");
  // The option is accepted only before the file, and exactly one file must follow.
  const std::vector<std::string> usages[] = {
      {"parse"},
      {"parse", "--json"},
      {"parse", document, "--json"},
      {"parse", "--xml", document},
      {"parse", "--json", document, document},
      {"parse", document, document},
  };
  for (const auto& args : usages) {
    const Outcome outcome = Tool(args);
    EXPECT_EQ(outcome.exitCode, 2) << args.size();
    EXPECT_NE(outcome.err.find("usage: scorelane-tool"), std::string::npos) << args.size();
    EXPECT_EQ(outcome.out, "") << args.size();
  }
  const Outcome help = Tool({"--help"});
  // Requested help goes to standard output, unlike the usage text after a mistake, which goes to
  // the error stream.
  EXPECT_NE(help.out.find("parse [--json] FILE"), std::string::npos);
}

}  // namespace
