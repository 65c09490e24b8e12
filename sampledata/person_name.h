// Names of players and referees as people write them. The open football files write many family
// names in capitals ("Harry KANE", "KIM Minjae", "Jean-Philippe MATETA"); a word of two or more
// letters that are all capitals becomes capitalised, each of its parts after a hyphen or an
// apostrophe too ("Harry Kane", "Kim Minjae", "Jean-Philippe Mateta", "O'Brien"). Words written
// in mixed or small letters ("van", "de", "McGinn") and initials ("A.") stay as they are.
#pragma once

#include <string>
#include <string_view>

std::wstring PersonName(std::wstring_view written);
