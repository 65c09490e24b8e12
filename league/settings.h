// The settings kept in the database, the interface language and the translation of words.
//
// The settings table holds one row per name: "lastchange", the data update's last-change
// mark, and "language", the keyword of the interface language. LoadLanguage reads that
// keyword and the matching column of the translations table into memory; Translate then
// turns an English word into the active language. The language and its map are replaced as
// a whole by each LoadLanguage, so Translate and ActiveLanguage may be called from any thread
// at any time, also while another thread reloads. The functions that read or write the
// settings run their statements on the database they are given; with that database closed
// they give their defaults (the empty mark, "english", an empty map).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class CDatabase;

// English word -> its translation (possibly empty), compared exactly and case-sensitively.
using TranslationMap = std::map<std::wstring, std::wstring, std::less<>>;

// The stored last-change mark, or the empty text. Creates the settings table when it is
// missing.
std::wstring GetLastChange(CDatabase& database);

// Stores the mark (inserting its row when there is none). A mark longer than the value
// column holds is not stored, and the previous one stays. Returns true.
bool SetLastChange(CDatabase& database, const std::wstring& mark);

// Makes the stored language keyword active ("english" when none is stored) and reads its
// translations. False when they could not be read: no translations table, no column of
// that name, or a keyword that is not a plain identifier (then no statement uses it). The
// map is then empty and every word stays in English.
bool LoadLanguage(CDatabase& database);

// Stores the keyword as the language setting; nothing is stored while the settings table
// does not exist. Does not change the active language. Returns true.
bool SaveLanguage(CDatabase& database, const std::wstring& keyword);

// The word in the active language, or its English text when it has no translation or an
// empty one (as every word has in English).
std::wstring Translate(std::wstring_view word);

// How an English word is shown: the word itself, but for the few status texts whose keys keep
// the spelling the update data and the update run use ("No internet conncetion available",
// "Update failes. (Error #1001)" and "... #1003"), which are shown spelled right.
std::wstring_view EnglishText(std::wstring_view word);

// The keyword of the active language.
std::wstring ActiveLanguage();

// The map of the active language as it is now; later loads do not change this copy.
std::shared_ptr<const TranslationMap> Translations();
