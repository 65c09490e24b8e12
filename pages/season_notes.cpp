/*
 * Supplies small notes about deducted points and missing results, appended to a document or
 * returned as markup.
 */
#include "pages/season_notes.h"

#include <fmt/printf.h>
#include <fmt/xchar.h>

#include <optional>

#include "data/database.h"
#include "league/result_freshness.h"
#include "league/settings.h"
#include "pages/html.h"

void AppendDeductionMark(std::wstring& html, std::int64_t deducted) {
  // Zero or a negative amount leaves the document untouched, so callers need not test first; 3
  // appends " (-3)".
  if (deducted <= 0) return;
  html += L" (-";
  AppendNumber(html, deducted);
  html += L')';
}

void AppendFreshnessNote(std::wstring& html, int league, int season) {
  const std::optional<SeasonFreshness> freshness =
      ReadSeasonFreshness(ProcessDatabase(), league, season);
  if (!freshness) return;
  // Year, month and day are written without padding, as in "2025.8.3.", and are used only when
  // newestKnown is set.
  std::wstring note =
      freshness->newestKnown
          ? fmt::sprintf(L"%s %d.%d.%d.", HtmlText(Translate(L"Results known up to")),
                         freshness->year, freshness->month, freshness->day)
          : HtmlText(Translate(L"No results known yet."));
  // One missing game has its own translated wording, two or more share the plural, and 0 adds no
  // sentence.
  if (freshness->missing == 1) {
    note += L" 1 " + HtmlText(Translate(L"game without a result yet")) + L'.';
  } else if (freshness->missing > 1) {
    note += fmt::sprintf(L" %d %s.", freshness->missing,
                         HtmlText(Translate(L"games without a result yet")));
  }
  html += fmt::sprintf(L"<p><font size=\"%d\">%s</font></p>", FontSizeNormal, note);
}

std::wstring NoResultYetHtml() {
  return HtmlText(Translate(L"no result yet"));
}
