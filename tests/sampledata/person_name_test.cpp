/*
 * Checks that PersonName turns words written wholly in capitals into capitalised ones and leaves
 * other words as they are.
 */
#include "sampledata/person_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PersonName, FamilyNamesInCapitalsAreCapitalised) {
  struct Case {
    std::wstring written;
    std::wstring shown;
  };
  // Hyphens and apostrophes start a new capital, as in Lewis-Skelly and O'Nien. McGINN stays
  // because of its small c.
  const std::vector<Case> cases = {
      {L"Harry KANE", L"Harry Kane"},
      {L"Jean-Philippe MATETA", L"Jean-Philippe Mateta"},
      {L"KIM Minjae", L"Kim Minjae"},
      {L"BETO", L"Beto"},
      {L"Myles LEWIS-SKELLY", L"Myles Lewis-Skelly"},
      {L"Maxim DE CUYPER", L"Maxim De Cuyper"},
      {L"Luke O'NIEN", L"Luke O'Nien"},
      {L"Jun'ai Byfield", L"Jun'ai Byfield"},
      {L"Rav van den Berg", L"Rav van den Berg"},
      {L"John McGINN", L"John McGINN"},
      {L"Salih \u00D6ZCAN", L"Salih \u00D6zcan"},
      {L"A. B. SMITH", L"A. B. Smith"},
      {L"Florian Badst\u00FCbner", L"Florian Badst\u00FCbner"},
      {L"", L""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PersonName(c.written), c.shown);
}

}  // namespace
