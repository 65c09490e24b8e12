/*
 * Feeds small texts to the readers of football results, clubs, stadiums and homepages, and small
 * tables to the writer of update documents, and checks what comes out. The reader tests write
 * their input inline, so the expected line numbers can be counted off the literals. Refused input
 * is checked too, by the line or the wording of the error. The writer tests close the circle: the
 * bytes written go through CDataTable, the parser, and must give the same values back. The last
 * test holds UpdateDocumentWriter, fed value by value, against WriteUpdateDocument, which takes
 * the whole table at once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "sampledata/openfootball_lists.h"
#include "sampledata/openfootball_results.h"
#include "sampledata/update_document.h"
#include "sampledata/update_document_writer.h"
#include "update/data_table.h"

namespace {

// A game as "line day home h-g guest YYYY-M-D H:M" (H:M -1:-1 without a time).
std::string Describe(const ResultGame& game) {
  // Joining every field into one string lets a test compare whole lists of games at once, and a
  // mismatch prints readable lines. Numbers are not padded, so the first of January reads
  // 2007-1-1.
  return std::to_string(game.line) + " " + std::to_string(game.day) + " " +
         platform::ToUtf8(game.home) + " " + std::to_string(game.homeGoals) + "-" +
         std::to_string(game.guestGoals) + " " + platform::ToUtf8(game.guest) + " " +
         std::to_string(game.year) + "-" + std::to_string(game.month) + "-" +
         std::to_string(game.dayOfMonth) + " " + std::to_string(game.hour) + ":" +
         std::to_string(game.minute);
}

std::vector<std::string> Games(const std::string& text) {
  SeasonResults results;
  ReadError error;
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so only
  // compile in void functions. After a failed read the caller still gets whatever games were
  // stored.
  EXPECT_TRUE(ReadResults(text, results, error)) << error.line << ": " << error.message;
  std::vector<std::string> games;
  for (const ResultGame& game : results.games)
    games.push_back(Describe(game));
  return games;
}

// The dates carry no year, so it has to come from the season: in 2006/07, 11.8. falls in 2006 and
// 26.1. in 2007. Matchday 1 comes again after matchday 18 for a moved game, which keeps day 1 but
// takes its later date, 2007-2-28. Club names with digits, as in "10-1 1. FC Nürnberg", must not
// be mistaken for part of the result.
TEST(ReadResults, GermanLayoutWithYearsOfTheSeasonAndAMovedGame) {
  const std::string text =
      "= Deutsche Bundesliga 2006/07\n"
      "\n"
      "Spieltag 1\n"
      "[Fr 11.8.]\n"
      "  Bayern München           2-0  Borussia Dortmund\n"
      "[Sa 12.08.]\n"
      "  1. FC Nürnberg  1-1  Hannover 96   # a comment\n"
      "\r\n"
      "Spieltag 18\n"
      "[Fr 26.1.]\n"
      "  Hannover 96  0-3  Bayern München\r\n"
      "Spieltag 1\n"
      "[Mi 28.2.]\n"
      "  Borussia Dortmund 10-1 1. FC Nürnberg\n";
  // Read here directly, since Games hands back only the games and drops the season's name and
  // year.
  SeasonResults results;
  ReadError error;
  ASSERT_TRUE(ReadResults(text, results, error)) << error.message;
  EXPECT_EQ(results.name, L"Deutsche Bundesliga");
  EXPECT_EQ(results.seasonYear, 2006);
  EXPECT_EQ(Games(text), (std::vector<std::string>{
                             "5 1 Bayern München 2-0 Borussia Dortmund 2006-8-11 -1:-1",
                             "7 1 1. FC Nürnberg 1-1 Hannover 96 2006-8-12 -1:-1",
                             "11 18 Hannover 96 0-3 Bayern München 2007-1-26 -1:-1",
                             "14 1 Borussia Dortmund 10-1 1. FC Nürnberg 2007-2-28 -1:-1",
                         }));
}

// Everton has no time of its own and takes 15:00 from the line above. A new date ends that
// carrying: Chelsea, first under Sunday, gets -1:-1 and not 17:15. Half-time results in brackets
// are dropped, and a year written in the date, as in "Jan/1 2007", is accepted.
TEST(ReadResults, EnglishLayoutCarriesTheKickOffTimeDownToTheGamesBelowIt) {
  const std::string text =
      "= English Premier League 2006/07\r\n"
      "# Teams      20\r\n"
      "Matchday 1\r\n"
      "[Sat Aug/19]\r\n"
      "  15.00  Arsenal FC               1-1 (0-0)  Aston Villa\r\n"
      "         Everton FC               2-1 (1-0)  Watford FC\r\n"
      "  17.15  Bolton Wanderers         2-0  Tottenham Hotspur\r\n"
      "[Sun Aug/20]\r\n"
      "         Chelsea FC               3-0 (2-0)  Manchester City\r\n"
      "Matchday 2\r\n"
      "[Mon Jan/1 2007]\r\n"
      "  20.00  Fulham FC  1-1  Bolton Wanderers\r\n";
  EXPECT_EQ(Games(text), (std::vector<std::string>{
                             "5 1 Arsenal FC 1-1 Aston Villa 2006-8-19 15:0",
                             "6 1 Everton FC 2-1 Watford FC 2006-8-19 15:0",
                             "7 1 Bolton Wanderers 2-0 Tottenham Hotspur 2006-8-19 17:15",
                             "9 1 Chelsea FC 3-0 Manchester City 2006-8-20 -1:-1",
                             "12 2 Fulham FC 1-1 Bolton Wanderers 2007-1-1 20:0",
                         }));
}

TEST(ReadResults, RefusesWhatFitsNoLayoutWithItsLine) {
  struct Case {
    std::string text;
    // Counted from 1. The case without any heading expects 0, as no single line is to blame.
    int line;
    std::string says;
  };
  const std::string head = "= Liga 2006/07\nSpieltag 1\n[Fr 11.8.]\n";
  const std::vector<Case> cases = {
      {head + "  Bayern 2:0 Dortmund\n", 4, "result of the form h-g"},
      {head + "  Bayern - Dortmund\n", 4, "result of the form h-g"},
      {head + "Runde 2\n", 4, "fits no layout"},
      {head + "[Fr 31.9.]\n", 4, "no such date"},
      {head + "[Sat Foo/3]\n", 4, "no such date"},
      {head + "  25.00  Bayern 2-0 Dortmund\n", 4, "no such time"},
      {"= Liga 2006/07\n[Fr 11.8.]\n  Bayern 2-0 Dortmund\n", 3, "before the first matchday"},
      {"= Liga 2006/07\nSpieltag 1\n  Bayern 2-0 Dortmund\n", 3, "without a date"},
      {"= Liga\nSpieltag 1\n[Fr 11.8.]\n", 3, "names the season"},
      {"Spieltag 1\n", 0, "heading"},
  };
  for (const Case& c : cases) {
    SeasonResults results;
    ReadError error;
    EXPECT_FALSE(ReadResults(c.text, results, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // Only a fragment of the message is looked for, so the wording around it may change freely.
    EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << "\n" << error.message;
  }
}

// Covers the marks that must vanish from the values: dollar signs around a sponsor's name, "[en]"
// after a foreign name, the "ii)" before a second team, and whatever follows the bullet in the
// country heading or the bracket after a city. The street line with "//" must add neither a club
// nor a name.
TEST(ReadClubs, ReadsNamesYearsStadiumsCitiesAndTheFullName) {
  const std::string text =
      "= Germany \xE2\x80\xA2 Deutschland\r\n"
      "== Bayern ==\r\n"
      "Bayern München, 1900,    @ $Allianz$ Arena,   München   ## comment\r\n"
      "  | Bayern | FC Bayern München | Fußball Club Bayern München\r\n"
      "  | Bayern Munich [en] | FC Bayern Munich Football Club Of Old [en]\r\n"
      "  | Royal Bayern Munich Club Of The Old Days   # old name\r\n"
      " Säbener Straße 51-57 // 81547 München\r\n"
      "ii) Bayern München II\r\n"
      "  | Bayern II\r\n"
      "Arsenal FC, 1886, @ Emirates Stadium, London (Highbury) \xE2\x80\xBA Greater London\r\n"
      "Türkgücü München\r\n";
  std::vector<Club> clubs;
  ReadError error;
  ASSERT_TRUE(ReadClubs(text, clubs, error)) << error.message;
  // Must stop the test on a wrong count, because the checks below index up to clubs[3].
  ASSERT_EQ(clubs.size(), 4u);
  EXPECT_EQ(clubs[0].name, L"Bayern München");
  EXPECT_EQ(clubs[0].founded, 1900);
  EXPECT_EQ(clubs[0].stadium, L"Allianz Arena");
  EXPECT_EQ(clubs[0].city, L"München");
  EXPECT_EQ(clubs[0].country, L"Germany");
  // Two later names are longer, but one is marked as English and the other as an old name. Neither
  // may become the full name, though both stay among the other names.
  EXPECT_EQ(clubs[0].fullName, L"Fußball Club Bayern München");
  EXPECT_EQ(
      clubs[0].otherNames,
      (std::vector<std::wstring>{L"Bayern", L"FC Bayern München", L"Fußball Club Bayern München",
                                 L"Bayern Munich", L"FC Bayern Munich Football Club Of Old",
                                 L"Royal Bayern Munich Club Of The Old Days"}));
  EXPECT_EQ(clubs[1].name, L"Bayern München II");
  EXPECT_EQ(clubs[1].otherNames, std::vector<std::wstring>{L"Bayern II"});
  EXPECT_EQ(clubs[2].city, L"London");
  EXPECT_EQ(clubs[3].name, L"Türkgücü München");
  // A line with nothing but a name is a valid club; the missing year reads as 0 and the missing
  // stadium as empty.
  EXPECT_EQ(clubs[3].founded, 0);
  EXPECT_TRUE(clubs[3].stadium.empty());

  // Another name needs a club above it to belong to, so one on the first line is refused.
  EXPECT_FALSE(ReadClubs("  | Nobody\n", clubs, error));
  EXPECT_EQ(error.line, 1);
}

// A lone number may be either value: 29_633 has to land in the capacity and 2002 in the year, with
// the other left at 0. The home club comes from the comment after "#" on the stadium's own line,
// without the "(before)"; the "##" comment on the line below must not replace it.
TEST(ReadStadiums, TellsCapacityFromYearAndKeepsTheHomeClub) {
  const std::string text =
      "=  Germany\n"
      "Olympiastadion,   74_176, 1936, Berlin            # Hertha BSC\n"
      "   | Olympiastadion Berlin     ## comment\n"
      "   Olympischer Platz 3 // 14053 Berlin\n"
      "Millerntor-Stadion, 29_633, Hamburg   # FC St. Pauli (before)\n"
      "$Volkswagen$ Arena, 2002, Wolfsburg\n"
      "Olympiastadium,   München\n";
  std::vector<Stadium> stadiums;
  ReadError error;
  ASSERT_TRUE(ReadStadiums(text, stadiums, error)) << error.message;
  ASSERT_EQ(stadiums.size(), 4u);
  struct Expected {
    std::wstring name;
    int capacity;
    int build;
    std::wstring city;
    std::wstring homeClub;
  };
  const std::vector<Expected> expected = {
      {L"Olympiastadion", 74176, 1936, L"Berlin", L"Hertha BSC"},
      {L"Millerntor-Stadion", 29633, 0, L"Hamburg", L"FC St. Pauli"},
      {L"Volkswagen Arena", 0, 2002, L"Wolfsburg", L""},
      {L"Olympiastadium", 0, 0, L"München", L""},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(stadiums[i].name, expected[i].name);
    EXPECT_EQ(stadiums[i].capacity, expected[i].capacity) << i;
    EXPECT_EQ(stadiums[i].build, expected[i].build) << i;
    EXPECT_EQ(stadiums[i].city, expected[i].city) << i;
    EXPECT_EQ(stadiums[i].homeClub, expected[i].homeClub) << i;
    EXPECT_EQ(stadiums[i].country, L"Germany") << i;
  }
  EXPECT_EQ(stadiums[0].otherNames, std::vector<std::wstring>{L"Olympiastadion Berlin"});
}

// The comment, the header, the blank line and the club whose address is "?" are passed over
// without an error, leaving one entry of the four lines with text.
TEST(ReadHomepages, SkipsTheHeaderAndUnknownAddresses) {
  std::vector<ClubHomepage> homepages;
  ReadError error;
  ASSERT_TRUE(
      ReadHomepages("# teams\r\nName,  Web\r\nBayern München,  www.fcbayern.de\r\n"
                    "MSV Duisburg,   ?\r\n\r\n",
                    homepages, error));
  ASSERT_EQ(homepages.size(), 1u);
  EXPECT_EQ(homepages[0].club, L"Bayern München");
  EXPECT_EQ(homepages[0].address, L"www.fcbayern.de");
  EXPECT_FALSE(ReadHomepages("Name, Web\nno address here\n", homepages, error));
  EXPECT_EQ(error.line, 2);
}

TEST(WriteUpdateDocument, ValuesComeBackFromTheParserUnchanged) {
  // Each value tries something a comma-separated text could lose: separators, blanks at either
  // end, quotes at the start or inside, a backslash, an empty value, letters above 0x7F, and the
  // word NULL, which must stay plain text.
  const std::vector<std::wstring> values = {L"plain",
                                            L"",
                                            L"with, comma",
                                            L" leading blank",
                                            L"trailing blank ",
                                            L"\"quoted\" start",
                                            L"in \"the\" middle",
                                            L"back\\slash",
                                            L"M\u00FCnchen \u00DF",
                                            L"NULL"};
  UpdateDocument document{L"teams", {{L"id", L"integer", 0}, {L"name", L"string", 40}}, {}};
  for (std::size_t i = 0; i < values.size(); ++i)
    document.rows.push_back({std::to_wstring(i + 1), values[i]});
  std::string bytes;
  std::string error;
  ASSERT_TRUE(WriteUpdateDocument(document, bytes, error)) << error;
  // One byte for each letter: in UTF-8 the ü would be the two bytes C3 BC and this search would
  // fail.
  EXPECT_NE(bytes.find("M\xFCnchen \xDF"), std::string::npos) << "written as ISO 8859-1";

  CDataTable table;
  ASSERT_TRUE(table.Parse(bytes.c_str()));
  EXPECT_EQ(table.Name(), L"teams");
  EXPECT_EQ(table.ColumnSize(1), 40);
  std::vector<std::wstring> read;
  for (CDataRow row = table.BeginRows(); !row.AtEnd(); row.Next()) {
    // The number of values read so far, plus one, is the id the row was written with, so a skipped
    // or doubled row shows up here.
    EXPECT_EQ(row.NumberOf(L"id"), static_cast<int>(read.size()) + 1);
    read.push_back(row.ValueOf(L"name"));
  }
  EXPECT_EQ(read, values);
}

// A value may have as many characters as its column's size, and a size of 0 bounds nothing.
TEST(WriteUpdateDocument, ValuesFitTheirColumnSizeExactly) {
  struct Case {
    int size;
    std::wstring value;
    bool written;
  };
  // "München ß!" has exactly 10 characters but takes 12 bytes in UTF-8, so it passes only if
  // characters are counted. The pairs of 10 and 11, and of 1 and 2, sit on either side of the
  // limit.
  const std::vector<Case> cases = {
      {10, std::wstring(10, L'x'), true},
      {10, std::wstring(11, L'x'), false},
      {10, L"M\u00FCnchen \u00DF!", true},
      {1, L"a", true},
      {1, L"ab", false},
      {0, std::wstring(1000, L'x'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.value.size()));
    const UpdateDocument document{
        L"teams", {{L"id", L"integer", 0}, {L"name", L"string", c.size}}, {{L"1", c.value}}};
    std::string bytes;
    std::string error;
    EXPECT_EQ(WriteUpdateDocument(document, bytes, error), c.written) << error;
    // A refused document leaves nothing worth parsing.
    if (!c.written) continue;
    CDataTable table;
    ASSERT_TRUE(table.Parse(bytes.c_str()));
    EXPECT_EQ(table.BeginRows().ValueOf(L"name"), c.value);
  }
}

TEST(WriteUpdateDocument, RefusesWhatTheFormatCannotCarry) {
  struct Case {
    std::vector<std::wstring> row;
    std::string says;
  };
  // Every row breaks one rule of the table built below, whose name column holds 10 characters. A
  // backslash alone is fine, as the round trip above shows; it is refused here at the end of a
  // value that also has a comma. The last row has one value too few.
  const std::vector<Case> cases = {
      {{L"1", L"semi;colon"}, "';' or '$'"},
      {{L"1", L"dollar$"}, "';' or '$'"},
      {{L"1", L"\u2022 bullet"}, "outside ISO 8859-1"},
      {{L"1", L"a, b\\"}, "backslash"},
      {{L"1", L"far longer than ten"}, "longer than the 10"},
      {{L"1"}, "1 values for 2 columns"},
  };
  for (const Case& c : cases) {
    const UpdateDocument document{
        L"teams", {{L"id", L"integer", 0}, {L"name", L"string", 10}}, {c.row}};
    std::string bytes;
    std::string error;
    EXPECT_FALSE(WriteUpdateDocument(document, bytes, error)) << c.says;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// Values given as ISO 8859-1 bytes or as numbers are written as the same texts given wide, and
// refused as they are: letters above 0x7F are bytes of their own, not signs or other letters.
TEST(UpdateDocumentWriter, BytesAndNumbersWriteAsTheirWideTexts) {
  struct Case {
    std::string latin1;
    bool written;
  };
  // In "\xFF\xE9\xC0\xA0" every byte is above 0x7F and would turn negative as a signed char. The
  // eleven x are one more than the name column takes.
  const std::vector<Case> cases = {
      {"M\xFCnchen \xDF", true},  {"a, b", true},
      {" leading", true},         {"\"quoted\"", true},
      {"\xFF\xE9\xC0\xA0", true}, {"semi;colon", false},
      {"a, b\\", false},          {std::string(11, 'x'), false},
  };
  const std::vector<CDataColumn> columns = {{L"id", L"integer", 0}, {L"name", L"string", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latin1);
    UpdateDocumentWriter writer(L"teams", columns);
    // Too large for 32 bits, so a number narrowed on its way would differ from the wide text.
    // Values are added in column order, and EndRow closes the row before Finish.
    writer.Add(std::int64_t{-12345678901});
    writer.Add(std::string_view(c.latin1));
    writer.EndRow();
    std::string bytes;
    std::string error;
    const UpdateDocument wide{
        L"teams", columns, {{L"-12345678901", platform::FromLatin1(c.latin1)}}};
    std::string wideBytes;
    std::string wideError;
    EXPECT_EQ(WriteUpdateDocument(wide, wideBytes, wideError), c.written) << wideError;
    // The outcome is asked for here alone, after all values are in. It must match the verdict on
    // the wide document, since the byte comparison below relies on both having been written.
    ASSERT_EQ(writer.Finish(bytes, error), c.written) << error;
    if (c.written) {
      EXPECT_EQ(bytes, wideBytes);
    }
    // Compared for refused values too, so both ways must give the same message and not merely both
    // fail.
    EXPECT_EQ(error, wideError);
  }
}

}  // namespace
