/*
 * Pins the exact markup of the HTML writers and the way a document reaches its viewer window. The
 * table tests call the writers while their case lists are built, so the loops only compare
 * finished strings, converted to UTF-8 on both sides. The appending writers are checked against
 * the ones that return text, so a change to either form alone fails. The last test needs a real
 * child window and the message queue, which its page fixture supplies.
 */
#include "pages/html.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/pages/page_test.h"

namespace {

struct WriterCase {
  const char* what;
  std::wstring written;
  std::wstring expected;
};

TEST(HtmlWriters, WriteTheirMarkupExactly) {
  // Alignment codes are checked per attribute: AlignMiddle as a horizontal code and AlignLeft as a
  // vertical one both give an empty attribute value, not a missing attribute. Content and link
  // labels go in unescaped, so callers pass plain text through HtmlText first.
  const std::vector<WriterCase> cases = {
      {"table", TableStart(0, 2, L"100%"),
       L"<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">"},
      {"row", RowStart(Palette::HeaderRow), L"<tr bgcolor=\"#C8CED3\">"},
      {"aligned row", RowStartAligned(Palette::SettingsRowPlain, AlignLeft, AlignMiddle),
       L"<tr bgcolor=\"#FFFFFF\" align=\"left\" valign=\"middle\">"},
      {"row, unknown codes", RowStartAligned(L"#1", AlignMiddle, AlignLeft),
       L"<tr bgcolor=\"#1\" align=\"\" valign=\"\">"},
      {"empty cell", TextCell(L"", AlignRight, FontSizeNormal, Palette::CellText, 1),
       L"<td align=\"right\" colspan=\"1\"><font size=\"1\" color=\"#000000\"></font></td>"},
      {"cell, code 3", TextCell(L"x", AlignMiddle, FontSizeHeading, L"#FFFFFF", 3),
       L"<td align=\"\" colspan=\"3\"><font size=\"2\" color=\"#FFFFFF\">x</font></td>"},
      {"unescaped content", TextCell(L"A & <B>", AlignCenter, 1, L"#000000", 2),
       L"<td align=\"center\" colspan=\"2\"><font size=\"1\" color=\"#000000\">A & "
       L"<B></font></td>"},
      {"link", Link(L"Rovers & Co", L"team?id=7."), L"<a href=\"team?id=7.\">Rovers & Co</a>"},
      {"page start", PageStart(Palette::SettingsBackground),
       L"<html><head></head><body link=\"005000\" alink=\"#FF0000\" bgcolor=\"#188C8D\">"},
      {"page end", PageEnd(), L"</body></html>"},
      {"frame", TableEnd() + RowEnd() + CellStart() + CellEnd(), L"</table></tr><td></td>"},
  };
  for (const WriterCase& c : cases) {
    EXPECT_EQ(platform::ToUtf8(c.written), platform::ToUtf8(c.expected)) << c.what;
  }
}

// The writers that append to a document write what the ones that return their text do.
TEST(HtmlWriters, AppendingWritesTheSameMarkup) {
  // The text begins non-empty, so a writer that assigned instead of appending would lose the
  // paragraph tag and fail.
  std::wstring html = L"<p>";
  AppendRowStart(html, Palette::RowShaded);
  AppendDataCellStart(html);
  AppendLink(html, L"Rovers & Co", L"team?id=7.");
  // The lowest 32-bit value, whose negation does not fit in 32 bits.
  AppendNumber(html, -2147483647LL - 1);
  AppendHtmlText(html, L"<A & \"B\">");
  AppendDataCellEnd(html);
  EXPECT_EQ(platform::ToUtf8(html),
            platform::ToUtf8(L"<p>" + RowStart(Palette::RowShaded) +
                             DataCell(Link(L"Rovers & Co", L"team?id=7.") + L"-2147483648" +
                                      HtmlText(L"<A & \"B\">"))));
  EXPECT_EQ(NumberText(0), L"0");
  EXPECT_EQ(NumberText(2007), L"2007");
}

TEST(HtmlText, WritesTheFourMarkupCharactersAsEntitiesAndNothingElseChanges) {
  // An ampersand must not be replaced twice: "<" becomes "&lt;", and replacing ampersands after
  // that would turn it into "&amp;lt;".
  const std::vector<WriterCase> cases = {
      {"empty", HtmlText(L""), L""},
      {"plain, non-ASCII and apostrophe unchanged", HtmlText(L"M\u00f6nchengladbach's 1. FC"),
       L"M\u00f6nchengladbach's 1. FC"},
      {"each character", HtmlText(L"&<>\""), L"&amp;&lt;&gt;&quot;"},
      {"an entity is shown, not read", HtmlText(L"&nbsp;&amp;"), L"&amp;nbsp;&amp;amp;"},
      {"a link", HtmlText(L"<a href=\"update\">x</a>"),
       L"&lt;a href=&quot;update&quot;&gt;x&lt;/a&gt;"},
  };
  for (const WriterCase& c : cases) {
    EXPECT_EQ(platform::ToUtf8(c.written), platform::ToUtf8(c.expected)) << c.what;
  }
}

TEST(HtmlWriters, StripesAlternateFromPlain) {
  EXPECT_STREQ(StripeColour(0), Palette::RowPlain);
  EXPECT_STREQ(StripeColour(1), Palette::RowShaded);
  EXPECT_STREQ(StripeColour(2), Palette::RowPlain);
  // In C++ -1 % 2 is -1, so a check for a remainder of exactly 1 would wrongly give the plain
  // colour here.
  EXPECT_STREQ(StripeColour(-1), Palette::RowShaded);
}

class PushHtmlTest : public PageTest {};

TEST_F(PushHtmlTest, ShowsTheWholeDocumentAndShrinksOnceTheQueueRuns) {
  const HWND viewer = CreateWindowExW(0, kHtmlViewClassName, nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                                      480, 588, main_, nullptr, nullptr, nullptr);
  ASSERT_NE(viewer, nullptr);
  PushHtml(viewer, L"<html>first</html>");
  auto state = platform::headless::StateOf(viewer);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->document, L"<html>first</html>");
  EXPECT_FALSE(state->shrink) << "the shrink switch is posted, not sent";
  // The posted switch takes effect only when the queue is run, so the state is read again
  // afterwards.
  Pump();
  EXPECT_TRUE(platform::headless::StateOf(viewer)->shrink);

  PushHtml(viewer, L"<html>second</html>");
  state = platform::headless::StateOf(viewer);
  EXPECT_EQ(state->document, L"<html>second</html>");
  // Two pushes of two documents each make four.
  EXPECT_EQ(state->documents, 4) << "each push clears, then shows";
}

}  // namespace
