// What every page's document is made of: the markup writers, the fixed colours, the two font
// sizes, the frame of a document, the stripe rule for table rows, and PushHtml, which shows a
// finished document in a viewer. The writers insert their arguments unchanged: what they are
// given is markup. A text from the database is not: the update server that delivers the data is
// an outside party, so every such text (names, results, and the translations, which arrive as
// a table like any other) goes through HtmlText on its way into a document, and shows as
// stored without adding any element, link or form.
//
// The pages write markup in two styles, each in its own place:
// - A part written once per document (the frame, a heading row, a form and its buttons, a
//   single row, the link under a table) is a template: one fmt::sprintf format string holding
//   the part's markup with a %s or %d for what varies, or the text writers below (TableStart,
//   RowStart, TextCell, Link, ...) put together, so that the code reads as the markup it writes.
// - A part written once per item of a list (a row of a rowset, an option of a select, a label
//   row of a profile, a goal) is appended in place with the Append* writers onto the end of the
//   document, which is reserved for the items expected: no format call and no text made for an
//   item only to be copied.
// A line of links (pages/link_line.h) is made whole from its entries. Texts from the database
// reach the document through HtmlText, AppendHtmlText or ColumnHtml in either style.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

// Alignment codes of the writers. A horizontal code other than 0, 1, 2 and a vertical code
// other than 3 write the attribute with an empty value.
using CellAlign = int;
constexpr CellAlign AlignLeft = 0;
constexpr CellAlign AlignRight = 1;
constexpr CellAlign AlignCenter = 2;
constexpr CellAlign AlignMiddle = 3;

constexpr int FontSizeNormal = 1;
constexpr int FontSizeHeading = 2;

struct Palette {
  static constexpr const wchar_t* PageBackground = L"#FFFFFF";
  static constexpr const wchar_t* RowPlain = L"#FFFFFF";
  static constexpr const wchar_t* RowShaded = L"#F0F0F0";
  static constexpr const wchar_t* HeaderRow = L"#C8CED3";
  static constexpr const wchar_t* HeaderText = L"#000000";
  static constexpr const wchar_t* CellText = L"#000000";
  static constexpr const wchar_t* FavouriteRow = L"#A7EEB8";
  static constexpr const wchar_t* SettingsBackground = L"#188C8D";
  static constexpr const wchar_t* SettingsHeaderRow = L"#031545";
  static constexpr const wchar_t* SettingsHeaderText = L"#FFFFFF";
  static constexpr const wchar_t* SettingsRowTint = L"#EDF2FF";
  static constexpr const wchar_t* SettingsRowPlain = L"#FFFFFF";
};

// A text from the database as markup: '&', '<', '>' and '"' become "&amp;", "&lt;", "&gt;"
// and "&quot;", so the text fits an element's content and a quoted attribute value alike. A text
// without these characters comes out unchanged.
std::wstring HtmlText(std::wstring_view text);

// A number as decimal text, as "%d" writes it; AppendNumber adds it to the end of html.
std::wstring NumberText(long long value);
void AppendNumber(std::wstring& html, long long value);

std::wstring TableStart(int cellspacing, int cellpadding, std::wstring_view width);
std::wstring TableEnd();
std::wstring RowStart(std::wstring_view colour);
std::wstring RowStartAligned(std::wstring_view colour, CellAlign horizontal, CellAlign vertical);
std::wstring RowEnd();
std::wstring CellStart();
std::wstring CellEnd();
std::wstring TextCell(std::wstring_view content, CellAlign align, int fontSize,
                      std::wstring_view fontColour, int span);
std::wstring Link(std::wstring_view text, std::wstring_view target);

// An ordinary data cell: left-aligned, normal size, CellText, span 1.
std::wstring DataCell(std::wstring_view content);

// The same markup written onto the end of a document, for the rows of long lists: no text is
// made for a cell or a row only to be copied into the document. A data cell is opened, its
// content appended, and closed; AppendHtmlText adds HtmlText(text).
void AppendHtmlText(std::wstring& html, std::wstring_view text);
void AppendRowStart(std::wstring& html, std::wstring_view colour);
void AppendDataCellStart(std::wstring& html);
void AppendDataCellEnd(std::wstring& html);
// A data cell of two numbers, each followed by a dot: a game's date in the lists, "31.12.".
void AppendDottedCell(std::wstring& html, long long first, long long second);
void AppendLink(std::wstring& html, std::wstring_view text, std::wstring_view target);
// A data cell holding a link.
void AppendLinkCell(std::wstring& html, std::wstring_view text, std::wstring_view target);
// A plain cell of one font size, "<td><font size=\"1\">" and "</font></td>", around content the
// caller appends between the two.
void AppendFontCellStart(std::wstring& html, int fontSize);
void AppendFontCellEnd(std::wstring& html);

std::wstring PageStart(std::wstring_view background);
std::wstring PageEnd();

// RowShaded for odd indexes, RowPlain for even ones (the first data row is plain).
const wchar_t* StripeColour(int index);

// Shows the document in the viewer: clears it, posts the shrink switch, adds the whole text in
// one message and ends the source.
void PushHtml(HWND viewer, const std::wstring& document);
