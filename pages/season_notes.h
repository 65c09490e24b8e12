// What the data add to a season's pages beyond the standings and results themselves, each
// only where the data carry it, so that the pages of a database without it stay as they were:
// the mark of points deducted in a standings row, the note below a table of how fresh the
// season's results are, and the text of a game past its date without a result.
#pragma once

#include <cstdint>
#include <string>

// The mark after a row's points: " (-8)" for 8 points deducted; nothing for none.
void AppendDeductionMark(std::wstring& html, std::int64_t deducted);

// The note below a table: "Results known up to 2024.5.19." (or "No results known yet."), then
// "3 games without a result yet." when games dated before today have none. Nothing for a
// season whose data do not say how fresh they are.
void AppendFreshnessNote(std::wstring& html, int league, int season);

// "no result yet" in the active language, as HTML.
std::wstring NoResultYetHtml();
